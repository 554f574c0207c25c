/*
 * Checks how the ECU's zone 3 and zone 2 parameter replies are decoded into Mem3Rec and Mem2Rec,
 * and how pending edits go back into write frames. Each fixture owns one ConfigScale, EcuImages
 * and EcuRequests, so a parse feeds the clock constant and the images that a later build reads. A
 * build folds the pending write record (Mem3Write or Mem2Write) into the frame, copies the values
 * sent into the data image and resets every edit to its no-edit marker. The edit-model tests cover
 * BlockEdits and BlockStates: a fresh read keeps edited entries, and a good write clears only what
 * it carried.
 */
#include "ReplyFrames.h"
#include "ecudata/ConfigScale.h"
#include "ecudata/EcuImages.h"
#include "ecudata/EcuRequests.h"

#include <gtest/gtest.h>

using namespace ecudata;
using ecudata_test::Hex;
using ecudata_test::HexOf;
using ecudata_test::Reply;

namespace {

// Command codes that Reply puts in the test frames, so each parse sees a reply to the read it
// expects.
constexpr quint8 CmdReadMem2 = 13;
constexpr quint8 CmdReadMem3 = 14;

// 4 coils, 4 cylinders, 40 degrees, period 6000, injector type 2, LPG, times 375/28/24,
// cylinder states 7..0 = 0 0 0 0 1 1 1 3, offsets 7 = +5 and 0 = -10, level type 1,
// thresholds 0 204 409 618 823 1023, direct 1, hysteresis 3, sequence 4, delay 400,
// band 9..12, force 0, lambda 2, end-of-gas 800/200, expert 0x15, enable 1, max power 45,
// min power 10..12, sensors 1 and 2, bad bit 3.
const char* Zone3 = "040428007017020077011C00180000000000010101030500000000000000000000000000F6FF01"
                    "000000CC0099016A023703FF030103049001090C0000022003C80015012D0A0C010203";
// Mode 0, fuel 0, run, 1234 h gas, 56 h petrol, flags 0x40, period 6000.
const char* Zone2 = "000000D204000038000000407017";

// Shared state: Parse3 can change scale (K_gm) and requests (write countdown, refresh), and Build3
// reads both, so the order of calls within a test matters.
struct ParamRecords : ::testing::Test {
    ConfigScale scale;
    EcuImages images;
    EcuRequests requests;

