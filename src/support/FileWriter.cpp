#include "support/FileWriter.h"

#include "platform/WriteFaults.h"
#include "support/Clock.h"
#include "support/MessageBox.h"
#include "support/ProgramTexts.h"
#include "support/Timer.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace support {

namespace {

QString SystemText(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// A failed write or flush leaves its cause in errno only: the device's own text may then
// be a bare "Unknown error".
QString WriteReason(const QFileDevice& file, int code) {
    return code != 0 ? SystemText(code) : file.errorString();
}

// The reason the file could not be written; "" once it is committed.
QString Write(QSaveFile& file, const QString& path, const QByteArray& bytes) {
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        return WriteReason(file, errno);
    }
    errno = 0;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        return WriteReason(file, errno);
    }
    // Some file systems (network ones, quotas) find the space short only when the data
    // goes to the disk; the commit's own sync ignores its result.
    errno = 0;
    if (::fsync(file.handle()) != 0 && errno != EINVAL) {
        return SystemText(errno);
    }
    if (platform::WriteFailsForTest(path)) {
        return SystemText(ENOSPC);
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return {};
}

} // namespace

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* why) {
    QSaveFile file(path);
    const QString failure = Write(file, path, bytes);
    if (failure.isEmpty()) {
        return true;
    }
    file.cancelWriting(); // the new file goes; the old one was never touched
    if (why) {
        *why = failure;
    }
    return false;
}

void TellLogStopped(const QString& path, const QString& why, const QString& title) {
    const QString text = support::Text(support::ProgramText::LogStopped).arg(path, why);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        MsgBox(text, vbExclamation, title);
        return;
    }
    // Posted: no tick waits, so the call runs between ticks, which go on beneath the box.
    RunLater(*app, 0, [text, title] { MsgBox(text, vbExclamation, title); });
}

} // namespace support
