// The installer's keys and clicks as the X server delivers them, to the program polling
// the simulated ECU: one that comes while a poll tick is under way waits for the tick to
// end, so the dialog or box it opens never freezes the polls beneath it; and the Return
// that closes the value-entry dialog's limit message opens no second dialog. The input
// is sent with xdotool from inside the tick (at its head, or inside a served exchange's
// wait), and the rig's simulated clock keeps to the wall clock's pace, so that the X
// events come at the program's time as they would for a user.

#include "ProgramRig.h"
#include "app/FrmLX735.h"
#include "common/Wait.h"
#include "emulation/FrmEnterValueLambda.h"
#include "link/ClsComm.h"
#include "monitor/PollScheduler.h"
#include "script/ScriptControls.h"
#include "support/Clock.h"
#include "support/MessageBox.h"
#include "ui/ControlBuilder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>
#include <QThread>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace screen_test {
namespace {

using testing_support::WaitFor;
using namespace std::chrono_literals;

constexpr int TabModeling = 3;
constexpr int TabLambda = 4;

// Sends real input to the X display; after it returns the events are on their way to
// the program, and a short sleep lets them reach its queue.
bool Xdo(const QStringList& args) {
    const bool sent = QProcess::execute("xdotool", args) == 0;
    QThread::msleep(30);
    return sent;
}

bool XClick(QWidget& control) {
    const QPoint at = control.mapToGlobal(control.rect().center());
    return Xdo(
        {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

enum class Moment { TickHead, ExchangeWait };

class InputInTick : public ProgramRig {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() == "offscreen") {
            GTEST_SKIP() << "needs an X display (the test runs on Xvfb)";
        }
        if (QStandardPaths::findExecutable("xdotool").isEmpty()) {
            GTEST_SKIP() << "xdotool is not installed";
        }
        SwitchDeveloperView(); // the Lambda page shows in it
        KeepWallClockPace();
        HookPollTick();
        // The box a click opens stands as a real modal box, as in the program.
        realBoxes_.emplace([](const QString& prompt, int style, const QString& title) {
            QMessageBox box(QMessageBox::Question, title, prompt,
                            (style & 7) == support::vbYesNo ? QMessageBox::Yes | QMessageBox::No
                                                            : QMessageBox::Ok);
            support::KeepInFront(box);
            return box.exec() == QMessageBox::Yes ? int(support::vbYes) : int(support::vbNo);
        });
        StartTimers();
        ASSERT_TRUE(WaitFor(
            [this] {
                // The pages show the first read once the poll's procedure has taken it all.
                return context->Images.Blocks.SettingsRead() &&
                       context->Images.Blocks.Read(ecudata::EditBlock::Emula) &&
                       context->Images.Blocks.Read(ecudata::EditBlock::Correction) &&
                       !context->Requests.FirstReadPending && !context->Requests.RefreshPending &&
                       !Text("TxtRpm(0)").isEmpty();
            },
            120s));
        Window().activateWindow();
        ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == &Window(); }, 20s));
    }

    // Simulated time passes no faster than the wall clock, and every pump passes over
    // the window system's events as the program's own pump does (input held back inside
    // a tick).
    void KeepWallClockPace() {
        const double start = time.NowUsec();
        wall_.start();
        const auto rigPump = time.onPump;
        time.onPump = [this, start, rigPump] {
            const double ahead = (time.NowUsec() - start) - double(wall_.nsecsElapsed()) / 1000;
            if (ahead > 0) {
                QThread::usleep(static_cast<unsigned long>(ahead));
            }
            rigPump();
            QCoreApplication::processEvents();
            // The poll's procedure awaits its exchange on the wire.
            if (send_ && moment_ == Moment::ExchangeWait && context->PollProcedure.UnderWay() &&
                context->Comm().ComState() == comm::COM_WAIT_REPLY) {
                std::exchange(send_, nullptr)();
            }
        };
    }

    void HookPollTick() {
        program->services.Timer2Tick = [this] {
            if (send_ && moment_ == Moment::TickHead) {
                std::exchange(send_, nullptr)();
            }
            monitor::PollSchedulerTick(program->liveMonitor);
        };
    }

    // Sends the input at the moment named, then watches the modal window it opens: while
    // it stands the link time moves on and a new rpm of the ECU reaches the screen.
    // Closes it once both were seen, or after a bound.
    void OpenAndWatch(Moment moment, std::function<void()> send) {
        // The rig's timers stay for its lifetime: what they watch lives as long.
        Watch& w = *watches_.emplace_back(std::make_unique<Watch>());
        AddTimer(
            5000, [&w] { return !w.done; },
            [this, &w] {
                QWidget* now = QApplication::activeModalWidget();
                if (!w.modal && now) {
                    w.modal = now;
                    w.openedUsec = time.NowUsec();
                    w.linkTimeAtOpen = Text("TxtStatusBar(2)");
                    ecu.Engine().rpm = 3300;
                    return;
                }
                if (!w.modal) {
                    return;
                }
                w.linkTimeMoved = w.linkTimeMoved || Text("TxtStatusBar(2)") != w.linkTimeAtOpen;
                w.rpmShown = w.rpmShown || Text("TxtRpm(0)").trimmed() == "3300";
                if ((w.linkTimeMoved && w.rpmShown) || time.NowUsec() - w.openedUsec > 20e6) {
                    if (auto* dialog = qobject_cast<QDialog*>(now)) {
                        dialog->reject();
                    }
                    w.done = true;
                }
            });
        moment_ = moment;
        send_ = std::move(send);
        const bool ended = WaitFor([&w] { return w.done; }, 60s);
        w.done = true;
        ecu.Engine().rpm = 800;
        ASSERT_TRUE(ended) << "no modal window opened";
        EXPECT_TRUE(w.linkTimeMoved) << "the link time stood still under the open window";
        EXPECT_TRUE(w.rpmShown) << "a new rpm of the ECU did not reach the screen, shown: "
                                << Text("TxtRpm(0)").toStdString();
    }

    // Gives the control the keyboard; True once it has it. With no window manager on
    // the display nothing makes the main window active again after a dialog.
    bool TakeKeyboard(QWidget& control) {
        if (QApplication::activeWindow() != control.window()) {
            control.window()->activateWindow();
            return false;
        }
        control.setFocus();
        return control.hasFocus();
    }

    // The Lambda page's table with the keyboard, on a cell inside it.
    QTableWidget& EmulaGrid() {
        Window().SstMain().setCurrentIndex(TabLambda);
        auto& grid = Get<QTableWidget>("GrdEmul");
        if (!grid.isEnabled()) {
            Feed("choose CmbAbilEmula 1"); // the table takes edits with the emulation on
        }
        EXPECT_TRUE(WaitFor([this, &grid] { return TakeKeyboard(grid); }, 20s))
            << "tab: " << script::TabUnreachable(Window().SstMain(), TabLambda).toStdString()
            << " visible " << grid.isVisible() << " enabled " << grid.isEnabled() << " active "
            << (QApplication::activeWindow()
                    ? QApplication::activeWindow()->objectName().toStdString()
                    : "none")
            << " focus "
            << (QApplication::focusWidget()
                    ? QApplication::focusWidget()->objectName().toStdString()
                    : "none");
        grid.setCurrentCell(2, 2);
        return grid;
    }

    struct Watch {
        QWidget* modal = nullptr;
        QString linkTimeAtOpen;
        double openedUsec = 0;
        bool linkTimeMoved = false;
        bool rpmShown = false;
        bool done = false;
    };
    std::vector<std::unique_ptr<Watch>> watches_;
    QElapsedTimer wall_;
    Moment moment_ = Moment::TickHead;
    std::function<void()> send_;
    std::optional<support::ScopedMsgBoxHandler> realBoxes_;
};

