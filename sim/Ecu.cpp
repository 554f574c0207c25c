/*
 * Simulates the ECU on the far end of the line, on a clock the caller supplies. Receive first runs
 * Step, then passes the bytes to the request assembler. Each whole frame goes to HandleRequest,
 * which takes any scripted fault for its command, runs Execute and queues the reply in tx_ byte by
 * byte, each byte with a due time; Transmit hands out the bytes that are due. Step runs Tick every
 * 100 ms of caller time, which moves the fuel change-over, cylinder states, map samples and hour
 * counters kept in ram_. saved_ is the flash copy of ram_ that SwitchOn, CMD_SAVE_FLASH,
 * EraseFlash and WriteFlashEnd exchange with it, and flash_ holds the program image with its
 * identity block.
 */
#include "sim/Ecu.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sim {

namespace {

constexpr double kTickUsec = 100000;      // the model's step
// At this limit at most 6000 ticks are replayed after a long gap.
constexpr double kMaxCatchUpUsec = 600e6; // longer idle spans are skipped, not replayed
constexpr int kFuelStepTicks = 4;         // change-over: 0 -> 1 -> 2 -> 3, 400 ms apart
constexpr int kCylinderStepTicks = 3;     // one cylinder brought on gas every 300 ms
constexpr int kSampleTicks = 2;           // a map sample every 200 ms in the band
constexpr double kSecondsPerHour = 3600;
constexpr int kFlashBlock = 128;
// A Noise fault prepends these bytes in turn, so a value of 5 prepends entries 0, 1, 2, 0, 1.
constexpr char kNoiseBytes[] = {0x00, static_cast<char>(0xFF), 0x55};

// A zone the program reads and writes whole, with the commands that do it.
struct ZoneCommand {
    quint8 read;
    quint8 write;
    // Picks which Memory array the command reads or replaces, through ram_.*zone.
    QByteArray Memory::*zone;
    // A write is accepted only when its payload has exactly this many bytes.
    int size;
};

// ExecuteZone scans this table in order; a command that matches no entry keeps the not-executed
// reply that Execute preset.
constexpr ZoneCommand kZoneCommands[] = {
    {CMD_READ_MEM3, CMD_WRT_MEM3, &Memory::zone3, kZone3Size},
    {CMD_READ_EMUS, CMD_WRIT_EMUS, &Memory::emulation, kEmulationSize},
    {CMD_READ_COMP_GAS_TEMP, CMD_WRITE_COMP_GAS_TEMP, &Memory::compGasTemp, kCompByteTableSize},
    {CMD_READ_COMP_RID_TEMP, CMD_WRITE_COMP_RID_TEMP, &Memory::compRidTemp, kCompByteTableSize},
    {CMD_READ_COMP_PRES_GAS, CMD_WRITE_COMP_PRES_GAS, &Memory::compPress, kCompWordTableSize},
    {CMD_READ_CMP_SMAG, CMD_WRITE_CMP_SMAG, &Memory::compSmag, kCompWordTableSize},
    {CMD_READ_DCOL_FL, CMD_WRIT_DCOL, &Memory::testRecord, kTestRecordSize},
};

// Reading past the end gives 0 instead of failing, so a short frame or payload can be parsed
// before its length is checked.
quint8 ByteAt(const QByteArray& bytes, int index) {
    return index < bytes.size() ? static_cast<quint8>(bytes[index]) : 0;
}

// A physical value as counts of scale, rounded and clamped to the field.
int Counts(double value, double scale, int low, int high) {
    // The value 2.5 with scale 0.5 gives 5 counts; -3 with low 0 gives 0, so out-of-range values
    // saturate instead of wrapping.
    const double counts = std::round(value / scale);
    return static_cast<int>(
        std::clamp(counts, static_cast<double>(low), static_cast<double>(high)));
}

void PutUnsigned(QByteArray& z, int offset, double value, double scale) {
    PutU16(z, offset, Counts(value, scale, 0, 0xFFFF));
}

void PutSigned(QByteArray& z, int offset, double value, double scale) {
    // Clamped to -32768..32767 before being stored as 16 bits.
    PutU16(z, offset, Counts(value, scale, -0x8000, 0x7FFF));
}

void PutByte(QByteArray& z, int offset, double value, double scale) {
    // Writes a single byte; offset must lie inside z.
    z[offset] = static_cast<char>(Counts(value, scale, 0, 0xFF));
}

// Coil and cylinder counts outside 1..8 count as unset, and callers then fall back to defaults.
bool ValidCount(int n) {
    return n >= 1 && n <= 8;
}

} // namespace

// ---- Identity

