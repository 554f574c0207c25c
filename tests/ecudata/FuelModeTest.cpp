/*
 * Tests StepInjSet, which reads the fuel state, key status and zone-3 cylinder states. From them
 * it decides which cylinder states to write, whether to arm the zone-3 write, and whether the
 * injector-set step is over. Each case starts from fresh images and requests and runs one step. It
 * then checks Mem3Write.CylState, a Mem3WriteCountdown of exactly 1.0 as the arm, and InjSetMode 0
 * with InjSetState -1 as the end.
 */
#include "ecudata/FuelMode.h"
#include "ecudata/EcuImages.h"
#include "ecudata/EcuRequests.h"

#include <gtest/gtest.h>

using namespace ecudata;

namespace {

constexpr quint8 U = 255; // untouched: the no-edit marker

// fuel, statusKey and read are what the ECU reported, and state, mode and index are the requested
// step. written holds the expected CylState edits, with U where nothing is written, and armed and
// finished hold the expected outcome.
struct StepCase {
    const char* name;
    quint8 fuel;
    quint8 statusKey;
    qint16 state;
    quint8 mode;
    quint8 index;
    std::array<quint8, 8> read;
    std::array<quint8, 8> written;
    bool armed;
    bool finished;
};

// In mode 1 only the cylinder at index moves: in the gas-to-3 cases a read 0 is written 1 and the
// step stays open, while a read 1 is written 2 and the step ends. In mode 2 with index 4, the read
// {0,1,4,3} gets {1,2,3} written and the cylinder already at 3 is left alone.
const StepCase Cases[] = {
    {"gas, off one", 3, 1, 0, 1, 2, {1, 1, 4, 1}, {U, U, 0, U, U, U, U, U}, true, true},
    // Switched on and not yet on gas, or switching: off too; already off: the step ends.
    {"gas, off one not on gas", 3, 1, 0, 1, 2, {1, 1, 1, 1}, {U, U, 0, U, U, U, U, U}, true, true},
    {"gas, off one switching", 3, 1, 0, 1, 2, {3, 3, 2, 3}, {U, U, 0, U, U, U, U, U}, true, true},
    {"gas, off one already off",
     3,
     1,
     0,
     1,
     2,
     {3, 3, 0, 3},
     {U, U, U, U, U, U, U, U},
     false,
     true},
    {"gas, 3: first step", 3, 1, 3, 1, 1, {1, 0, 1, 1}, {U, 1, U, U, U, U, U, U}, true, false},
    {"gas, 3: second step", 3, 1, 3, 1, 1, {1, 1, 1, 1}, {U, 2, U, U, U, U, U, U}, true, true},
    {"gas, 3: from 4", 3, 1, 3, 1, 1, {1, 4, 1, 1}, {U, 3, U, U, U, U, U, U}, true, true},
    {"gas, 3: already 3", 3, 1, 3, 1, 1, {1, 3, 1, 1}, {U, U, U, U, U, U, U, U}, false, true},
    {"gas, 3: all, one switched on",
     3,
     1,
     3,
     2,
     4,
     {0, 1, 4, 3},
     {1, 2, 3, U, U, U, U, U},
     true,
     false},
    {"gas, 3: all, one switching",
     3,
     1,
     3,
     2,
     3,
     {1, 3, 4, 0},
     {2, U, 3, U, U, U, U, U},
     true,
     true},
    {"gas, 3: all done", 3, 1, 3, 2, 2, {3, 3, 0, 0}, {U, U, U, U, U, U, U, U}, false, true},
    {"gas, 4: steps up", 3, 1, 4, 1, 0, {0, 1, 1, 1}, {1, U, U, U, U, U, U, U}, true, false},
    {"gas, 4: from 3", 3, 1, 4, 2, 0, {3, 1, 1, 1}, {4, U, U, U, U, U, U, U}, true, true},
    {"petrol, off one", 0, 1, 0, 1, 3, {1, 1, 1, 1}, {U, U, U, 0, U, U, U, U}, true, true},
    {"petrol, off one already off",
     0,
     1,
     0,
     1,
     3,
     {1, 1, 1, 0},
     {U, U, U, U, U, U, U, U},
     false,
     true},
    {"petrol, on one", 0, 1, 3, 1, 0, {0, 1, 1, 1}, {1, U, U, U, U, U, U, U}, true, true},
    {"petrol, on all", 0, 1, 3, 2, 3, {0, 1, 0, 0}, {1, U, 1, U, U, U, U, U}, true, true},
    {"petrol, 4: dropped", 0, 1, 4, 1, 3, {1, 1, 1, 3}, {U, U, U, U, U, U, U, U}, false, true},
    {"petrol, no cylinders", 0, 1, 3, 2, 0, {0, 0, 0, 0}, {U, U, U, U, U, U, U, U}, false, false},
    {"switching, key on: nothing",
     1,
     1,
     3,
     1,
     0,
     {0, 0, 0, 0},
     {U, U, U, U, U, U, U, U},
     false,
     false},
    {"switching, key off", 1, 0, 3, 1, 0, {0, 0, 0, 0}, {1, U, U, U, U, U, U, U}, true, true},
    // The ECU's count is four: nothing beyond it is switched on, also by a step armed for more.
    {"gas, 3: all, up to the count",
     3,
     1,
     3,
     2,
     6,
     {3, 3, 3, 1, 0, 0},
     {U, U, U, 2, U, U, U, U},
     true,
     true},
    {"petrol, on one beyond the count",
     0,
     1,
     3,
     1,
     5,
     {1, 1, 1, 1, 0},
     {U, U, U, U, U, U, U, U},
     false,
     true},
    {"index beyond eight", 3, 1, 3, 1, 8, {0, 0, 0, 0}, {U, U, U, U, U, U, U, U}, false, true},
    {"count beyond eight", 0, 1, 3, 2, 9, {0, 0, 0, 0}, {U, U, U, U, U, U, U, U}, false, true},
};

TEST(StepInjSet, Table) {
    for (const StepCase& c : Cases) {
        EcuImages images;
        EcuRequests req;
        images.Mem2Data.FuelState = c.fuel;
        images.Mem1Data.StatusKey = c.statusKey;
        images.Mem3Data.CylState = c.read;
        images.Mem3Data.Cilindri = 4; // and no count edit: only the step itself arms the write
        req.InjSetState = c.state;
        req.InjSetMode = c.mode;
        req.InjSetIndex = c.index;
        StepInjSet(images, req);
        EXPECT_EQ(images.Mem3Write.CylState, c.written) << c.name;
        EXPECT_EQ(req.Mem3WriteCountdown == 1.0, c.armed) << c.name;
        EXPECT_EQ(req.InjSetMode == 0 && req.InjSetState == -1, c.finished) << c.name;
    }
}

// The count is stored without a countdown: the step writes it, also the count the ECU
// already has (chosen back after another), and arms nothing for a count not edited.
TEST(StepInjSet, APendingCylinderCountArmsTheWrite) {
    for (const qint16 chosen : {qint16(5), qint16(4), qint16(-1)}) {
        EcuImages images;
        EcuRequests req;
        // Fuel 1 with the key on is the table's case where the step itself arms nothing, so any
        // arm here comes from the pending count alone.
        images.Mem2Data.FuelState = 1;
        images.Mem1Data.StatusKey = 1;
        images.Mem3Data.Cilindri = 4;
        images.Mem3Write.Cilindri = chosen;
        req.InjSetMode = 1;
        req.InjSetState = 3;
        StepInjSet(images, req);
        // Both 5 and 4 arm the write, even though 4 is the count already read, while -1 (no edit)
        // does not. The step stays in mode 1 in every case.
        EXPECT_EQ(req.Mem3WriteCountdown == 1.0, chosen > -1) << chosen;
        EXPECT_EQ(req.InjSetMode, 1);
    }
}

} // namespace