    // One PWM count is 0.008, so the 375 and 28 counts of the fixture read as 3.0 and 0.224.
    ParamRecords() { scale.K_Time_Pwm_us = 0.008; }
    bool Parse3(const QByteArray& data) {
        return ParseMem3(Reply(CmdReadMem3, data), images, requests, scale);
    }
    bool Parse2(const QByteArray& data) {
        return ParseMem2(Reply(CmdReadMem2, data), images, scale);
    }
    QString Build3() {
        return HexOf(BuildMem3(images.Mem3Data, images.Mem3Write, scale, requests));
    }
    QString Build2() { return HexOf(BuildMem2(images.Mem2Data, images.Mem2Write)); }
};

// Scales implied by the fixture: time counts times 0.008 (offset -10 gives -0.08), hysteresis and
// band bytes times 100, sequence times 25, delays of 400 and 200 divided by 40, max power 45 times
// 100, and period 6000 under K_gm 15000000 gives 2500 rpm.
TEST_F(ParamRecords, ZoneThreeDecodesEveryFieldByItsRule) {
    ASSERT_TRUE(Parse3(Hex(Zone3)));
    const Mem3Rec& m = images.Mem3Data;
    EXPECT_EQ(m.Bobine, 4);
    EXPECT_EQ(m.Cilindri, 4);
    EXPECT_EQ(scale.K_gm, 15000000);
    EXPECT_EQ(m.SwitchTemp, 40);
    EXPECT_EQ(m.SwitchRpm, 2500);
    EXPECT_EQ(m.InjType, 2);
    EXPECT_DOUBLE_EQ(m.InjTime, 3.0);
    EXPECT_DOUBLE_EQ(m.InjPwm1, 28 * 0.008);
    EXPECT_EQ(m.CylState[0], 3);
    EXPECT_EQ(m.CylState[3], 1);
    EXPECT_EQ(m.CylState[7], 0);
    EXPECT_DOUBLE_EQ(m.CylTime[0], -0.08);
    EXPECT_DOUBLE_EQ(m.CylTime[7], 0.04);
    EXPECT_EQ(m.LevelType, 1);
    EXPECT_EQ(m.LevelThr[1], 204);
    EXPECT_EQ(m.LevelThr[5], 1023);
    EXPECT_EQ(m.SwitchDrect, 1);
    EXPECT_EQ(m.Isteresi, 300);
    EXPECT_EQ(m.SwitchSeq, 100);
    EXPECT_DOUBLE_EQ(m.SwitchDelay, 10);
    EXPECT_EQ(m.Param152, 900);
    EXPECT_EQ(m.Param156, 1200);
    EXPECT_EQ(m.LambdaSwitch, 2);
    EXPECT_EQ(m.EndGasPress, 800);
    EXPECT_DOUBLE_EQ(m.DelayPress, 5);
    EXPECT_EQ(m.ExpertFlags, 0x15);
    EXPECT_EQ(m.EmptyGas, 1);
    EXPECT_EQ(m.MaxPowerSoh, 4500);
    EXPECT_EQ(m.RpmHigh, 1200);
    EXPECT_EQ(m.TypSensMap, 2);
    EXPECT_EQ(m.BadBit, 3);
    EXPECT_TRUE(images.Mem3Changed);
    EXPECT_EQ(requests.Mem3WriteCountdown, 0) << "valid counts schedule no write";

    // The same bytes a second time leave the image as it was, so Mem3Changed turns false.
    ASSERT_TRUE(Parse3(Hex(Zone3)));
    EXPECT_FALSE(images.Mem3Changed);
}

// With no edit pending, the bytes each field decodes to are all re-encoded as they came in.
TEST_F(ParamRecords, ImagesWithoutEditsGoBackByteForByte) {
    ASSERT_TRUE(Parse3(Hex(Zone3)));
    EXPECT_EQ(Build3(), Zone3);
    ASSERT_TRUE(Parse2(Hex(Zone2)));
    EXPECT_EQ(Build2(), Zone2);
}

TEST_F(ParamRecords, InvalidCoilOrCylinderCountBecomesFourAndSchedulesAWrite) {
    // A coil count of 0 or 9 falls outside the accepted range; both are replaced by 4, queued as
    // an edit, and the countdown at 1.0 asks for that write. The cylinder count stays at its -1
    // marker, meaning no edit.
    for (const char first : {'\x00', '\x09'}) {
        EcuImages fresh;
        // Each pass starts from fresh images and requests, so an edit queued by the previous pass
        // cannot hide this one.
        images = fresh;
        requests = {};
        QByteArray data = Hex(Zone3);
        data[0] = first;
        ASSERT_TRUE(Parse3(data));
        EXPECT_EQ(images.Mem3Data.Bobine, 4);
        EXPECT_EQ(images.Mem3Write.Bobine, 4);
        EXPECT_EQ(images.Mem3Write.Cilindri, -1);
        EXPECT_EQ(requests.Mem3WriteCountdown, 1.0);
    }
    QByteArray data = Hex(Zone3);
    // A cylinder count of 12 is corrected the same way as a bad coil count.
    data[1] = 12;
    ASSERT_TRUE(Parse3(data));
    EXPECT_EQ(images.Mem3Data.Cilindri, 4);
    EXPECT_EQ(images.Mem3Write.Cilindri, 4);
}

// The change-over speed travels as a little-endian 16-bit period: rpm = K_gm / period, and both
// FFFF and 0000 read as 0 rpm.
TEST_F(ParamRecords, ChangeOverRpmTravelsAsAPeriod) {
    const struct {
        const char* period;
        double rpm;
    } reads[] = {{"FFFF", 0}, {"0000", 0}, {"7017", 2500}, {"B80B", 5000}};
    for (const auto& c : reads) {
        QByteArray data = Hex(Zone3);
        data.replace(4, 2, Hex(c.period));
        ASSERT_TRUE(Parse3(data));
        EXPECT_EQ(images.Mem3Data.SwitchRpm, c.rpm) << c.period;
    }
    const struct {
        double rpm;
        const char* period;
    } writes[] = {{2500, "7017"}, {300, "50C3"}, {200, "FFFF"}, {0, "FFFF"}};
    // 300 rpm is 15000000 / 300 = 50000 counts and fits, 200 rpm needs 75000 and is clamped to
    // FFFF, and 0 rpm also sends FFFF. Each build resets SwitchRpm to -1.
    for (const auto& c : writes) {
        images.Mem3Write.SwitchRpm = c.rpm;
        // Hex characters 8 to 11 hold frame bytes 4 and 5, the period.
        EXPECT_EQ(Build3().mid(8, 4), c.period) << c.rpm;
        EXPECT_EQ(images.Mem3Write.SwitchRpm, -1.0);
    }
}

// Eight cylinders halve K_gm to 7500000, so the rpm that is still showing, 2500, is sent again as
// 7500000 / 2500 = 3000 counts and a refresh is asked for.
TEST_F(ParamRecords, PendingCylinderCountResendsTheRpmWithTheNewClockConstant) {
    ASSERT_TRUE(Parse3(Hex(Zone3)));
    images.Mem3Write.Cilindri = 8;
    const QString hex = Build3();
    EXPECT_EQ(hex.mid(2, 2), "08");
    EXPECT_EQ(scale.K_gm, 7500000);
    EXPECT_EQ(hex.mid(8, 4), "B80B") << "2500 rpm as a period of 7500000";
    EXPECT_TRUE(requests.RefreshPending);
    EXPECT_EQ(images.Mem3Write.SwitchRpm, -1.0);
}

TEST_F(ParamRecords, ScaledByteFieldsAndTheirQuirks) {
    QByteArray data = Hex(Zone3);
    // Byte 52 carries the direct switch flag.
    data[52] = 2;
    ASSERT_TRUE(Parse3(data));
    EXPECT_EQ(images.Mem3Data.SwitchDrect, 0) << "anything but 1 reads as 0";
    // 300 / 100 gives 3 for hysteresis and 30 / 25 = 1.2 gives 1 for the sequence: the fraction is
    // dropped on the way out.
    images.Mem3Write.Isteresi = 300;
    images.Mem3Write.SwitchSeq = 30;
    images.Mem3Write.InjTime = 3000; // 375000 counts: beyond 16 bits
    const QString hex = Build3();
    // Hex characters 106 and 108 are frame bytes 53 and 54.
    EXPECT_EQ(hex.mid(106, 2), "03");
    EXPECT_EQ(hex.mid(108, 2), "01");
    // 3000 / 0.008 = 375000 exceeds 65535, so the field is held at its maximum rather than taken
    // modulo 2^16.
    EXPECT_EQ(hex.mid(16, 4), "FFFF") << "clamped, not wrapped";
}

// Edits of each kind (scalars, array elements, thresholds, scaled bytes) are set before one build.
TEST_F(ParamRecords, BuildingPutsEveryMarkerBack) {
    ASSERT_TRUE(Parse3(Hex(Zone3)));
    EcuImages reset;
    Mem3Rec& w = images.Mem3Write;
    w.Bobine = 6;
    w.SwitchTemp = 50;
    w.InjType = 3;
    w.CylState[2] = 0;
    w.CylTime[5] = 0;
    w.LevelThr[3] = 700;
    w.Isteresi = 200;
    w.SwitchSeq = 50;
    w.BadBit = 1;
    Build3();
    // After the build, the write record equals a default-constructed one, so every field has its
    // no-edit marker again.
    EXPECT_EQ(images.Mem3Write, reset.Mem3Write);
    // The values sent are copied into Mem3Data without waiting for a read.
    EXPECT_EQ(images.Mem3Data.Bobine, 6);
    EXPECT_EQ(images.Mem3Data.CylTime[5], 0);
    EXPECT_EQ(images.Mem3Data.SwitchSeq, 50);
}

// CmpMem3 returns true when the records differ and false when they match.
TEST_F(ParamRecords, CmpMem3SeesOneDifferingElement) {
    ASSERT_TRUE(Parse3(Hex(Zone3)));
    Mem3Rec other = images.Mem3Data;
    EXPECT_FALSE(CmpMem3(images.Mem3Data, other));
    // 0.008 is one count, the smallest change a time offset can carry.
    other.CylTime[6] += 0.008;
    EXPECT_TRUE(CmpMem3(images.Mem3Data, other));
}

// Each truncated reply is one byte short of its zone (Zone2 is 14 bytes, left(13)).
TEST_F(ParamRecords, ShortZoneRepliesAreFailedReads) {
    ASSERT_TRUE(Parse3(Hex(Zone3)));
    ASSERT_TRUE(Parse2(Hex(Zone2)));
    const EcuImages before = images;
    // A failed parse touches no image, no pending edit and no request, so it cannot queue the
    // coil-count correction a full reply would.
    EXPECT_FALSE(Parse3(Hex(Zone3).left(73)));
    EXPECT_FALSE(Parse3({}));
    EXPECT_FALSE(Parse2(Hex(Zone2).left(13)));
    EXPECT_EQ(images.Mem3Data, before.Mem3Data);
    EXPECT_EQ(images.Mem3Prev, before.Mem3Prev);
    EXPECT_EQ(images.Mem3Write, before.Mem3Write) << "no correction of the coil count";
    EXPECT_EQ(images.Mem2Data, before.Mem2Data);
    EXPECT_EQ(requests.Mem3WriteCountdown, 0);
}

// The rpm clock in scale depends on the zone 2 flags: the first reply gives 7500000 and Zone2
// gives 15000000.
TEST_F(ParamRecords, ZoneTwoClockAndMergeRules) {
    ASSERT_TRUE(Parse2(Hex("00000000000000000000008000FF")));
    EXPECT_EQ(scale.RpmClock, 7500000);
    ASSERT_TRUE(Parse2(Hex(Zone2)));
    EXPECT_EQ(scale.RpmClock, 15000000);
    EXPECT_EQ(images.Mem2Data.HoursGas, 1234);
    EXPECT_EQ(images.Mem2Data.SwitchRpmPeriod, 6000);

    // WantFlags records both the bit in FlagsMask and the value wanted for it.
    images.Mem2Write.WantFlags(0x40, false);
    images.Mem2Write.HoursBenz = -1.0; // reset request
    images.Mem2Write.ModeReq = 3;
    images.Mem2Write.FuelState = 0; // never taken from the copy
    // Mode 3 goes into byte 0, the petrol-hours reset as FFFFFFFF, and clearing bit 0x40 turns the
    // flags byte into 00. FuelState stays as read.
    EXPECT_EQ(Build2(), "030000D2040000FFFFFFFF007017");
    EXPECT_EQ(images.Mem2Data.Flags, 0);
    EXPECT_EQ(images.Mem2Write.FlagsMask, 0);
    EXPECT_EQ(images.Mem2Write.HoursBenz, 0);
    EXPECT_EQ(images.Mem2Write.ModeReq, 255);
    // With FlagsMask empty, the flags byte is sent exactly as read.
    images.Mem2Data.Flags = 0x12;
    EXPECT_EQ(Build2().mid(22, 2), "12") << "no edited bit leaves the flags";
}

// ClearCarried compares each pending edit with the copy that the write carried: equal values are
// dropped, while values changed since are kept for the next write.
TEST_F(ParamRecords, AGoodWriteClearsWhatItCarriedAndKeepsNewerEdits) {
    ASSERT_TRUE(Parse3(Hex(Zone3)));
    images.Mem3Write.SwitchTemp = 60;
    images.Mem3Write.CylTime[1] = 0.16;
    const Mem3Rec carried = images.Mem3Write;
    images.Mem3Write.SwitchTemp = 70; // edited while the write was on its way
    ClearCarriedMem3(images.Mem3Write, carried);
    EXPECT_EQ(images.Mem3Write.SwitchTemp, 70);
    EXPECT_EQ(images.Mem3Write.CylTime[1], CylTimeNoEdit);
    EXPECT_EQ(images.Mem3Write.Bobine, -1);

    // For zone 2 the hours marker is 0; -1 is the reset request itself, which clears back to 0.
    ASSERT_TRUE(Parse2(Hex(Zone2)));
    images.Mem2Write.ModeReq = 3;
    images.Mem2Write.HoursGas = -1.0;
    images.Mem2Write.WantFlags(0x02 | 0x10, true);
    const Mem2Rec carried2 = images.Mem2Write;
    images.Mem2Write.ModeReq = 0;
    images.Mem2Write.WantFlags(0x10, false);
    // Bit 0x02 is still wanted as carried and is dropped; bit 0x10 was flipped to false after the
    // copy, so it stays masked with value 0.
    ClearCarriedMem2(images.Mem2Write, carried2);
    EXPECT_EQ(images.Mem2Write.ModeReq, 0);
    EXPECT_EQ(images.Mem2Write.HoursGas, 0);
    EXPECT_EQ(images.Mem2Write.FlagsMask, 0x10) << "the bit wanted otherwise since";
    EXPECT_EQ(images.Mem2Write.Flags & 0x10, 0);
}

// A bit's edit is the state wanted: a write sent again after a reply in doubt, whether
// or not the first one landed, sets the same bits, and a read never undoes the edit.
TEST_F(ParamRecords, WantedFlagsInDoubtLandTheSameWhateverTheEcuShows) {
    // The three reads cover none, all and part of the wanted bits already being set.
    const struct {
        const char* name;
        quint8 readFlags; // what the ECU shows after the write in doubt
    } cases[] = {
        {"nothing landed", 0x40},
        {"all landed", 0x12},
        {"one bit landed", 0x50},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Parse2(Hex(Zone2)));
        // Start from 0x40 shown, then want bits 0x02 and 0x10 set and 0x40 cleared, which gives
        // 0x12.
        images.Mem2Data.Flags = 0x40;
        images.Mem2Write.WantFlags(0x02 | 0x10, true);
        images.Mem2Write.WantFlags(0x40, false);
        // The reply never came: the write's edits stay pending as they were.
        QByteArray data = Hex(Zone2);
        // Byte 11 is the zone 2 flags byte.
        data[11] = static_cast<char>(c.readFlags);
        ASSERT_TRUE(Parse2(data));
        // ShownMem2 overlays the pending bit edits on the read flags, so both the display and the
        // next frame show 0x12.
        EXPECT_EQ(ShownMem2(images).Flags, 0x12) << c.name;
        EXPECT_EQ(Build2().mid(22, 2), "12") << c.name;
    }
}

