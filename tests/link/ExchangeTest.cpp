// The exchange a procedure awaits, stepped by the link against the simulated ECU on
// simulated time, and the procedure that runs it: how each exchange ends, the resend rule
// it keeps, breaks and stops under it, its queue, its close, and resumptions that are
// posted, never run inside the link's step.

#include "link/Exchange.h"
#include "LinkRig.h"
#include "common/Wait.h"
#include "link/Frames.h"
#include "link/LinkStateMachine.h"
#include "support/Clock.h"
#include "support/Task.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

using namespace comm;
using link_test::LinkRig;
using testing_support::RunFor;
using testing_support::SimRig;
using testing_support::WaitFor;
using namespace std::chrono_literals;

namespace {

QByteArray Request(quint8 command) {
    return BuildMsg(ReqHeader, ReqByte2, command, {});
}

// Two resends and short reply waits, so that failures end quickly.
struct QuickLinkRig : LinkRig {
    QuickLinkRig() : LinkRig(SimRig::QuickSetCom(), 1, SimRig::Quiet()) {}

    // Runs check after each pass of the rig's timers (the link's step among them).
    void AfterEachPass(std::function<void()> check) {
        const std::function<void()> pass = time.onPump;
        time.onPump = [pass, check = std::move(check)] {
            pass();
            check();
        };
    }
};

// The resumptions of the test so far: ranks tell their order.
int resumptions = 0;

// What a procedure saw of its exchange once it went on.
struct Seen {
    int resumed = 0;
    bool good = false;
    quint64 id = 0;
    quint64 linkIdThen = 0; // the link's exchange when the procedure went on
    double atUsec = 0;
    int rank = 0;
};

support::Task<bool> Exchanged(ClsComm& link, QByteArray frame, quint64& id) {
    Exchange exchange(link, std::move(frame));
    const bool good = co_await exchange;
    id = exchange.Id();
    co_return good;
}

// A procedure's task: the exchange is awaited one task down, as the program's are, so that
// closing the procedure destroys a nested frame.
support::Task<void> Awaiting(ClsComm& link, QByteArray frame, Seen& seen) {
    support::Task<bool> exchanged = Exchanged(link, std::move(frame), seen.id);
    const bool good = co_await std::move(exchanged);
    seen.good = good;
    seen.linkIdThen = link.ExchangeId();
    seen.atUsec = support::GetTimeUsec();
    seen.rank = ++resumptions;
    ++seen.resumed;
}

bool Start(support::Procedure& procedure, ClsComm& link, quint8 command, Seen& seen) {
    return procedure.Start(Awaiting(link, Request(command), seen));
}

bool Resumed(const Seen& seen) {
    return WaitFor([&seen] { return seen.resumed > 0; }, 120s);
}

std::chrono::microseconds Usec(double usec) {
    return std::chrono::microseconds(static_cast<qint64>(usec));
}

// Passes of the events one by one, 1 ms apart, until the condition holds: a wait would run
// several in one step.
bool PassUntil(testing_support::FakeTime& time, const std::function<bool()>& condition) {
    for (int pass = 0; pass < 10000; ++pass) {
        if (condition()) {
            return true;
        }
        time.Advance(1000);
        time.PumpEvents();
    }
    return condition();
}

support::Task<void> Pausing(double usec, int& reached, int& resumed) {
    ++reached;
    support::Sleep pause(usec);
    co_await pause;
    ++resumed;
}

support::Task<void> Finished(int& reached) {
    ++reached;
    co_return;
}

// A value after a pause (none when pauseUsec is negative).
support::Task<int> ValueAfter(double pauseUsec, int& resumed) {
    if (pauseUsec >= 0) {
        support::Sleep pause(pauseUsec);
        co_await pause;
        ++resumed;
    }
    co_return 42;
}

} // namespace