QByteArray Identity::Bytes() const {
    // The code is cut or zero-padded to 6 bytes, the descriptor is cut to 32, and blanks fill up
    // to kIdentitySize; a 4-byte code gets 2 zero bytes.
    QByteArray block = code.left(6);
    block.append(QByteArray(6 - block.size(), '\0'));
    block.append(descriptor.left(32));
    block.append(QByteArray(kIdentitySize - block.size(), ' '));
    return block;
}

std::optional<Identity> Identity::Parse(const QString& text) {
    // The patterns are built once and accept only two-character groups of hex digits.
    static const QRegularExpression kVersion("^([0-9A-Fa-f]{2})\\.([0-9A-Fa-f]{2})$");
    static const QRegularExpression kDate(
        "^([0-9A-Fa-f]{2})/([0-9A-Fa-f]{2})/([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})$");
    const QStringList words = text.split(' ', Qt::SkipEmptyParts);
    if (words.size() < 2) {
        return std::nullopt;
    }
    const auto version = kVersion.match(words[0]);
    const auto date = kDate.match(words[1]);
    // The descriptor is every word after the second, joined with single spaces, so runs of blanks
    // collapse; it may be empty.
    const QByteArray descriptor = words.mid(2).join(' ').toLatin1();
    if (!version.hasMatch() || !date.hasMatch() || descriptor.size() > 32) {
        return std::nullopt;
    }
    Identity identity;
    // "01.12 14/04/2011" becomes the text "011214042011", which fromHex turns into the bytes 01 12
    // 14 04 20 11.
    identity.code =
        QByteArray::fromHex(QString(version.captured(1) + version.captured(2) + date.captured(1) +
                                    date.captured(2) + date.captured(3) + date.captured(4))
                                .toLatin1());
    identity.descriptor = descriptor;
    return identity;
}

// ---- Construction and the wire

Ecu::Ecu(const EcuConfig& config)
    : config_(config), assembler_(config.requestGapUsec), mode_(config.mode),
      ram_(Memory::Factory()), errors_(kErrorBytes, '\0'),
      flash_(static_cast<int>(kFlashLast - kFlashFirst + 1), static_cast<char>(0xFF)) {
    // The identity goes into an all-0xFF image. SetMode also writes the run-state byte, and saved_
    // is copied after it so the flash copy matches the starting RAM.
    SetFlashBytes(kIdentityAddress, config.identity.Bytes());
    SetMode(config.mode);
    saved_ = ram_;
}

void Ecu::Receive(const QByteArray& bytes, double nowUsec) {
    // With no separate quiet time, the bytes count as having arrived at nowUsec.
    Receive(bytes, nowUsec, nowUsec);
}

void Ecu::Receive(const QByteArray& bytes, double nowUsec, double quietUsec) {
    // Stepping first makes the model, and so the reply contents, reflect nowUsec before requests
    // are handled.
    Step(nowUsec);
    // While off, the bytes never reach the assembler, but they still mark a request as unanswered.
    if (off_) {
        Unanswered(nowUsec);
        return;
    }
    // Push may return several frames; all are handled at the same nowUsec, so their replies queue
    // back to back.
    for (const QByteArray& frame : assembler_.Push(bytes, nowUsec, quietUsec)) {
        HandleRequest(frame, nowUsec);
        if (hangUp_) {
            break; // the line is dead: whatever followed is lost
        }
    }
}

QByteArray Ecu::Transmit(double nowUsec) {
    Step(nowUsec);
    QByteArray out;
    // tx_ stays in time order because Queue never schedules before the last queued byte, so
    // stopping at the first future byte is enough.
    while (!tx_.empty() && tx_.front().at <= nowUsec) {
        out.append(tx_.front().byte);
        tx_.pop_front();
    }
    return out;
}

double Ecu::NextTransmitUsec() const {
    // Infinity lets a caller take the minimum with its other deadlines.
    return tx_.empty() ? std::numeric_limits<double>::infinity() : tx_.front().at;
}

void Ecu::SwitchOff() {
    off_ = true;
    assembler_.Clear();
    // replyAt_ is cleared only when bytes were still queued, so a reply already sent in full still
    // counts as an answer for UnansweredSince.
    if (!tx_.empty()) {
        replyAt_.reset(); // the reply on its way is cut
    }
    tx_.clear();
}

void Ecu::SwitchOn() {
    off_ = false;
    // RAM is reloaded from saved_, losing unsaved writes; mode_, errors_ and the samples are left
    // as they are.
    ram_ = saved_;
}

void Ecu::Unanswered(double nowUsec) {
    // If the earlier request was answered by nowUsec, a new span starts here; otherwise the
    // earliest unanswered time is kept. A request at 0 answered at 5000, then a request at 9000,
    // gives 9000.
    if (!UnansweredSince(nowUsec)) {
        unansweredSince_.reset();
    }
    if (!unansweredSince_) {
        unansweredSince_ = nowUsec;
    }
}

