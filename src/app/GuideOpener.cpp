/*
 * Starts the desktop opener on the guide's path without waiting and reports the outcome once.
 * Finishing, failing to start and a five-second bound race to report, and a shared flag lets only
 * the first through. The process belongs to owner and is deleted once it ends or fails to start.
 */
#include "app/GuideOpener.h"

#include "support/Timer.h"

#include <QProcess>
#include <QStandardPaths>
#include <memory>

namespace app {

namespace {

// An opener hands the file over and ends within moments; one that runs on has a viewer
// in front of it.
constexpr int OpenerBoundMs = 5000;

} // namespace

void OpenGuide(const QString& path, QObject& owner, std::function<void(GuideOpening)> done) {
    const QString opener = QStandardPaths::findExecutable(GuideOpenerName);
    if (opener.isEmpty()) {
        done(GuideOpening::NoOpener);
        return;
    }
    auto* process = new QProcess(&owner);
    process->setStandardOutputFile(QProcess::nullDevice());
    // Shared by all three handlers: an opener that exits with code 0 after 2 s reports Opened, and
    // the bound's later call is dropped.
    const auto told = std::make_shared<bool>(false);
    const auto tell = [told, done](GuideOpening opening) {
        if (!std::exchange(*told, true)) {
            done(opening);
        }
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, tell](int code, QProcess::ExitStatus status) {
                         tell(status == QProcess::NormalExit && code == 0
                                  ? GuideOpening::Opened
                                  : GuideOpening::OpenerFailed);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, tell](QProcess::ProcessError error) {
                         // After a crash, finished is still emitted and reports OpenerFailed.
                         if (error == QProcess::FailedToStart) {
                             tell(GuideOpening::OpenerFailed);
                             process->deleteLater();
                         }
                     });
    // An opener still running after five seconds counts as Opened and is left running.
    support::RunLater(*process, OpenerBoundMs, [tell] { tell(GuideOpening::Opened); });
    process->start(opener, {path});
}

} // namespace app
