// Correction table, compensation tables, map samples and the fuel-mode switch against
// the simulated ECU.

#include "EcuRig.h"
#include "common/Wait.h"
#include "ecudata/BreakCheck.h"
#include "ecudata/Edits.h"
#include "ecudata/FuelMode.h"
#include "ecudata/RequestServer.h"
#include "ecudata/ZoneExchange.h"
#include "link/Frames.h"
#include "sim/Memory.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ecudata;
using namespace comm;
using ecudata_test::EcuRig;

namespace {

// A model at the default cells with a few corrections.
ModRec Model() {
    const int cells[8] = {0, 28, 55, 71, 86, 102, 125, 157};
    const float e[8] = {0.2f, 0.4f, 0.6f, 0.5f, 0.3f, 0.1f, 0.0f, -0.2f};
    ModRec m;
    m.Alfa = 1;
    m.Offset = 0.1f;
    for (int i = 0; i < 8; ++i) {
        m.X[i] = static_cast<float>(cells[i] * 0.128);
        m.Y[i] = m.X[i] + m.Offset + e[i];
    }
    return m;
}

TEST(CorrectionTransfer, AComputedTableGoesToTheEcuAndComesBack) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(CalcTblCor(rig.images.TblCorEdit, Model(), rig.scale));
    rig.images.TblCorEdit[191] = -1;
    const qsizetype start = rig.ecu.CommandLog().size();
    ASSERT_TRUE(WriteTblCor(rig.link, rig.model));
    EXPECT_EQ(rig.Commands(start), QList<quint8>(4, CMD_WRT_TBL_COR));
    EXPECT_EQ(rig.ecu.Ram().CorrectionCell(181), 100);
    EXPECT_EQ(rig.ecu.Ram().CorrectionCell(191), -1);

    const TblCor sent = rig.images.TblCorEdit;
    rig.link.Replies().PushReplyQueue("stale"); // left by an aborted read
    ASSERT_TRUE(ReadTblCor(rig.link, rig.model));
    for (int c = 0; c < 192; ++c) {
        // Corrections travel in steps of 0.008 ms, the tail exactly.
        const double step = (c <= 180 ? rig.scale.K_Time_Inj_us / 2 : 0) + 1e-6;
        EXPECT_NEAR(rig.images.TblCorRead[c], sent[c], step) << c;
    }
    EXPECT_EQ(rig.link.Replies().Pending(), 0);
}

// A save made between the first read and the pages taking it (they pause after a
// complete read) holds the ECU's table, never the start-up placeholder.
TEST(CorrectionTransfer, TheFirstReadIsTheTableToSend) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    rig.ecu.Ram().SetCorrectionCell(100, 80);
    ASSERT_TRUE(ReadTblCor(rig.link, rig.model));
    for (int c = 0; c <= 180; ++c) {
        EXPECT_EQ(rig.images.TblCorEdit[c], rig.images.TblCorRead[c]) << c;
    }
    EXPECT_NE(rig.images.TblCorEdit[100], 0) << "the ECU's table, not the placeholder";
}

TEST(CorrectionTransfer, ATableThatDoesNotFitTheWireIsNeverSent) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    const QByteArray before = rig.ecu.Ram().correction;
    rig.images.TblCorEdit[20] = std::nan("");
    EXPECT_FALSE(WriteTblCor(rig.link, rig.model));
    rig.images.TblCorEdit[20] = 400; // ms: beyond 16 bits
    EXPECT_FALSE(WriteTblCor(rig.link, rig.model));
    EXPECT_EQ(rig.Received(CMD_WRT_TBL_COR), 0);
    EXPECT_EQ(rig.ecu.Ram().correction, before);
}

