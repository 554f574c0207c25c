// The program's timers on the rig's simulated clock fire as QTimer's do, in a fixed
// order, and on time inside any wait; the program's own engine is a QTimer.

#include "support/Timer.h"
#include "common/FakeTime.h"
#include "common/Wait.h"
#include "support/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace support;
using testing_support::FakeTime;
using namespace std::chrono_literals;

TEST(FakeTimers, FireByDueTimeThenByMaking) {
    FakeTime time;
    QStringList fired;
    Timer late, early, same;
    late.OnTimeout([&] { fired << "late@" + QString::number(time.NowUsec() - 1e6); });
    early.OnTimeout([&] { fired << "early@" + QString::number(time.NowUsec() - 1e6); });
    same.OnTimeout([&] { fired << "same@" + QString::number(time.NowUsec() - 1e6); });
    same.setSingleShot(true);
    early.setSingleShot(true);
    late.start(5);
    early.start(3);
    same.start(5);
    WaitUsec(6000);
    late.stop();
    EXPECT_EQ(fired, QStringList({"early@3000", "late@5000", "same@5000"}));
}

TEST(FakeTimers, AreQTimersSingleShotRestartAndStop) {
    FakeTime time;
    Timer periodic, once;
    int ticks = 0;
    bool activeInItsTimeout = true;
    periodic.OnTimeout([&] { ++ticks; });
    once.setSingleShot(true);
    once.OnTimeout([&] { activeInItsTimeout = once.isActive(); });
    periodic.start(10);
    once.start(1);
    WaitUsec(35000);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(activeInItsTimeout) << "a single shot has ended when its time-out runs";
    EXPECT_FALSE(once.isActive());

    periodic.setInterval(2); // a running timer starts again
    const double restarted = time.NowUsec();
    WaitUsec(5000);
    EXPECT_EQ(ticks, 5) << time.NowUsec() - restarted;
    periodic.stop();
    WaitUsec(10000);
    EXPECT_EQ(ticks, 5);
}

// A time-out that waits: the timer does not fire again inside its own time-out unless
// started afresh, and the other timers keep their pace inside the wait.
TEST(FakeTimers, RunInsideAWaitOnTimeAndNeverReenterTheirOwnTimeout) {
    FakeTime time;
    Timer waiting, pacer, fresh;
    int nested = 0;
    int depth = 0;
    QList<double> pace;
    waiting.OnTimeout([&] {
        ++depth;
        nested = std::max(nested, depth);
        WaitUsec(20000);
        --depth;
    });
    pacer.OnTimeout([&] { pace << time.NowUsec(); });
    int freshRuns = 0;
    fresh.setSingleShot(true);
    fresh.OnTimeout([&] {
        if (++freshRuns == 1) {
            fresh.start(1); // a fresh one may fire inside this time-out's wait
            WaitUsec(5000);
        }
    });
    waiting.start(1);
    pacer.start(4);
    fresh.start(1);
    WaitUsec(30000);
    waiting.stop();
    pacer.stop();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(freshRuns, 2);
    ASSERT_GE(pace.size(), 6);
    for (qsizetype i = 1; i < pace.size(); ++i) {
        EXPECT_EQ(pace[i] - pace[i - 1], 4000) << i;
    }
}

TEST(FakeTimers, RunLaterRunsOnceAfterThePostedEventsAndNeverWithoutItsOwner) {
    FakeTime time;
    QStringList order;
    QObject owner;
    auto gone = std::make_unique<QObject>();
    RunLater(owner, 2, [&] { order << "later"; });
    RunLater(*gone, 1, [&] { order << "gone"; });
    RunLater(owner, 0, [&] { order << "zero"; });
    QMetaObject::invokeMethod(
        &owner, [&] { order << "posted"; }, Qt::QueuedConnection);
    gone.reset();
    testing_support::RunFor(10ms);
    EXPECT_EQ(order, QStringList({"zero", "posted", "later"}));
}

// A modal loop lets simulated time pass, also one opened by a time-out inside another's
// turn (a dialog a click opens while a dialog is shown); the real clock only bounds the test.
TEST(FakeTimers, TurnModalLoopsOpenedInsideOneAnother) {
    FakeTime time;
    QEventLoop outer, inner;
    Timer openInner, endInner, endOuter;
    for (Timer* t : {&openInner, &endInner, &endOuter}) {
        t->setSingleShot(true);
    }
    QList<double> ends;
    openInner.OnTimeout([&] {
        endInner.start(10);
        inner.exec();
        ends << time.NowUsec();
        endOuter.start(10);
    });
    endInner.OnTimeout([&] { inner.quit(); });
    endOuter.OnTimeout([&] { outer.quit(); });
    bool stuck = false;
    QTimer::singleShot(5000, &outer, [&] {
        stuck = true;
        inner.quit();
        outer.quit();
    });
    const double start = time.NowUsec();
    openInner.start(5);
    outer.exec();
    ends << time.NowUsec();
    EXPECT_FALSE(stuck);
    EXPECT_EQ(ends, QList<double>({start + 15000, start + 25000}));
}

// Outside a rig the engine is a QTimer on the real clock.
TEST(RealTimers, FireInTheEventLoop) {
    Timer timer;
    int ticks = 0;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.OnTimeout([&] { ++ticks; });
    timer.start(1);
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(testing_support::WaitFor([&] { return ticks == 1; }, 5s));
    EXPECT_FALSE(timer.isActive());
}

} // namespace
