#include "support/Clock.h"
#include "common/FakeTime.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

using namespace support;
using testing_support::FakeTime;

TEST(Clock, RealReadingsNeverDecrease) {
    double previous = GetTimeUsec();
    for (int i = 0; i < 10000; ++i) {
        const double now = GetTimeUsec();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(WaitUsec, ZeroAndNegativeWaitsPumpEventsExactlyOnce) {
    for (const double us : {0.0, -50.0}) {
        FakeTime time;
        time.onPump = [&] { time.Advance(1); }; // a real clock moves on between readings
        WaitUsec(us);
        EXPECT_EQ(time.Pumps(), 1) << us;
    }
}

TEST(WaitUsec, AReadingEqualToTheTargetKeepsWaiting) {
    FakeTime time(0);
    // Each pump moves the clock by exactly 250 us: readings 250, 500, ..., 1000, 1250.
    time.onPump = [&] { time.Advance(250); };
    const double us = 1000;
    WaitUsec(us);
    EXPECT_EQ(time.NowUsec(), 1250);
    EXPECT_EQ(us, 1000) << "the argument is unchanged";
}

TEST(WaitSec, ZeroReturnsWithoutPumpingAndPositiveWaitsEnd) {
    FakeTime time;
    WaitSec(0);
    EXPECT_EQ(time.Pumps(), 0);
    const double start = time.NowUsec();
    WaitSec(2.5);
    EXPECT_GE(time.NowUsec(), start + 2.5e6);
}

TEST(WaitUsec, RealWaitKeepsTimersRunningAndEndsOnTime) {
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    const double start = GetTimeUsec();
    // Long beside the timer's period, so that a loaded machine still runs it many times.
    const double us = 200000;
    WaitUsec(us);
    EXPECT_GT(GetTimeUsec(), start + us);
    EXPECT_GT(ticks, 5) << "timer handlers run inside the wait";
}

TEST(ScopedTimeSource, RestoresThePreviousSource) {
    TimeSource* outer = &CurrentTimeSource();
    {
        FakeTime time(42);
        EXPECT_EQ(GetTimeUsec(), 42);
    }
    EXPECT_EQ(&CurrentTimeSource(), outer);
}

// A wait asks its source to sleep to its end in one go (the real one wakes for the next
// event): an Idle_usec wait of 100 ms does not wake the process a hundred times.
TEST(WaitUsec, AsksToSleepThroughTheWholeWaitInOneSlice) {
    struct WholeIdle final : TimeSource {
        double NowUsec() override { return now; }
        void PumpEvents() override { ++pumps; }
        void Idle(double maxUsec) override { now += maxUsec > 0 ? maxUsec : 1; }
        double now = 0;
        int pumps = 0;
    } source;
    const ScopedTimeSource scope(source);
    WaitUsec(100000);
    EXPECT_GT(source.now, 100000);
    EXPECT_LE(source.pumps, 3) << "one sleep to the end, and the step past it";
}

// Every kind of event-loop wait begun inside a tick is told once, by name; none outside a
// tick, none once the outermost of nested ticks has ended, and nothing without a hook.
TEST(TickScope, TellsEachWaitBegunInsideATick) {
    FakeTime time;
    QStringList told;
    OnWaitInTick([&told](const QString& what) { told << what; });
    const std::pair<const char*, std::function<void()>> waits[] = {
        {"WaitUsec", [] { WaitUsec(0); }},
        {"WaitSec", [] { WaitSec(0.001); }},
        {"PauseUsec", [] { PauseUsec(500); }},
        {"WaitUntil", [] { WaitUntil([] { return true; }, 1000); }},
    };
    for (const auto& [name, wait] : waits) {
        told.clear();
        wait();
        {
            const TickScope tick;
            { const TickScope nested; }
            EXPECT_TRUE(TickUnderWay());
            wait();
        }
        EXPECT_FALSE(TickUnderWay());
        wait();
        ASSERT_EQ(told.size(), 1) << name << ": " << told.join("; ").toStdString();
        EXPECT_TRUE(told[0].startsWith(QLatin1String(name))) << told[0].toStdString();
    }
    told.clear();
    {
        const TickScope tick;
        WaitSec(0); // returns at once: no wait
        OnWaitInTick(nullptr);
        WaitUsec(0);
    }
    EXPECT_TRUE(told.isEmpty()) << told.join("; ").toStdString();
}
