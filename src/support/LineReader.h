#pragma once

// Reads a file one line at a time within two bounds, so that a damaged or foreign file
// (one enormous line, no line end at all, a device that never ends) costs at most one
// line of memory and a bounded time. A file that is not a regular file, one longer than
// its bound or with a line longer than the line bound is refused: it reads no further
// line and ErrorString says why, naming the line or the size. Every settings file the
// installer can edit is read through it.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

namespace support {

class LineReader {
public:
    // Longer than any line the program's own files hold (a device path is at most 4096).
    static constexpr qsizetype DefaultMaxLine = 8192;
    // No bound on the file: for logs whose length the program does not choose.
    static constexpr qint64 NoFileBound = -1;

    LineReader(const QString& path, qsizetype maxLine = DefaultMaxLine,
               qint64 maxFile = NoFileBound);

    // False when the file cannot be opened for reading or is refused from the start.
    bool IsOpen() const { return file_.isOpen(); }
    // True once the file has been refused (then ErrorString says why).
    bool Refused() const { return !refusal_.isEmpty(); }
    // Why the file cannot be opened or was refused; "" while all is well.
    QString ErrorString() const;

    // The next line without its end (CR LF, LF or a lone CR); nothing past the last line
    // or once the file is refused. A file that ends with a line end has no empty last
    // line.
    std::optional<QByteArray> Next();

private:
    bool Fill();
    void Refuse(const QString& why);

    QFile file_;
    qsizetype maxLine_;
    qint64 maxFile_;
    qint64 readSoFar_ = 0;
    qint64 lineNumber_ = 0;
    QString refusal_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
};

} // namespace support
