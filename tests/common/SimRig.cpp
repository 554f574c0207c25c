/*
 * Puts a simulated ECU behind a port named in a temporary tree and runs test-added periodic ticks
 * at each pump of the fake clock. Tests can inject faults, read the commands the ECU received and
 * dump its memory. While any rig with FailWaitsInTicks lives, one process-wide hook counts waits
 * begun inside a tick. Each rig fails the test at destruction if that count grew during its life.
 */
#include "common/SimRig.h"

#include "common/BuildTools.h"
#include "common/Wait.h"
#include "sim/Faults.h"
#include "sim/Frame.h"
#include "sim/Scales.h"
#include "support/Clock.h"

#include <gtest/gtest.h>

namespace testing_support {

namespace {

// The waits begun inside a tick while any rig lives: the hook is the process's one.
struct WaitsInTicks {
    int count = 0;
    QString first;
};
// Every rig shares this count; each compares it with the value it saw at construction.
WaitsInTicks waitsInTicks;
int rigs = 0;

void WatchWaitsInTicks() {
    // Only the first living rig installs the hook and resets the count, so rigs that are alive
    // together share one tally.
    if (rigs++ > 0) {
        return;
    }
    waitsInTicks = {};
    support::OnWaitInTick([](const QString& what) {
        // Only the first wait's description and simulated time are kept; later waits only raise
        // the count.
        if (waitsInTicks.count++ == 0) {
            waitsInTicks.first =
                QStringLiteral("%1 at %2 us").arg(what).arg(support::GetTimeUsec());
        }
    });
}

void EndWatch() {
    // The hook is removed only when the last watching rig ends.
    if (--rigs == 0) {
        support::OnWaitInTick(nullptr);
    }
}

} // namespace

sim::EcuConfig SimRig::Quiet() {
    sim::EcuConfig config;
    config.fast = true;
    config.animated = false;
    return config;
}

sim::EcuConfig SimRig::WithIdentity(const QString& identity) {
    sim::EcuConfig config = Quiet();
    // Parse's result is used without a check, so identity must be text it accepts.
    config.identity = *sim::Identity::Parse(identity);
    return config;
}

QByteArray SimRig::QuickSetCom(bool search) {
    return "[SearchCom]\r\n " + QByteArray(search ? "1" : "255") +
           " \r\n[Comport]\r\n1\r\n[NumResend]\r\n2\r\n"
           "[AttesaGlobale_usec]\r\n300000\r\n[Idle_usec]\r\n20000\r\n";
}

SimRig::SimRig(const sim::EcuConfig& config, int com) : ecu(config) {
    // With com 1 this writes a [COM1] section naming SimDevice.
    tree.Write("BIN/ComPorts.ini", QString("[COM%1]\r\n%2\r\n").arg(com).arg(SimDevice).toLatin1());
    time.onPump = [this] { Pump(); };
    if (FailWaitsInTicks) {
        WatchWaitsInTicks();
        // This is the count at this rig's start, so the destructor reports only waits begun since
        // then.
        waitsInTicksBefore_ = waitsInTicks.count;
    }
}

SimRig::~SimRig() {
    StopTimers();
    if (!FailWaitsInTicks) {
        return;
    }
    if (const int waits = waitsInTicks.count - waitsInTicksBefore_; waits > 0) {
        ADD_FAILURE() << waits << " waits began inside a link or poll tick; the first: "
                      << waitsInTicks.first.toStdString();
    }
    EndWatch();
}

void SimRig::Stage(std::initializer_list<const char*> files) const {
    for (const char* file : files) {
        // Each fixture keeps its relative path inside the tree.
        tree.Write(file, ReadFixture(StagedRootPath(file)));
    }
}

std::unique_ptr<SimPort> SimRig::NewPort() {
    return std::make_unique<SimPort>(ecu, SimDevice);
}

void SimRig::AddTimer(double periodUsec, std::function<bool()> running,
                      std::function<void()> tick) {
    timers_.push_back({periodUsec, std::move(running), std::move(tick)});
}

void SimRig::Pump() {
    // One time for the pump: a tick that waits does not move the others' turns.
    const double now = time.NowUsec();
    for (Timer& timer : timers_) {
        if (timer.running() && now >= timer.nextUsec) {
            // The next turn is set before the tick runs, so a tick that waits and re-enters Pump
            // does not run itself again. With a period of 20000 and now at 1000, the next turn
            // falls at 21000, counted from now and not from the missed due time.
            timer.nextUsec = now + timer.periodUsec;
            timer.tick();
        }
    }
}

QList<quint8> SimRig::Commands(qsizetype from) const {
    QList<quint8> commands = ecu.CommandLog().mid(from);
    // Every CMD_GET_ECO is removed, so tests compare only the other commands.
    commands.removeAll(sim::CMD_GET_ECO);
    return commands;
}

int SimRig::Received(quint8 command) const {
    return static_cast<int>(ecu.CommandLog().count(command));
}

void SimRig::FailNext(quint8 command, int count) {
    sim::Fault fault;
    // The ECU stays silent for the next count commands of this kind.
    fault.kind = sim::FaultKind::Silence;
    fault.command = command;
    fault.count = count;
    ecu.AddFault(fault);
}

void SimRig::Refuse(quint8 command) {
    sim::Fault fault;
    fault.kind = sim::FaultKind::Status;
    fault.command = command;
    fault.count = sim::kForever;
    // Here every later command of this kind gets a status of 254.
    fault.value = 254;
    ecu.AddFault(fault);
}

QByteArray SimRig::Dump() {
    QByteArray dump;
    // The dump holds RAM, then saved memory, each with its nine blocks in this order, then flash
    // from kFlashFirst to kFlashLast inclusive.
    for (const sim::Memory* memory : {&ecu.Ram(), &ecu.Saved()}) {
        for (const QByteArray* block :
             {&memory->zone2, &memory->zone3, &memory->emulation, &memory->compGasTemp,
              &memory->compRidTemp, &memory->compPress, &memory->compSmag, &memory->correction,
              &memory->testRecord}) {
            dump += *block;
        }
    }
    return dump + ecu.FlashBytes(sim::kFlashFirst, int(sim::kFlashLast - sim::kFlashFirst + 1));
}

} // namespace testing_support