TEST(CorrectionTransfer, AnOlderLayoutIsReadIntoTheCurrentOne) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    sim::Memory& ram = rig.ecu.Ram();
    const int tail[8] = {250, 1000, 0, 30, 60, 100, 130, 157}; // cells 184..191
    for (int i = 0; i < 8; ++i) {
        ram.SetCorrectionCell(184 + i, tail[i]);
    }
    ASSERT_TRUE(ReadTblCor(rig.link, rig.model));
    const TblCor& t = rig.images.TblCorRead;
    EXPECT_DOUBLE_EQ(t[181], 0.25);
    EXPECT_DOUBLE_EQ(t[182], 1.0);
    const double points[8] = {0, 30, 45, 60, 100, 115, 130, 157};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(t[183 + i], points[i]) << i;
    }
    EXPECT_EQ(t[191], -1);
}

TEST(CorrectionTransfer, AFailedBlockEndsTheRead) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    rig.requests.ReqReadTblCor = true;
    sim::Fault fault;
    fault.kind = sim::FaultKind::Status;
    fault.command = CMD_READ_TBL_COR;
    fault.count = 3;
    rig.ecu.AddFault(fault);
    ServeEcuRequest(rig.link, rig.model);
    EXPECT_TRUE(rig.requests.ReqReadTblCor);
    EXPECT_EQ(rig.Received(CMD_READ_TBL_COR), 3);
    ASSERT_TRUE(rig.ServeAll());
    EXPECT_EQ(rig.images.TblCorRead[190], 157);
}

// A break heard between the table's blocks may join two ECUs' halves: the read fails and
// is made again. One heard at the first block's reply leaves every block of one ECU.
TEST(CorrectionTransfer, ABreakBetweenItsBlocksEndsTheRead) {
    const struct {
        int silentBlock;
        bool whole;
    } cases[] = {{0, true}, {1, false}, {3, false}};
    for (const auto& c : cases) {
        EcuRig rig;
        ASSERT_TRUE(rig.Connect());
        sim::Fault silence;
        silence.command = CMD_READ_TBL_COR;
        silence.skip = c.silentBlock;
        rig.ecu.AddFault(silence);
        EXPECT_EQ(ReadTblCor(rig.link, rig.model), c.whole) << c.silentBlock;
        EXPECT_TRUE(rig.images.Break.checking) << c.silentBlock;
        EXPECT_EQ(rig.images.Break.stale[std::size_t(EditBlock::Correction)], !c.whole)
            << c.silentBlock;
    }
}

TEST(CompTransfer, WritesGoInTheOrderOfTheTablesAndStopAtTheFirstFailure) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    rig.images.CompTblGasTemp[0] = -20;
    rig.images.CompTblPress[0] = 4500;
    qsizetype start = rig.ecu.CommandLog().size();
    ASSERT_TRUE(WriteCompTbl(rig.link, rig.images, 0));
    EXPECT_EQ(rig.Commands(start), (QList<quint8>{CMD_WRITE_COMP_GAS_TEMP, CMD_WRITE_COMP_RID_TEMP,
                                                  CMD_WRITE_COMP_PRES_GAS, CMD_WRITE_CMP_SMAG}));
    EXPECT_EQ(static_cast<quint8>(rig.ecu.Ram().compGasTemp[0]), 0xEC);
    EXPECT_EQ(sim::GetU16(rig.ecu.Ram().compPress, 0), 4000);
    EXPECT_EQ(rig.images.CompTblPress[0], 4000);

    start = rig.ecu.CommandLog().size();
    ASSERT_TRUE(WriteCompTbl(rig.link, rig.images, 2));
    EXPECT_TRUE(WriteCompTbl(rig.link, rig.images, 7));
    EXPECT_EQ(rig.Commands(start), QList<quint8>{CMD_WRITE_COMP_RID_TEMP});

    rig.FailNext(CMD_WRITE_COMP_RID_TEMP, 3);
    start = rig.ecu.CommandLog().size();
    EXPECT_FALSE(WriteCompTbl(rig.link, rig.images, 0));
    EXPECT_EQ(rig.Commands(start),
              (QList<quint8>{CMD_WRITE_COMP_GAS_TEMP, CMD_WRITE_COMP_RID_TEMP,
                             CMD_WRITE_COMP_RID_TEMP, CMD_WRITE_COMP_RID_TEMP}));
}

