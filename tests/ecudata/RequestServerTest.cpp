// The request server and the zone exchanges against the simulated ECU.

#include "ecudata/RequestServer.h"
#include "EcuRig.h"
#include "ecudata/BreakCheck.h"
#include "ecudata/CompTables.h"
#include "ecudata/CorrectionTable.h"
#include "ecudata/Edits.h"
#include "ecudata/ParamFile.h"
#include "link/Frames.h"
#include "sim/Memory.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ecudata;
using namespace comm;
using ecudata_test::EcuRig;

namespace {

sim::Fault Fault(sim::FaultKind kind, quint8 command, int count, int skip = 0) {
    sim::Fault fault;
    fault.kind = kind;
    fault.command = command;
    fault.count = count;
    fault.skip = skip;
    return fault;
}

TEST(RequestServer, AWriteWaitsForAFreshReadAndIsReadBack) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    const QByteArray factory = rig.ecu.Ram().zone3;
    rig.requests.ReqWriteMem3 = true;
    rig.requests.ReqReadMem3 = true;
    rig.images.Mem3Write.SwitchTemp = 55;
    const qsizetype start = rig.ecu.CommandLog().size();

    ServeEcuRequest(rig.link, rig.model);
    EXPECT_EQ(rig.Commands(start), QList<quint8>{CMD_READ_MEM3});
    EXPECT_FALSE(rig.requests.ReqReadMem3);
    EXPECT_TRUE(rig.requests.ReqWriteMem3);

    ServeEcuRequest(rig.link, rig.model);
    EXPECT_EQ(rig.Commands(start), (QList<quint8>{CMD_READ_MEM3, CMD_WRT_MEM3}));
    EXPECT_FALSE(rig.requests.ReqWriteMem3);
    EXPECT_TRUE(rig.requests.ReqReadMem3);

    ServeEcuRequest(rig.link, rig.model);
    EXPECT_EQ(rig.Commands(start), (QList<quint8>{CMD_READ_MEM3, CMD_WRT_MEM3, CMD_READ_MEM3}));
    EXPECT_FALSE(rig.requests.ReqReadMem3);

    QByteArray expected = factory;
    sim::PutU16(expected, sim::kZ3SwitchTemp, 55);
    EXPECT_EQ(rig.ecu.Ram().zone3, expected) << "only the edited field changed";
    EXPECT_EQ(rig.images.Mem3Data.SwitchTemp, 55);
    EXPECT_EQ(rig.images.Mem3Write.SwitchTemp, -1.0);
}

TEST(RequestServer, ServesOneFlagPerCallInItsFixedOrder) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    EcuRequests& r = rig.requests;
    for (bool* flag :
         {&r.ReqWriteMem3, &r.ReqWriteEmus, &r.ReqWriteMem2, &r.ReqSaveFlash, &r.ReqEcuMode,
          &r.ReqReadTblCor, &r.ReqReadEmus, &r.ReqReadMem3, &r.ReqReadDcol, &r.ReqReadMem2,
          &r.ReqReadMem1, &r.ReqReadSmplBnz, &r.ReqReadSmplGas, &r.ReqCancSmplBnz,
          &r.ReqCancSmplGas, &r.ReqCancErr, &r.ReqReadComp}) {
        *flag = true;
    }
    const qsizetype start = rig.ecu.CommandLog().size();
    for (int call = 0; call < 17; ++call) {
        ASSERT_TRUE(rig.Connect());
        ServeEcuRequest(rig.link, rig.model);
    }
    EXPECT_TRUE(r.ReqReadComp) << "each write raises its read again";
    EXPECT_TRUE(rig.ServeAll());
    const QList<quint8> expected = {
        CMD_SAVE_FLASH,         CMD_SET_ECU_SLAVE,      CMD_READ_TBL_COR,       CMD_READ_TBL_COR,
        CMD_READ_TBL_COR,       CMD_READ_TBL_COR,       CMD_READ_EMUS,          CMD_WRIT_EMUS,
        CMD_READ_EMUS,          CMD_READ_MEM3,          CMD_WRT_MEM3,           CMD_READ_MEM3,
        CMD_READ_DCOL_FL,       CMD_READ_MEM2,          CMD_WRT_MEM2,           CMD_READ_MEM2,
        CMD_READ_MEM1,          CMD_READ_SMPL_BNZ,      CMD_READ_SMPL_BNZ1,     CMD_READ_SMPL_GAS,
        CMD_READ_SMPL_GAS1,     CMD_CANC_SMPL_BNZ,      CMD_CANC_SMPL_GAS,      CMD_CANC_ERR,
        CMD_READ_COMP_RID_TEMP, CMD_READ_COMP_GAS_TEMP, CMD_READ_COMP_PRES_GAS, CMD_READ_CMP_SMAG};
    EXPECT_EQ(rig.Commands(start), expected);
}

