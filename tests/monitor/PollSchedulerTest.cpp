// The poll scheduler: the six countdowns, the deferred writes, the refresh after a
// complete read and the polling of a connected ECU.

#include "MonitorRig.h"
#include "common/Wait.h"

#include "ecudata/ConfigScale.h"
#include "ecudata/Edits.h"
#include "link/Frames.h"
#include "monitor/PollScheduler.h"

#include <QMap>
#include <gtest/gtest.h>

using testing_support::RunFor;
using testing_support::WaitFor;
using namespace std::chrono_literals;

namespace monitor_test {
namespace {

using comm::ClsComm;

// The scheduler alone: no link step runs, so no exchange can complete (each tick's
// procedure ends once its exchanges have timed out), and every display records the ticks
// it ran at.
class PollScheduler : public ::testing::Test {
protected:
    // Both timers are stopped so that only explicit Ticks calls move the scheduler. The requests
    // start fresh with the ECU already identified, and each display appends the timer2Ticks value
    // of the tick that called it.
    PollScheduler() {
        rig.timer1Running = rig.timer2Running = false;
        ecudata::EcuRequests fresh;
        fresh.FirmwareOk = true;
        fresh.PollCountdown = {3, 7, 17, 23, 53, 101};
        rig.ctx.Requests = fresh;
        monitor::LiveDisplays& d = rig.monitor.displays;
        for (auto [name, display] :
             {std::pair{"ShowRpm", &d.ShowRpm}, std::pair{"ShowLambda", &d.ShowLambda},
              std::pair{"ShowEcuStatus", &d.ShowEcuStatus},
              std::pair{"ShowTemperatures", &d.ShowTemperatures},
              std::pair{"ShowErrorButton", &d.ShowErrorButton}}) {
            *display = [this, key = QString(name)] { calls[key] << rig.timer2Ticks; };
        }
    }
    // Each tick waits for its procedure to end, so tick n is fully done before tick n + 1 starts.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            rig.Tick2ToEnd();
        }
    }

    MonitorRig rig;
    ecudata::EcuRequests& r = rig.ctx.Requests;
    QMap<QString, QList<int>> calls;
};

// Every(4, 4, 12) gives {4, 8, 12}; a first value past last gives an empty list.
QList<int> Every(int first, int period, int last) {
    QList<int> ticks;
    for (int t = first; t <= last; t += period) {
        ticks << t;
    }
    return ticks;
}

// A countdown reloaded with 3 fires on ticks 4, 8, 12 and so on, which is 300 calls in 1200 ticks.
// Reloads of 7, 23 and 53 give periods of 8, 24 and 54.
TEST_F(PollScheduler, CountdownsFireEveryReloadPlusOneTicks) {
    Ticks(1200);
    EXPECT_EQ(calls["ShowRpm"], Every(4, 4, 1200));
    EXPECT_EQ(calls["ShowLambda"], Every(8, 8, 1200));
    EXPECT_EQ(calls["ShowEcuStatus"], Every(24, 24, 1200));
    EXPECT_EQ(calls["ShowTemperatures"], Every(54, 54, 1200));
    // The first error read 102 ticks after the window loads, then every 504th.
    EXPECT_EQ(calls["ShowErrorButton"], (QList<int>{102, 606, 1110}));
}

// Without FirmwareOk, no countdown moves and no display or read flag is raised. Only the
// identification hook runs, once per tick.
TEST_F(PollScheduler, NothingMovesUntilTheEcuIsIdentified) {
    r.FirmwareOk = false;
    int identifications = 0;
    rig.monitor.hooks.ElaboraMsgCom = [&identifications] { ++identifications; };
    Ticks(100);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(r.PollCountdown, (std::array<qint32, 6>{3, 7, 17, 23, 53, 101}));
    EXPECT_EQ(identifications, 100) << "the splash is served at every tick";
    EXPECT_FALSE(r.ReqReadMem1);
}

