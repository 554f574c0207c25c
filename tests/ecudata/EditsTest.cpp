// The one door to the installer's edits: the read rule, the arms, and edits held until
// the good reply of the write that carries them.

#include "ecudata/Edits.h"
#include "EcuRig.h"
#include "ecudata/ParamFile.h"
#include "ecudata/RequestServer.h"
#include "link/Frames.h"
#include "sim/Memory.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ecudata;
using namespace comm;
using ecudata_test::EcuRig;

namespace {

TEST(EditDoor, RefusesAnUnreadBlockAndArmsTheEditorsCountdown) {
    const struct {
        const char* name;
        EditBlock block;
        std::function<bool(EcuModel&)> edit;
        std::function<double(const EcuRequests&)> countdown;
        double arm;
    } cases[] = {
        {"zone-3 choice", EditBlock::Mem3,
         [](EcuModel& m) { return EditMem3(m, &Mem3Rec::SwitchTemp, 45.0); },
         [](const EcuRequests& r) { return r.Mem3WriteCountdown; }, ArmChoice},
        {"zone-3 dragged element", EditBlock::Mem3,
         [](EcuModel& m) { return EditMem3(m, &Mem3Rec::CylTime, 2, 0.08, ArmDragged); },
         [](const EcuRequests& r) { return r.Mem3WriteCountdown; }, ArmDragged},
        {"zone-2 flags", EditBlock::Mem2, [](EcuModel& m) { return EditMem2Flags(m, 0x02, true); },
         [](const EcuRequests& r) { return r.Mem2WriteCountdown; }, ArmChoice},
        {"hour reset", EditBlock::Mem2, [](EcuModel& m) { return ResetMem2Hours(m); },
         [](const EcuRequests& r) { return r.Mem2WriteCountdown; }, ArmChoice},
        {"emulation block", EditBlock::Emula,
         [](EcuModel& m) {
             const std::array<quint8, 1> three{3};
             return EditEmulaBytes(m, 86, three);
         },
         [](const EcuRequests& r) { return double(r.EmulaWriteCountdown); }, ArmEmula},
        {"compensation table", CompBlock(3),
         [](EcuModel& m) {
             const std::array<qint32, 1> seven{7};
             return EditCompCells(m, 3, 1, seven);
         },
         [](const EcuRequests& r) { return double(r.CompWriteCountdown); }, ArmComp},
        {"model", EditBlock::Correction,
         [](EcuModel& m) {
             ModRec points = m.images.ModPoints;
             points.Offset = 0.5f;
             return EditModel(m, points);
         },
         [](const EcuRequests& r) { return r.ModWriteCountdown; }, ArmModel},
        {"procedure, no arm", EditBlock::Mem2,
         [](EcuModel& m) { return EditMem2Mode(m, 3, NoArm); },
         [](const EcuRequests& r) { return r.Mem2WriteCountdown; }, 0.0},
    };
    for (const auto& c : cases) {
        ConfigScale scale;
        EcuImages images;
        EcuRequests requests;
        EcuModel model{images, requests, scale};
        EXPECT_FALSE(c.edit(model)) << c.name;
        EXPECT_FALSE(EditsPending(images, requests)) << c.name << ": nothing stored";
        EXPECT_EQ(c.countdown(requests), 0) << c.name << ": nothing queued";

        images.Blocks.SetRead(c.block);
        EXPECT_TRUE(c.edit(model)) << c.name;
        EXPECT_TRUE(EditsPending(images, requests)) << c.name;
        EXPECT_EQ(c.countdown(requests), c.arm) << c.name;

        DropEdits(model, c.block);
        EXPECT_FALSE(EditsPending(images, requests)) << c.name << ": given up";
        EXPECT_EQ(c.countdown(requests), 0) << c.name;
    }
}

// Runs once, inside the zone-3 write's wait, as soon as the ECU has its first try.
void DuringTheWrite(EcuRig& rig, std::function<void()> act, quint8 write = CMD_WRT_MEM3) {
    auto done = std::make_shared<bool>(false);
    rig.AddTimer(
        1000, [done] { return !*done; },
        [&rig, done, act, write] {
            if (!*done && rig.Received(write) > 0) {
                *done = true;
                act();
            }
        });
}

TEST(EditDoor, AWriteHoldsItsEditsUntilItsGoodReplyAndClearsOnlyWhatItCarried) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(SendReadZone(rig.link, ZoneMem3, rig.model));
    ASSERT_TRUE(EditMem3(rig.model, &Mem3Rec::SwitchTemp, 45.0));
    ASSERT_TRUE(EditMem3(rig.model, &Mem3Rec::SwitchForce, 3000.0));
    rig.FailNext(CMD_WRT_MEM3, 1); // the first try is lost; the resend carries it
    bool pendingOnTheWire = false;
    DuringTheWrite(rig, [&] {
        pendingOnTheWire = EditsPending(rig.images, rig.requests);
        EditMem3(rig.model, &Mem3Rec::SwitchForce, 2000.0); // chosen again meanwhile
    });