// True only once the exchange's good reply has been dispatched; a refusal or a frame left
// unanswered ends False after the tries the resend rule gives, and a resend answered ends
// True. The procedure goes on once, and no sooner than the exchange has ended.
TEST(Exchange, EndsTrueOnlyWithItsGoodReplyAfterTheTriesOfTheResendRule) {
    const struct {
        const char* name;
        std::optional<sim::Fault> fault;
        qint16 resends;
        bool good;
        int tries;
    } cases[] = {
        {"a good reply", std::nullopt, 2, true, 1},
        {"answered once resent",
         sim::Fault{.kind = sim::FaultKind::Silence, .command = CMD_READ_ERR, .count = 1}, 2, true,
         2},
        {"refused",
         sim::Fault{.kind = sim::FaultKind::Status,
                    .command = CMD_READ_ERR,
                    .count = sim::kForever,
                    .value = 254},
         2, false, 3},
        {"unanswered",
         sim::Fault{
             .kind = sim::FaultKind::Silence, .command = CMD_READ_ERR, .count = sim::kForever},
         2, false, 3},
        {"unanswered, no resends",
         sim::Fault{
             .kind = sim::FaultKind::Silence, .command = CMD_READ_ERR, .count = sim::kForever},
         0, false, 1},
    };
    for (const auto& c : cases) {
        QuickLinkRig rig;
        ASSERT_TRUE(rig.Connect());
        rig.link.NumReSend(c.resends);
        rig.ecu.ErrorBytes()[5] = 7;
        if (c.fault) {
            rig.ecu.AddFault(*c.fault);
        }
        rig.ecu.ClearCommandLog();
        Seen seen;
        support::Procedure procedure;
        ASSERT_TRUE(Start(procedure, rig.link, CMD_READ_ERR, seen));
        EXPECT_EQ(seen.resumed, 0) << c.name;
        ASSERT_TRUE(Resumed(seen)) << c.name;
        EXPECT_EQ(seen.good, c.good) << c.name;
        EXPECT_EQ(rig.Received(CMD_READ_ERR), c.tries) << c.name;
        EXPECT_EQ(rig.link.ErrInj(5), c.good ? 7 : 0) << "the reply dispatched, " << c.name;
        EXPECT_NE(seen.id, 0u) << c.name;
        EXPECT_EQ(rig.link.AwaitedExchange(), nullptr) << c.name;

        ASSERT_TRUE(rig.Connect()) << c.name;
        EXPECT_EQ(seen.resumed, 1) << c.name;
    }
}

// The resend rule is the one in force when the exchange was made: a scope that forbids
// resends and closes while the frame is on the wire, or while the exchange waits behind
// another, still forbids them; one opened after the exchange was made does not.
TEST(Exchange, KeepsTheResendRuleInForceWhenItWasMade) {
    enum class Scope { ClosesOnTheWire, OpensOnTheWire, ClosesWhileQueued };
    const struct {
        const char* name;
        Scope scope;
        bool good;
        int tries;
    } cases[] = {
        {"forbidden when made, the scope closed on the wire", Scope::ClosesOnTheWire, false, 1},
        {"allowed when made, a scope opened on the wire", Scope::OpensOnTheWire, true, 2},
        {"forbidden when made behind another, the scope closed before its turn",
         Scope::ClosesWhileQueued, false, 1},
    };
    for (const auto& c : cases) {
        QuickLinkRig rig;
        ASSERT_TRUE(rig.Connect());
        rig.FailNext(CMD_READ_ERR, 1);
        rig.ecu.ClearCommandLog();
        Seen ahead;
        Seen seen;
        support::Procedure first;
        support::Procedure procedure;
        std::optional<NoResendScope> scope;
        if (c.scope == Scope::ClosesWhileQueued) {
            ASSERT_TRUE(Start(first, rig.link, CMD_READ_MEM1, ahead));
        }
        if (c.scope != Scope::OpensOnTheWire) {
            scope.emplace(rig.link);
        }
        ASSERT_TRUE(Start(procedure, rig.link, CMD_READ_ERR, seen));
        if (c.scope == Scope::OpensOnTheWire) {
            scope.emplace(rig.link);
        } else {
            scope.reset();
        }
        ASSERT_TRUE(Resumed(seen)) << c.name;
        scope.reset();
        EXPECT_EQ(seen.good, c.good) << c.name;
        EXPECT_EQ(rig.Received(CMD_READ_ERR), c.tries) << c.name;
        if (c.scope == Scope::ClosesWhileQueued) {
            EXPECT_TRUE(ahead.good) << c.name;
            EXPECT_EQ(rig.Commands(), (QList<quint8>{CMD_READ_MEM1, CMD_READ_ERR})) << c.name;
        }
    }
}