// An act on the ECU (a clear of its errors or samples) made before or during a break check
// waits for the check, then goes out when the ECU is the same and is dropped, marked for the
// installer, when the check found another one.
TEST(RequestServer, AnActMadeForAnotherEcuIsDroppedAndOneForTheSameIsServed) {
    const struct {
        const char* name;
        bool madeInCheck;
        bool otherEcu;
    } cases[] = {{"before the break, same ECU", false, false},
                 {"before the break, another ECU", false, true},
                 {"during the check, same ECU", true, false},
                 {"during the check, another ECU", true, true}};
    for (const auto& c : cases) {
        EcuRig rig;
        ASSERT_TRUE(rig.Connect());
        BreakCheck& check = rig.images.Break;
        check.serial = 3;
        check.otherEcuSerial = 2;
        check.checking = c.madeInCheck;
        if (c.madeInCheck) {
            check.serial = 4;
        }
        EcuModel model = rig.model;
        RaiseAct(model, ActCancErr);
        // The break heard (if not yet) and the check under way: the act waits.
        check.serial = 4;
        check.checking = true;
        const qsizetype start = rig.ecu.CommandLog().size();
        ServeEcuRequest(rig.link, rig.model);
        EXPECT_FALSE(rig.Commands(start).contains(CMD_CANC_ERR)) << c.name;
        EXPECT_TRUE(rig.requests.ReqCancErr) << c.name;

        EndBreakCheck(check);
        check.otherEcuSerial = c.otherEcu ? 4 : 2;
        EXPECT_TRUE(rig.ServeAll()) << c.name;
        EXPECT_EQ(rig.Commands(start).contains(CMD_CANC_ERR), !c.otherEcu) << c.name;
        EXPECT_FALSE(rig.requests.ReqCancErr) << c.name;
        EXPECT_EQ(rig.requests.ActsDropped, c.otherEcu ? ActCancErr : 0) << c.name;
    }
}

TEST(RequestServer, NothingIsServedWhileTheLinkIsBusyOrTheEcuNotAccepted) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    rig.requests.ReqReadMem2 = true;
    const qsizetype start = rig.ecu.CommandLog().size();
    rig.requests.FirmwareOk = false;
    ServeEcuRequest(rig.link, rig.model);
    rig.requests.FirmwareOk = true;
    rig.link.ComState(COM_WAIT_REPLY);
    ServeEcuRequest(rig.link, rig.model);
    EXPECT_TRUE(rig.Commands(start).isEmpty());
    EXPECT_TRUE(rig.requests.ReqReadMem2);
}

TEST(RequestServer, AFailedWriteKeepsTheEditAndSucceedsOnRetry) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    rig.requests.ReqWriteMem3 = true;
    rig.requests.ReqReadMem3 = true;
    rig.images.Mem3Write.SwitchTemp = 55;
    rig.images.Mem3Write.CylTime[2] = 0.08;
    rig.FailNext(CMD_WRT_MEM3, 3); // lost: not sent again (another ECU could answer it)

    ServeEcuRequest(rig.link, rig.model); // the fresh read
    ServeEcuRequest(rig.link, rig.model);
    EXPECT_EQ(rig.Received(CMD_WRT_MEM3), 1);
    EXPECT_TRUE(rig.requests.ReqWriteMem3);
    EXPECT_TRUE(rig.requests.ReqReadMem3);
    EXPECT_EQ(rig.images.Mem3Write.SwitchTemp, 55);
    EXPECT_EQ(rig.images.Mem3Write.CylTime[2], 0.08);

    ASSERT_TRUE(rig.ServeAll());
    EXPECT_EQ(sim::GetU16(rig.ecu.Ram().zone3, sim::kZ3SwitchTemp), 55);
    EXPECT_EQ(sim::GetS16(rig.ecu.Ram().zone3, sim::kZ3CylTime + 2 * (7 - 2)), 10);
    EXPECT_EQ(rig.images.Mem3Data.SwitchTemp, 55);
    EXPECT_EQ(rig.images.Mem3Write.SwitchTemp, -1.0);
}