TEST(CompTransfer, ReadsTakeTheEcusTables) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    rig.ecu.Ram().compRidTemp[4] = static_cast<char>(0x80);
    const qsizetype start = rig.ecu.CommandLog().size();
    ASSERT_TRUE(ReadCompTbls(rig.link, rig.images));
    EXPECT_EQ(rig.Commands(start), (QList<quint8>{CMD_READ_COMP_RID_TEMP, CMD_READ_COMP_GAS_TEMP,
                                                  CMD_READ_COMP_PRES_GAS, CMD_READ_CMP_SMAG}));
    const sim::Memory& ram = rig.ecu.Ram();
    EXPECT_EQ(CompTblToBytes(rig.images.CompTblGasTemp, CompForm::Bytes), ram.compGasTemp);
    EXPECT_EQ(CompTblToBytes(rig.images.CompTblRidTemp, CompForm::Bytes), ram.compRidTemp)
        << "a byte 0x80 goes back unchanged";
    EXPECT_EQ(CompTblToBytes(rig.images.CompTblPress, CompForm::Words), ram.compPress);
    EXPECT_EQ(CompTblToBytes(rig.images.CompTblSmag, CompForm::Words), ram.compSmag);
}

// An ECU older than the image: it has no leaning table to read, and the default set's
// leaning cells are all 0x0505.
void AsAnEcuWithoutALeaningTable(EcuRig& rig) {
    rig.link.FirmwareEcu("011214042011");
    rig.link.FirmwareFle("011215042011");
    rig.tree.Write("LNG/Default.Xar",
                   "[BLKSmagAcc]\r\n" + QByteArray(64, '\x05').toHex().toUpper() + "\r\n");
}

TEST(CompTransfer, AnImageNewerThanTheEcuTakesTheLeaningTableFromTheDefaultSet) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    AsAnEcuWithoutALeaningTable(rig);
    const qsizetype start = rig.ecu.CommandLog().size();
    ASSERT_TRUE(ReadCompTbls(rig.link, rig.images));
    EXPECT_EQ(rig.Commands(start), (QList<quint8>{CMD_READ_COMP_RID_TEMP, CMD_READ_COMP_GAS_TEMP,
                                                  CMD_READ_COMP_PRES_GAS}));
    EXPECT_EQ(rig.images.CompTblSmag[0], 0x0505);
}

// After that first read the image holds what was written to the ECU: a read again (after a
// break in the replies, or a port search) keeps it rather than the default set's.
TEST(CompTransfer, ALeaningTableWrittenToAnEcuWithoutOneStaysOnTheNextRead) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    AsAnEcuWithoutALeaningTable(rig);
    ASSERT_TRUE(ReadCompTbls(rig.link, rig.images));
    rig.images.CompTblSmag[2] = 0x0123;
    ASSERT_TRUE(WriteCompTbl(rig.link, rig.images, 4));
    ASSERT_TRUE(ReadCompTbls(rig.link, rig.images));
    EXPECT_EQ(rig.images.CompTblSmag[2], 0x0123);
    EXPECT_EQ(CompTblToBytes(rig.images.CompTblSmag, CompForm::Words), rig.ecu.Ram().compSmag);
}

