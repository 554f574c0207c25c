/*
 * Converts between the emulation block's bytes and the numbers and texts the Lambda page shows and
 * edits. A volt code stands for code × S millivolts. Each conversion rounds through Nearest (half
 * to even) at fixed points, and shown volts are truncated to hundredths. Voltage cells and
 * thresholds are clamped to limits chosen by the lambda-type index (LimitsOf, LevelLimitMv).
 * Offset-mode cells hold byte − 127 instead. Breakpoint words are little-endian pairs in the
 * block.
 */
#include "emulation/EmulaMath.h"

#include "support/Conversions.h"

#include <algorithm>
#include <cmath>

namespace emulation {

namespace {

std::optional<double> Number(const QString& text, const QString& decimalSep) {
    return support::LocaleNumber(text, decimalSep);
}

// A cell's number; a text that is not one counts as 0, as the editors skip the failing
// conversion.
double CellNumber(const QString& text, const QString& decimalSep) {
    return Number(text, decimalSep).value_or(0.0);
}

// A voltage cell's clamp ends in millivolts, and the centivolt values a cell shows at those ends.
struct VoltLimits {
    int lowMv;
    int highMv;
    int lowCv; // the texts that a clamped cell shows
    int highCv;
};

VoltLimits LimitsOf(int lambdaIndex) {
    switch (lambdaIndex) {
    case 1:
        return {0, 1000, 0, 100};
    case 4:
        return {800, 1600, 80, 160};
    default:
        // 4990 mV is what code 255 shows: 255 × S ≈ 4998.0 rounds to 4998, which truncates to 499
        // centivolts.
        return {0, 4990, 0, 499};
    }
}

QString OffsetText(double offset) {
    // The offset is rounded half to even, then printed as a whole number; 2.5 gives "2".
    return QString::number(static_cast<qint64>(Nearest(offset)));
}

} // namespace

double Nearest(double value) {
    return support::RoundHalfEven(value);
}

int Word(const EmulaBlk& block, int offset) {
    // Low byte first, so bytes 0x10, 0x27 give 10000. offset + 1 must lie inside the block.
    return block[offset] | (block[offset + 1] << 8);
}

void SetWord(EmulaBlk& block, int offset, int value) {
    block[offset] = quint8(value & 0xFF);
    block[offset + 1] = quint8((value >> 8) & 0xFF);
}

int ShownCentivolts(int code) {
    // Code 100 gives 100 × S ≈ 1960.00, which rounds to 1960 and truncates to 196 centivolts,
    // shown as "1.96".
    return static_cast<int>(Nearest(code * S)) / 10;
}

QString CentivoltText(int centivolts, const QString& decimalSep) {
    return support::GeneralNumberText(centivolts / 100.0, decimalSep);
}

QString VoltText(int code, const QString& decimalSep) {
    return CentivoltText(ShownCentivolts(code), decimalSep);
}

int TruncCode(double millivolts) {
    // This floors and does not round: 1000 mV / S ≈ 51.02 gives 51. Negative or large millivolts
    // give codes outside a byte.
    return static_cast<int>(std::floor(millivolts / S));
}

namespace {

// The delay's whole 25 ms units, before they are cut to the word.
qint64 DelayCount(double seconds) {
    // For example, 0.1 s gives 100 / 25 = 4 units.
    return static_cast<qint64>(Nearest(seconds * 1000.0 / 25.0));
}

} // namespace

quint16 DelayUnits(double seconds) {
    // Only the low 16 bits are kept, so counts above 65535 wrap.
    return quint16(DelayCount(seconds) & 0xFFFF);
}

std::optional<double> DelaySeconds(const QString& item) {
    QString text = item.trimmed();
    // Commas become points and the text is then read with "." as the mark, so either mark parses.
    text.replace(u',', u'.');
    return support::LocaleNumber(text, QStringLiteral("."));
}

int DelayIndex(const QStringList& items, int units) {
    // Items that do not parse are skipped. With items "0.1" and "0.5" and 10 stored units, "0.5"
    // (20 units) is chosen. The result is −1 when no item reaches the stored units.
    for (int i = 0; i < items.size(); ++i) {
        const std::optional<double> seconds = DelaySeconds(items[i]);
        if (seconds && DelayCount(*seconds) >= units) {
            return i;
        }
    }
    return -1;
}

bool TableEnabled(int lambdaIndex, int abilEmulaIndex, const EmulaBlk& block) {
    // Byte 86 holds probe 1's type and the low nibble of byte 87 holds probe 2's. Either one being
    // non-zero is enough.
    return lambdaIndex != 0 && abilEmulaIndex == 1 && (block[86] != 0 || (block[87] & 0x0F) != 0);
}

void ApplyLambdaDefaults(EmulaBlk& block, const ecudata::LambdaRec& record) {
    // TruncCode can fall outside a byte, so each default is clamped to 0..255.
    const auto code = [](qint32 mv) { return quint8(std::clamp(TruncCode(mv), 0, 255)); };
    // Bytes 32..79 are all 48 table cells (TableByte(3, 11) = 79), and each takes Param7. Bytes
    // 82..85 are the four thresholds.
    std::fill(block.begin() + 32, block.begin() + 80, code(record.Param7));
    block[82] = code(record.Param3);
    block[83] = code(record.Param4);
    block[84] = code(record.Param5);
    block[85] = code(record.Param6);
}

int LevelLimitMv(int lambdaIndex) {
    switch (lambdaIndex) {
    case 1:
        return 1000;
    case 4:
        return 1600;
    case 5:
        return 255000;
    default:
        return 5000;
    }
}

std::optional<int> ValidateLevelCentivolts(const QString& text, int lambdaIndex,
                                           const QString& decimalSep) {
    const std::optional<double> volts = Number(text, decimalSep);
    // An empty or non-numeric text gives nothing, not 0.
    if (text.trimmed().isEmpty() || !volts) {
        return std::nullopt;
    }
    // The value is limited by type, then kept from going below 0. For type 1, "1.2" gives 1200 mV,
    // limited to 1000, so 100 centivolts. "0.456" gives 456 mV, and 45.6 rounds to 46.
    double mv = std::min(Nearest(*volts * 1000.0), double(LevelLimitMv(lambdaIndex)));
    mv = std::max(mv, 0.0);
    return static_cast<int>(Nearest(mv / 10.0));
}

int LevelCode(double volts) {
    // 1.0 V gives 1000 mV, and 1000 / S ≈ 51.02 gives code 51.
    return std::clamp(static_cast<int>(Nearest(Nearest(volts * 1000.0) / S)), 0, 255);
}

QString NormaliseSeparator(QString text, const QString& decimalSep) {
    // Any other decimal mark leaves the text unchanged.
    if (decimalSep == QStringLiteral(".")) {
        text.replace(u',', u'.');
    } else if (decimalSep == QStringLiteral(",")) {
        text.replace(u'.', u',');
    }
    return text;
}

QString StepTableCell(const QString& text, bool up, bool shift, CellMode mode,
                      const QString& decimalSep) {
    // A cell that is not a number steps from 0.
    const double cell = CellNumber(text, decimalSep);
    const int sign = up ? 1 : -1;
    if (mode.offset) {
        // Offset cells step by 1, or by 10 with shift, and are held within −127..128; 128 is byte
        // 255 shown as 255 − 127.
        double value = Nearest(cell) + sign * (shift ? 10 : 1);
        value = value > 127 ? 128 : std::max(value, -127.0);
        return OffsetText(value);
    }
    // Voltage cells move by one code (S), or five with shift, and are then re-quantised. "1"
    // stepped up gives 1019.6, rounded to 1020 mV, then code 52, then 52 × S ≈ 1019.2, so 101
    // centivolts, shown as "1.01".
    double mv = Nearest(cell * 1000.0);
    mv = Nearest(mv + sign * (shift ? 5 * S : S));
    const int code = static_cast<int>(Nearest(mv / S));
    const int shown = static_cast<int>(Nearest(code * S)) / 10;
    const VoltLimits limits = LimitsOf(mode.lambdaIndex);
    // The check is made in millivolts on the shown value. Past the type's high end the cell shows
    // that end's text, for example "1" for type 1.
    if (shown * 10 > limits.highMv) {
        return CentivoltText(limits.highCv, decimalSep);
    }
    if (shown * 10 < limits.lowMv) {
        return CentivoltText(limits.lowCv, decimalSep);
    }
    return CentivoltText(shown, decimalSep);
}

std::optional<int> CellByte(const QString& text, CellMode mode, const QString& decimalSep) {
    const std::optional<double> cell = Number(text, decimalSep);
    if (!cell) {
        return std::nullopt;
    }
    // In offset mode the byte is cell + 127, so "−127" gives 0. In volts the byte is mV / S
    // rounded, so "1" gives 51.
    const double byte = mode.offset ? Nearest(*cell + 127) : Nearest(*cell * 1000.0 / S);
    // A value outside a byte is refused, not clamped.
    if (byte < 0 || byte > 255) {
        return std::nullopt;
    }
    return static_cast<int>(byte);
}

QString CellText(int byte, CellMode mode, const QString& decimalSep) {
    // This is the inverse of CellByte: an offset byte shows byte − 127, and a volt byte shows its
    // truncated volts.
    return mode.offset ? QString::number(byte - 127) : VoltText(byte, decimalSep);
}

int StepBreakpoint(int value, int delta, int lower, int upper) {
    value += delta;
    if (value > upper) {
        value = upper;
    }
    if (value < lower) {
        value = lower;
    }
    return value;
}

int CheckEnterValue(const QString& text, int oper, const QString& decimalSep) {
    const std::optional<double> value = Number(text, decimalSep);
    if (text.trimmed().isEmpty() || !value) {
        return 1;
    }
    struct Range {
        double high;
        int aboveMsg;
    };
    // Every operation other than linear and percent, including OperCancelled, takes the absolute
    // range ±127.
    const Range range = oper == OperLinear    ? Range{255, 2}
                        : oper == OperPercent ? Range{100, 4}
                                              : Range{127, 6};
    // The range is symmetric. Percent 150 gives 4, and −150 gives 5.
    if (*value > range.high) {
        return range.aboveMsg;
    }
    if (*value < -range.high) {
        return range.aboveMsg + 1;
    }
    return 0;
}

std::pair<double, double> CellVoltRange(int lambdaIndex) {
    const VoltLimits limits = LimitsOf(lambdaIndex);
    // This is the same range LimitsOf gives, in volts: type 4 gives 0.8..1.6.
    return {limits.lowMv / 1000.0, limits.highMv / 1000.0};
}

std::optional<double> ClampedAbsoluteVolts(double value, CellMode mode) {
    if (mode.offset) {
        return std::nullopt;
    }
    const VoltLimits limits = LimitsOf(mode.lambdaIndex);
    // The comparison uses rounded millivolts. Only a value outside the range yields its clamped
    // volts.
    const double mv = Nearest(value * 1000.0);
    if (mv < limits.lowMv || mv > limits.highMv) {
        return std::clamp(mv, double(limits.lowMv), double(limits.highMv)) / 1000.0;
    }
    return std::nullopt;
}

QString ApplyEnterValueCell(const QString& cell, double value, int oper, CellMode mode,
                            const QString& decimalSep) {
    // This is the cell's current value in millivolts. Linear adds the entered volts, absolute
    // replaces the value, and percent scales it: 10 on 1000 mV gives 1100.
    double x = Nearest(CellNumber(cell, decimalSep) * 1000.0);
    switch (oper) {
    case OperLinear:
        x = Nearest(value * 1000.0 + x);
        break;
    case OperAbsolute:
        x = Nearest(value * 1000.0);
        break;
    case OperPercent:
        x = Nearest((value / 100.0 + 1.0) * x);
        break;
    default:
        // An unknown operation, such as OperCancelled, returns the cell text unchanged.
        return cell;
    }
    if (mode.offset) {
        // In offset mode, x is the offset in thousandths. It is clamped to −127..128 and shown as
        // a whole number.
        return OffsetText(std::clamp(x, -127000.0, 128000.0) / 1000.0);
    }
    const VoltLimits limits = LimitsOf(mode.lambdaIndex);
    // The value is clamped before it becomes a code, so the shown text never passes the type's
    // ends.
    x = std::clamp(x, double(limits.lowMv), double(limits.highMv));
    return VoltText(static_cast<int>(Nearest(x / S)), decimalSep);
}

MarkerCell EmulaMarkerCell(const std::array<int, TableCols>& rpmBreaks,
                           const std::array<int, TableRows>& pressBreaks, double rpm,
                           double pressure) {
    const auto firstAbove = [](const auto& breaks, double value) {
        // The result is the number of breakpoints at or below the value, and at least 1. With
        // breaks 1000, 2000, ..., 1500 rpm gives column 1, 2500 gives 2, 500 gives 1, and anything
        // above every break gives 12.
        const auto it =
            std::find_if(breaks.begin(), breaks.end(), [value](int b) { return b > value; });
        return std::max(1, static_cast<int>(it - breaks.begin()));
    };
    return {firstAbove(rpmBreaks, rpm), firstAbove(pressBreaks, pressure)};
}

std::optional<EmulaBlk> ParseEmulaLine(const QString& line) {
    // One wrong length or one non-hex character refuses the whole line.
    if (line.size() != 2 * ecudata::EmulaBlkSize) {
        return std::nullopt;
    }
    const bool allHex = std::all_of(line.begin(), line.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
    if (!allHex) {
        return std::nullopt;
    }
    EmulaBlk block{};
    for (int i = 0; i < ecudata::EmulaBlkSize; ++i) {
        // Byte i comes from characters 2i and 2i+1.
        block[i] = quint8(line.mid(2 * i, 2).toUInt(nullptr, 16));
    }
    return block;
}

} // namespace emulation
