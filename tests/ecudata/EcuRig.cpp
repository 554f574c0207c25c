/*
 * Runs the library's ECU code against the simulated ECU. The constructor gives the link a quick
 * port setup and a timer that drives its state machine. Connect waits for a ready link and works
 * through any open check after a break. ServeAll then serves queued requests one at a time until
 * none is left.
 */
#include "EcuRig.h"

#include "common/Wait.h"
#include "ecudata/BreakCheck.h"
#include "ecudata/CompTables.h"
#include "ecudata/RequestServer.h"
#include "link/LinkStateMachine.h"

using testing_support::WaitFor;
using namespace std::chrono_literals;

namespace ecudata_test {

namespace {

// These are the request flags ServeAll waits on, so a flag missing from this list would let
// ServeAll report done while that request is still queued.
bool AnyRequest(const ecudata::EcuRequests& r) {
    return r.ReqWriteMem3 || r.ReqWriteEmus || r.ReqWriteMem2 || r.ReqSaveFlash || r.ReqEcuMode ||
           r.ReqReadTblCor || r.ReqReadEmus || r.ReqReadMem3 || r.ReqReadDcol || r.ReqReadMem2 ||
           r.ReqReadMem1 || r.ReqReadSmplBnz || r.ReqReadSmplGas || r.ReqCancSmplBnz ||
           r.ReqCancSmplGas || r.ReqCancErr || r.ReqReadComp;
}

} // namespace

EcuRig::EcuRig(const sim::EcuConfig& config) : SimRig(config) {
    tree.Write("BIN/SetCom.ini", QuickSetCom());
    link.ReadSetCom("/BIN/SetCom.ini");
    link.Host(&host);
    scale.K_Time_Pwm_us = 0.008; // the simulated ECU's scales
    requests.FirmwareOk = true;
    AddTimer(
        1000, [] { return true; }, [this] { comm::ProcessComState(link); });
}

EcuRig::~EcuRig() {
    // Timers stop before the host is detached, so no ProcessComState call runs on a link that has
    // lost its host.
    StopTimers();
    link.Host(nullptr);
}

// After a break the identification (which the rig stands in for) and the read of every
// block again come before any write.
bool EcuRig::Connect() {
    if (!WaitFor([this] { return link.ComState() == comm::COM_READY; }, 60s)) {
        return false;
    }
    requests.FirmwareOk = true;
    // The loop runs at most 40 rounds, each serving one request and trying to settle the break
    // check. The result is false if the check is still open after them.
    for (int i = 0; i < 40 && images.Break.checking; ++i) {
        ecudata::ServeEcuRequest(link, model);
        if (ecudata::SettleAfterBreak(model, link.MemoDataCollaudo(), {})) {
            ecudata::ForgetSmagWritten(link, images);
        }
        if (!WaitFor([this] { return link.ComState() == comm::COM_READY; }, 60s)) {
            return false;
        }
        requests.FirmwareOk = true;
    }
    return !images.Break.checking;
}

bool EcuRig::ServeAll(int calls) {
    for (int i = 0; i < calls && AnyRequest(requests); ++i) {
        if (!Connect()) {
            return false;
        }
        ecudata::ServeEcuRequest(link, model);
    }
    return !AnyRequest(requests);
}

} // namespace ecudata_test