// A leaning write to such an ECU whose reply comes too late has gone in while the program
// holds it as failed, and no read can tell. Once the edit it carried is gone (a file chosen
// over it), the table shown goes to that ECU again: it holds what the screen shows. A
// refusal leaves the ECU's table as it was, with nothing to settle.
TEST(CompTransfer, AnUnansweredLeaningWriteToAnEcuWithoutOneIsSettledWithTheTableShown) {
    for (const bool refused : {false, true}) {
        EcuRig rig;
        ASSERT_TRUE(rig.Connect());
        AsAnEcuWithoutALeaningTable(rig);
        ASSERT_TRUE(ReadCompTbls(rig.link, rig.images));
        const QByteArray shown = CompTblToBytes(rig.images.CompTblSmag, CompForm::Words);
        const qint32 cell = 0x0123;
        ASSERT_TRUE(EditCompCells(rig.model, 4, 2, std::span(&cell, 1), 0));
        if (refused) {
            rig.Refuse(CMD_WRITE_CMP_SMAG);
        } else {
            sim::Fault late;
            late.kind = sim::FaultKind::Delay;
            late.command = CMD_WRITE_CMP_SMAG;
            late.count = 1;
            late.value = 3e6; // past the reply wait
            rig.ecu.AddFault(late);
        }
        {
            const NoResendScope scope(rig.link);
            EXPECT_FALSE(WriteCompTbl(rig.link, rig.images, 4)) << refused;
        }
        DropEdits(rig.model, EditBlock::CompSmag); // a file chosen over the edit
        ASSERT_TRUE(rig.Connect()) << refused;
        rig.ecu.ClearFaults();
        testing_support::RunFor(std::chrono::seconds(4)); // the late reply comes and goes
        const QByteArray held = rig.ecu.Ram().compSmag;
        const qsizetype start = rig.ecu.CommandLog().size();
        EXPECT_TRUE(RewriteUnsureSmag(rig.link, rig.images)) << refused;
        EXPECT_EQ(rig.Commands(start).contains(CMD_WRITE_CMP_SMAG), !refused) << refused;
        EXPECT_EQ(rig.ecu.Ram().compSmag, refused ? held : shown) << refused;
        if (!refused) {
            EXPECT_EQ(held, QByteArray(shown).replace(4, 2, QByteArray("\x23\x01", 2)))
                << "the late write went in";
        }
        const qsizetype settled = rig.ecu.CommandLog().size();
        EXPECT_TRUE(RewriteUnsureSmag(rig.link, rig.images));
        EXPECT_TRUE(rig.Commands(settled).isEmpty()) << "nothing more once settled";
    }
}

// A break in the replies from such an ECU after a leaning write not saved to flash: a
// power-off has put its RAM back from flash, so once it answers as the same ECU the table
// shown goes to it again. Another vehicle's ECU of the same firmware shows the default set,
// as one never written, and an edit sends none of the first one's cells into it.
TEST(CompTransfer, AfterABreakAnEcuWithoutALeaningTableHoldsTheTableShownOrNoneOfTheOthers) {
    const struct {
        const char* name;
        bool moved;
    } cases[] = {{"switched off and on", false}, {"another vehicle's ECU", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EcuRig rig;
        ASSERT_TRUE(rig.Connect());
        AsAnEcuWithoutALeaningTable(rig);
        ASSERT_TRUE(SendReadZone(rig.link, ZoneMem3, rig.model));
        ASSERT_TRUE(ReadCompTbls(rig.link, rig.images));
        const qint32 written = 0x0123;
        ASSERT_TRUE(EditCompCells(rig.model, 4, 2, std::span(&written, 1), 0));
        ASSERT_TRUE(WriteCompTbl(rig.link, rig.images, 4));
        const QByteArray shown = CompTblToBytes(rig.images.CompTblSmag, CompForm::Words);

        rig.ecu.SwitchOff();
        if (c.moved) {
            sim::Memory& other = rig.ecu.Saved();
            other.zone3[sim::kZ3SwitchTemp] = char(other.zone3[sim::kZ3SwitchTemp] + 5);
            other.compSmag.fill('\x07');
        }
        rig.ecu.SwitchOn();
        const QByteArray held = rig.ecu.Ram().compSmag;
        HearBreak(rig.model, {});
        ASSERT_TRUE(rig.Connect());                           // identified, read again and compared
        EXPECT_TRUE(RewriteUnsureSmag(rig.link, rig.images)); // as the poll does once idle

        if (!c.moved) {
            EXPECT_EQ(CompTblToBytes(rig.images.CompTblSmag, CompForm::Words), shown);
            EXPECT_EQ(rig.ecu.Ram().compSmag, shown);
            continue;
        }
        EXPECT_EQ(rig.ecu.Ram().compSmag, held) << "nothing written without a question";
        CompTbl defaults;
        defaults.fill(0x0505);
        EXPECT_EQ(rig.images.CompTblSmag, defaults);
        const qint32 edit = 0x0200;
        ASSERT_TRUE(EditCompCells(rig.model, 4, 6, std::span(&edit, 1), 0));
        ASSERT_TRUE(WriteCompTbl(rig.link, rig.images, 4));
        defaults[6] = edit;
        EXPECT_EQ(rig.ecu.Ram().compSmag, CompTblToBytes(defaults, CompForm::Words));
    }
}

// A read that starts inside another read's wait (the Modeling tab reads the correction
// table from its click, whatever exchange is under way) waits for the link and goes out
// as soon as the first one's reply is in, before its caller has taken that reply: each
// read must still get the data of its own reply. Garbage before a reply stretches the
// first wait until its resend, which gives the click its moment.
TEST(CompTransfer, AReadNestedInAnothersWaitTakesOnlyItsOwnReply) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(ReadTblCor(rig.link, rig.model));
    const TblCor cor = rig.images.TblCorRead;
    rig.images.TblCorRead.fill(0.5);
    sim::Fault noise;
    noise.kind = sim::FaultKind::Noise;
    noise.command = CMD_READ_COMP_GAS_TEMP;
    rig.ecu.AddFault(noise);
    bool nested = false;
    bool nestedOk = false;
    rig.AddTimer(
        1000, [&] { return !nested; },
        [&] {
            if (rig.link.ComState() == COM_WAIT_REPLY &&
                GetMsgCmd(rig.link.OutBuffer()) == CMD_READ_COMP_GAS_TEMP) {
                nested = true;
                nestedOk = ReadTblCor(rig.link, rig.model);
            }
        });

    EXPECT_TRUE(ReadCompTbls(rig.link, rig.images));
    ASSERT_TRUE(nested);
    EXPECT_TRUE(nestedOk);
    EXPECT_EQ(rig.images.TblCorRead, cor);
    const sim::Memory& ram = rig.ecu.Ram();
    EXPECT_EQ(CompTblToBytes(rig.images.CompTblGasTemp, CompForm::Bytes), ram.compGasTemp);
    EXPECT_EQ(CompTblToBytes(rig.images.CompTblRidTemp, CompForm::Bytes), ram.compRidTemp);
    EXPECT_EQ(CompTblToBytes(rig.images.CompTblPress, CompForm::Words), ram.compPress);
    EXPECT_EQ(CompTblToBytes(rig.images.CompTblSmag, CompForm::Words), ram.compSmag);
}