// A try left unanswered: the installer's write is not sent again (another ECU may answer
// the resend), fails as after its last resend with the edit kept, and the ECU is identified
// and read again before anything is written; a read and the calibration's own exchange
// (the run/slave switch) keep their resends.
TEST(RequestServer, OnlyTheInstallersWriteIsNotResentAfterATryLeftUnanswered) {
    const struct {
        const char* name;
        quint8 command;
        std::function<bool(EcuRig&)> exchange;
        int sends;
    } cases[] = {
        {"zone-3 write", CMD_WRT_MEM3,
         [](EcuRig& rig) {
             rig.images.Mem3Write.SwitchTemp = 55;
             rig.requests.ReqWriteMem3 = true;
             ServeEcuRequest(rig.link, rig.model);
             return !rig.requests.ReqWriteMem3;
         },
         1},
        {"zone-2 read", CMD_READ_MEM2,
         [](EcuRig& rig) { return SendReadZone(rig.link, ZoneMem2, rig.model); }, 2},
        {"run/slave switch", CMD_SET_ECU_SLAVE,
         [](EcuRig& rig) { return ToggleEcuMode(rig.link, rig.images); }, 2},
    };
    for (const auto& c : cases) {
        EcuRig rig;
        ASSERT_TRUE(rig.Connect());
        ASSERT_TRUE(SendReadZone(rig.link, ZoneMem2, rig.model));
        ASSERT_TRUE(SendReadZone(rig.link, ZoneMem3, rig.model));
        rig.requests.FirmwareOk = true;
        rig.ecu.AddFault(Fault(sim::FaultKind::Silence, c.command, 1));
        const int before = rig.Received(c.command);
        EXPECT_EQ(c.exchange(rig), c.sends > 1) << c.name;
        EXPECT_EQ(rig.Received(c.command) - before, c.sends) << c.name;
        EXPECT_EQ(rig.link.ComState(), COM_READY) << c.name << ": no restart";
        if (c.sends == 1) {
            EXPECT_EQ(rig.images.Mem3Write.SwitchTemp, 55) << "the edit waits";
        }
        ASSERT_TRUE(SendReadZone(rig.link, ZoneLive, rig.model)) << c.name;
        EXPECT_TRUE(WritesHeld(rig.model)) << c.name;
        EXPECT_TRUE(rig.requests.ReqReadMem3 && rig.requests.ReqReadDcol) << c.name;
    }
}

TEST(RequestServer, AWantedFlagReachesTheEcuWhateverBecameOfItsReply) {
    for (const auto kind : {sim::FaultKind::Silence, sim::FaultKind::BadChecksum}) {
        EcuRig rig;
        ASSERT_TRUE(rig.Connect());
        const quint8 before = static_cast<quint8>(rig.ecu.Ram().zone2[sim::kZ2Flags]);
        rig.images.Mem2Write.WantFlags(0x02, !(before & 0x02));
        rig.requests.ReqWriteMem2 = true;
        rig.requests.ReqReadMem2 = true;
        // Silence: the write never arrives; bad checksum: it lands, its replies are lost.
        rig.ecu.AddFault(Fault(kind, CMD_WRT_MEM2, 3));
        ASSERT_TRUE(rig.ServeAll());
        const auto after = static_cast<quint8>(rig.ecu.Ram().zone2[sim::kZ2Flags]);
        EXPECT_EQ(after, before ^ 0x02) << sim::FaultKindName(kind).toStdString();
        EXPECT_EQ(rig.images.Mem2Data.Flags, after);
        EXPECT_EQ(rig.images.Mem2Write.FlagsMask, 0);
    }
}