std::optional<double> Ecu::TakeHangUp() {
    // The downtime is handed out once; later calls give nothing until the next HangUp fault.
    const std::optional<double> downtime = hangUp_;
    hangUp_.reset();
    return downtime;
}

void Ecu::HandleRequest(const QByteArray& frame, double nowUsec) {
    // The command is byte 3 of the frame, or 0 for a short frame, and it is logged before the
    // checksum is checked.
    const quint8 command = ByteAt(frame, 3);
    commandLog_.append(command);
    // Marked before any fault applies, so Silence and HangUp leave the request unanswered.
    Unanswered(nowUsec);
    const std::optional<Fault> fault = faults_.Take(command);
    const auto is = [&](FaultKind kind) { return fault && fault->kind == kind; };

    // Silence: the command is not executed and nothing is queued.
    if (is(FaultKind::Silence)) {
        return;
    }
    if (is(FaultKind::HangUp)) {
        // HangUp: the downtime is stored for TakeHangUp, partial input and any queued reply are
        // dropped, and the command is not executed.
        hangUp_ = fault->value;
        assembler_.Clear();
        if (!tx_.empty()) {
            replyAt_.reset();
        }
        tx_.clear();
        return;
    }

    Reply reply;
    // A good frame, checksum included, XORs to 0. A bad one gets only this status: the command is
    // not executed and a Status fault is not applied.
    if (XorOf(frame) != 0) {
        reply.status = kStatusBadChecksum;
    } else if (is(FaultKind::Status)) {
        reply.status = static_cast<quint8>(fault->value);
    } else {
        reply = Execute(command, RequestPayload(frame));
    }

    QByteArray bytes = BuildReply(command, reply.status, reply.data);
    // last is the index of the checksum byte.
    const int last = static_cast<int>(bytes.size()) - 1;
    if (is(FaultKind::WrongEcho)) {
        // The echo is raised by one and the checksum recomputed, so only the echo is wrong.
        bytes[3] = static_cast<char>(command + 1);
        bytes[last] = static_cast<char>(XorOf(bytes.left(last)));
    } else if (is(FaultKind::BadChecksum)) {
        // Only the lowest bit of the checksum flips.
        bytes[last] = static_cast<char>(bytes[last] ^ 0x01);
    } else if (is(FaultKind::Garble)) { // past the length byte: the frame stays whole
        // A reply whose last index is 9 is garbled at byte 4; short replies use byte 3, the echo.
        const int middle = std::max(3, last / 2);
        bytes[middle] = static_cast<char>(bytes[middle] ^ 0x5A);
    } else if (is(FaultKind::Noise)) {
        QByteArray noise;
        for (int i = 0; i < static_cast<int>(fault->value); ++i) {
            noise.append(kNoiseBytes[i % sizeof(kNoiseBytes)]);
        }
        bytes.prepend(noise);
    }
    // In paced mode with the defaults, a request handled at 0 is ready at 1000 us; fast mode drops
    // the processing time, and a Delay fault adds its value in either mode.
    const double ready = nowUsec + (config_.fast ? 0 : config_.processingUsec) +
                         (is(FaultKind::Delay) ? fault->value : 0);
    Queue(bytes, ready, is(FaultKind::Split) ? fault->value : 0);
}

void Ecu::Queue(QByteArray bytes, double readyUsec, double splitPauseUsec) {
    // A new reply never starts before the last queued byte, which keeps tx_ ordered and stops
    // replies from interleaving.
    const double start = tx_.empty() ? readyUsec : std::max(readyUsec, tx_.back().at);
    // UnansweredSince compares this ready time with the start of the unanswered span.
    replyAt_ = start;
    // With 9 bytes, bytes 4..8 get the split pause.
    const qsizetype split = bytes.size() / 2;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Paced, byte i is complete at start + (i+1) x 260.42 us, so a 9-byte reply ends at start
        // + 2343.75 us; in fast mode every byte is due at start.
        double at = config_.fast ? start : start + static_cast<double>(i + 1) * kByteUsec;
        if (splitPauseUsec > 0 && i >= split) {
            at += splitPauseUsec;
        }
        tx_.push_back({at, bytes[i]});
    }
}

// ---- Commands