// BlockEdits pairs a value array with edited flags: Merge takes edited entries over the read ones,
// and ClearCarried drops an edit only while its value equals the carried one.
TEST(EditModel, MergeAndClearOnSuccess) {
    BlockEdits<quint8, 4> edits;
    const std::array<quint8, 1> nine{9};
    edits.SetRange(1, nine);
    // Only index 1 was edited, so the read supplies 5, 7 and 8 and the edit supplies 9.
    EXPECT_EQ(edits.Merge({5, 6, 7, 8}), (std::array<quint8, 4>{5, 9, 7, 8}))
        << "a fresh read changes only what was not edited";
    const auto carried = edits;
    edits.Set(3, 0); // edited while the write was on its way
    edits.ClearCarried(carried);
    EXPECT_FALSE(edits.edited[1]) << "the write carried it";
    EXPECT_TRUE(edits.edited[3]) << "still for the next write";

    edits.Set(1, 9);
    const auto again = edits;
    edits.Set(1, 8); // edited again with another value
    // Index 1 now holds 8 where the carried copy held 9, so it is kept as a newer edit.
    edits.ClearCarried(again);
    EXPECT_TRUE(edits.edited[1]);
    EXPECT_EQ(edits.value[1], 8);
}

// The second WriteEnded argument marks success and the third a refusal; TakeUntold reports each
// block's refusal once and then clears the report.
TEST(EditModel, ARefusalIsToldOnceUntilAWriteSucceeds) {
    BlockStates states;
    states.WriteEnded(EditBlock::Mem3, false, false); // a lost reply: no refusal
    EXPECT_FALSE(states.TakeUntold()[std::size_t(EditBlock::Mem3)]);
    states.WriteEnded(EditBlock::Mem3, false, true);
    EXPECT_TRUE(states.TakeUntold()[std::size_t(EditBlock::Mem3)]);
    states.WriteEnded(EditBlock::Mem3, false, true);
    EXPECT_FALSE(states.TakeUntold()[std::size_t(EditBlock::Mem3)]) << "told already";
    // A successful write re-arms the report, so the next refusal is told again.
    states.WriteEnded(EditBlock::Mem3, true, false);
    states.WriteEnded(EditBlock::Mem3, false, true);
    EXPECT_TRUE(states.TakeUntold()[std::size_t(EditBlock::Mem3)]) << "after a good write";
}

} // namespace
