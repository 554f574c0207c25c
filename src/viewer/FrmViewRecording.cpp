// The recording: Run and Stop, the tick that polls the live-data record into the store
// and draws it as a sweep, and the end of a recording, decoded back from the link log.

#include "app/LinkLogRestart.h"
#include "app/ProgramContext.h"
#include "ecudata/ZoneExchange.h"
#include "link/Frames.h"
#include "link/RxTxLog.h"
#include "support/Clock.h"
#include "support/Cursor.h"
#include "support/FileRoutines.h"
#include "support/MessageBox.h"
#include "support/ProgramTexts.h"
#include "support/Task.h"
#include "viewer/FrmView.h"
#include "viewer/FrmViewDesign.h"
#include "viewer/PlotPicture.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <utility>

namespace viewer {

bool FrmView::Recording() const {
    return optRun_[0]->isChecked();
}

void FrmView::OptRun_Click(int index) {
    const support::CursorOverride hourglass(Qt::WaitCursor);
    if (index == 0) {
        // A record awaited when Stop was clicked, its tick not yet come: not taken into
        // the new store.
        record_.Stop();
        StopRequest = false;
        sldSample_->hide();
        cmdReload_->setEnabled(false);
        cmdOpen_->setEnabled(false);
        cmdSaveLogOsc_->setEnabled(false);
        ShowSecDiv();
        WriteOsciConfig();
        testRecord_ = TestRecordAtStart();
        breaks_ = ctx_.Images.Break.serial;
        endedWhy_.clear();
        StartRecording();
        logWhy_.clear();
        RewriteRecordingLog();
        logEnd_ = QFileInfo(SourcePath).size();
        // The log decoded at Stop keeps its header and the whole recording.
        ctx_.Comm().RxTxLog().HoldRestart = true;
        timer1_.start();
    } else {
        StopRequest = true;
    }
    ShowLoading(false, LoadingCaption);
}

QByteArray FrmView::TestRecordAtStart() {
    // The poll's record, unless none was read yet (the viewer opened before the poll came
    // to it: it stands still now) or it predates a break.
    comm::ClsComm& link = ctx_.Comm();
    if (!link.MemoDataCollaudo().isEmpty() && !ctx_.Images.Break.testRecordStale) {
        return link.MemoDataCollaudo();
    }
    // Unread, any break ends the recording: the ECU answering after it cannot be told.
    if (!ecudata::SendRequest(link, comm::CMD_READ_DCOL_FL)) {
        return {};
    }
    return link.MemoDataCollaudo();
}

bool FrmView::RewriteRecordingLog() {
    const QString header = app::LinkLogHeader(support::GetTimeUsec(), ctx_.Texts.AppTitle,
                                              QDateTime::currentDateTime());
    const QString path = comm::RxTxLogPath(ctx_.AppFolder);
    QString why;
    if (!WriteRecordingLog(path, header, ctx_.Scale.K_gm, ctx_.DecimalSep, &why)) {
        Box("RewriteRecordingLog_Err: " + path + ": " + why);
        logWhy_ = why;
        return false;
    }
    return true;
}

void FrmView::ClearStore() {
    ViewSamples.assign(StoreSize, Mem1Rec{});
    stored_ = 0;
}

void FrmView::RestartSweep() {
    LastSample = -1;
    pctSignal_->Clear();
    ClearStore();
}

void FrmView::StartRecording() {
    SliderLock = true;
    sldSample_->setValue(0);
    SliderLock = false;
    ClearStore();
    SetSourcePath(comm::RxTxLogPath(ctx_.AppFolder));
    skipped_ = 0;
    SetCaptionSource("- - -");
    newestTickMs_.reset();
    // Only a good reply of its own exchange: with the link silent, the last poll's record
    // would show an old value at the recording's start.
    if (ecudata::SendRequest(ctx_.Comm(), comm::CMD_READ_MEM1)) {
        LastSample = 0;
        ViewSamples[0] = ctx_.Images.Mem1Data;
        stored_ = 1;
    } else {
        LastSample = -1;
    }
    pctSignal_->Clear();
}

// A tick never waits for the ECU: it starts the record's procedure, which sends the
// request and takes the record once its reply has come, and returns. While one is awaited
// the ticks do nothing, so the requests keep today's pace: one at a time, the next at the
// tick after a record is taken. Stop and the close are taken at the next tick, a record
// still awaited given up (a silent ECU's resends are the link's own to finish).
void FrmView::Timer1_Timer() {
    if (StopRequest || CloseRequest) {
        record_.Stop();
        if (StopRequest) {
            StopRecording();
        }
        if (CloseRequest) {
            timer1_.stop();
            unloaded_ = true;
            done(0);
        }
        return;
    }
    if (record_.UnderWay()) {
        return;
    }
    const support::TickScope tick;
    if (ctx_.Comm().WDogPresente()) {
        ShowLoading(true, ctx_.Texts.MsgComError);
        return;
    }
    ShowLoading(false, LoadingCaption);
    record_.Start(TakeRecord());
}

support::Task<void> FrmView::TakeRecord() {
    support::Task<bool> read = ecudata::Request(ctx_.Comm(), comm::CMD_READ_MEM1);
    const bool good = co_await std::move(read);
    if (!good || ViewSamples.size() != StoreSize) {
        co_return;
    }
    if (ctx_.Images.Break.serial != breaks_) {
        // Decoded with the constants of the ECU recorded so far: not stored until the ECU
        // answering is known to be that one.
        support::Task<void> check = CheckEcuAfterBreak();
        co_await std::move(check);
        co_return;
    }
    ++LastSample;
    ViewSamples[LastSample] = ctx_.Images.Mem1Data;
    newestTickMs_ = ctx_.Comm().ReceivedLogMs();
    stored_ = std::max(stored_, static_cast<std::size_t>(LastSample) + 1);
    DrawNewSamples(LastSample);
    // A store full before the sweep reaches the right edge wraps it early.
    if (LastSample >= static_cast<int>(StoreSize) - 1) {
        LastSample = -1;
    }
    ShowCursorValues(cursorX_);
    logEnd_ = QFileInfo(SourcePath).size();
}

support::Task<void> FrmView::CheckEcuAfterBreak() {
    breaks_ = ctx_.Images.Break.serial;
    support::Task<bool> read = ecudata::Request(ctx_.Comm(), comm::CMD_READ_DCOL_FL);
    const bool good = co_await std::move(read);
    if (!good || testRecord_.isEmpty()) {
        EndAtBreak(support::Text(support::ProgramText::ViewerEcuUnknown));
    } else if (ctx_.Comm().MemoDataCollaudo() != testRecord_) {
        EndAtBreak(support::Text(support::ProgramText::ViewerOtherEcu));
    }
    // The same ECU: the recording goes on, the break a gap in it.
}

void FrmView::EndAtBreak(const QString& why) {
    // The log keeps nothing of the ECU answering after the break: neither the picture nor a
    // saved recording decodes its records with the other ECU's constants.
    QFile log(SourcePath);
    if (logEnd_ > 0 && log.size() > logEnd_) {
        log.resize(logEnd_);
    }
    endedWhy_ = why;
    optRun_[1]->setChecked(true); // Stop, taken at the next tick
}

QString FrmView::IncompleteLogWhy() const {
    if (!logWhy_.isEmpty()) {
        return logWhy_;
    }
    if (const QString why = ctx_.Comm().RxTxLog().StoppedWhy; !why.isEmpty()) {
        return why;
    }
    // The newest sample's reply, by the ms on its log line: a slow append between that
    // line and the decode moves no time.
    const auto last = LastReplyTime(SourcePath);
    if (newestTickMs_ && (!last || *last < *newestTickMs_)) {
        return support::Text(support::ProgramText::ViewerLogBehind);
    }
    return {};
}

void FrmView::KeepSweep(const QString& why) {
    // The store in time order, the previous sweep's samples first, shown as a file is.
    Samples kept;
    for (const std::size_t i : TimeOrder(ViewSamples, stored_, true)) {
        kept.push_back(ViewSamples[i]);
    }
    if (kept.empty()) {
        kept.emplace_back();
    }
    ViewSamples = std::move(kept);
    stored_ = ViewSamples.size();
    TimeFirst = static_cast<qint32>(std::nearbyint(ClampedMs(ViewSamples.front().TimeStamp)));
    TimeLast = static_cast<qint32>(std::nearbyint(ClampedMs(ViewSamples.back().TimeStamp)));
    LogStartTime = TimeFirst;
    PagePos = 1;
    SetSeekButtons(false);
    // Reload and Save would take the log that lacks the sweep.
    SourcePath.clear();
    cmdReload_->setEnabled(false);
    cmdSaveLogOsc_->setEnabled(false);
    SetSliderRange(true);
    RedrawSignals();
    Warn(support::Text(support::ProgramText::ViewerLogIncomplete)
             .arg(comm::RxTxLogPath(ctx_.AppFolder), why));
}

void FrmView::StopRecording() {
    timer1_.stop();
    sldSample_->show();
    cmdReload_->setEnabled(true);
    cmdOpen_->setEnabled(true);
    cmdSaveLogOsc_->setEnabled(true);
    if (!endedWhy_.isEmpty()) {
        Warn(std::exchange(endedWhy_, QString()));
    }
    const QString why = IncompleteLogWhy();
    if (!why.isEmpty()) {
        KeepSweep(why);
    } else {
        if (support::MsgBox("DO YOU WANT SAVE LAST DATA?", support::vbYesNo, "View") ==
            support::vbYes) {
            ctx_.Comm().LoadWDogSend();
            SaveRawLog();
        }
        if (support::IsFilePresent(SourcePath)) {
            LoadAndDraw(0, false);
            ShowLoading(false, LoadingCaption);
        }
    }
    ctx_.Comm().RxTxLog().HoldRestart = false;
    StopRequest = false;
}

} // namespace viewer
