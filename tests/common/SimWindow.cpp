/*
 * Sets the program up on the rig in order: StageProgram writes its data files and a quick
 * SetCom.ini, Prepare builds the context on the rig's port and prepares it on the tree, and
 * BuildWindow puts the window on that context. Text and Click find controls by name through Shown.
 */
#include "common/SimWindow.h"

#include "app/StartUp.h"
#include "platform/FtdiFake.h"
#include "ui/Controls.h"

#include <QAbstractButton>
#include <QTest>

namespace testing_support {

SimWindowBase::SimWindowBase(const sim::EcuConfig& config, int com) : SimRig(config, com) {}

void SimWindowBase::StageProgram() {
    Stage({"LNG/ConfigScale.ini", "LNG/M3.diz", "LNG/M3.con", "LNG/Lables.cfg", "BIN/Flash.ini",
           "BIN/TarvencoInj468.frh"});
    tree.Write("BIN/SetCom.ini", QuickSetCom());
}

void SimWindowBase::Prepare() {
    context = std::make_unique<app::ProgramContext>(NewPort(),
                                                    std::make_unique<platform::FakeFtdiDriver>());
    app::PrepareProgram(*context, tree.Path("BIN"));
}

void SimWindowBase::StartTimers() {
    Shown()->EnableTimers();
}

QString SimWindowBase::Text(const QString& name) {
    return ui::Caption(&Widget(name));
}

void SimWindowBase::Click(const QString& name) {
    QWidget& w = Widget(name);
    // Buttons get click() so press and release both fire; other widgets get a mouse click at their
    // centre.
    if (auto* button = qobject_cast<QAbstractButton*>(&w)) {
        button->click();
    } else {
        QTest::mouseClick(&w, Qt::LeftButton, {}, w.rect().center());
    }
}

SimWindow::~SimWindow() {
    // Timers stop first so no tick reaches a half-destroyed window; the monitor goes before the
    // window it is installed in.
    StopTimers();
    monitor.reset();
    window.reset();
}

void SimWindow::BuildWindow(bool withMonitor) {
    window = std::make_unique<app::FrmLX735>(*context, services);
    if (withMonitor) {
        monitor = std::make_unique<monitor::Monitor>(*context, services);
        monitor::InstallMonitor(*monitor, *window);
    }
}

} // namespace testing_support