TEST_F(PollScheduler, DeferredWritesTurnIntoReadAndWriteRequests) {
    struct Case {
        const char* name;
        std::function<void(ecudata::EcuRequests&)> arm;
        std::function<bool(const ecudata::EcuRequests&)> raised;
        // Zone 3 armed with 4.0 loses one at each 8th-tick expiry (8, 16, 24, 32), so its flags
        // appear at tick 32.
        int atTick; // the tick of the countdown expiry that raises them
    };
    const Case cases[] = {
        {"zone 2, next 4th-tick expiry", [](auto& q) { q.Mem2WriteCountdown = 1.0; },
         [](const auto& q) { return q.ReqWriteMem2 && q.Mem2WriteCountdown == 0.0; }, 4},
        {"zone 3 armed with 4.0, fourth 8th-tick expiry",
         [](auto& q) { q.Mem3WriteCountdown = 4.0; },
         [](const auto& q) { return q.ReqWriteMem3 && q.ReqReadMem3; }, 32},
        {"emulation block, next 8th-tick expiry", [](auto& q) { q.EmulaWriteCountdown = 1; },
         [](const auto& q) { return q.ReqWriteEmus && q.ReqReadEmus; }, 8},
    };
    // An edit made after choosing a parameter file waits while the file is queued (here
    // each try of it fails), so that it goes after the file.
    for (const bool fileQueued : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + std::string(fileQueued ? ", file queued" : ""));
            MonitorRig fresh;
            fresh.timer1Running = fresh.timer2Running = false;
            // The hook always fails, so a queued file stays queued for every tick of the case.
            fresh.monitor.hooks.FileParametriInvia = [](const QString&) {
                return support::Ready(false);
            };
            ecudata::EcuRequests& q = fresh.ctx.Requests;
            q = {};
            q.FirmwareOk = true;
            q.PollCountdown = {3, 7, 17, 23, 53, 101};
            c.arm(q);
            if (fileQueued) {
                fresh.ctx.ParamFilePending = "/tmp/set.var";
            }
            // Every tick before atTick leaves the flags down, and only the atTick tick raises
            // them, unless a file is queued.
            for (int t = 1; t < c.atTick; ++t) {
                fresh.Tick2ToEnd();
            }
            EXPECT_FALSE(c.raised(q));
            fresh.Tick2ToEnd();
            EXPECT_EQ(c.raised(q), !fileQueued);
            if (fileQueued) {
                // Once the queue is empty, atTick more ticks reach the same expiry again and the
                // held write goes out.
                fresh.ctx.ParamFilePending.clear();
                for (int t = 0; t < c.atTick; ++t) {
                    fresh.Tick2ToEnd();
                }
                EXPECT_TRUE(c.raised(q)) << "written once the file is done with";
            }
        }
    }
}

// A countdown of 17 serves the fuel switch on the 18th tick. With no link the switch fails but is
// still cleared to 0.
TEST_F(PollScheduler, FuelSwitchWaitsForTheEvery18thTick) {
    r.ReqSwitchFuelMode = 1;
    Ticks(17);
    EXPECT_EQ(r.ReqSwitchFuelMode, 1);
    Ticks(1);
    EXPECT_EQ(r.ReqSwitchFuelMode, 0) << "served (here it fails: no link)";
}

// The first try comes on the 8th tick, with Timer2 switched off during the send and on again after
// it. A refused file stays pending, and ParamFileSending stays set, until a later 8th tick accepts
// it.
TEST_F(PollScheduler, QueuedParameterFileIsSentWithTimer2PausedUntilItGoesThrough) {
    rig.timer2Running = true; // as the window's timer runs the ticks
    QList<bool> pausedDuringSend;
    bool accept = false;
    rig.monitor.hooks.FileParametriInvia = [&](const QString& path) {
        EXPECT_EQ(path, "/tmp/set.var");
        EXPECT_TRUE(rig.ctx.ParamFileSending);
        pausedDuringSend << !rig.timer2Running;
        return support::Ready(accept);
    };
    rig.ctx.ParamFilePending = "/tmp/set.var";
    Ticks(8);
    EXPECT_EQ(pausedDuringSend, QList<bool>{true});
    EXPECT_TRUE(rig.timer2Running);
    EXPECT_EQ(rig.ctx.ParamFilePending, "/tmp/set.var") << "kept for another try";
    EXPECT_TRUE(rig.ctx.ParamFileSending);

    accept = true;
    Ticks(8);
    EXPECT_EQ(pausedDuringSend.size(), 2) << "tried again at the next 8th tick";
    EXPECT_TRUE(rig.ctx.ParamFilePending.isEmpty());
    EXPECT_FALSE(rig.ctx.ParamFileSending);
}

