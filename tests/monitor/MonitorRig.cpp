/*
 * Builds the live-monitor test rig on top of SimRig. The constructor stages the data files, writes
 * a SetCom.ini, prepares the program context, and raises the request flags and poll countdowns. It
 * then wires the monitor's timer hooks to the rig's running flags and the About, update and
 * page-refresh hooks to the events list. Two rig timers drive Tick1 and Tick2, and each runs the
 * link pump or the poll scheduler once behind its busy flag. Tick2ToEnd waits for the procedure a
 * poll tick leaves under way.
 */
#include "MonitorRig.h"

#include "app/StartUp.h"
#include "common/BuildTools.h"
#include "common/FillUnwired.h"
#include "common/Wait.h"
#include "monitor/LinkPump.h"
#include "monitor/PollScheduler.h"
#include "platform/FtdiFake.h"

#include <gtest/gtest.h>

namespace monitor_test {

ecudata::ModRec LineModel() {
    // Each X and its BaseX are cell × 0.128, and Y lies on the line: cell 55 gives X = 7.04 and Y
    // = 1.25 × 7.04 + 0.5 = 9.3.
    constexpr int cells[8] = {0, 28, 55, 71, 86, 102, 125, 157};
    ecudata::ModRec m;
    m.Alfa = 1.25f;
    m.Offset = 0.5f;
    for (int i = 0; i < 8; ++i) {
        m.X[i] = m.BaseX[i] = static_cast<float>(cells[i] * 0.128);
        m.Y[i] = m.Alfa * m.X[i] + m.Offset;
    }
    return m;
}

MonitorRig::MonitorRig(const sim::EcuConfig& config, bool search)
    : SimRig(config), ctx(NewPort(), std::make_unique<platform::FakeFtdiDriver>()) {
    Stage({"LNG/ConfigScale.ini", "LNG/M3.diz", "LNG/M3.con", "BIN/Flash.ini",
           "BIN/TarvencoInj468.frh"});
    tree.Write("BIN/SetCom.ini", QuickSetCom(search));
    app::PrepareProgram(ctx, tree.Path("BIN"));
    ctx.FirmwareFilePath = tree.Path("BIN/TarvencoInj468.frh");
    for (int i = 1; i <= 3; ++i) {
        ctx.Texts.MsgLive[i] = QString("MsgLive0%1").arg(i);
    }
    // What the window's load step sets up.
    ctx.Requests.ReqReadMem1 = ctx.Requests.ReqReadMem2 = ctx.Requests.ReqReadMem3 = true;
    ctx.Requests.ReqReadEmus = ctx.Requests.ReqReadTblCor = ctx.Requests.ReqReadComp = true;
    ctx.Requests.ReqReadDcol = true;
    ctx.Requests.PollCountdown = {3, 7, 17, 23, 53, 101};
    ctx.Requests.FirstReadPending = ctx.Requests.RefreshPending = true;

    monitor::MonitorHooks& hooks = monitor.hooks;
    hooks.Timer2Enabled = [this] { return timer2Running; };
    hooks.SetTimer2Enabled = [this](bool on) { timer2Running = on; };
    hooks.MnuInfoAbout_Click = [this] { events << "About"; };
    hooks.ShowFrmUpdate = [this] { events << "FrmUpdate"; };
    pages.RefreshParamPages = [this] { events << "RefreshParamPages"; };

    testing_support::FillUnwiredWithNothing(pages, hooks, monitor.displays);
    AddTimer(
        1000, [this] { return timer1Running; }, [this] { Tick1(); });
    AddTimer(
        14000, [this] { return timer2Running; }, [this] { Tick2(); });
}

// The timer callbacks capture this. Stopping them here, before the members they touch are
// destroyed ahead of the SimRig destructor, keeps a late tick off a dead rig.
MonitorRig::~MonitorRig() {
    StopTimers();
}

void MonitorRig::WriteImage(const QString& version, const QString& date, const QString& project) {
    testing_support::RunBuildTool(
        "lx735-make-firmware",
        {"--version", version, "--date", date, "--project", project, ctx.FirmwareFilePath});
}

void MonitorRig::Tick1() {
    if (!Timer1Busy) {
        Timer1Busy = true;
        monitor::LinkPumpTick(monitor);
        Timer1Busy = false;
    }
}

// A tick that finds the last one's procedure under way does nothing: it is not counted.
void MonitorRig::Tick2() {
    if (!Timer2Busy && !ctx.PollProcedure.UnderWay()) {
        Timer2Busy = true;
        // The count is raised before the scheduler runs, so a display called during the first poll
        // tick records 1.
        ++timer2Ticks;
        monitor::PollSchedulerTick(monitor);
        Timer2Busy = false;
    }
}

void MonitorRig::Tick2ToEnd() {
    Tick2();
    EXPECT_TRUE(testing_support::WaitFor([this] { return !ctx.PollProcedure.UnderWay(); },
                                         std::chrono::minutes(5)))
        << "the poll tick's procedure did not end";
}

} // namespace monitor_test