// A break while the frame is on the wire (the ECU's line goes dead, or the link restarts)
// ends the exchange False at once and its procedure goes on; a link that stops stepping
// ends it at its bound. The link comes back afterwards.
TEST(Exchange, ABreakOnTheWireEndsItFalseAndItsProcedureGoesOn) {
    enum class Break { LineDead, Restart, NoSteps };
    const struct {
        const char* name;
        Break what;
    } cases[] = {
        {"the ECU's line goes dead", Break::LineDead},
        {"the link restarts", Break::Restart},
        {"the link stops stepping", Break::NoSteps},
    };
    for (const auto& c : cases) {
        QuickLinkRig rig;
        ASSERT_TRUE(rig.Connect());
        if (c.what == Break::LineDead) {
            rig.ecu.AddFault(
                sim::Fault{.kind = sim::FaultKind::HangUp, .command = CMD_READ_ERR, .count = 1});
        }
        const double bound = WaitBoundUsec(rig.link, Request(CMD_READ_ERR));
        const double start = rig.time.NowUsec();
        Seen seen;
        support::Procedure procedure;
        ASSERT_TRUE(Start(procedure, rig.link, CMD_READ_ERR, seen));
        ASSERT_EQ(rig.link.ComState(), COM_WAIT_REPLY) << c.name;
        if (c.what == Break::Restart) {
            rig.link.ComState(COM_RESTART);
        }
        rig.TimerRunning(c.what != Break::NoSteps);
        ASSERT_TRUE(Resumed(seen)) << c.name;
        EXPECT_FALSE(seen.good) << c.name;
        if (c.what == Break::NoSteps) {
            EXPECT_GE(seen.atUsec - start, bound) << c.name;
            EXPECT_EQ(rig.link.ComState(), COM_RESTART) << c.name;
        } else {
            EXPECT_EQ(seen.linkIdThen, seen.id) << "before the link's next exchange, " << c.name;
            EXPECT_LT(seen.atUsec - start, bound / 10) << "at the break, " << c.name;
        }
        EXPECT_EQ(rig.link.AwaitedExchange(), nullptr) << c.name;

        rig.TimerRunning(true);
        ASSERT_TRUE(rig.Connect()) << c.name;
        EXPECT_EQ(seen.resumed, 1) << c.name;
    }
}

// Off-line (the link stopped) while the exchange waits behind another, waits for a busy
// link, or has its frame on the wire: it ends False, by the stop and not at its bound, and
// the stop stands; a frame that had not gone out never does.
TEST(Exchange, GoingOffLineEndsItFalse) {
    enum class At { OnTheWire, BehindAnother, BehindABusyLink };
    const struct {
        const char* name;
        At at;
    } cases[] = {
        {"its frame on the wire", At::OnTheWire},
        {"behind another exchange", At::BehindAnother},
        {"waiting for a busy link", At::BehindABusyLink},
    };
    for (const auto& c : cases) {
        QuickLinkRig rig;
        ASSERT_TRUE(rig.Connect());
        rig.ecu.ClearCommandLog();
        Seen ahead;
        Seen seen;
        support::Procedure first;
        support::Procedure procedure;
        LaterReply busy;
        if (c.at == At::BehindAnother) {
            ASSERT_TRUE(Start(first, rig.link, CMD_READ_MEM1, ahead));
        } else if (c.at == At::BehindABusyLink) {
            ASSERT_TRUE(busy.Send(rig.link, Request(CMD_READ_MEM1)));
        }
        const double bound = WaitBoundUsec(rig.link, Request(CMD_READ_ERR));
        const double start = rig.time.NowUsec();
        ASSERT_TRUE(Start(procedure, rig.link, CMD_READ_ERR, seen));
        const int sent = c.at == At::OnTheWire ? 1 : 0;
        ASSERT_EQ(rig.Received(CMD_READ_ERR), sent) << c.name;
        rig.link.ComState(COM_STOP);
        ASSERT_TRUE(Resumed(seen)) << c.name;
        EXPECT_FALSE(seen.good) << c.name;
        EXPECT_LT(seen.atUsec - start, bound / 10) << "at the stop, " << c.name;
        EXPECT_EQ(rig.Received(CMD_READ_ERR), sent) << c.name;
        EXPECT_EQ(rig.link.ComState(), COM_STOP) << c.name;
        EXPECT_EQ(rig.link.AwaitedExchange(), nullptr) << c.name;
        if (c.at == At::BehindAnother) {
            EXPECT_EQ(ahead.resumed, 1) << c.name;
            EXPECT_FALSE(ahead.good) << c.name;
        }
        busy.Forget();
    }
}