Ecu::Reply Ecu::Execute(quint8 command, const QByteArray& payload) {
    // Commands not listed here fall through to the zone table; each case builds its Reply from
    // ram_, saved_, errors_, flash_ or the samples.
    switch (command) {
    case CMD_GET_ECO:
        return {kStatusDone, {}}; // the echo and the status say all
    case CMD_GET_ADR_VAR: {
        QByteArray addresses;
        for (int i = 0; i < kVariableAddresses; ++i) {
            // Consecutive addresses from 0x20, kVariableAddresses of them.
            addresses.append(static_cast<char>(0x20 + i));
        }
        return {kStatusDone, addresses};
    }
    case CMD_READ_MEM_ZONE:
        return ReadMemZone(payload);
    case CMD_SET_ECU_SLAVE:
        return SetModeCommand(EcuMode::Slave);
    case CMD_SET_ECU_RUN:
        return SetModeCommand(EcuMode::Run);
    case CMD_SET_ECU_PRG:
        return SetModeCommand(EcuMode::Prg);
    case CMD_ERASE_FLASH:
        return EraseFlash();
    case CMD_WRT_FLASH_ZONE:
        return WriteFlashZone(payload);
    case CMD_WRT_FLASH_END:
        return WriteFlashEnd();
    case CMD_READ_MEM1:
        return {kStatusDone, LiveRecord()};
    case CMD_READ_MEM2:
        return {kStatusDone, Zone2()};
    case CMD_WRT_MEM2:
        if (payload.size() != kZone2Size) {
            return {kStatusNotExecuted, {}};
        }
        WriteZone2(payload);
        // An empty Reply means kStatusDone with no data.
        return {};
    case CMD_READ_TBL_COR:
        return ReadCorrection(payload);
    case CMD_WRT_TBL_COR:
        return WriteCorrection(payload);
    case CMD_CANC_ERR:
        // The error bytes are zeroed in place and keep their size.
        errors_.fill('\0');
        return {};
    case CMD_SAVE_FLASH:
        // Copies the whole RAM, which SwitchOn and WriteFlashEnd later load back.
        saved_ = ram_;
        return {};
    case CMD_READ_ERR:
        return {kStatusDone, errors_};
    case CMD_READ_SMPL_BNZ:
        return ReadSamples(Fuel::Petrol, 0);
    case CMD_READ_SMPL_BNZ1:
        return ReadSamples(Fuel::Petrol, 1);
    case CMD_READ_SMPL_GAS:
        return ReadSamples(Fuel::Gas, 0);
    case CMD_READ_SMPL_GAS1:
        return ReadSamples(Fuel::Gas, 1);
    case CMD_CANC_SMPL_BNZ:
        Samples(Fuel::Petrol).clear();
        return {};
    case CMD_CANC_SMPL_GAS:
        Samples(Fuel::Gas).clear();
        return {};
    case CMD_READ_FIRMWARE:
        return {kStatusDone, IdentityBytes()};
    case CMD_READ_EMUS_FL:
        // Read from saved_, so an emulation write shows here only after CMD_SAVE_FLASH.
        return {kStatusDone, saved_.emulation};
    default: {
        // ExecuteZone overwrites this only for a listed command with a valid payload; unknown
        // commands and wrong-size writes keep not-executed.
        Reply reply{kStatusNotExecuted, {}};
        ExecuteZone(command, payload, reply);
        return reply;
    }
    }
}

bool Ecu::ExecuteZone(quint8 command, const QByteArray& payload, Reply& reply) {
    for (const ZoneCommand& z : kZoneCommands) {
        if (command == z.read) {
            // Within each entry the read command is checked before the write command.
            reply = {kStatusDone, ram_.*z.zone};
            return true;
        }
        if (command == z.write) {
            // On a size mismatch the command still counts as handled, but the reply stays as the
            // caller preset it.
            if (payload.size() == z.size) {
                ram_.*z.zone = payload;
                reply = {};
            }
            return true;
        }
    }
    return false;
}

Ecu::Reply Ecu::SetModeCommand(EcuMode mode) {
    SetMode(mode);
    return {};
}

void Ecu::SetMode(EcuMode mode) {
    mode_ = mode;
    // Only Slave sets the byte to 1; Prg and FlashWrt read 0, like Run.
    ram_.zone2[kZ2RunState] = mode == EcuMode::Slave ? 1 : 0;
}

QByteArray Ecu::Zone2() const {
    QByteArray z = ram_.zone2;
    // The run state comes from mode_, so the value stays current after EraseFlash changes mode_ or
    // SwitchOn reloads ram_.
    z[kZ2RunState] = mode_ == EcuMode::Slave ? 1 : 0;
    return z;
}

// Byte 0 and the flags are the program's; fuel and run state are the ECU's own. The
// hour counters belong to the ECU too: only the reset request (all ones) changes them.
void Ecu::WriteZone2(const QByteArray& payload) {
    ram_.zone2[kZ2ModeReq] = payload[kZ2ModeReq];
    for (const int hours : {kZ2HoursGas, kZ2HoursPetrol}) {
        // Only FF FF FF FF zeroes a counter; any other value leaves it, and the rest of the
        // payload is ignored.
        if (GetU32(payload, hours) == 0xFFFFFFFFu) {
            PutU32(ram_.zone2, hours, 0);
        }
    }
    ram_.zone2[kZ2Flags] = payload[kZ2Flags];
    PutU16(ram_.zone2, kZ2SwitchPeriod, GetU16(payload, kZ2SwitchPeriod));
}