    EXPECT_TRUE(SendWriteZone(rig.link, ZoneMem3, rig.model));
    EXPECT_TRUE(pendingOnTheWire) << "a close during the write must wait for it";
    EXPECT_EQ(sim::GetU16(rig.ecu.Ram().zone3, sim::kZ3SwitchTemp), 45);
    EXPECT_EQ(rig.images.Mem3Write.SwitchTemp, -1.0) << "carried and written";
    EXPECT_EQ(rig.images.Mem3Write.SwitchForce, 2000.0) << "the newer choice waits";
    EXPECT_EQ(ShownMem3(rig.images).SwitchForce, 2000.0);
}

TEST(EditDoor, EditsDroppedDuringAFailedWriteAreNotPutBack) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(SendReadZone(rig.link, ZoneMem3, rig.model));
    const QByteArray before = rig.ecu.Ram().zone3;
    ASSERT_TRUE(EditMem3(rig.model, &Mem3Rec::SwitchTemp, 45.0));
    rig.FailNext(CMD_WRT_MEM3, 3); // every try lost
    // A parameter file chosen meanwhile replaces the block.
    DuringTheWrite(rig, [&] { DropEdits(rig.model, EditBlock::Mem3); });

    EXPECT_FALSE(SendWriteZone(rig.link, ZoneMem3, rig.model));
    EXPECT_FALSE(EditsPending(rig.images, rig.requests)) << "no retry of the dropped edit";
    EXPECT_EQ(rig.ecu.Ram().zone3, before);

    ASSERT_TRUE(EditMem3(rig.model, &Mem3Rec::SwitchTemp, 50.0));
    rig.FailNext(CMD_WRT_MEM3, 3);
    EXPECT_FALSE(SendWriteZone(rig.link, ZoneMem3, rig.model));
    EXPECT_EQ(rig.images.Mem3Write.SwitchTemp, 50.0) << "a failed write keeps its edits";
}

// Every block read, and a parameter file of them with the emulation bytes 32..85 at 0x11.
QString ReadAllAndSaveFile(EcuRig& rig) {
    EcuRequests& r = rig.requests;
    r.ReqReadMem2 = r.ReqReadMem3 = r.ReqReadEmus = r.ReqReadTblCor = r.ReqReadComp = true;
    EXPECT_TRUE(rig.ServeAll());
    const std::array<quint8, 54> file = [] {
        std::array<quint8, 54> bytes{};
        bytes.fill(0x11);
        return bytes;
    }();
    EXPECT_TRUE(EditEmulaBytes(rig.model, 32, file, NoArm));
    const QString path = rig.tree.Path("f.var");
    EXPECT_TRUE(SaveParamFile(path, rig.model, {"r", "t", "d"}, ","));
    DropEdits(rig.model, EditBlock::Emula);
    return path;
}

// A choice made after a file was queued stands over the file for every byte it sets,
// those equal to the last read included: the lambda type sets the table's levels
// (32..79) and the thresholds (82..85).
TEST(EditDoor, AChoiceAfterAQueuedFileWinsForEveryElementItSets) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    const QString path = ReadAllAndSaveFile(rig);
    const QByteArray read = rig.ecu.Ram().emulation;
    DropEditsForFile(path, rig.model, 0);
    EmulaBlk chosen = ShownEmula(rig.images);
    std::fill(chosen.begin() + 82, chosen.begin() + 86, quint8(0x33));
    ASSERT_TRUE(EditEmulaBytes(rig.model, 32, std::span(chosen).subspan(32, 48)));
    ASSERT_TRUE(EditEmulaBytes(rig.model, 82, std::span(chosen).subspan(82, 4)));
    ASSERT_TRUE(SendParamFile(path, rig.link, rig.model, 0).Complete());
    rig.requests.ReqWriteEmus = rig.requests.ReqReadEmus = true;
    ASSERT_TRUE(rig.ServeAll());

    QByteArray expected = read;
    expected.replace(82, 4, QByteArray(4, '\x33'));
    expected[80] = '\x11'; // the file's, which the choice does not set
    expected[81] = '\x11';
    EXPECT_EQ(rig.ecu.Ram().emulation.mid(32, 54).toHex(), expected.mid(32, 54).toHex());
}

