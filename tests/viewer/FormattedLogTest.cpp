/*
 * These tests check LoadFormattedLog and ExportText. LoadFormattedLog reads a text file of twelve
 * fields separated by " | ", using "," as the decimal mark here, along with "> n" lines that
 * advance the time. The results are its samples, the first and last times, and an error text. Each
 * test writes a file into a temporary tree, loads it whole or only its tail, and checks the
 * decoded fields. ExportText writes chosen samples as " # "-separated lines under a header of
 * names.
 */
#include "viewer/FormattedLog.h"
#include "common/TempTree.h"

#include <gtest/gtest.h>
#include <limits>

using namespace viewer;

namespace {

// The fields in order decode as follows: 1500 becomes gas time 1.5, 2250 petrol time 2.25, 300 aux
// 0.3, and 400 gas bar 0.4. Then come rpm 2500, pressure 1200 and vacuum 800, while 450 becomes
// lambda 0.45. After those are level 3, Temp 60 and Temp1 45, and "13,5" gives supply 13.5.
const QByteArray Sample1 =
    "1500 | 2250 | 300 | 400 | 2500 | 1200 | 800 | 450 | 3 | 60 | 45 | 13,5\r\n";
// Its rpm of 900 tells its samples apart from Sample1's 2500.
const QByteArray Sample2 = "1000 | 2000 | 0 | 0 | 900 | 1000 | 700 | 900 | 0 | 61 | 46 | 13,6\r\n";

} // namespace

TEST(ViewerFormattedLog, SamplesAndTimeSteps) {
    testing_support::TempTree tree;
    // "> 5,9" puts the first Sample1 at 5. "> 100" then adds 100, so the next Sample2 is at 105.
    // The final Sample1 lacks its CRLF and is dropped.
    tree.Write("f.txt", Sample2 + "title\r\n> 5,9\r\n" + Sample1 + ">  100\r\n>1\r\n" + Sample2 +
                            Sample1.chopped(2));
    const FormattedLogLoad load = LoadFormattedLog(tree.Path("f.txt"), false, ",");
    ASSERT_TRUE(load.error.isEmpty());
    // The first line and an unfinished last line are not read; ">1" is too short to count.
    ASSERT_EQ(load.samples.size(), 2u);
    const Mem1Rec& m = load.samples[0];
    EXPECT_EQ(m.TimeStamp, 5);
    EXPECT_EQ(load.samples[1].TimeStamp, 105);
    EXPECT_EQ(load.TimeFirst, 5);
    EXPECT_EQ(load.TimeLast, 105);
    EXPECT_DOUBLE_EQ(m.TInjGas[0], 1.5);
    // Index 7 reads the same 1.5 as index 0.
    EXPECT_DOUBLE_EQ(m.TInjGas[7], 1.5);
    EXPECT_DOUBLE_EQ(m.TInjBenz[3], 2.25);
    EXPECT_DOUBLE_EQ(m.TInjAux[0], 0.3);
    EXPECT_DOUBLE_EQ(m.TInjGasBar[0], 0.4);
    EXPECT_EQ(m.Rpm, 2500);
    EXPECT_EQ(m.PressGas, 1200);
    EXPECT_EQ(m.Vacuum, 800);
    EXPECT_FLOAT_EQ(m.Lambda1, 0.45f);
    EXPECT_EQ(m.Level1, 3);
    EXPECT_EQ(m.Temp, 60);
    EXPECT_EQ(m.Temp1, 45);
    EXPECT_DOUBLE_EQ(m.Supply, 13.5);
}

TEST(ViewerFormattedLog, WithoutTimeStepsEverySampleIsAtZero) {
    testing_support::TempTree tree;
    // No "> n" line appears, so each stamp stays 0. The trailing "end" has no line end and is not
    // read.
    tree.Write("f.txt", "head\r\n" + Sample1 + Sample2 + Sample1 + "end");
    const FormattedLogLoad load = LoadFormattedLog(tree.Path("f.txt"), false, ",");
    ASSERT_EQ(load.samples.size(), 3u);
    EXPECT_EQ(load.samples[2].TimeStamp, 0);
    EXPECT_EQ(load.TimeFirst, 0);
    EXPECT_EQ(load.TimeLast, 0);
}