TEST_F(InputInTick, AKeyOrClickDuringAPollTickOpensAWindowUnderWhichThePollsGoOn) {
    for (const Moment moment : {Moment::TickHead, Moment::ExchangeWait}) {
        SCOPED_TRACE(moment == Moment::TickHead ? "at the tick's head" : "inside its exchange");
        ASSERT_TRUE(EmulaGrid().hasFocus());
        OpenAndWatch(moment, [] { Xdo({"key", "Return"}); });
        ASSERT_FALSE(HasFatalFailure());

        Window().SstMain().setCurrentIndex(TabModeling);
        QWidget& button = Widget("CmdResetLine");
        ASSERT_TRUE(WaitFor([&button] { return button.isVisible(); }, 20s));
        OpenAndWatch(moment, [&button] { XClick(button); });
        ASSERT_FALSE(HasFatalFailure());
    }
}

// The limit message stands after the dialog has closed, over the cells with the value
// taken; the Return that closes it reaches the grid as a lone release, which opens
// nothing. A key after it shows that every event before it was handled.
TEST_F(InputInTick, TheReturnThatClosesTheLimitMessageOpensNoSecondDialog) {
    QTableWidget& grid = EmulaGrid();
    ASSERT_TRUE(grid.hasFocus());
    // What the rig's timer acts on outlives the test's frame, as the timer does.
    struct Run {
        enum Stage { Open, Type, Typed, Close, Closed, Marker } stage = Open;
        int dialogs = 0;
        QString cellUnderBox;
        int column = -1;
        double giveUpUsec = 0;
        bool done = false;
    };
    auto run = std::make_shared<Run>();
    run->giveUpUsec = time.NowUsec() + 50e6;
    support::ScopedMsgBoxHandler box(
        [&grid, run](const QString& prompt, int, const QString& title) {
            run->cellUnderBox = grid.item(2, 2) ? grid.item(2, 2)->text() : QString();
            QMessageBox shown(QMessageBox::Information, title, prompt, QMessageBox::Ok);
            support::KeepInFront(shown);
            run->stage = Run::Close;
            shown.exec();
            return int(support::vbOK);
        });
    AddTimer(
        5000, [run] { return !run->done; },
        [this, &grid, run] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* entry = dynamic_cast<emulation::FrmEnterValueLambda*>(modal);
            if (time.NowUsec() > run->giveUpUsec) {
                // Nothing stays open past the bound: the test's wait must get back.
                if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                    dialog->reject();
                }
                return;
            }
            switch (run->stage) {
            case Run::Open:
                run->stage = Run::Type;
                Xdo({"key", "Return"});
                break;
            case Run::Type:
                if (entry && !entry->isActiveWindow()) {
                    entry->activateWindow();
                } else if (entry) {
                    ++run->dialogs;
                    run->stage = Run::Typed; // until the message shows
                    Xdo({"type", "9"});
                    Xdo({"key", "Return"});
                }
                break;
            case Run::Close:
                if (modal && modal->isActiveWindow() && qobject_cast<QMessageBox*>(modal)) {
                    run->stage = Run::Closed;
                    Xdo({"key", "Return"});
                }
                break;
            case Run::Closed:
                if (entry) {
                    ++run->dialogs;
                    static_cast<QDialog*>(entry)->reject();
                } else if (!modal && TakeKeyboard(grid)) {
                    run->stage = Run::Marker;
                    run->column = grid.currentColumn();
                    Xdo({"key", "Left"});
                }
                break;
            case Run::Marker:
                run->done = !modal && grid.currentColumn() != run->column;
                break;
            case Run::Typed:
                break;
            }
        });
    const bool ended = WaitFor([run] { return run->done; }, 60s);
    run->done = true;
    EXPECT_TRUE(ended) << "the key after the message did not reach the grid";
    EXPECT_EQ(run->dialogs, 1) << "the value-entry dialog opened again";
    ASSERT_TRUE(grid.item(2, 2));
    EXPECT_FALSE(run->cellUnderBox.isEmpty()) << "no limit message";
    EXPECT_EQ(run->cellUnderBox, grid.item(2, 2)->text()) << "the cells changed after the message";
}

} // namespace
} // namespace screen_test
