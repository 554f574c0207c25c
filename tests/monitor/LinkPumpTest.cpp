// The link pump: reads raised again at a restart or a stop, the stopped link's flush of
// pending edits into the local images while off-line, and the end of off-line work.

#include "MonitorRig.h"

#include "ecudata/CompTables.h"
#include "ecudata/Edits.h"
#include "ecudata/EmulaBlock.h"
#include "ecudata/ParamRecords.h"
#include "monitor/LinkPump.h"
#include "support/Clock.h"

#include <gtest/gtest.h>

namespace monitor_test {
namespace {

ecudata::EmulaBlk Filled(quint8 byte) {
    ecudata::EmulaBlk block{};
    block.fill(byte);
    return block;
}

class LinkPump : public ::testing::Test {
protected:
    LinkPump() {
        rig.timer1Running = rig.timer2Running = false;
        ecudata::EcuRequests cleared;
        cleared.FirmwareOk = true;
        rig.ctx.Requests = cleared;
        rig.ctx.OffLineMode = true; // a stop is off-line unless a test says otherwise
        rig.monitor.hooks.AggiornaStatoCom = [this] { ++statusRefreshes; };
        rig.monitor.hooks.FileParametriInvia = [this](const QString& path) {
            loadedFiles << path;
            return support::Ready(true);
        };
    }