// A stopped link takes no frame: the procedure goes on at once, inside its start, and
// nothing waits in the link's queue.
TEST(Exchange, AStoppedLinkFailsANewOneAtOnce) {
    QuickLinkRig rig;
    ASSERT_TRUE(rig.Connect());
    rig.link.ComState(COM_STOP);
    ASSERT_TRUE(WaitFor([&rig] { return !rig.link.IsOpen(); }, 10s));
    rig.ecu.ClearCommandLog();
    Seen seen;
    support::Procedure procedure;
    ASSERT_TRUE(Start(procedure, rig.link, CMD_READ_ERR, seen));
    EXPECT_EQ(seen.resumed, 1);
    EXPECT_FALSE(seen.good);
    EXPECT_FALSE(procedure.UnderWay());
    EXPECT_EQ(rig.link.AwaitedExchange(), nullptr);
    EXPECT_EQ(rig.Received(CMD_READ_ERR), 0);
}

// Closing a procedure (Procedure::Stop, or the procedure gone) while its exchange is on the
// wire (also at its last try, with the next exchange made more than the 500 ms a frame waits
// for the link before its turn comes), waits behind another, or has ended with its
// resumption posted: it never goes on, the link finishes a frame on the wire by itself and
// goes on with the next exchange, whose wait for the link counts from its turn.
TEST(Exchange, AClosedProcedureIsNeverResumedAndTheQueueGoesOn) {
    enum class When { OnTheWire, AtItsLastTry, Queued, ResumptionPosted };
    const struct {
        const char* name;
        When when;
    } cases[] = {
        {"on the wire", When::OnTheWire},
        {"on the wire at its last try", When::AtItsLastTry},
        {"queued", When::Queued},
        {"its resumption posted", When::ResumptionPosted},
    };
    for (const auto& c : cases) {
        for (const bool stop : {true, false}) {
            const std::string row = std::string(c.name) + (stop ? ", stopped" : ", gone");
            QuickLinkRig rig;
            ASSERT_TRUE(rig.Connect());
            rig.ecu.ErrorBytes()[5] = 7;
            if (c.when == When::AtItsLastTry) {
                rig.FailNext(CMD_READ_ERR, 2);
            }
            rig.ecu.ClearCommandLog();
            Seen ahead;
            Seen closed;
            Seen next;
            support::Procedure first;
            support::Procedure after;
            auto procedure = std::make_unique<support::Procedure>();
            if (c.when == When::Queued) {
                ASSERT_TRUE(Start(first, rig.link, CMD_READ_MEM1, ahead));
            }
            const double made = rig.time.NowUsec();
            ASSERT_TRUE(Start(*procedure, rig.link, CMD_READ_ERR, closed));
            const Exchange* const exchange = rig.link.AwaitedExchange();
            ASSERT_TRUE(Start(after, rig.link, CMD_READ_MEM2, next));

            double closedAt = 0;
            const auto close = [&] {
                closedAt = rig.time.NowUsec();
                if (stop) {
                    procedure->Stop();
                    EXPECT_FALSE(procedure->UnderWay()) << row;
                } else {
                    procedure.reset();
                }
            };
            if (c.when == When::OnTheWire || c.when == When::Queued) {
                close();
            } else {
                rig.AfterEachPass([&] {
                    const bool due = c.when == When::AtItsLastTry
                                         ? rig.Received(CMD_READ_ERR) == 3
                                         : rig.link.AwaitedExchange() != exchange;
                    if (closedAt == 0 && due) {
                        EXPECT_EQ(closed.resumed, 0) << row;
                        close();
                    }
                });
            }
            ASSERT_TRUE(Resumed(next)) << row;
            EXPECT_TRUE(next.good) << row;
            if (c.when == When::Queued) {
                EXPECT_TRUE(ahead.good) << row;
                EXPECT_EQ(rig.Commands(), (QList<quint8>{CMD_READ_MEM1, CMD_READ_MEM2})) << row;
            } else {
                const int tries = c.when == When::AtItsLastTry ? 3 : 1;
                EXPECT_EQ(rig.Commands(), QList<quint8>(tries, CMD_READ_ERR) << CMD_READ_MEM2)
                    << row;
                EXPECT_EQ(rig.link.ErrInj(5), 7) << "its reply taken by the link, " << row;
            }
            if (c.when == When::AtItsLastTry) {
                ASSERT_GT(closedAt - made, ReadyWaitUsec) << row;
            }
            // Past every deadline the closed exchange had.
            RunFor(Usec(WaitBoundUsec(rig.link, Request(CMD_READ_ERR)) + 1e6));
            EXPECT_EQ(closed.resumed, 0) << row;
            EXPECT_EQ(rig.link.ComState(), COM_READY) << row;
            EXPECT_EQ(rig.link.AwaitedExchange(), nullptr) << row;
        }
    }
}