Ecu::Reply Ecu::ReadMemZone(const QByteArray& payload) const {
    // Four address bytes and a count byte.
    if (payload.size() != 5) {
        return {kStatusNotExecuted, {}};
    }
    quint32 address = 0; // most significant byte first
    for (int i = 0; i < 4; ++i) {
        address = address << 8 | ByteAt(payload, i);
    }
    const int count = ByteAt(payload, 4);
    // The whole range must lie in flash; a count of 0 at a valid address returns no data.
    if (address < kFlashFirst || address + count > kFlashLast + 1) {
        return {kStatusNotExecuted, {}};
    }
    return {kStatusDone, FlashBytes(address, count)};
}

Ecu::Reply Ecu::ReadCorrection(const QByteArray& payload) const {
    const int start = ByteAt(payload, 0);
    const int count = ByteAt(payload, 1);
    // Two bytes per cell and at most 125 cells. Start 10 with count 4 returns correction bytes
    // 20..27.
    if (payload.size() != 2 || count < 1 || 2 * count > 250 || start + count > kCorrectionCells) {
        return {kStatusNotExecuted, {}};
    }
    return {kStatusDone, ram_.correction.mid(2 * start, 2 * count)};
}

Ecu::Reply Ecu::WriteCorrection(const QByteArray& payload) {
    const int start = ByteAt(payload, 0);
    const int count = ByteAt(payload, 1);
    // The payload must carry exactly count cells: start 3, count 2 and a 6-byte payload replace
    // correction bytes 6..9.
    if (payload.size() != 2 + 2 * count || count < 1 || start + count > kCorrectionCells) {
        return {kStatusNotExecuted, {}};
    }
    ram_.correction.replace(2 * start, 2 * count, payload.mid(2));
    return {};
}

// Byte 0: how many points the fuel holds; then 30 points (time, pressure) of the part.
Ecu::Reply Ecu::ReadSamples(Fuel fuel, int part) const {
    const QList<Sample>& points = samples_[static_cast<int>(fuel)];
    // 121 bytes: the count byte and 30 pairs of 16-bit values.
    QByteArray data(1 + 30 * 4, '\0');
    // The count is capped at kSamplesPerFuel, two parts of 30.
    data[0] = static_cast<char>(std::min<qsizetype>(points.size(), kSamplesPerFuel));
    for (int k = 0; k < 30; ++k) {
        // Part 0 holds points 0..29 and part 1 holds points 30..59; slots without a point stay
        // zero.
        const int index = 30 * part + k;
        if (index < points.size()) {
            PutU16(data, 1 + 4 * k, points[index].time);
            PutU16(data, 3 + 4 * k, points[index].pressure);
        }
    }
    return {kStatusDone, data};
}

// Erasing wipes the parameters kept in flash too: after the restart the ECU runs on its
// factory parameters until the program writes its own back. The service-hour counters
// live apart from the program flash and stay.
Ecu::Reply Ecu::EraseFlash() {
    // Only from Prg or FlashWrt.
    if (mode_ != EcuMode::Prg && mode_ != EcuMode::FlashWrt) {
        return {kStatusNotExecuted, {}};
    }
    flash_.fill(static_cast<char>(0xFF));
    // The counters running from kZ2HoursGas up to kZ2Flags are taken from RAM, so the factory copy
    // keeps the current hours.
    const QByteArray hours = ram_.zone2.mid(kZ2HoursGas, kZ2Flags - kZ2HoursGas);
    saved_ = Memory::Factory();
    saved_.zone2.replace(kZ2HoursGas, hours.size(), hours);
    // FlashWrt is what WriteFlashZone requires; RAM is unchanged until WriteFlashEnd.
    mode_ = EcuMode::FlashWrt;
    return {};
}

// Payload: 0x00, a 24-bit address (most significant byte first), 128 bytes. Only after
// an erase, inside the flash, and never asking a 0 bit to become 1 again.
Ecu::Reply Ecu::WriteFlashZone(const QByteArray& payload) {
    if (mode_ != EcuMode::FlashWrt || payload.size() != 4 + kFlashBlock || payload[0] != 0) {
        return {kStatusNotExecuted, {}};
    }
    // The address comes from payload bytes 1..3.
    const quint32 address = ByteAt(payload, 1) << 16 | ByteAt(payload, 2) << 8 | ByteAt(payload, 3);
    if (address < kFlashFirst || address + kFlashBlock - 1 > kFlashLast) {
        return {kStatusNotExecuted, {}};
    }
    const QByteArray block = payload.mid(4);
    const QByteArray old = FlashBytes(address, kFlashBlock);
    for (int i = 0; i < kFlashBlock; ++i) {
        // Old 0xF0 with new 0x0F is refused; new 0x30 is accepted. The whole block is checked
        // before anything is written, so a refused block leaves the flash unchanged.
        if (static_cast<quint8>(block[i]) & ~static_cast<quint8>(old[i])) {
            return {kStatusNotExecuted, {}};
        }
    }
    SetFlashBytes(address, block);
    return {};
}