// A model write countdown left at 1.0 is neither lowered nor sent in 200 ticks.
TEST_F(PollScheduler, ModelCountdownOfOneIsNeverSent) {
    r.ModWriteCountdown = 1.0;
    Ticks(200);
    EXPECT_EQ(r.ModWriteCountdown, 1.0);
    EXPECT_EQ(rig.Received(comm::CMD_WRT_TBL_COR), 0);
}

// On the first tick the test-record flag holds the refresh back.
TEST_F(PollScheduler, RefreshAfterACompleteReadWaitsOnlyForTheZoneReads) {
    QStringList done;
    rig.pages.RefreshParamPages = [&done] { done << "pages"; };
    rig.monitor.hooks.UpdateCorTable = [&done](bool force) { done << (force ? "cor" : "?"); };
    r.RefreshPending = r.FirstReadPending = true;
    rig.ctx.DefaultParamPending = 1;
    r.ReqReadDcol = true;
    r.ReqReadMem1 = r.ReqReadSmplGas = r.ReqReadSmplBnz = true;
    Ticks(1);
    EXPECT_TRUE(done.isEmpty()) << "the test-record read is still pending";

    // With ReqReadDcol cleared, the refresh runs: pages first, then the forced correction table
    // update. It comes after at least 1e6 µs of simulated time and clears both pending flags and
    // DefaultParamPending.
    r.ReqReadDcol = false;
    const double before = rig.time.NowUsec();
    Ticks(1);
    EXPECT_EQ(done, (QStringList{"pages", "cor"}));
    EXPECT_GE(rig.time.NowUsec() - before, 1e6) << "after a second's pause";
    EXPECT_FALSE(r.RefreshPending);
    EXPECT_FALSE(r.FirstReadPending);
    EXPECT_EQ(rig.ctx.DefaultParamPending, 0);

    // A held model button keeps the working correction table.
    done.clear();
    // With the model button reported held, the correction table update is left out and only the
    // pages refresh.
    r.RefreshPending = true;
    rig.monitor.hooks.ModButtonHeld = [] { return true; };
    Ticks(1);
    EXPECT_EQ(done, QStringList{"pages"});
}

// Each 54 ticks make one slow expiry (reload 53). The 5th expiry raises the sample reads. Left
// pending, they are still seen at the 6th, where they are served. The count then restarts, so the
// next raise is at 6 + 5 = 11.
TEST_F(PollScheduler, AcquisitionRaisesTheSampleReadsEveryFifthSlowExpiry) {
    bool acquiring = true;
    rig.monitor.hooks.AcquisitionEnabled = [&acquiring] { return acquiring; };
    QList<int> raisedAt;
    for (int expiry = 1; expiry <= 12; ++expiry) {
        Ticks(54);
        if (r.ReqReadSmplGas && r.ReqReadSmplBnz) {
            raisedAt << expiry;
            if (expiry != 5) {
                r.ReqReadSmplGas = r.ReqReadSmplBnz = false; // served
            }
        }
    }
    // Still pending after the 5th expiry: not armed again until served at the 6th.
    EXPECT_EQ(raisedAt, (QList<int>{5, 6, 11}));
}

// One case for FixInjectorEnables. The states are read per injector, and written holds the
// expected edit per injector. The countdown is the zone 3 write countdown the fix should leave.
struct InjectorCase {
    qint16 cylinders;
    std::array<quint8, 8> states;
    std::array<quint8, 8> written; // 255: no edit
    double countdown;
};

