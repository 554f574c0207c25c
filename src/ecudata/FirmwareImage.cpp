#include "ecudata/FirmwareImage.h"

#include "ecudata/ZoneExchange.h"
#include "link/ClsComm.h"
#include "link/Frames.h"
#include "support/Clock.h"
#include "support/Codepage.h"
#include "support/Conversions.h"
#include "support/Cursor.h"
#include "support/DataFiles.h"
#include "support/FileRoutines.h"
#include "support/FileWriter.h"
#include "support/Lingue.h"
#include "support/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace ecudata {

namespace {

constexpr qsizetype FlashTokenSize = 9; // "H" and 8 hex digits
constexpr qsizetype IdentityHexBytes = 6;
constexpr qsizetype IdentitySize = 38;
constexpr quint8 ErasedByte = 0xFF;
const QString AdrMarker = QStringLiteral("[AdrFrmwarEcu]");

// 1 to 8 hex digits, nothing else.
std::optional<quint32> HexValue(QStringView digits) {
    if (digits.isEmpty() || digits.size() > 8) {
        return std::nullopt;
    }
    bool ok = false;
    const quint32 value = digits.toUInt(&ok, 16);
    const bool onlyDigits = std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return c.isDigit() || (c.toUpper() >= u'A' && c.toUpper() <= u'F');
    });
    return ok && onlyDigits ? std::optional(value) : std::nullopt;
}

// "H00F80000": a flash address.
std::optional<qint32> FlashToken(const QString& token) {
    const QString t = token.trimmed();
    if (!t.startsWith(u'H', Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    const std::optional<quint32> value = HexValue(QStringView(t).mid(1));
    return value ? std::optional(static_cast<qint32>(*value)) : std::nullopt;
}

// The image's lines up to the address marker; nothing when the file cannot be read.
std::optional<QStringList> ImageLines(const QString& path, comm::ClsComm& comm) {
    if (!support::IsFilePresent(path)) {
        return std::nullopt;
    }
    QStringList lines = support::ReadDataFileLines(path);
    ExtractAdrFrmwarEcu(lines, comm);
    return lines;
}

bool IsDataRecord(const QString& line) {
    return line.startsWith(QLatin1String("S2"));
}

// "S", the type digit, then hex pairs: the count of the pairs after it, and a checksum
// that makes the sum of every pair from the count on 0xFF in its low byte.
bool IsIntactRecord(const QString& line) {
    const qsizetype pairs = (line.size() - 2) / 2;
    if (line.size() % 2 != 0 || pairs < 2) {
        return false;
    }
    quint32 sum = 0;
    for (qsizetype k = 0; k < pairs; ++k) {
        const std::optional<quint32> byte = HexValue(QStringView(line).mid(2 + 2 * k, 2));
        if (!byte) {
            return false;
        }
        if (k == 0 && *byte != pairs - 1) {
            return false; // a cut or lengthened record
        }
        sum += *byte;
    }
    return (sum & 0xFF) == 0xFF;
}

// The kinds an image holds: header, data, count and end. Any other line, a record of
// another kind included, is damage: skipping it would leave a hole in the flash.
bool IsImageRecord(const QString& line) {
    static const QStringList kinds = {"S0", "S2", "S5", "S8"};
    return kinds.contains(line.left(2)) && IsIntactRecord(line);
}

// The records tie together: the header only first, the end record at most once and then
// last, a count record at most once, after the data, holding their number. A header,
// count or end record standing where a data line was would leave a hole in the flash.
bool RecordsInPlace(const QStringList& records) {
    qsizetype data = 0;
    qsizetype lastData = -1;
    qsizetype countAt = -1;
    int ends = 0;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QStringView kind = QStringView(records[i]).left(2);
        if (kind == u"S2") {
            ++data;
            lastData = i;
        } else if (kind == u"S0" && i != 0) {
            return false;
        } else if (kind == u"S8" && (++ends > 1 || i != records.size() - 1)) {
            return false;
        } else if (kind == u"S5") {
            if (countAt >= 0) {
                return false;
            }
            countAt = i;
        }
    }
    if (countAt < 0) {
        return true;
    }
    const std::optional<quint32> count = HexValue(QStringView(records[countAt]).mid(4, 4));
    return countAt > lastData && count && *count == static_cast<quint32>(data);
}

// The image's records; nothing when the file cannot be read, a line before the marker is
// neither blank nor an intact record of the image's kinds (a cut file, a wrong checksum,
// a damaged first character; with line feeds for line ends the whole file is one damaged
// line), or the records are out of place.
std::optional<QStringList> IntactRecords(const QString& path, comm::ClsComm& comm) {
    const std::optional<QStringList> lines = ImageLines(path, comm);
    if (!lines) {
        return std::nullopt;
    }
    QStringList records;
    for (const QString& line : *lines) {
        if (line.trimmed().isEmpty()) {
            continue;
        }
        if (!IsImageRecord(line)) {
            return std::nullopt;
        }
        records.append(line);
    }
    return RecordsInPlace(records) ? std::optional(records) : std::nullopt;
}

// "S2", count, 6 address digits, data pairs, checksum.
bool StoreRecord(const QString& line, comm::ClsComm& comm) {
    const std::optional<quint32> address = HexValue(QStringView(line).mid(4, 6));
    const qsizetype dataDigits = line.size() - 12;
    if (!address || line.mid(4, 6).size() != 6 || dataDigits < 0 || dataDigits % 2 != 0) {
        return false;
    }
    const qint64 offset = static_cast<qint64>(*address) - comm.BFlash(0, 0).value_or(0);
    for (qsizetype k = 0; k < dataDigits / 2; ++k) {
        const std::optional<quint32> byte = HexValue(QStringView(line).mid(10 + 2 * k, 2));
        if (!byte || !comm.TableFlash(offset + k, static_cast<quint8>(*byte))) {
            return false;
        }
    }
    return true;
}

// The whole identity: 6 bytes as 12 hex digits, then the 32 descriptor characters.
bool IsWholeIdentity(const QString& identity) {
    return identity.size() >= 2 * IdentityHexBytes + (IdentitySize - IdentityHexBytes);
}

// The identity block read as two memory zones: the 6 code bytes, then the descriptor.
support::Task<bool> ReadIdentityBlock(comm::ClsComm& comm) {
    const std::optional<QByteArray> code =
        co_await QueuedRead(comm, comm::CMD_READ_MEM_ZONE, QByteArray::fromHex("00FFE00006"));
    if (!code || code->size() < IdentityHexBytes) {
        co_return false;
    }
    const std::optional<QByteArray> text =
        co_await QueuedRead(comm, comm::CMD_READ_MEM_ZONE, QByteArray::fromHex("00FFE00620"));
    if (!text || text->size() < IdentitySize - IdentityHexBytes) {
        co_return false;
    }
    comm.FirmwareEcu(support::ByteStrToHex(code->left(IdentityHexBytes)) +
                     support::DecodeCp1252(text->left(IdentitySize - IdentityHexBytes)));
    co_return true;
}

// The reply to CMD_READ_FIRMWARE sets FirmwareEcu (the link's dispatcher does).
support::Task<bool> ReadEcuIdentity(comm::ClsComm& comm) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool read = co_await Request(comm, comm::CMD_READ_FIRMWARE);
        if (read && IsWholeIdentity(comm.FirmwareEcu())) {
            co_return true;
        }
    }
    co_return co_await ReadIdentityBlock(comm);
}