// Exchanges made one after the other go out in the order they were made, each once the one
// before it has ended (the second waits behind all the tries of the first), and their
// procedures go on in that order.
TEST(Exchange, ExchangesQueueInTheOrderTheyWereMade) {
    QuickLinkRig rig;
    ASSERT_TRUE(rig.Connect());
    rig.FailNext(CMD_READ_MEM1, 2);
    rig.ecu.ClearCommandLog();
    Seen first;
    Seen second;
    support::Procedure one;
    support::Procedure two;
    ASSERT_TRUE(Start(one, rig.link, CMD_READ_MEM1, first));
    ASSERT_TRUE(Start(two, rig.link, CMD_READ_MEM2, second));
    ASSERT_TRUE(Resumed(second));
    EXPECT_TRUE(first.good);
    EXPECT_TRUE(second.good);
    EXPECT_LT(first.rank, second.rank);
    EXPECT_LT(first.id, second.id);
    EXPECT_EQ(rig.Commands(),
              (QList<quint8>{CMD_READ_MEM1, CMD_READ_MEM1, CMD_READ_MEM1, CMD_READ_MEM2}));
}

// The resumption is posted: the link's step that takes the good reply returns with the
// procedure still suspended, and the procedure goes on at the next pass of the events.
TEST(Exchange, TheResumptionIsPostedNeverRunInsideTheLinksStep) {
    QuickLinkRig rig;
    ASSERT_TRUE(rig.Connect());
    Seen seen;
    support::Procedure procedure;
    ASSERT_TRUE(Start(procedure, rig.link, CMD_READ_ERR, seen));
    const Exchange* const exchange = rig.link.AwaitedExchange();
    ASSERT_NE(exchange, nullptr);

    int endedAtPass = 0;
    std::optional<int> afterTheStep;
    std::optional<int> atTheNextPass;
    const std::function<void()> pass = rig.time.onPump;
    rig.time.onPump = [&] {
        if (endedAtPass > 0 && rig.time.Pumps() == endedAtPass + 1) {
            atTheNextPass = seen.resumed; // the events posted before were delivered
        }
        const bool awaited = rig.link.AwaitedExchange() == exchange;
        pass();
        if (awaited && rig.link.AwaitedExchange() != exchange) {
            endedAtPass = rig.time.Pumps();
            afterTheStep = seen.resumed;
        }
    };
    ASSERT_TRUE(Resumed(seen));
    EXPECT_TRUE(seen.good);
    EXPECT_EQ(afterTheStep, std::optional<int>(0)) << "ended in a link step, not resumed there";
    EXPECT_EQ(atTheNextPass, std::optional<int>(1));
}

// A procedure runs its task up to the first wait inside Start; a pause (or a yield) goes on
// through the events, never inside the caller, and not before its time; the end is told once,
// posted after the resumption that finished the task. A start while one is under way is
// refused and starts nothing.
TEST(Procedure, RunsToItsFirstWaitInsideStartAndTellsItsEndPostedOnce) {
    for (const double pause : {0.0, 5000.0}) {
        testing_support::FakeTime time;
        int reached = 0;
        int resumed = 0;
        int ended = 0;
        support::Procedure procedure;
        ASSERT_TRUE(procedure.Start(Pausing(pause, reached, resumed), [&ended] { ++ended; }));
        const double start = time.NowUsec();
        EXPECT_EQ(reached, 1) << pause;
        EXPECT_EQ(resumed, 0) << pause;
        EXPECT_TRUE(procedure.UnderWay()) << pause;
        int otherReached = 0;
        EXPECT_FALSE(procedure.Start(Finished(otherReached))) << pause;
        EXPECT_EQ(otherReached, 0) << pause;

        ASSERT_TRUE(PassUntil(time, [&resumed] { return resumed > 0; })) << pause;
        EXPECT_GE(time.NowUsec() - start, pause);
        EXPECT_EQ(ended, 0) << "not inside the resumption, " << pause;
        time.PumpEvents();
        EXPECT_EQ(ended, 1) << "at the next pass, " << pause;
        EXPECT_FALSE(procedure.UnderWay()) << pause;
        RunFor(10ms);
        EXPECT_EQ(resumed, 1) << pause;
        EXPECT_EQ(ended, 1) << pause;
    }
}

