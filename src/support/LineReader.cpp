#include "support/LineReader.h"

#include "support/FileRoutines.h"
#include "support/ProgramTexts.h"

#include <algorithm>

namespace support {

namespace {

constexpr qsizetype ChunkSize = 64 * 1024;

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

} // namespace

LineReader::LineReader(const QString& path, qsizetype maxLine, qint64 maxFile)
    : file_(path), maxLine_(std::max<qsizetype>(maxLine, 1)), maxFile_(maxFile) {
    // Judged before it is opened: opening a pipe would wait for a writer.
    if (const std::optional<QString> why = RefuseOutsideFile(path, maxFile_)) {
        refusal_ = *why;
        return;
    }
    // A file that cannot be opened reads no line; IsOpen and ErrorString tell why.
    (void)file_.open(QIODevice::ReadOnly);
}

QString LineReader::ErrorString() const {
    return Refused() ? refusal_ : file_.isOpen() ? QString() : file_.errorString();
}

void LineReader::Refuse(const QString& why) {
    refusal_ = why;
    buffer_.clear();
    pos_ = 0;
    file_.close();
}

bool LineReader::Fill() {
    if (!file_.isOpen()) {
        return false;
    }
    buffer_ = file_.read(ChunkSize);
    pos_ = 0;
    readSoFar_ += buffer_.size();
    // The file grew after its size was judged, or it is one of the system's files that
    // tell no size.
    if (maxFile_ != NoFileBound && readSoFar_ > maxFile_) {
        Refuse(Text(ProgramText::FileTooLarge).arg(maxFile_));
        return false;
    }
    return !buffer_.isEmpty();
}

std::optional<QByteArray> LineReader::Next() {
    QByteArray line;
    bool any = false;
    while (!Refused() && (pos_ < buffer_.size() || Fill())) {
        any = true;
        const auto begin = buffer_.cbegin() + pos_;
        const auto end = std::find_if(begin, buffer_.cend(), IsLineEnd);
        const qsizetype length = end - begin;
        if (line.size() + length > maxLine_) {
            Refuse(Text(ProgramText::LineTooLong).arg(lineNumber_ + 1).arg(maxLine_));
            return std::nullopt;
        }
        line.append(begin, length);
        pos_ += length;
        if (pos_ == buffer_.size()) {
            continue; // the line goes on in the next chunk
        }
        const bool cr = buffer_[pos_++] == '\r';
        if (cr && (pos_ < buffer_.size() || Fill()) && buffer_[pos_] == '\n') {
            ++pos_;
        }
        ++lineNumber_;
        return line;
    }
    if (Refused() || !any) {
        return std::nullopt;
    }
    ++lineNumber_;
    return line;
}

} // namespace support