// The 6-digit address of every data record, in file order.
QStringList DataAddresses(const QStringList& records) {
    QStringList addresses;
    for (const QString& line : records) {
        if (IsDataRecord(line)) {
            addresses.append(line.mid(4, 6));
        }
    }
    return addresses;
}

// The data records of the image into TableFlash; their addresses, or nothing.
std::optional<QStringList> StoreImage(const QString& path, comm::ClsComm& comm) {
    const std::optional<QStringList> records = IntactRecords(path, comm);
    if (!records) {
        return std::nullopt;
    }
    for (const QString& line : *records) {
        if (IsDataRecord(line) && !StoreRecord(line, comm)) {
            return std::nullopt;
        }
    }
    return DataAddresses(*records);
}

} // namespace

QString FlashIniPath(const QString& appFolder) {
    return appFolder + QStringLiteral("/BIN/Flash.ini");
}

QString FirmwareFilePath(const QString& appFolder) {
    return appFolder + QStringLiteral("/BIN/TarvencoInj468.frh");
}

bool ReadFlashIni(comm::ClsComm& comm) {
    const QStringList lines = support::ReadPlainFile(FlashIniPath(comm.AppFolder()));
    qint32 row = 0;
    for (const QString& untrimmed : lines) {
        support::CurrentTimeSource().PumpEvents();
        const QString line = untrimmed.trimmed();
        if (line.isEmpty()) {
            continue;
        }
        const std::optional<qint32> first = FlashToken(line.left(FlashTokenSize));
        const std::optional<qint32> last = FlashToken(line.right(FlashTokenSize));
        // The blocks must ascend: the table is sized from the first and the last one.
        const qint32 previousEnd = row > 0 ? *comm.BFlash(row - 1, 1) : -1;
        if (!first || !last || *first > *last || *first <= previousEnd ||
            !comm.BFlash(row, 0, *first) || !comm.BFlash(row, 1, *last)) {
            return false;
        }
        ++row;
    }
    support::CurrentTimeSource().PumpEvents();
    if (row == 0) {
        return false;
    }
    comm.LargFlash(*comm.BFlash(row - 1, 1) - *comm.BFlash(0, 0));
    return true;
}