// An edit a file chosen later replaced stays gone when a load under way fails: the
// load puts back the records it took, not the edits it found.
TEST(EditDoor, AnEditAFileReplacedIsNotPutBackByAFailedLoad) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    const QString path = ReadAllAndSaveFile(rig);
    DropEditsForFile(path, rig.model, 0);
    ASSERT_TRUE(EditMem3(rig.model, &Mem3Rec::SwitchTemp, 45.0)); // after the first file
    rig.FailNext(CMD_WRT_MEM2, 3);
    // Another file chosen while the first one's zone-2 write waits replaces the edit.
    DuringTheWrite(
        rig, [&] { DropEditsForFile(path, rig.model, 0); }, CMD_WRT_MEM2);

    EXPECT_FALSE(SendParamFile(path, rig.link, rig.model, 0).Complete());
    EXPECT_EQ(rig.images.Mem3Write.SwitchTemp, -1.0);
    EXPECT_FALSE(EditsPending(rig.images, rig.requests));
}

// A write on the wire as a file is queued carried edits the file replaces; the same value
// chosen again after the file is a new edit, which the write's good reply leaves pending
// to go after the file (it was taken for written, and the file then put its own value in).
TEST(EditDoor, AChoiceAfterAFileQueuedDuringAWriteOfTheSameValueGoesAfterTheFile) {
    const struct {
        const char* name;
        quint8 write;
        std::function<bool(EcuModel&)> edit;
        std::function<bool(const EcuImages&)> pending;
    } cases[] = {
        {"zone 3", CMD_WRT_MEM3,
         [](EcuModel& m) { return EditMem3(m, &Mem3Rec::SwitchTemp, 45.0); },
         [](const EcuImages& img) { return img.Mem3Write.SwitchTemp == 45.0; }},
        {"zone 2", CMD_WRT_MEM2, [](EcuModel& m) { return EditMem2Flags(m, 0x02, true); },
         [](const EcuImages& img) { return (img.Mem2Write.FlagsMask & 0x02) != 0; }},
    };
    for (const auto& c : cases) {
        EcuRig rig;
        ASSERT_TRUE(rig.Connect());
        const QString path = ReadAllAndSaveFile(rig);
        ASSERT_TRUE(c.edit(rig.model));
        rig.FailNext(c.write, 1); // the first try is lost; the resend lands after the queue
        DuringTheWrite(
            rig,
            [&] {
                DropEditsForFile(path, rig.model, 0);
                c.edit(rig.model); // chosen again, after the file
            },
            c.write);

        EXPECT_TRUE(
            SendWriteZone(rig.link, c.write == CMD_WRT_MEM3 ? ZoneMem3 : ZoneMem2, rig.model))
            << c.name;
        EXPECT_TRUE(c.pending(rig.images)) << c.name << ": the choice after the file waits";
    }
}

// A file queued while a zone-2 write is on the wire keeps an hour reset (no setting a file
// holds): the reset that write carried is done at its good reply, not left pending with no
// write to come.
TEST(EditDoor, AnHourResetCarriedAsAFileIsQueuedIsDoneAtTheWritesReply) {
    EcuRig rig;
    ASSERT_TRUE(rig.Connect());
    sim::PutU32(rig.ecu.Ram().zone2, sim::kZ2HoursGas, 7);
    const QString path = ReadAllAndSaveFile(rig);
    ASSERT_TRUE(ResetMem2Hours(rig.model));
    rig.FailNext(CMD_WRT_MEM2, 1); // the first try is lost; the resend lands after the queue
    DuringTheWrite(
        rig, [&] { DropEditsForFile(path, rig.model, 0); }, CMD_WRT_MEM2);

    EXPECT_TRUE(SendWriteZone(rig.link, ZoneMem2, rig.model));
    EXPECT_EQ(sim::GetU32(rig.ecu.Ram().zone2, sim::kZ2HoursGas), 0u);
    EXPECT_FALSE(EditsPending(rig.images, rig.requests)) << "the reset the write carried";
}

} // namespace
