/*
 * Holds the live-monitoring state and wires it to the main window. InstallMonitor points the
 * window's Timer1 and Timer2 ticks, the live-lost signal and the end of off-line work at this
 * module's functions. It also fills the hooks with closures over the window. The closures capture
 * the monitor and the window by reference, so both must outlive every slot filled here. The
 * destructor stops a pending poll procedure before the monitor goes.
 */
#include "monitor/Monitor.h"

#include "app/FrmLX735.h"
#include "app/PageServices.h"
#include "app/ProgramContext.h"
#include "monitor/LinkPump.h"
#include "monitor/LivePage.h"
#include "monitor/PollScheduler.h"
#include "monitor/TestHooks.h"
#include "ui/ControlBuilder.h"

#include <QCheckBox>

namespace monitor {

Monitor::Monitor(app::ProgramContext& context, app::PageServices& pages)
    : ctx(context), pages(pages) {}

// A poll procedure still suspended refers to this monitor and the pages it serves, which go
// before the context that holds it.
Monitor::~Monitor() {
    ctx.PollProcedure.Stop();
    // Ends the tick mark that PollSchedulerTick began for the stopped procedure.
    ctx.Ticks.PollProcedure.End();
}

void InstallMonitor(Monitor& monitor, app::FrmLX735& window) {
    monitor.pages.Timer1Tick = [&monitor] { LinkPumpTick(monitor); };
    monitor.pages.Timer2Tick = [&monitor] { PollSchedulerTick(monitor); };
    monitor.pages.LiveLost = [&monitor] { BlankLive(monitor); };
    monitor.pages.EndOffLine = [&monitor] { EndOffLine(monitor); };

    MonitorHooks& hooks = monitor.hooks;
    hooks.ElaboraMsgCom = [&window] { window.ElaboraMsgCom(); };
    hooks.AggiornaStatoCom = [&window] { window.AggiornaStatoCom(); };
    hooks.WatchUsbDevices = [&window] { window.WatchUsbDevices(); };
    hooks.CurrentTab = [&window] { return window.SstMain().currentIndex(); };
    // The checkbox is found once, when the monitor is installed, and each call reads its current
    // state.
    hooks.AcquisitionEnabled = [&box = ui::Bind<QCheckBox>(window, "ChkAbilAcqVacum")] {
        return box.isChecked();
    };
    hooks.Timer2Enabled = [&window] { return window.Timer2().isActive(); };
    // Once the window has unloaded its timers stay stopped.
    hooks.SetTimer2Enabled = [&window](bool on) {
        if (!on) {
            window.Timer2().stop();
        } else if (!window.IsUnloaded()) {
            window.Timer2().start();
        }
    };
    hooks.DefaultPointer = [&window] { window.unsetCursor(); };
    hooks.MnuInfoAbout_Click = [&window] {
        RecordTestEvent("MnuInfoAbout_Click");
        window.MnuInfoAbout_Click();
    };
    // The LivePage constructor fills the display and page slots, so it runs after the hooks are
    // set.
    monitor.live = std::make_unique<LivePage>(monitor, window);
    GrabWindowFromEnvironment(window);
}

} // namespace monitor
