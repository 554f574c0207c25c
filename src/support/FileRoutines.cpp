/*
 * Implements path checks, bounded reads of outside files, date comparison, window centring and
 * host queries. RefuseOutsideFile judges a path through stat before anything opens it.
 * ReadFileBytes calls it first, then reads in blocks, so the size bound holds even for a file that
 * grows or reports no size. IsFilePresent also stats before opening. Dates are compared as text
 * fields, never parsed into numbers.
 */
#include "support/FileRoutines.h"

#include "platform/Locale.h"
#include "platform/OsVersion.h"
#include "support/ProgramTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <sys/stat.h>

namespace support {

namespace {

constexpr int TwipsPerPixel = 15;
// Converted to pixels at the move: 450 / 15 = 30 pixels above the centre.
constexpr int CenterLiftTwips = 450;

// Day, month and year of a dd/mm/yyyy text; missing fields are "".
QStringList DateFields(const QString& date) {
    // A short text is padded with empty fields, so indexes 0 to 2 always exist: "12/2024" gives
    // "12", "2024", "".
    QStringList parts = date.split('/');
    while (parts.size() < 3) {
        parts.append(QString());
    }
    return parts;
}

} // namespace

bool IsFilePresent(const QString& path) {
    // Only a regular file: opening a pipe would wait for a writer, a device may never end.
    struct stat info {};
    // A failed stat means the file is absent or unreachable, which gives false before any open is
    // tried.
    if (path.isEmpty() || stat(QFile::encodeName(path).constData(), &info) != 0 ||
        !S_ISREG(info.st_mode)) {
        return false;
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

bool IsDirectory(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString GetParentPath(const QString& path) {
    // "/a/b" holds two slashes and gives "/a". "a/b" holds one and gives "".
    if (path.count('/') < 2) {
        return {};
    }
    return path.left(path.lastIndexOf('/'));
}

void CenterForm(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) {
        return;
    }
    const QRect area = screen->geometry();
    const QSize size = window.frameGeometry().size();
    // On a 1920x1080 screen, an 800x600 frame goes to x = 560 and y = 240 - 30 = 210. Only the
    // screen's size is used, not its origin.
    window.move((area.width() - size.width()) / 2,
                (area.height() - size.height()) / 2 - CenterLiftTwips / TwipsPerPixel);
}

bool CreateSamplesFolder(const QString& appFolder) {
    const QString samples = appFolder + "/SAMPLES";
    // QDir::mkdir makes one level only, so this fails when appFolder itself does not exist.
    return IsDirectory(samples) || QDir().mkdir(samples);
}

void GetWindowsVersion(WinVerInfo& info) {
    platform::OsVersion os;
    if (!platform::QueryOsVersion(os)) {
        return;
    }
    info.Name = os.Name;
    info.Version = os.Version;
    // ServicePack is always emptied. PlatformId is left as the caller had it.
    info.ServicePack.clear();
    info.Build = os.Build;
}

QString GetLocaleString(unsigned locale, unsigned type) {
    return platform::GetLocaleInfo(locale, type);
}

bool IsDateNewer(const QString& a, const QString& b) {
    const QStringList da = DateFields(a);
    const QStringList db = DateFields(b);
    // Year, month, day: the first field that differs decides.
    for (const int field : {2, 1, 0}) {
        const int order = QString::compare(da[field], db[field], Qt::CaseSensitive);
        if (order != 0) {
            return order > 0;
        }
    }
    // Equal dates, including two empty texts, are not newer.
    return false;
}

std::optional<QString> RefuseOutsideFile(const QString& path, qint64 maxBytes) {
    struct stat info {};
    if (path.isEmpty() || stat(QFile::encodeName(path).constData(), &info) != 0) {
        // The path is absent or unreachable: no refusal is given here, so the caller's open
        // reports the error.
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        return Text(ProgramText::FileNotRegular);
    }
    if (maxBytes != NoSizeBound && info.st_size > maxBytes) {
        return Text(ProgramText::FileTooLarge).arg(maxBytes);
    }
    return std::nullopt;
}

std::optional<QByteArray> ReadFileBytes(const QString& path, qint64 maxBytes, QString* why) {
    const auto refuse = [why](const QString& text) {
        if (why) {
            *why = text;
        }
        return std::nullopt;
    };
    if (const std::optional<QString> refusal = RefuseOutsideFile(path, maxBytes)) {
        return refuse(*refusal);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return refuse(file.errorString());
    }
    // Read in blocks, not in one buffer of the bound's size; one byte past the bound tells
    // a file that grew (or a system file that gives no size) from one that fits.
    constexpr qint64 Block = 64 * 1024;
    QByteArray bytes;
    // With maxBytes 100, the first read asks for min(65536, 101) = 101 bytes. A file of 100 bytes
    // needs a second read for 1 byte, which returns empty and ends the loop. A longer file reaches
    // 101 bytes, leaves the loop, and is refused below.
    while (maxBytes == NoSizeBound || bytes.size() <= maxBytes) {
        const qint64 want =
            maxBytes == NoSizeBound ? Block : std::min(Block, maxBytes + 1 - bytes.size());
        const QByteArray block = file.read(want);
        if (block.isEmpty()) {
            break;
        }
        bytes += block;
    }
    if (file.error() != QFileDevice::NoError) {
        return refuse(file.errorString());
    }
    if (maxBytes != NoSizeBound && bytes.size() > maxBytes) {
        return refuse(Text(ProgramText::FileTooLarge).arg(maxBytes));
    }
    return bytes;
}

} // namespace support