TEST(SampleTransfer, PointsArriveAndACancelClearsThemOnceAcknowledged) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    QList<sim::Sample>& gas = rig.ecu.Samples(sim::Fuel::Gas);
    gas.clear();
    for (int k = 0; k < 60; ++k) {
        gas.append({static_cast<quint16>(250 + k), static_cast<quint16>(400 + 20 * k)});
    }
    ASSERT_TRUE(ReadSmplGas(rig.link, rig.images));
    EXPECT_DOUBLE_EQ(rig.images.MapTinjGas[0], 2.0);
    EXPECT_DOUBLE_EQ(rig.images.MapVacmGas[59], 400 + 20 * 59);
    EXPECT_TRUE(rig.images.MapChanged);

    rig.requests.ReqCancSmplGas = true;
    ASSERT_TRUE(rig.ServeAll());
    EXPECT_TRUE(gas.isEmpty());
    EXPECT_EQ(rig.images.MapTinjGas[0], 0);
    EXPECT_EQ(rig.images.MapVacmGas[59], 0);
}

TEST(SampleTransfer, TheSecondPartIsAskedForEvenWhenTheFirstFails) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    rig.FailNext(CMD_READ_SMPL_BNZ, 3);
    ASSERT_TRUE(ReadSmplBnz(rig.link, rig.images));
    EXPECT_EQ(rig.Received(CMD_READ_SMPL_BNZ1), 1);
}

struct FuelSwitch : ::testing::Test {
    EcuRig rig;
    FuelSwitch() {
        rig.ecu.Ram().zone2[sim::kZ2ModeReq] = 0; // on petrol, none asked for
        rig.requests.ReqSwitchFuelMode = 1;
    }
};