// The ECU restarts from its flash: parameters from the saved copy, identity from the
// new image.
Ecu::Reply Ecu::WriteFlashEnd() {
    if (mode_ != EcuMode::Prg && mode_ != EcuMode::FlashWrt) {
        return {kStatusNotExecuted, {}};
    }
    // After an erase, saved_ holds factory parameters with the kept hours.
    ram_ = saved_;
    // Any change-over is cancelled and SetMode rewrites the run-state byte for Run.
    ram_.zone2[kZ2FuelState] = static_cast<char>(kFuelPetrol);
    switchingIn_ = false;
    SetMode(EcuMode::Run);
    return {};
}

// ---- Flash

QByteArray Ecu::FlashBytes(quint32 address, int count) const {
    // A negative count gives an empty array; bytes outside the flash stay 0xFF.
    QByteArray bytes(std::max(count, 0), static_cast<char>(0xFF));
    for (int i = 0; i < count; ++i) {
        const quint32 a = address + static_cast<quint32>(i);
        if (a >= kFlashFirst && a <= kFlashLast) {
            bytes[i] = flash_[static_cast<int>(a - kFlashFirst)];
        }
    }
    return bytes;
}

bool Ecu::SetFlashBytes(quint32 address, const QByteArray& bytes) {
    // All or nothing: a block that lies partly outside the flash is refused whole.
    if (address < kFlashFirst || address + bytes.size() > kFlashLast + 1) {
        return false;
    }
    flash_.replace(static_cast<int>(address - kFlashFirst), bytes.size(), bytes);
    return true;
}

// ---- The model in time

void Ecu::Step(double nowUsec) {
    // When animated, engine_ is replaced by the drive cycle at the seconds since the first Step;
    // otherwise it keeps whatever tests set.
    const auto follow = [&](double atUsec) {
        if (config_.animated) {
            engine_ = DriveCycle((atUsec - originUsec_) / 1e6);
        }
    };
    // The first call only anchors the clocks and runs no tick.
    if (!started_) {
        started_ = true;
        originUsec_ = lastStepUsec_ = nowUsec;
        nextTickUsec_ = nowUsec + kTickUsec;
        follow(nowUsec);
        return;
    }
    // A time at or before the last step does nothing.
    if (nowUsec <= lastStepUsec_) {
        return;
    }
    // After a 1000 s gap, nextTickUsec_ moves to 600 s before nowUsec, so about 6000 ticks run
    // instead of 10000.
    nextTickUsec_ = std::max(nextTickUsec_, nowUsec - kMaxCatchUpUsec);
    while (nextTickUsec_ <= nowUsec) {
        // The engine follows each tick's own time, so the tick logic sees the drive cycle at that
        // moment.
        follow(nextTickUsec_);
        Tick();
        nextTickUsec_ += kTickUsec;
    }
    // After catching up, the engine is set to exactly nowUsec for the replies.
    follow(nowUsec);
    lastStepUsec_ = nowUsec;
}

void Ecu::Tick() {
    ++ticks_;
    // Fuel steps on every 4th tick, cylinders on every 3rd and samples on every 2nd; at tick 12
    // all three run, in this order.
    if (ticks_ % kFuelStepTicks == 0) {
        StepFuelState();
    }
    if (ticks_ % kCylinderStepTicks == 0) {
        StepCylinders();
    }
    if (ticks_ % kSampleTicks == 0) {
        CollectSample();
    }
    if (engine_.key && engine_.rpm > 0) {
        // Change-over states 1 and 2 count as petrol hours.
        const int fuel = FuelState() == kFuelGas ? 1 : 0;
        runSeconds_[fuel] += kTickUsec / 1e6;
        // 36000 running ticks add one hour, and the remainder carries over.
        if (runSeconds_[fuel] >= kSecondsPerHour) {
            runSeconds_[fuel] -= kSecondsPerHour;
            const int offset = fuel ? kZ2HoursGas : kZ2HoursPetrol;
            PutU32(ram_.zone2, offset, GetU32(ram_.zone2, offset) + 1);
        }
    }
}

int Ecu::FuelState() const {
    return ByteAt(ram_.zone2, kZ2FuelState);
}