TEST(ViewerFormattedLog, HugeTimeStepsStopAtTheEndsOfTheRangeInsteadOfWrapping) {
    constexpr qint32 most = std::numeric_limits<qint32>::max();
    constexpr qint32 least = std::numeric_limits<qint32>::min();
    testing_support::TempTree tree;
    // Adding 2147483000 to 1000 would pass the top of qint32, so the time stops at the maximum,
    // and the huge step keeps it there. "> -1" then gives max - 1, and the huge negative step
    // stops at the minimum.
    tree.Write("f.txt", "head\r\n> 1000\r\n" + Sample1 + "> 2147483000\r\n" + Sample1 +
                            "> 99999999999999999999\r\n" + Sample1 + "> -1\r\n" + Sample1 +
                            "> -99999999999999999999\r\n" + Sample1 + "end\r\n");
    const FormattedLogLoad load = LoadFormattedLog(tree.Path("f.txt"), false, ",");
    ASSERT_TRUE(load.error.isEmpty()) << load.error.toStdString();
    ASSERT_EQ(load.samples.size(), 5u);
    const double want[] = {1000, most, most, most - 1.0, least};
    for (std::size_t i = 0; i < load.samples.size(); ++i) {
        EXPECT_EQ(load.samples[i].TimeStamp, want[i]) << i;
    }
    EXPECT_EQ(load.TimeFirst, 1000);
    EXPECT_EQ(load.TimeLast, least);
}

TEST(ViewerFormattedLog, ABadNumberEndsTheLoadKeepingWhatCameBefore) {
    testing_support::TempTree tree;
    tree.Write("f.txt", "head\r\n" + Sample1 +
                            "1 | x | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9 | 10 | 11\r\n" + Sample2 +
                            "end\r\n");
    const FormattedLogLoad load = LoadFormattedLog(tree.Path("f.txt"), false, ",");
    EXPECT_FALSE(load.error.isEmpty());
    ASSERT_EQ(load.samples.size(), 1u);
    EXPECT_EQ(load.samples[0].Rpm, 2500);
}

TEST(ViewerFormattedLog, WhileRecordingOnlyTheLast50000BytesAreRead) {
    testing_support::TempTree tree;
    QByteArray text = "head\r\n";
    while (text.size() < 120000) {
        text += Sample2;
    }
    // The two Sample1 lines at the end are the only ones with rpm 2500, which marks the tail's
    // last element.
    text += Sample1 + Sample1;
    tree.Write("f.txt", text);
    const FormattedLogLoad all = LoadFormattedLog(tree.Path("f.txt"), false, ",");
    const FormattedLogLoad tail = LoadFormattedLog(tree.Path("f.txt"), true, ",");
    EXPECT_GT(all.samples.size(), 120000 / Sample2.size());
    // The tail's first line is cut and not read; the last sample is the last element.
    EXPECT_NEAR(double(tail.samples.size()), 50000.0 / Sample2.size(), 3);
    EXPECT_EQ(tail.samples.back().Rpm, 2500);
}

TEST(ViewerExport, HeaderAndOneLinePerSample) {
    Samples s(2);
    s[0].TimeStamp = 1000;
    s[1].TimeStamp = 1250.5;
    s[1].TInjGas[2] = 2.0625; // a half at the third decimal goes to the even digit
    s[1].TInjBenz[2] = 3.0;
    s[1].Vacuum = 812.4;
    s[1].PressGas = 1234.5678;
    s[1].Lambda1 = 0.5f;
    s[1].Rpm = 2499.9;
    s[1].Temp1 = -3.5;
    s[1].Temp = 45.99;
    const std::array<QString, 8> names{"Gas", "Petrol", "Vac", "Pr", "L", "Rpm", "Ti", "Tg"};
    // The times 1000 and 1250.5 are written as 0 and 250,5. Of the 2.0625 gas time only 2,062 is
    // kept, and vacuum 812.4 and pressure 1234.5678 are shown as 0,812 and 1,235. Rpm 2499.9
    // becomes 2499, Temp1 -3.5 gives -4, and Temp 45.99 gives 45.
    EXPECT_EQ(ExportText(s, {0, 1}, 2, names, ","),
              " # Time # Gas # Petrol # Vac # Pr # L # Rpm # Ti # Tg\r\n"
              " # 0 # 0 # 0 # 0 # 0 # 0 # 0 # 0 # 0\r\n"
              " # 250,5 # 2,062 # 3 # 0,812 # 1,235 # 0,5 # 2499 # -4 # 45\r\n");
    // Only the samples asked for, in the order asked: a store of empty slots writes the
    // header alone, a wrapped sweep its previous samples first at their negative times.
    EXPECT_EQ(ExportText(Samples(2401), {}, 0, names, ".").count("\r\n"), 1);
    // Reversed indexes put s[1] on the first data line.
    EXPECT_EQ(ExportText(s, {1, 0}, 2, names, ",").split("\r\n").value(1).left(9), " # 250,5 ");
}
