// Closing the program while the ECU is still owed something: the edits not yet written
// go out first, a running calibration is undone first; the installer is asked whenever
// that cannot be done.

#include "app/FrmLX735.h"
#include "app/PageServices.h"
#include "app/ProgramContext.h"
#include "support/Clock.h"
#include "support/Lingue.h"
#include "support/MessageBox.h"
#include "support/OwnTexts.h"

#include <QStringList>

namespace app {

namespace {

// The texts: the dictionary's section in the current language, these where it has none.
const support::OwnSection QuitOwn{
    QStringLiteral("[CloseProgram]"),
    {
        QStringLiteral("Writing the last changes to the ECU before closing..."),
        QStringLiteral("Some changes are not yet written to the ECU: the link to the ECU is down "
                       "or the write keeps failing. Close the program without writing them?"),
        QStringLiteral("An automatic calibration is under way. Stop it, put the ECU's settings "
                       "back as they were and close the program?"),
        QStringLiteral("The link to the ECU was lost while the calibration was being undone: the "
                       "ECU may still be in slave mode with the calibration's table. Connect "
                       "again and run the calibration or send a parameter file."),
        QStringLiteral("The link to the ECU was lost while the calibration was being undone: the "
                       "ECU may still be in slave mode with the calibration's table and with "
                       "the lambda emulation the calibration switched off. Connect again and "
                       "switch the lambda emulation back on, then run the calibration or send "
                       "a parameter file."),
    }};
const QString& QuitSection = QuitOwn.Marker();
const QStringList& QuitTexts = QuitOwn.English();
enum QuitText {
    Writing,
    AskWithoutWriting,
    AskCalibration,
    CalibrationNotUndone,
    CalibrationNotUndoneEmulationOff
};

} // namespace

void FrmLX735::RequestQuit() {
    // One quit at a time: a second close while the first writes or asks changes nothing.
    if (quitAsking_ || quitPhase_ != QuitPhase::None || ctx_.QuitRequest) {
        return;
    }
    CarryQuitStep(QuitRequested(SeeQuit()));
}

QuitView FrmLX735::SeeQuit() const {
    QuitView view;
    view.calibrationRunning = ctx_.TaraState != 0;
    view.calibrationEnding = ctx_.TaraState == 0 && timer3_.isActive();
    view.writesPending = WritesPending(ctx_);
    view.linkUp = LinkUp(ctx_);
    view.linkFailed = quitLinkLostUsec_.has_value();
    if (quitLinkLostUsec_) {
        view.linkLostForUsec = support::GetTimeUsec() - *quitLinkLostUsec_;
    }
    view.writeRefused = ctx_.Images.Blocks.AnyRefused();
    return view;
}

void FrmLX735::WatchQuitLink() {
    if (quitPhase_ != QuitPhase::None && !LinkUp(ctx_) && !quitLinkLostUsec_) {
        quitLinkLostUsec_ = support::GetTimeUsec();
    }
}

void FrmLX735::StepQuit() {
    if (quitPhase_ != QuitPhase::None && !quitAsking_ && !ctx_.QuitRequest) {
        CarryQuitStep(QuitTick(quitPhase_, SeeQuit()));
    }
}

void FrmLX735::CarryQuitStep(QuitStep step) {
    switch (step) {
    case QuitStep::Wait:
        return;
    case QuitStep::WriteFirst:
        BeginQuitPhase(QuitPhase::Writes);
        return;
    case QuitStep::Quit:
        EndQuitPhase();
        QueryUnloadFromWindow();
        return;
    case QuitStep::AskCalibration:
        if (QuitBox(AskCalibration, support::vbYesNo | support::vbQuestion) == support::vbYes) {
            services_.AbortTara();
            BeginQuitPhase(QuitPhase::Calibration);
        }
        return;
    case QuitStep::AskQuitWithoutWriting:
        EndQuitPhase();
        if (QuitBox(AskWithoutWriting, support::vbYesNo | support::vbExclamation) ==
            support::vbYes) {
            QueryUnloadFromWindow();
        }
        return;
    case QuitStep::SayCalibrationNotUndone:
        EndQuitPhase();
        // The lambda emulation is named when the calibration switched it off and has not
        // put it back.
        QuitBox(services_.TaraEmulationToPutBack() ? CalibrationNotUndoneEmulationOff
                                                   : CalibrationNotUndone,
                support::vbOKOnly | support::vbCritical);
        // Changes made while the calibration was being undone are not given up unasked.
        CarryQuitStep(WritesPending(ctx_) ? QuitStep::AskQuitWithoutWriting : QuitStep::Quit);
        return;
    }
}

void FrmLX735::BeginQuitPhase(QuitPhase phase) {
    quitPhase_ = phase;
    // The installer may still change settings (they go out before the end), but not start
    // a calibration that the close would have to wait for or leave half-done.
    services_.HoldTaraStart(true);
    // Each phase judges the link from its own start: a link the undo waited for and got
    // back carries the last writes.
    quitLinkLostUsec_.reset();
    if (!quitCursor_) {
        quitCursor_ = std::make_unique<support::CursorOverride>(Qt::WaitCursor);
    }
    closingText_ = support::SectionTexts(ctx_.ObjLingue, QuitSection, QuitTexts)[Writing];
}

void FrmLX735::EndQuitPhase() {
    quitPhase_ = QuitPhase::None;
    services_.HoldTaraStart(false);
    quitCursor_.reset();
    closingText_.clear();
}

int FrmLX735::QuitBox(int text, int style) {
    const QString prompt = support::SectionTexts(ctx_.ObjLingue, QuitSection, QuitTexts)[text];
    quitAsking_ = true;
    const int answer = support::MsgBox(prompt, style, ctx_.Texts.AppTitle);
    quitAsking_ = false;
    return answer;
}

} // namespace app
