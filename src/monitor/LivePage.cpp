/*
 * Builds the display objects of the main window's General page and live-value frame, and hands
 * them to the monitor. Its constructor connects three buttons to their handlers. WireDisplays then
 * fills the monitor's LiveDisplays and PageServices slots with closures that call into those
 * objects, so the poll scheduler reaches the widgets only through the slots. Each display of the
 * live record is wrapped so that it does nothing while the link's live record is stale, which
 * leaves BlankLive's empty state in place. The error list and service windows are made on their
 * first use.
 */
#include "monitor/LivePage.h"

#include "app/FrmLX735.h"
#include "app/PageServices.h"
#include "app/ProgramContext.h"
#include "monitor/FrmErrEcu.h"
#include "monitor/FrmService.h"
#include "monitor/Monitor.h"
#include "ui/ControlBuilder.h"
#include "ui/ControlLook.h"

#include <QPushButton>
#include <functional>

namespace monitor {

LivePage::LivePage(Monitor& monitor, app::FrmLX735& window)
    : Engine(monitor.ctx, window), Injectors(monitor.ctx, window), Lambda(monitor.ctx, window),
      Lamps(monitor.ctx, window), Status(monitor.ctx, window), Errors(monitor.ctx, window),
      GeneralLayout(window), FrameLayout(window), monitor_(monitor), window_(window) {
    // Each button is found by its object name in the window, and its click calls the paired member
    // through the pointer.
    const std::pair<const char*, void (LivePage::*)()> buttons[] = {
        {"CmdErrInj", &LivePage::CmdErrInj_Click},
        {"CmdService", &LivePage::CmdService_Click},
        {"CmdView", &LivePage::CmdView_Click}};
    for (const auto& [name, handler] : buttons) {
        // The connections use connections_ as their context object, so Qt drops them when
        // connections_ is destroyed.
        QObject::connect(&ui::Bind<QPushButton>(window, name), &QPushButton::clicked, &connections_,
                         [this, handler] { (this->*handler)(); });
    }
    WireDisplays();
}

LivePage::~LivePage() = default;

void LivePage::WireDisplays() {
    LiveDisplays& d = monitor_.displays;
    // The live record's displays stay as BlankLive left them until a current record.
    const auto live = [this](std::function<void()> show) {
        return [this, show] {
            if (!monitor_.ctx.Comm().LiveStale()) {
                show();
            }
        };
    };
    d.ShowRpm = live([this] { Engine.ShowRpm(); });
    d.ShowInjectionTimes = live([this] { Injectors.ShowInjectionTimes(); });
    d.ShowLambda = live([this] { Lambda.ShowLambda(); });
    d.ShowLevelLamps = live([this] { Lamps.ShowLevelLamps(); });
    d.ShowEcuStatus = live([this] { Status.ShowEcuStatus(); });
    d.ShowTemperatures = live([this] { Engine.ShowTemperatures(); });
    d.ShowPressures = live([this] { Engine.ShowPressures(); });
    d.ShowSupplyVoltage = live([this] { Engine.ShowSupplyVoltage(); });
    // The error button is not wrapped: it reads the error flags, not the live record, so it shows
    // even while the live record is stale.
    d.ShowErrorButton = [this] { Errors.ShowErrorButton(); };
    // Errors is left out of the blanking for the same reason as the error button.
    d.BlankLive = [this] {
        Engine.Blank();
        Injectors.Blank();
        Lambda.Blank();
        Lamps.Blank();
        Status.Blank();
    };

    app::PageServices& pages = monitor_.pages;
    // The cylinder count is passed by reference to Injectors.IstanzaInj.
    pages.IstanzaInj = [this](int& cilindri) { Injectors.IstanzaInj(cilindri); };
    pages.LayoutParametriFrame = [this] { FrameLayout.Layout(); };
    pages.LayoutGeneralPage = [this] { GeneralLayout.Layout(); };
}

FrmErrEcu& LivePage::ErrorList() {
    // The window is made at the first click and the same one is reused afterwards.
    if (!frmErrEcu_) {
        frmErrEcu_ = new FrmErrEcu(monitor_.ctx, window_);
    }
    return *frmErrEcu_;
}

FrmService& LivePage::Service() {
    if (!frmService_) {
        frmService_ = new FrmService(monitor_.ctx, window_);
    }
    return *frmService_;
}

void LivePage::CmdErrInj_Click() {
    ErrorList().ShowModeless();
}

void LivePage::CmdService_Click() {
    Service().ShowModeless();
}

void LivePage::CmdView_Click() {
    monitor_.hooks.OpenViewer();
}

} // namespace monitor