void ExtractAdrFrmwarEcu(QStringList& lines, comm::ClsComm& comm) {
    const qsizetype at = lines.indexOf(AdrMarker);
    if (at < 0) {
        return;
    }
    if (at + 1 < lines.size()) {
        comm.AdrFrmwarEcu = lines[at + 1];
    }
    lines.resize(at);
}

bool ReadFirmwareFile(const QString& path, comm::ClsComm& comm) {
    return StoreImage(path, comm).has_value();
}

bool IsErasedIdentity(const QString& identity) {
    return identity.size() > 2 * IdentityHexBytes &&
           identity.left(2 * IdentityHexBytes) == QString(2 * IdentityHexBytes, u'F') &&
           std::all_of(identity.begin() + 2 * IdentityHexBytes, identity.end(),
                       [](QChar c) { return c.unicode() == ErasedByte; });
}

bool IsBlankImageIdentity(const QString& identity) {
    return identity.left(2 * IdentityHexBytes) == QString(2 * IdentityHexBytes, u'F');
}

QStringList ReadFirmwareAddresses(const QString& path, comm::ClsComm& comm) {
    const QStringList addresses = DataAddresses(IntactRecords(path, comm).value_or(QStringList()));
    return addresses.isEmpty() ? QStringList{QString()} : addresses;
}

bool LoadFirmwareFileInfo(comm::ClsComm& comm) {
    return LoadFirmwareImage(comm).has_value();
}

std::optional<QStringList> LoadFirmwareImage(comm::ClsComm& comm) {
    if (!ReadFlashIni(comm) || !comm.RedimTableFlash(comm.LargFlash(), false)) {
        return std::nullopt;
    }
    for (qint64 i = 0; i <= comm.TableFlashUBound(); ++i) {
        comm.TableFlash(i, ErasedByte);
    }
    const std::optional<QStringList> addresses =
        StoreImage(FirmwareFilePath(comm.AppFolder()), comm);
    const std::optional<quint32> address = HexValue(comm.AdrFrmwarEcu.trimmed());
    if (!addresses || !address) {
        return std::nullopt;
    }
    const qint64 offset = static_cast<qint64>(*address) - *comm.BFlash(0, 0);
    QByteArray identity;
    for (qint64 k = 0; k < IdentitySize; ++k) {
        const std::optional<quint8> byte = comm.TableFlash(offset + k);
        if (!byte) {
            return std::nullopt;
        }
        identity.append(static_cast<char>(*byte));
    }
    comm.FirmwareFle(QString::fromLatin1(identity.left(IdentityHexBytes).toHex().toUpper()) +
                     support::DecodeCp1252(identity.mid(IdentityHexBytes)));
    return addresses;
}

bool LoadFirmwareInfo(comm::ClsComm& comm) {
    const support::CursorOverride busy(Qt::WaitCursor);
    return RunExchanges(LoadFirmwareInfoTask(comm));
}

// No busy pointer here: the window takes the installer's input meanwhile.
support::Task<bool> LoadFirmwareInfoTask(comm::ClsComm& comm) {
    bool ecuKnown = true;
    if (comm.ComState() == comm::COM_STOP) {
        comm.FirmwareEcu(QString());
    } else {
        ecuKnown = co_await ReadEcuIdentity(comm);
        if (!ecuKnown) {
            comm.FirmwareEcu(QString());
        }
    }
    co_return LoadFirmwareFileInfo(comm) && ecuKnown;
}

bool ReadEcuIdentityNow(comm::ClsComm& comm) {
    return RunExchanges(ReadEcuIdentity(comm));
}

QString ShownIdentity(const QString& version, const QString& date, const QString& project) {
    return version + QStringLiteral(" - ") + date + QStringLiteral(" - ") + project;
}

} // namespace ecudata
