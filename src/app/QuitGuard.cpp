#include "app/QuitGuard.h"

#include "app/ProgramContext.h"
#include "ecudata/Edits.h"

namespace app {

bool WritesPending(const ProgramContext& ctx) {
    return ecudata::EditsPending(ctx.Images, ctx.Requests) || ctx.ParamFileSending ||
           !ctx.ParamFilePending.isEmpty();
}

bool LinkUp(const ProgramContext& ctx) {
    const quint8 state = ctx.ObjComm ? ctx.ObjComm->ComState() : quint8(COM_STOP);
    // Identifying the ECU again after a break in its replies is no lost link.
    return comm::HoldsPort(state) && (ctx.Requests.FirmwareOk || ctx.Images.Break.checking);
}

namespace {

// The link can write the pending edits now.
bool CanWrite(const QuitView& view) {
    return view.linkUp && !view.writeRefused;
}

} // namespace

QuitStep QuitRequested(const QuitView& view) {
    if (view.calibrationRunning) {
        return QuitStep::AskCalibration;
    }
    if (!view.writesPending) {
        return view.calibrationEnding && view.linkUp ? QuitStep::WriteFirst : QuitStep::Quit;
    }
    return CanWrite(view) ? QuitStep::WriteFirst : QuitStep::AskQuitWithoutWriting;
}

QuitStep QuitTick(QuitPhase phase, const QuitView& view) {
    const bool linkLost = view.linkFailed || !view.linkUp;
    switch (phase) {
    case QuitPhase::Calibration:
        if (view.linkUp) {
            return view.calibrationRunning || view.calibrationEnding ? QuitStep::Wait
                                                                     : QuitStep::WriteFirst;
        }
        // The undo goes on once the link is back (a port search, a restart): it is given
        // up only when the link stays down past the wait.
        return view.linkLostForUsec >= UndoLinkWaitUsec ? QuitStep::SayCalibrationNotUndone
                                                        : QuitStep::Wait;
    case QuitPhase::Writes:
        if (view.writesPending) {
            return linkLost || !CanWrite(view) ? QuitStep::AskQuitWithoutWriting : QuitStep::Wait;
        }
        // What is left is the return to run mode after a calibration: waited for while
        // the link can carry it.
        return view.calibrationEnding && !linkLost ? QuitStep::Wait : QuitStep::Quit;
    case QuitPhase::None:
        break;
    }
    return QuitStep::Wait;
}

} // namespace app
