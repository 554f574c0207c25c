// The program's entry: prepare the shared state, compose the program, show the main
// window without blocking, start its timers, then run the event loop until the window
// unloads.

#include "app/ProgramContext.h"
#include "app/StartUp.h"
#include "monitor/TestHooks.h"
#include "program/Program.h"
#include "script/TestScript.h"
#include "support/MessageBox.h"
#include "support/ProgramTexts.h"
#include "ui/ProgramFont.h"
#include "ui/WheelFocus.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ui::WheelFocusGuard wheelNeedsFocus(application);
    ui::SetProgramFont();
    monitor::InstallTestHooksFromEnvironment();
    // A folder the program cannot name would have it take another folder for its own.
    const QByteArray executable = app::RunningExecutablePath();
    const std::optional<QString> executableDir = app::ExecutableDirFromPath(executable);
    if (!executableDir) {
        support::MsgBox(app::UnusableFolderMessage(executable), support::vbCritical,
                        support::ProgramTitle());
        return 1;
    }
    app::ProgramContext context;
    const QList<app::DamagedFile> damaged = app::PrepareProgram(context, *executableDir);

    program::Program program(context);
    program.window.OnUnloaded = [] { QCoreApplication::quit(); };
    program.window.Show();
    program.window.EnableTimers();
    app::TellDamagedFiles(context, damaged, program.window);
    const std::unique_ptr<script::TestScript> script =
        script::TestScriptFromEnvironment(program.window, monitor::RecordTestEvent);
    return application.exec();
}
