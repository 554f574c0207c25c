/*
 * Unit tests for the lambda emulation arithmetic: how volt codes are shown and truncated, the
 * delay units and delay list lookup, when the table is enabled, threshold limits, table cell
 * stepping and clamping, breakpoint stepping, the value-entry checks, the marker cell and the
 * parsing of a block line from a parameter file. Each test feeds fixed inputs through one helper
 * or a short chain of them, such as validate, then LevelCode, then VoltText, and checks the exact
 * result.
 */
#include "emulation/EmulaMath.h"

#include <gtest/gtest.h>

using namespace emulation;

namespace {

// The decimal separator passed to every text helper; the comma case on VoltText and
// NormaliseSeparator show that the helpers follow whichever separator they are given.
const QString Dot = ".";

// The shown text is cut down to hundredths of a volt, and trailing zeros are dropped, so code 51
// reads "1" and code 82 reads "1.6", not "1.60".
TEST(VoltCodes, ShowTruncatedToTenMillivoltsWithoutTrailingZeros) {
    struct Case {
        int code;
        const char* text;
    };
    for (const Case c : {Case{255, "4.99"}, Case{51, "1"}, Case{0, "0"}, Case{26, "0.51"},
                         Case{24, "0.47"}, Case{82, "1.6"}}) {
        EXPECT_EQ(VoltText(c.code, Dot), c.text) << c.code;
    }
    EXPECT_EQ(VoltText(26, ","), "0,51");
}

TEST(VoltCodes, LambdaDefaultsTruncateWithTheSinglePrecisionStep) {
    // 196 mV is code 9 with the widened single-precision step, 10 with the exact 19.6.
    EXPECT_EQ(TruncCode(196), 9);
    // The record holds thresholds in millivolts: Param3 goes to the upper front threshold (byte
    // 82), Param4 to 83, Param5 to 84 and Param6 to 85. By the expected bytes, 5010 mV clamps to
    // 255 and 720 mV gives code 36.
    ecudata::LambdaRec record;
    record.Param3 = 5010;
    record.Param4 = 130;
    record.Param5 = 720;
    record.Param6 = 130;
    record.Param7 = 2488;
    EmulaBlk block{};
    // The byte is preset so the test can show that ApplyLambdaDefaults leaves byte 86 unchanged.
    block[86] = 1;
    ApplyLambdaDefaults(block, record);
    // All 48 table bytes (32 to 79) take the default level's code. Param7 is 2488 mV, which the
    // block holds as 126, the same code the page shows as 2.47.
    for (int i = 32; i < 80; ++i) {
        ASSERT_EQ(block[i], 126) << i;
    }
    EXPECT_EQ((std::array<int, 4>{block[82], block[83], block[84], block[85]}),
              (std::array<int, 4>{255, 6, 36, 6}));
    EXPECT_EQ(block[86], 1);
    EXPECT_EQ(block[80], 0);
}

// A delay unit is 25 ms, so there are 40 units per second: 0.5 s is 0.5 x 40 = 20 units, and 300 s
// is 12000 units.
TEST(Delay, StoredInQuartersOfATenthAndShownByTheFirstEntryNotBelow) {
    EXPECT_EQ(DelayUnits(0.5), 20);
    EXPECT_EQ(DelayUnits(300), 12000);
    const QStringList items{"0", "0,5", "1", "3", "300"};
    // DelayIndex returns the first entry whose units are not below the stored value. 21 units
    // skips "0,5" (20) and lands on "1" (40), and 12001 is above every entry, so the result is -1.
    EXPECT_EQ(DelayIndex(items, 0), 0);
    EXPECT_EQ(DelayIndex(items, 20), 1);
    EXPECT_EQ(DelayIndex(items, 21), 2);
    EXPECT_EQ(DelayIndex(items, 12001), -1);
    // Entries off the 25 ms grid show the units they write.
    EXPECT_EQ(DelayIndex({"0", "0,02", "1"}, 1), 1) << "0,02 s writes 1 unit";
    EXPECT_EQ(DelayIndex({"8", "8,075", "9"}, 323), 1) << "8,075 x 1000 is below 8075";
    // The seconds parse accepts either a comma or a dot as the separator.
    EXPECT_EQ(DelaySeconds("0,5"), 0.5);
    EXPECT_EQ(DelaySeconds("0.5"), 0.5);
}

TEST(TableEnable, NeedsALambdaTypeTheEmulationOnAndATypedProbe) {
    EmulaBlk block{};
    // An all-zero block types no probe, so the table stays off even with the lambda type and the
    // emulation both on.
    EXPECT_FALSE(TableEnabled(1, 1, block));
    // The low nibble of byte 87 types the probe and the high nibble holds the filter;
    // LambdaPageTest writes byte 87 as filter << 4 | 1 the same way.
    block[87] = 0x21; // probe 2 typed, filter 2
    EXPECT_TRUE(TableEnabled(1, 1, block));
    EXPECT_FALSE(TableEnabled(0, 1, block));
    EXPECT_FALSE(TableEnabled(1, 0, block));
    block[87] = 0x20; // the filter alone types no probe
    EXPECT_FALSE(TableEnabled(1, 1, block));
}

TEST(Thresholds, LimitByTypeAndQuantiseToTheCodeShown) {
    struct Case {
        int lambdaIndex;
        const char* typed;
        int centivolts;
        int code;
        const char* shown;
    };
    // Each case gives a lambda type, the typed text, the centivolts that type accepts, the code
    // LevelCode gives and the text shown for it. Type 1 caps at 1 V, type 4 at 1.6 V, types 0 and
    // 3 at 5 V, and a negative entry becomes 0.
    for (const Case c :
         {Case{1, "0.5", 50, 26, "0.51"}, Case{4, "2", 160, 82, "1.6"}, Case{1, "2", 100, 51, "1"},
          Case{0, "5", 500, 255, "4.99"}, Case{3, "5", 500, 255, "4.99"}, Case{2, "-1", 0, 0, "0"},
          // Type 5 takes far more than a byte holds: the code stops at 255.
          Case{5, "10", 1000, 255, "4.99"}}) {
        const auto cv = ValidateLevelCentivolts(c.typed, c.lambdaIndex, Dot);
        ASSERT_TRUE(cv) << c.typed;
        EXPECT_EQ(*cv, c.centivolts) << c.typed;
        const int code = LevelCode(*cv / 100.0);
        EXPECT_EQ(code, c.code) << c.typed;
        EXPECT_EQ(VoltText(code, Dot), c.shown) << c.typed;
    }
    // Empty text and text with trailing letters are both rejected rather than read as a number
    // prefix.
    EXPECT_FALSE(ValidateLevelCentivolts("", 1, Dot));
    EXPECT_FALSE(ValidateLevelCentivolts("0.5x", 1, Dot));
    EXPECT_EQ(NormaliseSeparator("1.2", ","), "1,2");
    EXPECT_EQ(NormaliseSeparator("1,2", "."), "1.2");
}

TEST(TableCells, StepOneCodeAndClampByModeAndType) {
    struct Case {
        const char* cell;
        bool up;
        bool shift;
        CellMode mode;
        const char* result;
    };
    // In CellMode, a false first field holds volt cells clamped by the lambda type in the second
    // field (type 4 stays at or above 0.8 V, type 1 at or below 1 V). A true first field holds
    // signed cells from -127 to 128, where Shift steps by 10: "5" becomes "15".
    for (const Case c :
         {Case{"0.45", true, false, {false, 0}, "0.47"},
          Case{"0.8", false, false, {false, 4}, "0.8"}, Case{"1", true, false, {false, 1}, "1"},
          Case{"4.99", true, true, {false, 0}, "4.99"}, Case{"0", false, false, {false, 0}, "0"},
          Case{"127", true, false, {true, 0}, "128"}, Case{"128", true, false, {true, 0}, "128"},
          Case{"-127", false, false, {true, 0}, "-127"}, Case{"5", true, true, {true, 0}, "15"}}) {
        EXPECT_EQ(StepTableCell(c.cell, c.up, c.shift, c.mode, Dot), c.result) << c.cell;
    }
    // A signed cell is stored offset by 127, so -127 is byte 0 and 128 is byte 255; 129 has no
    // byte. A volt cell stores its code, so 0.47 is code 24.
    EXPECT_EQ(CellByte("0.47", {false, 0}, Dot), 24);
    EXPECT_EQ(CellByte("-127", {true, 0}, Dot), 0);
    EXPECT_EQ(CellByte("129", {true, 0}, Dot), std::nullopt);
    EXPECT_EQ(CellByte("x", {false, 0}, Dot), std::nullopt);
}

TEST(Breakpoints, StopAtTheUpperBoundAndTheLowerWins) {
    // The arguments are the value, the step, the lower neighbour and the upper neighbour: 4950 +
    // 100 stops at 5000, and 1000 - 1000 stops at 800.
    EXPECT_EQ(StepBreakpoint(4950, 100, 4000, 5000), 5000);
    EXPECT_EQ(StepBreakpoint(5000, 100, 4000, 5000), 5000);
    EXPECT_EQ(StepBreakpoint(1000, -1000, 800, 5000), 800);
    // When the lower bound is above the upper one, the lower bound is the result.
    EXPECT_EQ(StepBreakpoint(900, 10, 1000, 950), 1000); // neighbours out of order
}

TEST(EnterValue, ChecksEmptyNumberAndEachOperationsRange) {
    struct Case {
        const char* text;
        int oper;
        int message;
    };
    // Message 0 means accepted, and message 1 means empty or not a number. Each operation then has
    // a message for above and below its range: linear 2/3 (±255), percent 4/5 (±100), absolute 6/7
    // (±127).
    for (const Case c :
         {Case{"255", OperLinear, 0}, Case{"-255", OperLinear, 0}, Case{"255.01", OperLinear, 2},
          Case{"-256", OperLinear, 3}, Case{"100", OperPercent, 0}, Case{"-100", OperPercent, 0},
          Case{"101", OperPercent, 4}, Case{"-101", OperPercent, 5}, Case{"127", OperAbsolute, 0},
          Case{"-127", OperAbsolute, 0}, Case{"128", OperAbsolute, 6},
          Case{"-128", OperAbsolute, 7}, Case{"", OperAbsolute, 1}, Case{"12ab", OperLinear, 1}}) {
        EXPECT_EQ(CheckEnterValue(c.text, c.oper, Dot), c.message) << c.text;
    }
}

TEST(EnterValue, AppliesThenClampsBeforeQuantising) {
    struct Case {
        const char* cell;
        double value;
        int oper;
        CellMode mode;
        const char* result;
    };
    // The operation is applied to the cell's value first, then clamped by the mode, and only then
    // turned into a code: 4.95 + 0.1 = 5.05 clamps to 4.99, and 1.2 reduced by 100 % clamps up to
    // type 4's 0.8.
    for (const Case c : {Case{"2.47", 0.45, OperAbsolute, {false, 0}, "0.45"},
                         Case{"2.47", -100, OperPercent, {false, 0}, "0"},
                         Case{"1.2", -100, OperPercent, {false, 4}, "0.8"},
                         Case{"40", -100, OperPercent, {true, 0}, "0"},
                         Case{"0", 255, OperLinear, {true, 0}, "128"},
                         Case{"0", 127, OperAbsolute, {true, 0}, "127"},
                         Case{"0", -127, OperAbsolute, {true, 0}, "-127"},
                         Case{"0.5", -1, OperLinear, {false, 1}, "0"},
                         Case{"4.95", 0.1, OperLinear, {false, 0}, "4.99"}}) {
        EXPECT_EQ(ApplyEnterValueCell(c.cell, c.value, c.oper, c.mode, Dot), c.result) << c.cell;
    }
    EXPECT_EQ(CellByte("0.45", {false, 0}, Dot), 23);
}

TEST(EnterValue, AnAbsoluteValueBeyondTheVoltageCellsGivesTheLimitTheyTake) {
    struct Case {
        double value;
        CellMode mode;
        std::optional<double> taken;
    };
    // A value outside the cells' range returns the limit it is taken at, and a value inside
    // returns nullopt. 1.0004 V still counts as 1 V on a type 1 cell, but 1.001 V does not. Signed
    // cells never report a limit.
    for (const Case c :
         {Case{2.5, {false, 1}, 1.0}, Case{1.0, {false, 1}, std::nullopt},
          Case{1.0004, {false, 1}, std::nullopt}, Case{1.001, {false, 1}, 1.0},
          Case{0.5, {false, 4}, 0.8}, Case{1.7, {false, 4}, 1.6}, Case{-0.1, {false, 0}, 0.0},
          Case{5, {false, 0}, 4.99}, Case{4.99, {false, 0}, std::nullopt},
          Case{127, {true, 0}, std::nullopt}}) {
        EXPECT_EQ(ClampedAbsoluteVolts(c.value, c.mode), c.taken) << c.value;
        if (c.taken) { // what the cells then show
            // Applying the out-of-range value and applying the limit returned for it must give the
            // same cell text.
            EXPECT_EQ(ApplyEnterValueCell("0", c.value, OperAbsolute, c.mode, Dot),
                      ApplyEnterValueCell("0", *c.taken, OperAbsolute, c.mode, Dot))
                << c.value;
        }
    }
}

TEST(Marker, SitsOnTheLastBreakpointNotAboveTheLiveValue) {
    const std::array<int, 12> rpm{800,  1200, 1600, 2000, 2400, 2800,
                                  3200, 3600, 4000, 4400, 4800, 5200};
    const std::array<int, 4> press{300, 500, 700, 900};
    struct Case {
        double rpm, press;
        int col, row;
    };
    // Columns and rows are counted from 1. At 2500 rpm and 650 mbar the last breakpoints not above
    // are 2400 (column 5) and 500 (row 2). Values below the first breakpoint still give 1, and
    // values past the last give 12 and 4.
    for (const Case c : {Case{2500, 650, 5, 2}, Case{0, 0, 1, 1}, Case{5200, 900, 12, 4},
                         Case{9000, 2000, 12, 4}, Case{800, 300, 1, 1}}) {
        const MarkerCell cell = EmulaMarkerCell(rpm, press, c.rpm, c.press);
        EXPECT_EQ(cell.col, c.col) << c.rpm;
        EXPECT_EQ(cell.row, c.row) << c.press;
    }
}

TEST(ImportLine, TakesExactly176HexDigits) {
    QString line;
    // The line spells the bytes 0 to 87 as upper-case hex, so byte i must parse back to i.
    for (int i = 0; i < 88; ++i) {
        line += QString("%1").arg(i, 2, 16, QChar('0')).toUpper();
    }
    const auto block = ParseEmulaLine(line);
    ASSERT_TRUE(block);
    EXPECT_EQ((*block)[0], 0);
    EXPECT_EQ((*block)[87], 87);
    EXPECT_TRUE(ParseEmulaLine(line.toLower()));
    // A line is rejected if it is one byte short, one byte long, has a non-hex digit, or has a
    // trailing or leading space, and an empty string is rejected too.
    for (const QString& bad : {line.left(174), line + "00", line.left(175) + "G", line + " ",
                               " " + line.left(175), QString()}) {
        EXPECT_FALSE(ParseEmulaLine(bad)) << bad.size();
    }
}

} // namespace