// With 4 cylinders and states {1,1,1,1,1,0,3,0}, injectors 5 and 7 are on beyond the cylinder
// count and are written 0. Injectors 6 and 8 are already off and stay 255. Any edit sets the
// countdown to 1.0. An off first injector is written 1. No edit is made while zone 3 has not been
// read.
TEST(FixInjectorEnables, SwitchesOffInjectorsBeyondTheCylindersAndOnTheFirst) {
    const InjectorCase cases[] = {
        {4, {1, 1, 1, 1, 0, 0, 0, 0}, {255, 255, 255, 255, 255, 255, 255, 255}, 0.0},
        {4, {1, 1, 1, 1, 1, 0, 3, 0}, {255, 255, 255, 255, 0, 255, 0, 255}, 1.0},
        {4, {0, 1, 1, 1, 0, 0, 0, 0}, {1, 255, 255, 255, 255, 255, 255, 255}, 1.0},
        {8, {4, 3, 3, 3, 3, 3, 3, 3}, {255, 255, 255, 255, 255, 255, 255, 255}, 0.0},
    };
    for (const InjectorCase& c : cases) {
        for (const bool read : {true, false}) {
            ecudata::EcuImages images;
            ecudata::EcuRequests requests;
            ecudata::ConfigScale scale;
            ecudata::EcuModel model{images, requests, scale};
            images.Mem3Data.Cilindri = c.cylinders;
            images.Mem3Data.CylState = c.states;
            if (read) {
                images.Blocks.SetRead(ecudata::EditBlock::Mem3);
            }
            monitor::FixInjectorEnables(model);
            const std::array<quint8, 8> none = {255, 255, 255, 255, 255, 255, 255, 255};
            EXPECT_EQ(images.Mem3Write.CylState, read ? c.written : none) << c.cylinders;
            EXPECT_EQ(requests.Mem3WriteCountdown, read ? c.countdown : 0.0) << c.cylinders;
        }
    }
}

// With the link and the ECU: identification, the complete read, then the periodic reads.
TEST(PollingTheEcu, ReadsEveryZoneOnceThenPollsAtTheirRates) {
    // Here the timers run, so the rig polls the simulated ECU on its own. The first command is the
    // firmware read, and the complete read then covers each zone.
    MonitorRig rig;
    ASSERT_TRUE(WaitFor([&rig] { return rig.ctx.Requests.FirmwareOk; }, 60s));
    ASSERT_TRUE(WaitFor([&rig] { return !rig.ctx.Requests.FirstReadPending; }, 60s));
    EXPECT_TRUE(rig.events.contains("RefreshParamPages"));
    const QList<quint8> first = rig.Commands();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first.first(), comm::CMD_READ_FIRMWARE);
    for (quint8 zone : {comm::CMD_READ_MEM1, comm::CMD_READ_MEM2, comm::CMD_READ_MEM3,
                        comm::CMD_READ_EMUS, comm::CMD_READ_TBL_COR, comm::CMD_READ_DCOL_FL}) {
        EXPECT_TRUE(first.contains(zone)) << int(zone);
    }

    // The log is cleared so that only the 20 s of periodic polling is counted.
    rig.ecu.ClearCommandLog();
    const int ticksBefore = rig.timer2Ticks;
    RunFor(20s);
    const int ticks = rig.timer2Ticks - ticksBefore;
    // A periodic read raised again before it was served is read once: with the slower
    // reads ahead of it in the server's order, the live record loses a few.
    const auto near = [ticks](int count, int period) {
        return count >= ticks / period * 0.85 - 2 && count <= ticks / period + 2;
    };
    EXPECT_PRED2(near, rig.Received(comm::CMD_READ_MEM1), 8);
    EXPECT_PRED2(near, rig.Received(comm::CMD_READ_MEM2), 24);
    EXPECT_PRED2(near, rig.Received(comm::CMD_READ_MEM3), 54);
    EXPECT_PRED2(near, rig.Received(comm::CMD_READ_ERR), 504);
    EXPECT_EQ(rig.Received(comm::CMD_READ_FIRMWARE), 0) << "identified once";
    // The variable address is asked at most once, and the request flag stays set afterwards.
    EXPECT_LE(rig.Received(comm::CMD_GET_ADR_VAR), 1);
    EXPECT_TRUE(rig.ctx.Comm().RichiediIndVar());
    EXPECT_TRUE(rig.boxes.boxes.empty());
}

