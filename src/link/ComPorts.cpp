#include "link/ComPorts.h"

#include "support/LineReader.h"
#include "support/OwnTexts.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <optional>

namespace comm {

namespace {

constexpr int FirstCom = 1;
constexpr int LastCom = 9;

// The number of a port name "COM1".."COM9"; 0 for any other.
int ComNumber(const QString& name) {
    static const QRegularExpression pattern("^COM([1-9])$");
    const QRegularExpressionMatch match = pattern.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The program never writes the file; a device path is at most 4096 bytes, and nine
// pairs of them fit many times over.
constexpr qsizetype MaxComPortsLine = 8192;
constexpr qint64 MaxComPortsBytes = 256 * 1024;

support::LineReader OpenComPorts(const QString& appFolder) {
    return support::LineReader(ComPortsPath(appFolder), MaxComPortsLine, MaxComPortsBytes);
}

int MarkerNumber(const QByteArray& line) {
    static const QRegularExpression pattern("^\\[COM([1-9])\\]$",
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(line).trimmed());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The value line after the last "[COMn]" marker of the file (markers are matched
// without regard to case or surrounding blanks); nothing when there is none. Read a
// line at a time within bounds: a damaged file costs no more than one line, and what
// follows a line past its bound is not read.
std::optional<QString> MappedDevice(const QString& appFolder, int number) {
    support::LineReader file = OpenComPorts(appFolder);
    std::optional<QString> device;
    while (const auto line = file.Next()) {
        if (MarkerNumber(*line) == number) {
            device = QString::fromUtf8(file.Next().value_or(QByteArray())).trimmed();
        }
    }
    return device;
}

} // namespace

QString ComPortsPath(const QString& appFolder) {
    return appFolder + "/BIN/ComPorts.ini";
}

bool ComPortsFileWhole(const QString& appFolder) {
    if (!QFileInfo::exists(ComPortsPath(appFolder))) {
        return true;
    }
    support::LineReader file = OpenComPorts(appFolder);
    const auto blank = [](const QByteArray& line) { return line.trimmed().isEmpty(); };
    while (const auto line = file.Next()) {
        if (blank(*line)) {
            continue;
        }
        const std::optional<QByteArray> path = file.Next();
        if (MarkerNumber(*line) == 0 || !path || blank(*path) || path->contains('\0') ||
            MarkerNumber(*path) != 0) {
            return false;
        }
    }
    return file.IsOpen();
}

QString ComPortDevice(const QString& appFolder, const QString& comPortNome, bool* emptyPath) {
    if (emptyPath) {
        *emptyPath = false;
    }
    const int number = ComNumber(comPortNome);
    if (number < FirstCom || number > LastCom) {
        return {};
    }
    const std::optional<QString> mapped = MappedDevice(appFolder, number);
    if (!mapped) {
        return QString("/dev/ttyS%1").arg(number - 1);
    }
    if (mapped->isEmpty() && emptyPath) {
        *emptyPath = true;
    }
    return *mapped;
}

PortOpenReason ReasonOf(const PortOpenFailure& failure) {
    if (failure.device.isEmpty()) {
        return PortOpenReason::NoDevicePath;
    }
    switch (failure.osError) {
    case EACCES:
    case EPERM:
        return PortOpenReason::Permission;
    case EBUSY:
    case EWOULDBLOCK:
        return PortOpenReason::Busy;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return PortOpenReason::NoDevice;
    case ENOTTY:
        return PortOpenReason::NotAPort;
    default:
        return PortOpenReason::Other;
    }
}

namespace {

// Short enough that the message fits the status bar's wide cell at the window's start
// size with a device path such as /dev/ttyUSB0.
const support::OwnSection PortOpenOwn{
    QStringLiteral("[PortOpen]"),
    {
        QStringLiteral("BIN/ComPorts.ini gives this port no device path"),
        QStringLiteral("permission denied; add user to group dialout, log in again"),
        QStringLiteral("another program holds the port; close it"),
        QStringLiteral("no such device; plug in the cable or pick another port"),
        QStringLiteral("cannot be opened:"),
        QStringLiteral("not a serial port; pick another port"),
    }};

} // namespace

const support::OwnSection& PortOpenSection() {
    return PortOpenOwn;
}

const QStringList& PortOpenTexts() {
    return PortOpenOwn.English();
}

QString PortOpenMessage(const PortOpenFailure& failure, const QStringList& texts) {
    const PortOpenReason reason = ReasonOf(failure);
    const QString text = texts.value(int(reason));
    if (reason == PortOpenReason::NoDevicePath) {
        return failure.port + ": " + text;
    }
    const QString message = failure.port + " (" + failure.device + "): " + text;
    return reason == PortOpenReason::Other
               ? message + " " + QString::fromLocal8Bit(std::strerror(failure.osError))
               : message;
}

} // namespace comm