// A settings write lands and its reply is lost; before the ECU is read again the edit is
// dropped (a file chosen, a No) or turned back. The fresh read holds what the write carried:
// the same ECU, not one holding other settings. A byte no write carried still differs.
TEST(RequestServer, AWriteWhoseReplyWasLostCountsAsCarriedAfterTheBreak) {
    // A block's edit: wanted away from the read, or back to it.
    struct Block {
        const char* name;
        EditBlock block;
        quint8 write;
        int framesAnswered; // of the write, before the one whose reply is lost
        std::function<bool(EcuRig&)> read;
        std::function<void(EcuRig&, bool away)> edit;
        std::function<void(EcuRig&)> send;
        std::function<QByteArray(const sim::Memory&)> ram;
        std::function<void(sim::Memory&)> changeUnderIt; // a byte no write carries
    };
    const auto zone = [](quint8 z) {
        return [z](EcuRig& rig) { return SendReadZone(rig.link, z, rig.model); };
    };
    const auto serve = [](EcuRig& rig) { ServeEcuRequest(rig.link, rig.model); };
    const auto flip = [](QByteArray sim::Memory::*block, int byte, quint8 bits) {
        return [=](sim::Memory& ram) { (ram.*block)[byte] = char((ram.*block)[byte] ^ bits); };
    };
    const auto ramOf = [](QByteArray sim::Memory::*block) {
        return [=](const sim::Memory& ram) { return ram.*block; };
    };
    // A gas temperature cell one step off the read.
    constexpr int compCell = 8;
    // Model cells in the first and second of the correction table's four frames.
    constexpr int corCells[] = {10, 60};
    const Block blocks[] = {
        {"zone 2", EditBlock::Mem2, CMD_WRT_MEM2, 0, zone(ZoneMem2),
         [](EcuRig& rig, bool away) {
             const bool on = (rig.images.Mem2Data.Flags & 0x02) != 0;
             rig.images.Mem2Write.WantFlags(0x02, on != away);
             rig.requests.ReqWriteMem2 = away;
         },
         serve, ramOf(&sim::Memory::zone2), flip(&sim::Memory::zone2, sim::kZ2Flags, 0x08)},
        // Another coil count: the switch rpm goes out as a period of the new clock constant.
        {"zone 3", EditBlock::Mem3, CMD_WRT_MEM3, 0, zone(ZoneMem3),
         [](EcuRig& rig, bool away) {
             const qint16 read = rig.images.Mem3Data.Bobine;
             rig.images.Mem3Write.Bobine = away ? qint16(read == 4 ? 6 : 4) : read;
             rig.requests.ReqWriteMem3 = away;
         },
         serve, ramOf(&sim::Memory::zone3), flip(&sim::Memory::zone3, sim::kZ3SwitchTemp, 0x01)},
        {"emulation block", EditBlock::Emula, CMD_WRIT_EMUS, 0, zone(ZoneEmula),
         [](EcuRig& rig, bool away) {
             const quint8 read = rig.images.EmulaBlkData[86];
             rig.images.EmulaEdit.Set(86, away ? quint8(read ^ 0x01) : read);
             rig.requests.ReqWriteEmus = away;
         },
         serve, ramOf(&sim::Memory::emulation), flip(&sim::Memory::emulation, 40, 0x01)},
        {"compensation table", EditBlock::CompGasTemp, CMD_WRITE_COMP_GAS_TEMP, 0,
         [](EcuRig& rig) { return ReadCompTbls(rig.link, rig.images); },
         [](EcuRig& rig, bool away) {
             const qint32 read = CompTable(rig.images, 1)[compCell];
             rig.images.CompEdit[0].Set(compCell, away ? read - 1 : read);
         },
         [](EcuRig& rig) {
             const NoResendScope scope(rig.link);
             WriteCompTbl(rig.link, rig.images, 1);
         },
         ramOf(&sim::Memory::compGasTemp), flip(&sim::Memory::compGasTemp, 20, 0x01)},
        // A model write cut after its second frame: the ECU holds the first two, not the rest.
        {"correction table", EditBlock::Correction, CMD_WRT_TBL_COR, 1,
         [](EcuRig& rig) { return ReadTblCor(rig.link, rig.model); },
         [&](EcuRig& rig, bool away) {
             rig.images.TblCorEdit = rig.images.TblCorRead;
             for (const int cell : corCells) {
                 rig.images.TblCorEdit[cell] += away ? 0.256 : 0.0;
             }
         },
         [](EcuRig& rig) {
             const NoResendScope scope(rig.link);
             SendTblCor(rig.link, rig.model, ".");
         },
         ramOf(&sim::Memory::correction), flip(&sim::Memory::correction, 2 * 150, 0x01)},
    };
    const struct {
        const char* name;
        std::function<void(EcuRig&, const Block&)> meanwhile;
        bool beforeBreakHeard;
        bool differs;
    } cases[] = {
        {"edit dropped", [](EcuRig& rig, const Block& b) { DropEdits(rig.model, b.block); }, false,
         false},
        {"edit dropped before the break was heard",
         [](EcuRig& rig, const Block& b) { DropEdits(rig.model, b.block); }, true, false},
        {"edit turned back", [](EcuRig& rig, const Block& b) { b.edit(rig, false); }, false, false},
        {"another byte changed",
         [](EcuRig& rig, const Block& b) { b.changeUnderIt(rig.ecu.Ram()); }, false, true},
    };
    for (const Block& b : blocks) {
        for (const auto& c : cases) {
            const std::string name = std::string(b.name) + ", " + c.name;
            EcuRig rig;
            ASSERT_TRUE(rig.Connect());
            ASSERT_TRUE(b.read(rig)) << name;
            const QByteArray before = b.ram(rig.ecu.Ram());
            b.edit(rig, true);
            rig.ecu.AddFault(Fault(sim::FaultKind::BadChecksum, b.write, 3, b.framesAnswered));
            b.send(rig);
            ASSERT_NE(b.ram(rig.ecu.Ram()), before) << name << ": the write landed";
            if (c.beforeBreakHeard) {
                c.meanwhile(rig, b);
            }
            ASSERT_TRUE(SendReadZone(rig.link, ZoneLive, rig.model)) << name;
            ASSERT_TRUE(rig.images.Break.checking) << name << ": the break was heard";
            if (!c.beforeBreakHeard) {
                c.meanwhile(rig, b);
            }
            ASSERT_TRUE(b.read(rig)) << name;
            EXPECT_EQ(CompareAfterBreak(rig.model, {}, {}).differs[std::size_t(b.block)], c.differs)
                << name;
        }
    }
}

