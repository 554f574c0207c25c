/*
 * Implements the parts of the link object that need no port I/O: fields read from the firmware
 * identity strings, bounds-checked flash tables, the connection clock, exchange waiters and the
 * variable-index table. Identity fields sit at fixed positions: version digits 0..3, day 4..5,
 * month 6..7, year 8..11, and descriptor words from position 12. An identity too short for a field
 * gives a neutral value. Waiters are held by address, so each must be removed before it is
 * destroyed.
 */
#include "link/ClsComm.h"

#include "support/Clock.h"

#include <QStringList>
#include <algorithm>

namespace comm {

namespace {

// Beyond any flash this program writes (the map names a few hundred KiB).
constexpr qint64 MaxTableFlashSize = 16 * 1024 * 1024;
// These must match the 14 by 2 size of bFlash_, since BFlash checks indexes only against them.
constexpr int BFlashRows = 14;
constexpr int BFlashCols = 2;

// The number written by len characters from position from (0-based), when the identity
// is longer than needMoreThan; 0 when it is shorter or the field is not decimal digits.
qint16 DecimalField(const QString& s, int from, int len, int needMoreThan) {
    // The string must be strictly longer than needMoreThan. A string of exactly that length also
    // reads 0.
    if (s.size() <= needMoreThan) {
        return 0;
    }
    const QString field = s.mid(from, len);
    // Each character is tested, so a field such as "1a03", or one with a sign or a blank, reads 0
    // instead of a partial number from toInt.
    for (const QChar c : field) {
        if (c < '0' || c > '9') {
            return 0;
        }
    }
    // At most four digits, so the value is at most 9999 and fits qint16.
    return static_cast<qint16>(field.toInt());
}

QString VersStr(const QString& s) {
    // For example "0203..." gives "02.03".
    return s.size() <= 4 ? QStringLiteral("00.00") : s.mid(0, 2) + "." + s.mid(2, 2);
}

QString DataStr(const QString& s) {
    // Characters 4-5, 6-7 and 8-11 are joined with slashes, giving day/month/year.
    return s.size() <= 11 ? QStringLiteral("00000000")
                          : s.mid(4, 2) + "/" + s.mid(6, 2) + "/" + s.mid(8, 4);
}

// Word 0..2 of the descriptor after the 12 identity digits, split at every blank.
QString DescWord(const QString& s, int word) {
    if (s.size() <= 12) {
        return {};
    }
    // Every blank splits, so two blanks in a row make an empty word. A word index past the end
    // gives an empty string.
    return s.mid(12).split(' ').value(word);
}

} // namespace

ClsComm::ClsComm(const QString& appFolder, platform::SerialPort& serial, platform::FtdiDriver& ftdi)
    : appFolder_(appFolder), serial_(serial), ftdi_(ftdi) {
    // SetDefaults must run first, so the working reply wait starts from the configured one.
    SetDefaults();
    attesaGlobaleUsec_ = attesaGlobaleConf_;
    timeComOrigin_ = support::GetTimeUsec();
    delayGate_ = timeComOrigin_;
}

ClsComm::~ClsComm() = default;

QString ClsComm::FirmwareEcuVersStr() const {
    return VersStr(firmwareEcu_);
}
qint16 ClsComm::FirmwareEcuVersNum() const {
    return DecimalField(firmwareEcu_, 0, 4, 4);
}
QString ClsComm::FirmwareEcuDataStr() const {
    return DataStr(firmwareEcu_);
}
QString ClsComm::FirmwareFleVersStr() const {
    return VersStr(firmwareFle_);
}
qint16 ClsComm::FirmwareFleVersNum() const {
    return DecimalField(firmwareFle_, 0, 4, 4);
}
QString ClsComm::FirmwareFleDataStr() const {
    return DataStr(firmwareFle_);
}
QString ClsComm::DescProgettoFle_CLIENTE() const {
    return DescWord(firmwareFle_, 1);
}
QString ClsComm::DescProgettoFle_CODICE() const {
    return DescWord(firmwareFle_, 2);
}
QString ClsComm::DescProgettoEcu_LXXXX() const {
    return DescWord(firmwareEcu_, 0);
}
QString ClsComm::DescProgettoEcu_CLIENTE() const {
    return DescWord(firmwareEcu_, 1);
}
QString ClsComm::DescProgettoEcu_CODICE() const {
    return DescWord(firmwareEcu_, 2);
}
qint16 ClsComm::FirmwareEcuDayNum() const {
    return DecimalField(firmwareEcu_, 4, 2, 6);
}
qint16 ClsComm::FirmwareEcuMonthNum() const {
    return DecimalField(firmwareEcu_, 6, 2, 8);
}
qint16 ClsComm::FirmwareEcuYearNum() const {
    return DecimalField(firmwareEcu_, 8, 4, 12);
}
qint16 ClsComm::FirmwareFleDayNum() const {
    return DecimalField(firmwareFle_, 4, 2, 6);
}
qint16 ClsComm::FirmwareFleMonthNum() const {
    return DecimalField(firmwareFle_, 6, 2, 8);
}
qint16 ClsComm::FirmwareFleYearNum() const {
    return DecimalField(firmwareFle_, 8, 4, 12);
}

std::optional<qint32> ClsComm::BFlash(qint32 row, qint32 col) const {
    if (row < 0 || row >= BFlashRows || col < 0 || col >= BFlashCols) {
        return std::nullopt;
    }
    return bFlash_[row][col];
}

bool ClsComm::BFlash(qint32 row, qint32 col, qint32 v) {
    if (row < 0 || row >= BFlashRows || col < 0 || col >= BFlashCols) {
        return false;
    }
    bFlash_[row][col] = v;
    return true;
}

std::optional<quint8> ClsComm::TableFlash(qint64 index) const {
    if (index < 0 || index > TableFlashUBound()) {
        return std::nullopt;
    }
    return tableFlash_[static_cast<size_t>(index)];
}

bool ClsComm::TableFlash(qint64 index, quint8 v) {
    if (index < 0 || index > TableFlashUBound()) {
        return false;
    }
    tableFlash_[static_cast<size_t>(index)] = v;
    return true;
}

bool ClsComm::RedimTableFlash(qint64 size, bool WPreserve) {
    if (size < 0) {
        // A negative size leaves the table untouched but still reports success.
        return true;
    }
    // size is the upper bound, not the count: size 1023 gives 1024 bytes and TableFlashUBound
    // 1023.
    if (size >= MaxTableFlashSize) {
        return false;
    }
    if (!WPreserve) {
        // assign zeroes every byte. resize keeps the existing prefix, zero-fills growth and cuts
        // bytes when shrinking.
        tableFlash_.assign(static_cast<size_t>(size) + 1, 0);
    } else {
        tableFlash_.resize(static_cast<size_t>(size) + 1, 0);
    }
    return true;
}

QString ClsComm::ComPortNome() const {
    return comPort_ >= 1 && comPort_ <= 9 ? "COM" + QString::number(comPort_) : QString();
}

void ClsComm::TimeCom_RSet() {
    timeComOrigin_ = support::GetTimeUsec();
}

double ClsComm::TimeCom() {
    const double now = support::GetTimeUsec();
    // While the port is closed the origin follows the clock, so TimeCom reads 0 and starts
    // counting from the open.
    if (!IsOpen()) {
        timeComOrigin_ = now;
    }
    return (now - timeComOrigin_) / 1e6;
}

void ClsComm::RemoveWaiter(ExchangeWaiter& waiter) {
    std::erase(waiters_, &waiter);
}

void ClsComm::ExchangeTryEnded(bool refused) {
    // The flag stays true only while every try is refused. Tries refused, unanswered, refused give
    // true, then false, then false.
    exchangeRefused_ = refused && (triesEnded_ == 0 || exchangeRefused_);
    ++triesEnded_;
}

void ClsComm::ExchangeSucceeded(quint64 id) {
    for (ExchangeWaiter* waiter : waiters_) {
        // Every waiter with this id is marked, including several registered for the same exchange.
        if (waiter->id == id) {
            waiter->good = true;
        }
    }
}

bool ClsComm::Awaited(quint64 id) const {
    return std::any_of(waiters_.begin(), waiters_.end(),
                       [id](const ExchangeWaiter* waiter) { return waiter->id == id; });
}

void ClsComm::AggiornaIndVar(const QByteArray& Str) {
    // The first 5 bytes and the last byte are dropped. A 9-byte frame yields 3 indices and sets
    // indexes 3..15 to -1. A frame of 6 bytes or fewer sets every index to -1.
    const QByteArray data = Str.size() > 6 ? Str.mid(5, Str.size() - 6) : QByteArray();
    for (int i = 0; i < static_cast<int>(indVar_.size()); ++i) {
        indVar_[i] = i < data.size() ? static_cast<quint8>(data.at(i)) : -1;
    }
}

} // namespace comm