TEST_F(FuelSwitch, ARunningEcuIsSlavedSwitchedToGasAndRunAgain) {
    ASSERT_TRUE(rig.Connect());
    const qsizetype start = rig.ecu.CommandLog().size();
    SwitchFuelMode(rig.link, rig.model);
    EXPECT_EQ(rig.ecu.FuelState(), sim::kFuelGas);
    EXPECT_EQ(rig.ecu.Mode(), sim::EcuMode::Run);
    EXPECT_EQ(rig.requests.ReqSwitchFuelMode, 0);
    const QList<quint8> commands = rig.Commands(start);
    ASSERT_GE(commands.size(), 7);
    EXPECT_EQ(commands.mid(0, 5), (QList<quint8>{CMD_READ_MEM2, CMD_READ_MEM3, CMD_SET_ECU_SLAVE,
                                                 CMD_READ_MEM2, CMD_WRT_MEM2}));
    EXPECT_EQ(commands.last(), CMD_SET_ECU_RUN);
    const auto polls = commands.count(CMD_READ_MEM2) - 2;
    EXPECT_GE(polls, 1);
    EXPECT_LE(polls, 8);
    EXPECT_EQ(rig.images.Mem2Data.FuelState, sim::kFuelGas);

    // Switching back: mode byte 3 and fuel state 3 ask for petrol.
    rig.requests.ReqSwitchFuelMode = 1;
    SwitchFuelMode(rig.link, rig.model);
    EXPECT_EQ(rig.ecu.FuelState(), sim::kFuelPetrol);
    EXPECT_EQ(rig.ecu.Ram().zone2[sim::kZ2ModeReq], 0);
}

// A parameter file switches the fuel before it sends its records: an edit the installer
// made after choosing the file must outlive the switch and be written after the file.
TEST_F(FuelSwitch, TheModeGoesAloneAndOtherZone2EditsStayPending) {
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(SendParsedRead(rig.link, CMD_READ_MEM2, rig.images));
    const int period = sim::GetU16(rig.ecu.Ram().zone2, sim::kZ2SwitchPeriod);
    ASSERT_TRUE(EditMem2SwitchRpmPeriod(rig.model, period + 1000));
    SwitchFuelMode(rig.link, rig.model);
    EXPECT_EQ(rig.ecu.FuelState(), sim::kFuelGas);
    EXPECT_EQ(sim::GetU16(rig.ecu.Ram().zone2, sim::kZ2SwitchPeriod), period);
    EXPECT_EQ(rig.images.Mem2Write.SwitchRpmPeriod, period + 1000);
    EXPECT_EQ(rig.images.Mem2Write.ModeReq, 255) << "the switch took the mode over";
}

TEST_F(FuelSwitch, AnEcuInSlaveModeIsLeftThereWithoutPolling) {
    rig.ecu.SetMode(sim::EcuMode::Slave);
    ASSERT_TRUE(rig.Connect());
    const qsizetype start = rig.ecu.CommandLog().size();
    SwitchFuelMode(rig.link, rig.model);
    EXPECT_EQ(rig.Commands(start), (QList<quint8>{CMD_READ_MEM2, CMD_READ_MEM3, CMD_WRT_MEM2}));
    EXPECT_EQ(rig.ecu.Mode(), sim::EcuMode::Slave);
    EXPECT_EQ(rig.ecu.Ram().zone2[sim::kZ2ModeReq], 3);
    EXPECT_EQ(rig.requests.ReqSwitchFuelMode, 0);
}

TEST_F(FuelSwitch, AFailedSwitchPutsTheEcuBackIntoRunMode) {
    ASSERT_TRUE(rig.Connect());
    rig.FailNext(CMD_WRT_MEM2, 3);
    SwitchFuelMode(rig.link, rig.model);
    EXPECT_EQ(rig.ecu.Mode(), sim::EcuMode::Run);
    EXPECT_EQ(rig.ecu.Ram().zone2[sim::kZ2ModeReq], 0);
    EXPECT_EQ(rig.images.Mem2Write.ModeReq, 255) << "no switch later by another write";
    EXPECT_EQ(rig.requests.ReqSwitchFuelMode, 0);
}

} // namespace