// Only a write the ECU answers with a refusal on every try is one it refuses: a lost
// reply or a refusal the resend gets past is the link's matter. Either failure keeps the
// edit for the next write.
TEST(RequestServer, AWriteIsRefusedOnlyWhenEveryTryIsRefused) {
    const struct {
        const char* name;
        sim::FaultKind kind;
        int count;
        bool written, refused;
    } cases[] = {
        {"refused on every try", sim::FaultKind::Status, sim::kForever, false, true},
        {"refused once, then taken", sim::FaultKind::Status, 1, true, false},
        {"never answered", sim::FaultKind::Silence, sim::kForever, false, false},
    };
    for (const auto& c : cases) {
        EcuRig rig;
        ASSERT_TRUE(rig.Connect());
        rig.images.Mem3Write.SwitchTemp = 55;
        rig.requests.ReqWriteMem3 = true;
        rig.ecu.AddFault(Fault(c.kind, CMD_WRT_MEM3, c.count));
        ServeEcuRequest(rig.link, rig.model);
        EXPECT_EQ(rig.requests.ReqWriteMem3, !c.written) << c.name;
        EXPECT_EQ(rig.images.Blocks.refused[std::size_t(EditBlock::Mem3)], c.refused) << c.name;
        EXPECT_EQ(rig.images.Mem3Write.SwitchTemp, c.written ? -1.0 : 55.0) << c.name;
    }
}

TEST(RequestServer, EmulationBlockIsWrittenWholeAndReadBack) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    rig.requests.ReqReadEmus = true;
    ASSERT_TRUE(rig.ServeAll());
    EXPECT_EQ(ByteArrayToStr(rig.images.EmulaBlkData), rig.ecu.Ram().emulation);
    rig.images.EmulaEdit.Set(86, 2);
    rig.requests.ReqWriteEmus = true;
    rig.requests.ReqReadEmus = true;
    ASSERT_TRUE(rig.ServeAll());
    EXPECT_EQ(rig.ecu.Ram().emulation[86], 2);
    EXPECT_EQ(rig.images.EmulaBlkData[86], 2);
    EXPECT_FALSE(rig.images.EmulaEdit.Any()) << "the good write carried it";
}

