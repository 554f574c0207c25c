#include "ecudata/FuelMode.h"

#include "ecudata/BreakCheck.h"
#include "ecudata/EcuImages.h"
#include "ecudata/EcuModel.h"
#include "ecudata/EcuRequests.h"
#include "ecudata/ParamRecords.h"
#include "ecudata/RequestServer.h"
#include "ecudata/ZoneExchange.h"
#include "link/ClsComm.h"
#include "link/Frames.h"
#include "support/Clock.h"

#include <QtGlobal>
#include <algorithm>
#include <limits>
#include <map>

namespace ecudata {

namespace {

constexpr quint8 OnGas = 3;
constexpr quint8 OnPetrol = 0;

using Moves = std::map<quint8, quint8>; // state read -> state written

class InjStep {
public:
    InjStep(EcuImages& images, EcuRequests& requests)
        : read_(images.Mem3Data.CylState), write_(images.Mem3Write.CylState), req_(requests) {}

    void Arm() { req_.Mem3WriteCountdown = 1.0; }
    void Finish() {
        req_.InjSetMode = 0;
        req_.InjSetState = -1;
    }
    quint8 Read(int cyl) const { return read_[cyl]; }

    // Moves the one cylinder by the table; the state it came from, or nothing moved.
    bool Move(int cyl, const Moves& moves, quint8& from) {
        from = read_[cyl];
        const auto it = moves.find(from);
        if (it == moves.end()) {
            return false;
        }
        write_[cyl] = it->second;
        return true;
    }

private:
    const std::array<quint8, 8>& read_;
    std::array<quint8, 8>& write_;
    EcuRequests& req_;
};

void StepOnGas(InjStep& s, const EcuRequests& r, int idx) {
    quint8 from = 0;
    switch (r.InjSetState) {
    case 0:
        // A cylinder switched on but not yet on gas (1, 2) goes off too, and one found off
        // ends the step: nothing else would, and the step would stay pending for good.
        if (s.Move(idx, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, from)) {
            s.Arm();
        }
        s.Finish();
        return;
    case 3:
        if (r.InjSetMode == 1) {
            if (s.Read(idx) == 3) {
                s.Finish();
            } else if (s.Move(idx, {{0, 1}, {1, 2}, {4, 3}}, from)) {
                s.Arm();
                if (from != 0) {
                    s.Finish();
                }
            }
            return;
        }
        {
            bool wentOn = false;
            bool wentSwitching = false;
            for (int cyl = 0; cyl < idx; ++cyl) {
                if (s.Move(cyl, {{0, 1}, {1, 2}, {4, 3}}, from)) {
                    wentOn |= from == 0;
                    wentSwitching |= from == 1;
                }
            }
            if (wentOn) {
                s.Arm();
            } else if (wentSwitching) {
                s.Arm();
                s.Finish();
            } else {
                s.Finish();
            }
        }
        return;
    case 4:
        if (s.Move(idx, {{0, 1}, {1, 2}, {3, 4}}, from)) {
            s.Arm();
            if (from == 3) {
                s.Finish();
            }
        }
        return;
    default:
        return;
    }
}

void StepOffGas(InjStep& s, const EcuRequests& r, int idx) {
    quint8 from = 0;
    if (r.InjSetState == 0) {
        if (s.Move(idx, {{1, 0}}, from)) {
            s.Arm();
        }
        s.Finish();
        return;
    }
    // Mode 4 is asked only on gas (the injector dialog refuses it otherwise): the ECU gone
    // back to petrol before it was carried out, it is dropped, not left pending for ever.
    if (r.InjSetState != 3) {
        s.Finish();
        return;
    }
    if (r.InjSetMode == 1) {
        if (s.Move(idx, {{0, 1}}, from)) {
            s.Arm();
        }
        s.Finish();
        return;
    }
    if (idx == 0) {
        return;
    }
    bool changed = false;
    for (int cyl = 0; cyl < idx; ++cyl) {
        changed |= s.Move(cyl, {{0, 1}}, from);
    }
    if (changed) {
        s.Arm();
    }
    s.Finish();
}

// The step addresses one cylinder unless it is a multi-cylinder step of state 3.
bool CountStep(const EcuRequests& r) {
    return r.InjSetState == 3 && r.InjSetMode != 1;
}

bool InRange(const EcuRequests& r) {
    return CountStep(r) ? r.InjSetIndex <= 8 : r.InjSetIndex <= 7;
}

// The count the ECU holds once the pending zone-3 write is made. The step switches no
// cylinder on at or beyond it: the count it was armed for may be lost since (an ECU back
// from its flash after a restart, another ECU answering after a break).
int CountAfterWrite(const EcuImages& images) {
    const qint16 chosen = images.Mem3Write.Cilindri;
    return chosen > -1 ? chosen : images.Mem3Data.Cilindri;
}

// A step switching its one cylinder on beyond the count.
bool BeyondCount(const EcuRequests& r, int count) {
    return !CountStep(r) && r.InjSetState != 0 && r.InjSetIndex >= count;
}

} // namespace

void StepInjSet(EcuImages& images, EcuRequests& requests) {
    InjStep step(images, requests);
    const int count = CountAfterWrite(images);
    if (!InRange(requests) || BeyondCount(requests, count)) {
        step.Finish();
        return;
    }
    const int idx = CountStep(requests) ? std::min<int>(requests.InjSetIndex, std::max(count, 0))
                                        : requests.InjSetIndex;
    const quint8 fuel = images.Mem2Data.FuelState;
    if (fuel == OnGas) {
        StepOnGas(step, requests, idx);
    } else if (fuel == OnPetrol || images.Mem1Data.StatusKey == 0) {
        StepOffGas(step, requests, idx);
    }
    // The count chosen is stored without a countdown: while its edit is pending (-1 is no
    // edit) a write takes it, also a count the ECU already has.
    if (images.Mem3Write.Cilindri > -1) {
        step.Arm();
    }
}

namespace {

constexpr int FuelPolls = 8;
constexpr double FuelPollUsec = 250000;
constexpr double RelinkWaitUsec = 3000000;

// The mode byte that switches: gas from petrol, or gas once more when the ECU went
// back to petrol by itself with cylinder 0 on; otherwise petrol.
quint8 TargetMode(const EcuImages& images) {
    const Mem2Rec& m = images.Mem2Data;
    const bool toGas =
        (m.ModeReq == OnPetrol && m.FuelState == OnPetrol) ||
        (images.Mem3Data.CylState[0] == 1 && m.ModeReq == OnGas && m.FuelState == OnPetrol);
    return toGas ? OnGas : OnPetrol;
}

// The run mode back after a switch, also when the switch failed half way: then the
// link is restarting, and the ECU is sent back once the link is up again.
support::Task<void> BackToRun(comm::ClsComm& link) {
    const double end = support::GetTimeUsec() + RelinkWaitUsec;
    while (link.ComState() != comm::COM_READY && link.ComState() != comm::COM_STOP &&
           support::GetTimeUsec() < end) {
        co_await support::Sleep(1000);
    }
    if (link.ComState() == comm::COM_READY) {
        co_await Request(link, comm::CMD_SET_ECU_RUN, QByteArray(1, '\0'));
    }
}

// The mode goes alone: zone-2 edits pending keep their own write, so that those made
// after choosing a parameter file, whose send begins with this switch, go after it.
support::Task<bool> WriteMode(comm::ClsComm& link, EcuImages& img, quint8 mode) {
    Mem2Rec modeOnly;
    ResetMem2Write(modeOnly);
    modeOnly.ModeReq = mode;
    return WriteMem2OwnTask(link, img, modeOnly);
}

// Runs the switch; False when an exchange failed. slaved: this procedure put the ECU
// into slave mode.
support::Task<bool> Switch(comm::ClsComm& link, EcuModel& model, bool& slaved) {
    EcuImages& img = model.images;
    EcuRequests& req = model.requests;
    const bool mem2 = co_await ParsedRead(link, comm::CMD_READ_MEM2, img);
    if (!mem2) {
        co_return false;
    }
    const bool mem3 = co_await ParsedRead(link, comm::CMD_READ_MEM3, img);
    if (!mem3) {
        co_return false;
    }
    const quint8 target = TargetMode(img);
    if (img.Mem2Data.EcuRunState == 0) {
        const bool toggled = co_await ToggleEcuModeTask(link, img);
        if (!toggled) {
            co_return false;
        }
        slaved = true;
        const bool read = co_await ParsedRead(link, comm::CMD_READ_MEM2, img);
        if (!read) {
            co_return false;
        }
        req.ReqSwitchFuelMode = 2;
    } else {
        req.ReqSwitchFuelMode = 3;
    }
    // The switch takes a mode asked for over, also when it fails: no later write makes it.
    img.Mem2Write.ModeReq = 255;
    const bool written = co_await WriteMode(link, img, target);
    if (!written) {
        co_return false;
    }
    if (req.ReqSwitchFuelMode != 2) {
        co_return true;
    }
    for (int i = 0; i < FuelPolls; ++i) {
        co_await support::Sleep(FuelPollUsec);
        const bool read = co_await ParsedRead(link, comm::CMD_READ_MEM2, img);
        if (!read) {
            co_return false;
        }
        if (img.Mem2Data.FuelState == target) {
            break;
        }
    }
    co_return true;
}

} // namespace

void AskFuelSwitch(EcuModel& model) {
    EcuRequests& r = model.requests;
    r.ReqSwitchFuelMode = 1;
    r.SwitchFuelBasis = model.images.Break.ActBasis();
}

bool FuelSwitchDue(EcuModel& model) {
    EcuRequests& r = model.requests;
    if (r.ReqSwitchFuelMode == 0 || WritesHeld(model)) {
        return false;
    }
    if (model.images.Break.OtherSince(r.SwitchFuelBasis)) {
        r.ReqSwitchFuelMode = 0;
        r.ActsDropped |= ActSwitchFuel;
        return false;
    }
    return true;
}

support::Task<void> SwitchFuelModeTask(comm::ClsComm& link, EcuModel& model) {
    bool slaved = false;
    co_await Switch(link, model, slaved);
    if (slaved) {
        co_await BackToRun(link);
    }
    model.requests.ReqSwitchFuelMode = 0;
}

void SwitchFuelMode(comm::ClsComm& link, EcuModel& model) {
    support::RunToEnd(SwitchFuelModeTask(link, model), std::numeric_limits<double>::infinity());
}

} // namespace ecudata