// A task that never waits, told at once, has ended inside Start: its end is told there,
// once, after the task (the procedure no longer under way), with nothing posted; told
// posted, at the next pass.
TEST(Procedure, ATaskThatNeverWaitsIsToldEndedAtTheEndOfStart) {
    testing_support::FakeTime time;
    support::Procedure procedure;
    int reached = 0;
    int ended = 0;
    bool underWayWhenTold = true;
    const auto count = [&] {
        ++ended;
        underWayWhenTold = procedure.UnderWay();
    };
    ASSERT_TRUE(
        procedure.Start(Finished(reached), count, support::Procedure::EndTold::AtOnceWhenNoWait));
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(underWayWhenTold);
    RunFor(10ms);
    EXPECT_EQ(ended, 1);

    ASSERT_TRUE(procedure.Start(Finished(reached), count));
    EXPECT_EQ(ended, 1) << "told inside Start";
    time.PumpEvents();
    EXPECT_EQ(ended, 2);
}

// A procedure stopped or gone, with its task paused or with the end of its task posted:
// the task never goes on and the end is never told.
TEST(Procedure, StoppedOrGoneItNeitherGoesOnNorTellsItsEnd) {
    for (const bool paused : {true, false}) {
        for (const bool stop : {true, false}) {
            const std::string row =
                std::string(paused ? "paused" : "finished") + (stop ? ", stopped" : ", gone");
            testing_support::FakeTime time;
            int reached = 0;
            int resumed = 0;
            int ended = 0;
            auto procedure = std::make_unique<support::Procedure>();
            const auto count = [&ended] { ++ended; };
            ASSERT_TRUE(paused ? procedure->Start(Pausing(5000, reached, resumed), count)
                               : procedure->Start(Finished(reached), count));
            EXPECT_EQ(reached, 1) << row;
            if (stop) {
                procedure->Stop();
                EXPECT_FALSE(procedure->UnderWay()) << row;
            } else {
                procedure.reset();
            }
            RunFor(20ms); // past the pause
            EXPECT_EQ(resumed, 0) << row;
            EXPECT_EQ(ended, 0) << row;
        }
    }
}

// A task started while the end of the one before is still posted: that end is not told as
// the new task's, which is told only once the new task has ended.
TEST(Procedure, AnEndToldLateIsNotTheNextTasksEnd) {
    testing_support::FakeTime time;
    support::Procedure procedure;
    int finished = 0;
    ASSERT_TRUE(procedure.Start(Finished(finished)));
    ASSERT_FALSE(procedure.UnderWay());
    int reached = 0;
    int resumed = 0;
    int ended = 0;
    ASSERT_TRUE(procedure.Start(Pausing(5000, reached, resumed), [&ended] { ++ended; }));
    ASSERT_TRUE(PassUntil(time, [&resumed] { return resumed > 0; }));
    EXPECT_EQ(ended, 0);
    ASSERT_TRUE(PassUntil(time, [&ended] { return ended > 0; }));
    RunFor(10ms);
    EXPECT_EQ(ended, 1);
}

// RunToEnd: a task that never waits is done without a pass of the events; one that pauses
// gives its value once done; one still paused at the bound gives nothing and is destroyed
// (it never goes on); an empty task gives its zero.
TEST(RunToEnd, GivesTheValueOfATaskDoneWithinItsBoundAndDestroysOneThatIsNot) {
    const struct {
        const char* name;
        double pauseUsec; // negative: none; NaN: an empty task
        double boundUsec;
        std::optional<int> value;
        int resumed;
    } cases[] = {
        {"no wait", -1, 1e6, 42, 0},
        {"a pause", 5000, 1e6, 42, 1},
        {"paused at the bound", 2e6, 100000, std::nullopt, 0},
        {"empty", std::nan(""), 1e6, 0, 0},
    };
    for (const auto& c : cases) {
        testing_support::FakeTime time;
        int resumed = 0;
        support::Task<int> task =
            std::isnan(c.pauseUsec) ? support::Task<int>() : ValueAfter(c.pauseUsec, resumed);
        const int pumps = time.Pumps();
        EXPECT_EQ(support::RunToEnd(std::move(task), c.boundUsec), c.value) << c.name;
        if (c.pauseUsec < 0 || std::isnan(c.pauseUsec)) {
            EXPECT_EQ(time.Pumps(), pumps) << c.name;
        }
        RunFor(Usec(std::max(c.pauseUsec, 0.0) + 10000));
        EXPECT_EQ(resumed, c.resumed) << c.name;
    }
}
