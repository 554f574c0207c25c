/*
 * Fixture base behind the Modeling tests. The constructor routes message boxes into boxes as
 * "title|prompt" and answers with answer, and file dialogs return chosenFile. It also stages the
 * program and both default parameter files. Start builds the window, wires parameter-file sending
 * and the calibration pages, shows the window and runs the timers. Connect waits until the link is
 * up and the initial refresh has finished.
 */
#include "ModelingRig.h"
#include "common/Wait.h"

#include "common/FillUnwired.h"
#include "settings/ParamFileSend.h"

using testing_support::WaitFor;
using namespace std::chrono_literals;

namespace calibration_test {

ModelingRig::ModelingRig()
    : boxHandler_([this](const QString& prompt, int, const QString& title) {
          boxes << title + "|" + prompt;
          return answer;
      }),
      fileHandler_([this](QWidget*, const ui::FileDialogRequest&) { return chosenFile; }) {
    StageProgram();
    Stage({"LNG/Default.Xar", "LNG/DefaultCng.Xar"});
}

ModelingRig::~ModelingRig() {
    // The timers stop first so no tick reaches pages while they are destroyed; the pages go before
    // the monitor and window they were installed into.
    StopTimers();
    pages.map.reset();
    pages.modeling.reset();
    monitor.reset();
    window.reset();
}

void ModelingRig::Start() {
    Prepare();
    // The comma separator is set before the window is built; tests compare texts such as "0,5".
    context->DecimalSep = ",";
    BuildWindow(true);
    monitor->hooks.FileParametriInvia = [this](const QString& path) {
        return settings::FileParametriInvia(
            path, *context, services, [this](const QString& c) { window->setWindowTitle(c); });
    };
    calibration::InstallCalibration(pages, *context, services, monitor->hooks, *window);
    testing_support::FillUnwiredWithNothing(services, monitor->hooks);
    window->Show();
    StartTimers();
}

void ModelingRig::SetTaraParams(const std::map<int, int>& values) {
    QByteArray scale = tree.Read("LNG/ConfigScale.ini");
    QList<QByteArray> lines = scale.split('\n');
    // The file is split on '\n', so each line keeps its '\r'. Values sit on every second line
    // after the header, so position 2 writes line block+4.
    const qsizetype block = lines.indexOf("[PARAMETRI DI TARATURA]\r");
    ASSERT_GE(block, 0);
    for (const auto& [position, value] : values) {
        lines[block + 2 * position] = QByteArray::number(value) + "\r";
    }
    tree.Write("LNG/ConfigScale.ini", lines.join('\n'));
}

bool ModelingRig::Connect() {
    return WaitFor(
        [this] {
            // Connected means the port is ready, the firmware check has passed and no refresh is
            // pending, all within 60 s.
            return context->Comm().ComState() == app::COM_READY && context->Requests.FirmwareOk &&
                   !context->Requests.RefreshPending;
        },
        60s);
}

void ModelingRig::ShowTab(int tab) {
    window->MnuViewTab_Click(tab);
}

} // namespace calibration_test