    MonitorRig rig;
    ecudata::EcuRequests& r = rig.ctx.Requests;
    ecudata::EcuImages& images = rig.ctx.Images;
    int statusRefreshes = 0;
    QStringList loadedFiles;
};

TEST_F(LinkPump, RestartRaisesTheReadsButKeepsPendingWrites) {
    r.ReqWriteMem3 = true;
    r.Mem3WriteCountdown = 1.0;
    r.ModWriteCountdown = 2.0; // the model write is due: the table is not read over it
    r.CompWriteCountdown = 6;
    r.PollCountdown = {1, 2, 3, 4, 5, 6};
    comm::ClsComm& link = rig.ctx.Comm();
    link.ComState(comm::COM_RESTART);
    rig.Tick1();

    for (bool raised : {r.ReqReadMem1, r.ReqReadMem2, r.ReqReadEmus, r.ReqReadSmplGas,
                        r.ReqReadSmplBnz, r.ReqReadDcol, r.RefreshPending, r.FirstReadPending}) {
        EXPECT_TRUE(raised);
    }
    EXPECT_FALSE(r.ReqReadMem3) << "its write is pending";
    EXPECT_FALSE(r.ReqReadTblCor);
    EXPECT_FALSE(r.ReqReadComp);
    EXPECT_FALSE(r.FirmwareOk);
    EXPECT_TRUE(r.ReqWriteMem3) << "only a stop clears pending writes";
    EXPECT_EQ(r.Mem3WriteCountdown, 1.0);
    EXPECT_EQ(r.PollCountdown, (std::array<qint32, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(link.RestartPaused()) << "the link was stepped: closed, and pausing";
    EXPECT_EQ(statusRefreshes, 1);

    // The ticks of the pause leave the link and the pending writes alone; the first after
    // it moves the link on.
    const double pauseEnd = link.StepNotBefore();
    EXPECT_EQ(pauseEnd - rig.time.NowUsec(), 400000 * support::TestTimeScale());
    while (rig.time.NowUsec() + 1000 < pauseEnd) {
        rig.time.Advance(1000);
        rig.Tick1();
        ASSERT_EQ(link.ComState(), comm::COM_RESTART);
    }
    rig.time.Advance(pauseEnd - rig.time.NowUsec());
    rig.Tick1();
    EXPECT_EQ(link.ComState(), comm::COM_SEARCH);
    EXPECT_TRUE(r.ReqWriteMem3);
    EXPECT_EQ(r.Mem3WriteCountdown, 1.0);
    EXPECT_EQ(r.PollCountdown, (std::array<qint32, 6>{1, 2, 3, 4, 5, 6}));
}

TEST_F(LinkPump, StoppedLinkKeepsEditsWhoseWritesWereAlreadyRaised) {
    images.Mem3Write.SwitchTemp = 47; // its countdown ran out: the write is raised
    r.ReqWriteMem3 = true;
    images.Mem2Write.SwitchRpmPeriod = 80;
    r.ReqWriteMem2 = true;
    images.EmulaEdit.SetRange(0, Filled(0x22));
    r.ReqWriteEmus = true;
    rig.ctx.Comm().ComState(comm::COM_STOP);
    rig.Tick1();

    EXPECT_EQ(images.Mem3Data.SwitchTemp, 47);
    EXPECT_EQ(images.Mem2Data.SwitchRpmPeriod, 80);
    EXPECT_EQ(images.EmulaBlkData[0], 0x22);
    EXPECT_FALSE(r.ReqWriteMem3 || r.ReqWriteMem2 || r.ReqWriteEmus);
}

TEST_F(LinkPump, StoppedLinkAppliesEveryArmedEditToTheLocalImages) {
    images.Mem3Write.SwitchTemp = 42;
    r.Mem3WriteCountdown = 4.0; // as the injector dialog arms it
    images.Mem2Data.HoursGas = 123;
    images.Mem2Write.HoursGas = -1.0; // reset the gas hours
    r.Mem2WriteCountdown = 1.0;
    images.EmulaEdit.SetRange(0, Filled(0x11));
    r.EmulaWriteCountdown = 1;
    images.ModPoints = LineModel();
    r.ModWriteCountdown = 10.0; // a model write waiting for its retry
    rig.ctx.Comm().ComState(comm::COM_STOP);
    rig.Tick1();

    EXPECT_EQ(images.Mem3Data.SwitchTemp, 42);
    EXPECT_EQ(images.Mem2Data.HoursGas, 0) << "an off-line reset leaves 0, not -1";
    EXPECT_EQ(images.EmulaBlkData, Filled(0x11));
    EXPECT_FALSE(images.EmulaEdit.Any());
    EXPECT_FLOAT_EQ(images.TblCorEdit[182], 1.25);
    EXPECT_FLOAT_EQ(images.TblCorEdit[181], 0.5);
    EXPECT_EQ(images.Mem3Write.SwitchTemp, -1.0) << "the copy is back at its markers";
    EXPECT_EQ(images.Mem2Write.HoursGas, 0.0);
    EXPECT_TRUE(rig.boxes.boxes.empty());
}

// What the local images take off-line never reaches the ECU: marked to be told once
// the link is back, whether it was waiting at the stop or made off-line.
TEST_F(LinkPump, StoppedLinkMarksTheEditsItTakesAsUnsent) {
    using Images = ecudata::EcuImages;
    using Requests = ecudata::EcuRequests;
    const struct {
        const char* name;
        void (*leave)(Images&, Requests&);
        bool unsent;
    } cases[] = {
        {"nothing", [](Images&, Requests&) {}, false},
        {"zone 3 on the wire",
         [](Images& i, Requests& r) {
             i.Mem3Write.SwitchTemp = 45;
             r.ReqWriteMem3 = true;
         },
         true},
        {"zone 2", [](Images& i, Requests&) { i.Mem2Write.SwitchRpmPeriod = 80; }, true},
        {"emulation", [](Images& i, Requests&) { i.EmulaEdit.SetRange(0, Filled(0x33)); }, true},
        {"model", [](Images&, Requests& r) { r.ModWriteCountdown = 2.0; }, true},
        {"injector set-up", [](Images&, Requests& r) { r.InjSetMode = 2; }, true},
    };
    rig.ctx.Comm().ComState(comm::COM_STOP);
    for (const auto& c : cases) {
        rig.ctx.OffLineEditsUnsent = false;
        c.leave(images, r);
        rig.Tick1();
        EXPECT_EQ(rig.ctx.OffLineEditsUnsent, c.unsent) << c.name;
        rig.ctx.OffLineEditsUnsent = false;
        rig.Tick1();
        EXPECT_FALSE(rig.ctx.OffLineEditsUnsent) << c.name << ": nothing is left pending";
    }
    EXPECT_EQ(images.Mem3Data.SwitchTemp, 45) << "the local images took the edit";
}

TEST_F(LinkPump, StoppedLinkLoadsTheQueuedFileAndClearsEveryPendingWrite) {
    r.ReqWriteMem2 = r.ReqWriteMem3 = r.ReqWriteEmus = r.ReqSaveFlash = true;
    r.ReqCancSmplGas = r.ReqCancSmplBnz = r.ReqEcuMode = true;
    r.ReqSwitchFuelMode = 1;
    r.SmplReadCountdown = 3;
    r.CompWriteCountdown = 6;
    r.InjSetMode = 2;
    r.InjSetIndex = 4;
    r.InjSetState = 3;
    rig.ctx.ParamFilePending = "/tmp/queued.var";
    rig.ctx.ParamFileSending = true;
    rig.ctx.Comm().ComState(comm::COM_STOP);
    rig.Tick1();

    EXPECT_EQ(loadedFiles, QStringList{"/tmp/queued.var"});
    EXPECT_TRUE(rig.ctx.ParamFilePending.isEmpty());
    EXPECT_FALSE(rig.ctx.ParamFileSending);
    for (bool cleared : {r.ReqWriteMem2, r.ReqWriteMem3, r.ReqWriteEmus, r.ReqSaveFlash,
                         r.ReqCancSmplGas, r.ReqCancSmplBnz, r.ReqEcuMode}) {
        EXPECT_FALSE(cleared);
    }
    EXPECT_EQ(r.ReqSwitchFuelMode, 0);
    EXPECT_EQ(r.SmplReadCountdown, 0);
    EXPECT_EQ(r.CompWriteCountdown, 0);
    EXPECT_EQ(r.InjSetMode, 0);
    EXPECT_EQ(r.InjSetIndex, 0);
    EXPECT_EQ(r.InjSetState, -1);
    // The first error read comes 104 identified ticks after the link is up again.
    EXPECT_EQ(r.PollCountdown, (std::array<qint32, 6>{3, 7, 17, 23, 53, 103}));

    rig.Tick1();
    EXPECT_EQ(loadedFiles.size(), 1) << "loaded once";
    EXPECT_EQ(rig.ctx.Comm().ComState(), comm::COM_STOP) << "the link stays stopped";
    EXPECT_TRUE(r.ReqReadMem2 && r.ReqReadMem3 && r.ReqReadEmus) << "no write holds them back now";
}

// The stop of a close, or of a port switch after off-line work, is no off-line work: the
// images take nothing and every edit keeps its write for the ECU.
TEST_F(LinkPump, AStopNotOffLineTakesNothingIn) {
    rig.ctx.OffLineMode = false;
    images.Mem3Write.SwitchTemp = 45;
    r.Mem3WriteCountdown = 1.0;
    rig.ctx.ParamFilePending = "/tmp/queued.var";
    rig.ctx.Comm().ComState(comm::COM_STOP);
    rig.Tick1();

    EXPECT_TRUE(loadedFiles.isEmpty());
    EXPECT_EQ(rig.ctx.ParamFilePending, "/tmp/queued.var") << "it waits for the ECU";
    EXPECT_EQ(images.Mem3Write.SwitchTemp, 45);
    EXPECT_EQ(r.Mem3WriteCountdown, 1.0);
    EXPECT_FALSE(rig.ctx.OffLineEditsUnsent);
}

// The queued file's load may show a box, and the installer edits there, or even chooses a
// port: no edit is left pending without a write that would take it (a close would wait
// for it for ever).
TEST_F(LinkPump, AnEditMadeDuringTheOffLineLoadKeepsAWayOut) {
    for (const bool portChosen : {false, true}) {
        SCOPED_TRACE(portChosen ? "and a port chosen there" : "off-line still");
        rig.ctx.OffLineMode = true;
        images.Blocks.SetRead(ecudata::EditBlock::Emula);
        rig.monitor.hooks.FileParametriInvia = [&](const QString&) {
            ecudata::EcuModel model = rig.ctx.Model();
            EXPECT_TRUE(ecudata::EditEmulaBytes(model, 0, Filled(0x44)));
            if (portChosen) {
                monitor::EndOffLine(rig.monitor);
            }
            return support::Ready(true);
        };
        rig.ctx.ParamFilePending = "/tmp/queued.var";
        rig.ctx.Comm().ComState(comm::COM_STOP);
        rig.Tick1();

        EXPECT_TRUE(!images.EmulaEdit.Any() || r.EmulaWriteCountdown > 0 || r.ReqWriteEmus);
        EXPECT_FALSE(ecudata::EditsPending(images, r) && portChosen) << "given up with the rest";
        EXPECT_EQ(images.EmulaBlkData == Filled(0x44), !portChosen) << "off-line it went in";
        EXPECT_TRUE(rig.ctx.OffLineEditsUnsent);
        images.EmulaBlkData = Filled(0);
        rig.ctx.OffLineEditsUnsent = false;
    }
}

// A port chosen after off-line work: no block counts as read, and what waited to go into
// the images is given up with every write and told as unsent; a queued file waits for the
// ECU.
TEST_F(LinkPump, EndingOffLineLeavesNothingReadAndNothingToWrite) {
    for (std::size_t b = 0; b < ecudata::EditBlockCount; ++b) {
        images.Blocks.SetRead(ecudata::EditBlock(b));
    }
    ecudata::EcuModel model = rig.ctx.Model();
    ASSERT_TRUE(ecudata::EditMem3(model, &ecudata::Mem3Rec::SwitchTemp, 45.0));
    ASSERT_TRUE(ecudata::EditEmulaBytes(model, 0, Filled(0x55)));
    const qint32 cell = ecudata::ShownCompTable(images, 2)[1] + 5;
    ASSERT_TRUE(ecudata::EditCompCells(model, 2, 1, std::span(&cell, 1)));
    r.InjSetMode = 2;
    r.ReqSaveFlash = true;
    rig.ctx.ParamFilePending = "/tmp/queued.var";
    rig.ctx.ParamFileQueuedOnLine = false;
    const quint32 reads = images.CompTblReads;
    monitor::EndOffLine(rig.monitor);

    EXPECT_FALSE(rig.ctx.OffLineMode);
    for (std::size_t b = 0; b < ecudata::EditBlockCount; ++b) {
        EXPECT_FALSE(ecudata::CanEdit(images, ecudata::EditBlock(b))) << b;
    }
    EXPECT_FALSE(ecudata::EditMem3(model, &ecudata::Mem3Rec::SwitchTemp, 40.0));
    EXPECT_FALSE(ecudata::EditsPending(images, r));
    EXPECT_TRUE(rig.ctx.OffLineEditsUnsent);
    EXPECT_FALSE(r.ReqWriteMem3 || r.ReqWriteEmus || r.Mem3WriteCountdown > 0 ||
                 r.EmulaWriteCountdown > 0 || r.CompWriteCountdown > 0);
    EXPECT_EQ(rig.ctx.ParamFilePending, "/tmp/queued.var");
    EXPECT_TRUE(rig.ctx.ParamFileQueuedOnLine);
    EXPECT_NE(images.CompTblReads, reads) << "the tables' window shows them again";
}

// The default set OFFLINE queues for the pages before any read is the images' alone: a port
// chosen before the pump loaded it off-line (the poll's procedure still under way) drops
// it, where a file the installer chose off-line goes to the ECU.
TEST_F(LinkPump, TheDefaultSetForTheOffLinePagesNeverReachesTheEcu) {
    for (const bool installers : {false, true}) {
        SCOPED_TRACE(installers ? "the installer's file" : "the default set");
        rig.ctx.OffLineMode = true;
        rig.ctx.QueueParamFile("/tmp/set.var");
        rig.ctx.ParamFileForImagesOnly = !installers;
        monitor::EndOffLine(rig.monitor);
        EXPECT_EQ(rig.ctx.ParamFilePending.isEmpty(), !installers);
    }
}

} // namespace
} // namespace monitor_test