// Every model write is lost on the line from now on; the model is edited.
void EditModelTheEcuNeverTakes(MonitorRig& rig, ecudata::EcuModel& model) {
    sim::Fault lost;
    lost.command = comm::CMD_WRT_TBL_COR;
    lost.count = sim::kForever;
    rig.ecu.AddFault(lost);
    ASSERT_TRUE(ecudata::EditModel(model, LineModel()));
}

TEST(PollingTheEcu, ModelAndTableWritesGoOutAtOnceAndFailedOnesAreRetried) {
    MonitorRig rig;
    ecudata::EcuRequests& r = rig.ctx.Requests;
    ASSERT_TRUE(WaitFor([&r] { return r.FirmwareOk && !r.FirstReadPending; }, 60s));

    // CompWriteTable and CompWriteCountdown are set to 1 and 6. Once the countdown is 0, at least
    // one compensation table write must be in the log.
    r.CompWriteTable = 1;
    r.CompWriteCountdown = 6;
    ASSERT_TRUE(WaitFor([&r] { return r.CompWriteCountdown == 0; }, 60s));
    const QList<quint8> commands = rig.Commands();
    EXPECT_TRUE(commands.contains(comm::CMD_WRITE_COMP_RID_TEMP) ||
                commands.contains(comm::CMD_WRITE_COMP_GAS_TEMP) ||
                commands.contains(comm::CMD_WRITE_COMP_PRES_GAS) ||
                commands.contains(comm::CMD_WRITE_CMP_SMAG));

    ecudata::EcuModel model = rig.ctx.Model();
    EditModelTheEcuNeverTakes(rig, model);
    // A lost model write shows as the countdown set back to 10.0. Once the fault is cleared, a
    // retry goes through and brings it to 0.
    ASSERT_TRUE(WaitFor([&r] { return r.ModWriteCountdown == 10.0; }, 60s));
    rig.ecu.ClearFaults();
    ASSERT_TRUE(WaitFor([&r] { return r.ModWriteCountdown == 0.0; }, 60s));
    EXPECT_FLOAT_EQ(rig.ctx.Images.TblCorRead[182], 1.25) << "written and read back";
    EXPECT_TRUE(r.FirmwareOk);
}

// A file loaded during a failing model write replaces the model: the write is not
// tried again with the model the file replaced.
TEST(PollingTheEcu, AFailedModelWriteWhoseEditsWereGivenUpIsNotRetried) {
    MonitorRig rig;
    ecudata::EcuRequests& r = rig.ctx.Requests;
    ASSERT_TRUE(WaitFor([&r] { return r.FirmwareOk && !r.FirstReadPending; }, 60s));
    ecudata::EcuModel model = rig.ctx.Model();
    EditModelTheEcuNeverTakes(rig, model);
    bool dropped = false;
    // The extra timer checks the log at the same period as Timer1. After the first lost model
    // write, it drops the correction edits and stops.
    rig.AddTimer(
        1000, [&dropped] { return !dropped; },
        [&] {
            if (rig.Received(comm::CMD_WRT_TBL_COR) > 0) {
                ecudata::DropEdits(model, ecudata::EditBlock::Correction);
                dropped = true;
            }
        });
    ASSERT_TRUE(WaitFor([&dropped] { return dropped; }, 60s));
    RunFor(20s);
    const int tries = rig.Received(comm::CMD_WRT_TBL_COR);
    // Once the edits are given up, the countdown is 0, and the next 20 s bring no further model
    // write.
    EXPECT_EQ(r.ModWriteCountdown, 0.0);
    RunFor(20s);
    EXPECT_EQ(rig.Received(comm::CMD_WRT_TBL_COR), tries) << "no retry of the replaced model";
}

} // namespace
} // namespace monitor_test