// Gas is taken when requested with the engine running, at once in slave mode, in run
// mode once the reducer has reached the change-over temperature. States 1 and 2 are the
// change-over in progress.
void Ecu::StepFuelState() {
    const bool running = engine_.key && engine_.rpm > 0;
    // The threshold is the zone 3 temperature in counts times kTempC.
    const bool warm = engine_.reducerTempC >= GetU16(ram_.zone3, kZ3SwitchTemp) * kTempC;
    const bool wantGas =
        ByteAt(ram_.zone2, kZ2ModeReq) == kFuelGas && running && (mode_ == EcuMode::Slave || warm);
    const int state = FuelState();
    // Not wanting gas returns to petrol from any state, mid change-over included.
    if (!wantGas) {
        if (state == kFuelGas) {
            for (int i = 0; i < 8; ++i) { // back on petrol: cylinders on gas become enabled
                if (ByteAt(ram_.zone3, kZ3CylState + i) == 3) {
                    ram_.zone3[kZ3CylState + i] = 1;
                }
            }
        }
        ram_.zone2[kZ2FuelState] = static_cast<char>(kFuelPetrol);
        switchingIn_ = false;
        return;
    }
    if (state < kFuelGas) {
        // One state per fuel step, so from petrol gas is reached after three steps (1.2 s);
        // switchingIn_ is set on arrival.
        ram_.zone2[kZ2FuelState] = static_cast<char>(state + 1);
        switchingIn_ = state + 1 == kFuelGas;
    } else if (state > kFuelGas) {
        ram_.zone2[kZ2FuelState] = static_cast<char>(kFuelGas);
    }
}

// On gas, a cylinder asked to go on gas (2) gets there at the next step; right after a
// change-over the enabled ones (1) follow, one per step.
void Ecu::StepCylinders() {
    if (FuelState() != kFuelGas) {
        return;
    }
    for (int cyl = 0; cyl < 8; ++cyl) {
        // Cylinders are scanned in injector order, each stored at 7 minus its index; the return
        // moves at most one cylinder per call.
        const int offset = kZ3CylState + 7 - cyl;
        const quint8 state = ByteAt(ram_.zone3, offset);
        if (state == 2 || (switchingIn_ && state == 1)) {
            ram_.zone3[offset] = 3;
            return;
        }
    }
    // Cleared only when a full scan finds nothing left to move.
    switchingIn_ = false;
}

void Ecu::CollectSample() {
    const quint8 flags = ByteAt(ram_.zone2, kZ2Flags);
    // The band is in hundreds of rpm: a byte of 15 means 1500 rpm.
    const double low = ByteAt(ram_.zone3, kZ3BandLow) * 100.0;
    const double high = ByteAt(ram_.zone3, kZ3BandHigh) * 100.0;
    if (!(flags & kFlagVacuumAcq) || !engine_.key || engine_.rpm <= 0 || engine_.rpm < low ||
        engine_.rpm > high) {
        return;
    }
    const bool gas = FuelState() == kFuelGas;
    QList<Sample>& points = Samples(gas ? Fuel::Gas : Fuel::Petrol);
    // A full list stops growing until a CANC command clears it.
    if (points.size() >= kSamplesPerFuel) {
        return;
    }
    const double timeMs = engine_.petrolMs + (gas ? engine_.gasDeltaMs : 0);
    points.append({static_cast<quint16>(Counts(timeMs, kTimeInjMs, 0, 0xFFFF)),
                   static_cast<quint16>(Counts(engine_.press2Mbar, kMapInMbar, 0, 0xFFFF))});
}

// ---- The live record

double Ecu::SetPetrolMs(int injector) const {
    const int cylinders = ByteAt(ram_.zone3, kZ3Cilindri);
    // A cylinder count outside 1..8 means 4 injectors; injectors at or above the count get 0.
    if (!engine_.key || engine_.rpm <= 0 || injector >= (ValidCount(cylinders) ? cylinders : 4)) {
        return 0;
    }
    // Injector 0 gets the exact time; the others are within 3% of it.
    return engine_.petrolMs * (1 + 0.03 * std::sin(1.7 * injector)); // injectors differ a little
}

// On gas the ECU's mixture control moves the petrol time by what the gas injection
// lacks: the target less the correction of the set time's cell.
double Ecu::InjectorPetrolMs(int injector) const {
    const double set = SetPetrolMs(injector);
    if (set <= 0 || FuelState() != kFuelGas) {
        return set;
    }
    // A set time of 5 ms, a target of 0.2 ms and a correction of 0.5 ms give 4.7 ms; the result
    // never goes below 0.
    return std::max(0.0, set + engine_.targetMs - CorrectionMs(set));
}

