/*
 * Builds the quoted log lines, appends them through one appender kept for the whole program, and
 * reads and writes the port-handle file. WriteRxTxLog passes the append's result to the bound: a
 * stop reason is recorded and reported, and a log past its limit calls Restart. A failed restart
 * moves the next try one LimitBytes further on.
 */
#include "link/RxTxLog.h"

#include "link/Frames.h"
#include "platform/FileAppend.h"
#include "support/Clock.h"
#include "support/FileWriter.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace comm {

namespace {

const QByteArray LineEnd = "\r\n";

QByteArray Quoted(const QString& text) {
    return '"' + text.toLatin1() + '"' + LineEnd;
}

// The name line of a request frame in hex; "" for any other text.
QString NameLine(const QString& text) {
    bool isHex = false;
    const uint header = text.left(2).toUInt(&isHex, 16);
    // A one-character text can still parse as hex, so its length is checked too. Only the request
    // header gets a name line.
    if (text.size() < 2 || !isHex || header != ReqHeader) {
        return {};
    }
    bool codeOk = false;
    // The command code is the fourth byte, which is hex characters 6 and 7.
    const uint code = text.mid(6, 2).toUInt(&codeOk, 16);
    // A truncated frame has no command byte to name; it still gets its line.
    return CmdName(codeOk ? static_cast<quint8>(code) : 0);
}

} // namespace

QString RxTxLogPath(const QString& appFolder) {
    return appFolder + "/BIN/RxTx.TXT";
}

QString HandleFilePath(const QString& appFolder) {
    return appFolder + "/BIN/Handle.ini";
}

qint64 RxTxLogBound::DefaultLimitBytes() {
    constexpr qint64 Limit = 64LL * 1024 * 1024;
    bool ok = false;
    const qint64 wanted = qEnvironmentVariable("LX735_RXTX_LIMIT_BYTES").toLongLong(&ok);
    // For example, 1000 gives 1000, while 0, a negative or unreadable value, or anything above 64
    // MiB gives 67108864.
    return ok && wanted > 0 ? std::min(wanted, Limit) : Limit;
}

qint64 WriteRxTxLog(const QString& appFolder, const QString& tag, const QString& text,
                    RxTxLogBound* bound) {
    const QString name = NameLine(text);
    // Milliseconds rounded half to even (the default rounding mode).
    const auto ms = static_cast<qint64>(std::nearbyint(support::GetTimeUsec() / 1000.0));
    QByteArray bytes;
    if (!name.isEmpty()) {
        bytes += Quoted(name);
    }
    bytes += Quoted(QString::number(ms) + " " + tag + text);
    // Static, so the appender's state lasts from one call to the next.
    static platform::FileAppender log;
    const QString path = RxTxLogPath(appFolder);
    const platform::AppendResult appended = log.Append(path, bytes);
    if (!appended.stoppedWhy.isEmpty() && bound) {
        bound->StoppedWhy = appended.stoppedWhy;
        if (bound->Stopped) {
            bound->Stopped(path, appended.stoppedWhy);
        }
    }
    // No size means nothing was written, so any stop reason stays set and the restart check is
    // skipped.
    if (!appended.size) {
        return ms;
    }
    if (bound) {
        bound->StoppedWhy.clear();
    }
    const qint64 size = *appended.size;
    // With LimitBytes 1000, a size of 1200 calls Restart. A failure sets NextTryBytes to 2200, and
    // a success resets it to 0.
    if (bound && bound->Restart && !bound->HoldRestart && size > bound->LimitBytes &&
        size > bound->NextTryBytes) {
        bound->NextTryBytes = bound->Restart() ? 0 : size + bound->LimitBytes;
    }
    return ms;
}

QString LogHex(qint64 value) {
    // Keeping only the low 32 bits turns -1 into FFFFFFFF.
    const auto word = static_cast<quint32>(value);
    return QString::number(word, 16).toUpper();
}

bool WriteHandleFile(const QString& appFolder, qint32 handle) {
    return support::WriteWholeFile(HandleFilePath(appFolder), QByteArray::number(handle) + LineEnd);
}

bool ClearHandleFile(const QString& appFolder) {
    const QString path = HandleFilePath(appFolder);
    // A missing file counts as success and nothing is written.
    return !QFile::exists(path) || support::WriteWholeFile(path, LineEnd);
}

bool ReadHandleFile(const QString& appFolder, qint32& handle, QString& errorText) {
    QFile file(HandleFilePath(appFolder));
    if (!file.exists()) {
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        errorText = file.errorString();
        return false;
    }
    // The first item: the text up to the first comma or line end.
    const QByteArray line = file.readLine();
    const QByteArray item = line.split(',').value(0).trimmed();
    bool ok = false;
    const qint32 value = item.toInt(&ok);
    // An empty line, text, or a value of 0 or below fails, and handle keeps its old value.
    if (!ok || value <= 0) {
        return false;
    }
    handle = value;
    return true;
}

} // namespace comm