TEST(RequestServer, LiveRecordReachesTheImagesAndThePointLog) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    int logged = 0;
    rig.host.OnLogPoint = [&](const Mem1Rec& rec) {
        ++logged;
        EXPECT_EQ(rec.Rpm, 800);
    };
    rig.requests.ReqReadMem3 = true; // the rpm constant comes from zone 3
    rig.requests.ReqReadMem2 = true;
    rig.requests.ReqReadMem1 = true;
    ASSERT_TRUE(rig.ServeAll());
    EXPECT_EQ(rig.images.Mem1Data.Rpm, 800);
    EXPECT_DOUBLE_EQ(rig.images.Mem1Data.PressGas, 1150);
    EXPECT_EQ(logged, 0) << "point log switched off";
    rig.link.FlagLogPoint(true);
    ASSERT_TRUE(SendReadZone(rig.link, ZoneLive, rig.model));
    EXPECT_EQ(logged, 1);
}

// A cylinder switched on at or beyond the count the write carries (the set-up step's on for a
// count the ECU has lost since) goes out off; one below it, and an off, go as edited.
TEST(RequestServer, AZone3WriteSwitchesNoCylinderOnBeyondItsCount) {
    struct Case {
        qint16 count; // the count edited; -1: the ECU's four
        std::array<quint8, 8> edits;
        std::array<quint8, 8> ecu; // the states in the ECU's RAM after the write
    };
    constexpr quint8 U = 255;
    const Case cases[] = {
        {-1, {U, U, 0, U, 2, 1, U, U}, {1, 1, 0, 1, 0, 0, 0, 0}},
        {6, {U, U, U, U, 2, 1, 1, U}, {1, 1, 1, 1, 2, 1, 0, 0}},
        {3, {U, U, U, 2, U, U, U, U}, {1, 1, 1, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EcuRig rig;
        ASSERT_TRUE(rig.Connect());
        ASSERT_TRUE(SendReadZone(rig.link, ZoneMem3, rig.model));
        rig.images.Mem3Write.Cilindri = c.count;
        rig.images.Mem3Write.CylState = c.edits;
        ASSERT_TRUE(SendWriteZone(rig.link, ZoneMem3, rig.model));
        std::array<quint8, 8> states{};
        for (std::size_t cyl = 0; cyl < 8; ++cyl) {
            states[cyl] = quint8(rig.ecu.Ram().zone3[sim::kZ3CylState + 7 - int(cyl)]);
        }
        EXPECT_EQ(states, c.ecu) << "count " << c.count;
    }
}

TEST(RequestServer, ZonesWithoutACommandSendNothing) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    const qsizetype start = rig.ecu.CommandLog().size();
    EXPECT_FALSE(SendWriteZone(rig.link, ZoneLive, rig.model));
    EXPECT_FALSE(SendWriteZone(rig.link, ZoneTestRec, rig.model));
    EXPECT_FALSE(SendWriteZone(rig.link, 5, rig.model));
    EXPECT_FALSE(SendReadZone(rig.link, 5, rig.model));
    rig.images.Mem2Data.EcuRunState = 255;
    EXPECT_FALSE(ToggleEcuMode(rig.link, rig.images));
    EXPECT_TRUE(rig.Commands(start).isEmpty());
}

TEST(RequestServer, RunSlaveToggleFollowsTheLastZoneTwoRead) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(SendReadZone(rig.link, ZoneMem2, rig.model));
    ASSERT_TRUE(ToggleEcuMode(rig.link, rig.images));
    EXPECT_EQ(rig.ecu.Mode(), sim::EcuMode::Slave);
    EXPECT_EQ(rig.link.EcuState(), ECU_SLAVE);
    ASSERT_TRUE(SendReadZone(rig.link, ZoneMem2, rig.model));
    EXPECT_EQ(rig.images.Mem2Data.EcuRunState, 1);
    ASSERT_TRUE(ToggleEcuMode(rig.link, rig.images));
    EXPECT_EQ(rig.ecu.Mode(), sim::EcuMode::Run);
}

TEST(RequestServer, SaveFlashRestoresTheReplyWaitWhateverTheOutcome) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    const double wait = rig.link.AttesaGlobale_usec();
    rig.ecu.Ram().zone3[sim::kZ3SwitchTemp] = 44;
    ASSERT_TRUE(SendSaveFlash(rig.link));
    EXPECT_EQ(rig.ecu.Saved(), rig.ecu.Ram());
    EXPECT_EQ(rig.link.AttesaGlobale_usec(), wait);

    rig.FailNext(CMD_SAVE_FLASH, 3);
    EXPECT_FALSE(SendSaveFlash(rig.link));
    EXPECT_EQ(rig.link.AttesaGlobale_usec(), wait);
}

} // namespace