bool Ecu::OnGas(int injector) const {
    // States 3 and 4 count as on gas, and the same reversed layout is used.
    const quint8 state = ByteAt(ram_.zone3, kZ3CylState + 7 - injector);
    return FuelState() == kFuelGas && (state == 3 || state == 4) && InjectorPetrolMs(injector) > 0;
}

double Ecu::InjectorGasMs(int injector) const {
    if (!OnGas(injector)) {
        return 0;
    }
    // A signed 16-bit offset per cylinder, in kTimeInjMs counts.
    const double offsetMs = GetS16(ram_.zone3, kZ3CylTime + 2 * (7 - injector)) * kTimeInjMs;
    return InjectorPetrolMs(injector) + engine_.gasDeltaMs + offsetMs +
           CorrectionMs(SetPetrolMs(injector));
}

int CorrectionCellOf(double petrolMs) {
    // 1.0 ms / 0.128 = 7.8, so cell 8; 25 ms gives 195, which is clamped to 157; negative times
    // give cell 0.
    const double cell = std::round(petrolMs / kCorrectionCellMs);
    return static_cast<int>(std::clamp(cell, 0.0, static_cast<double>(kLastCorrectionCell)));
}

double Ecu::CorrectionMs(double petrolMs) const {
    return ram_.CorrectionCell(CorrectionCellOf(petrolMs)) * kTimeInjMs;
}

int Ecu::RpmPeriod() const {
    // A stopped engine or an off key gives a period of 0.
    if (!engine_.key || engine_.rpm < 1) {
        return 0;
    }
    const quint8 flags = ByteAt(ram_.zone2, kZ2Flags);
    double constant = kRpmClock;
    // With 2 coils and 4 cylinders the constant is 480e6 / 64 = 7.5e6, so 3000 rpm gives 2500
    // counts.
    if (flags & kFlagRpmClock) {
        constant = flags & kFlagClockHalf ? kRpmClockHalf : kRpmClock;
    } else {
        const int coils = ByteAt(ram_.zone3, kZ3Bobine);
        const int cylinders = ByteAt(ram_.zone3, kZ3Cilindri);
        if (ValidCount(coils) && ValidCount(cylinders)) {
            constant = 240e6 * coils / (16.0 * cylinders);
        }
    }
    return Counts(constant, engine_.rpm, 1, 0xFFFF);
}

QByteArray Ecu::LiveRecord() const {
    QByteArray z(kZone1Size, '\0');
    for (int i = 0; i < 8; ++i) {
        const int slot = 2 * (7 - i); // injector 7 travels first
        const double petrol = InjectorPetrolMs(i);
        const double gas = InjectorGasMs(i);
        // Gas times at 0, petrol at 16 and again at 32, and differences at 48: 16 bytes per block,
        // injector 7 first.
        PutSigned(z, 0 + slot, gas, kTimeInjMs);
        PutUnsigned(z, 16 + slot, petrol, kTimeInjMs);
        PutUnsigned(z, 32 + slot, petrol, kTimeInjMs);
        PutSigned(z, 48 + slot, OnGas(i) ? gas - petrol : 0, kTimeInjMs);
    }
    PutU16(z, 64, RpmPeriod());
    PutUnsigned(z, 66, engine_.gasPressureMbar, kMapInMbar);
    PutUnsigned(z, 68, engine_.press2Mbar, kMapIn1Mbar);
    PutUnsigned(z, 70, engine_.lambda1V, kLambdaV);
    // Bit 0 is the key, and the high nibble holds the low 4 bits of leanStep.
    z[72] = static_cast<char>((engine_.key ? 1 : 0) | (engine_.leanStep & 0x0F) << 4);
    const bool gas = FuelState() == kFuelGas;
    z[73] = gas ? 1 : 0;
    z[74] = gas ? 1 : 0;
    // Level counts are scaled by 4 and written twice.
    PutByte(z, 75, engine_.levelCounts, 4);
    PutByte(z, 76, engine_.levelCounts, 4);
    PutSigned(z, 77, engine_.reducerTempC, kTempC);
    PutSigned(z, 79, engine_.gasTempC, kTemp1C);
    PutUnsigned(z, 81, engine_.supplyV, kSupplyV);
    PutU16(z, 83, engine_.levelLamps);
    PutUnsigned(z, 85, engine_.vacuumMbar, kMapIn1Mbar);
    PutUnsigned(z, 87, engine_.lambda2V, kLambdaV);
    // Volts are turned into mV before scaling; the last field is byte 90, giving 91 bytes.
    PutByte(z, 89, engine_.lambda1V * 1000, kLambdaOutMv);
    PutByte(z, 90, engine_.lambda2V * 1000, kLambdaOutMv);
    return z;
}

} // namespace sim
