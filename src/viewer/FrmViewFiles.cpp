// The viewer's files and paging: loading a link log (a page at a time when large) or a
// formatted log, saving the recording's log, the text export, the settings file, and
// the page buttons.

#include "app/ProgramContext.h"
#include "platform/FileCopy.h"
#include "support/Conversions.h"
#include "support/Cursor.h"
#include "support/MessageBox.h"
#include "support/ProgramTexts.h"
#include "ui/CommonDialog.h"
#include "ui/Controls.h"
#include "viewer/FormattedLog.h"
#include "viewer/FrmView.h"
#include "viewer/FrmViewDesign.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace viewer {

namespace {

const QString OpenFilter = "View Files  (*.vfl)|*.vfl|Text Files  (*.txt)|*.txt";
const QString SaveFilter = "View Files  (*.vfl)|*.vfl|";
const QString ExportFilter = "Mod Files (*.txt)|*.txt|";

// Lets the busy bar and the link run during a long load, without the installer's input
// starting another command inside it.
void LetEventsRun() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString NoSamplesText(const QString& path) {
    return support::Text(support::ProgramText::ViewerNoSamples).arg(path);
}

} // namespace

void FrmView::SetSourcePath(const QString& path) {
    // A page position belongs to its file; reloads and page steps keep it.
    if (path != SourcePath) {
        PagePos = 1;
    }
    SourcePath = path;
}

void FrmView::SetCaptionSource(const QString& source) {
    captionSource_ = source;
    QString caption = QString(WindowCaption) + "[" + source + "]";
    if (skipped_ > 0) {
        caption += " - " + support::Text(support::ProgramText::ViewerSkipped).arg(skipped_);
    }
    setWindowTitle(caption);
}

void FrmView::Warn(const QString& text) {
    support::MsgBox(text, support::vbExclamation, "View");
}

// The source's page in the given direction, loaded and drawn; toStart puts the slider
// back to the start of the data. A file refused leaves the picture as it was.
bool FrmView::LoadAndDraw(int direction, bool toStart) {
    // Loads from SourcePath, so the caller must have set it. On success the slider range is set
    // before the redraw because RedrawSignals picks its first sample from the slider's value.
    if (!LoadLogFile(SourcePath, direction)) {
        return false;
    }
    SetSliderRange(toStart);
    RedrawSignals();
    return true;
}

bool FrmView::LoadLogFile(const QString& path, int direction) {
    FileLoadBusy = true;
    LetEventsRun();
    // The guard's destructor clears FileLoadBusy and hides the busy bar on every return below,
    // including the refusals.
    struct Done {
        FrmView& v;
        ~Done() {
            v.FileLoadBusy = false;
            v.ShowLoading(false, LoadingCaption);
        }
    } done{*this};
    // Each call asks to advance the bar, which ShowLoading limits to one step per 250 ms. Every
    // 256th call also lets events run. The count starts at zero for each load.
    auto progress = [this, n = 0]() mutable {
        ShowLoading(true, LoadingCaption);
        if (++n % 256 == 0) {
            LetEventsRun();
        }
    };
    // A device or a pipe could block the probe or never end.
    if (const QString refusal = OutsideFileRefusal(path); !refusal.isEmpty()) {
        Warn(refusal);
        return false;
    }
    // A file of neither kind falls through to the no-samples warning and is refused.
    switch (ProbeLogKind(path)) {
    case LogKind::LinkLog:
        return TakeLinkLog(path, direction, progress);
    case LogKind::FormattedLog:
        return TakeFormattedLog(path, progress);
    case LogKind::None:
        break;
    }
    Warn(NoSamplesText(path));
    return false;
}

bool FrmView::TakeLinkLog(const QString& path, int direction,
                          const std::function<void()>& progress) {
    // A kgm read error is reported, but the load goes on with kgm.value. A refused number is
    // warned about together with the value used in its place.
    const LogKgm kgm = ReadLogKgm(path, ctx_.DecimalSep);
    if (!kgm.error.isEmpty()) {
        Box("CaricaCostantiRxTx_Err:" + kgm.error);
    }
    if (kgm.refused) {
        Warn(support::Text(support::ProgramText::ViewerBadKgm)
                 .arg(path, support::GeneralNumberText(*kgm.refused, ctx_.DecimalSep),
                      support::GeneralNumberText(kgm.value, ctx_.DecimalSep)));
    }
    // The load works on a copy of the scale carrying the log's K_gm. The program's own scale takes
    // that K_gm only after the load succeeds.
    ecudata::ConfigScale scale = ctx_.Scale;
    scale.K_gm = kgm.value;
    // The saved page position is reused only when the same file is loaded again. A different file
    // always starts from position 1.
    const qint64 from = path == SourcePath ? PagePos : 1;
    LinkLogLoad load = LoadLinkLog(path, from, direction, scale, progress);
    // A failed load returns before any viewer state changes, so the samples and picture shown stay
    // as they were.
    if (!load.error.isEmpty()) {
        Box("CaricaLogRxTx_Err:" + load.error);
        return false;
    }
    ctx_.Scale.K_gm = kgm.value;
    ViewSamples = std::move(load.samples);
    stored_ = ViewSamples.size();
    TimeFirst = load.TimeFirst;
    TimeLast = load.TimeLast;
    LogStartTime = load.LogStartTime;
    PagePos = load.page.PagePos;
    skipped_ = load.ChecksumErrors;
    SetSeekButtons(load.page.Paged);
    cmdSeekNext_->setEnabled(load.page.NextEnabled);
    cmdSeekPrev_->setEnabled(load.page.PrevEnabled);
    // Setting the same source again rebuilds the caption, so it shows the damaged-line count just
    // read.
    SetCaptionSource(captionSource_);
    if (ctx_.DeveloperView && load.ChecksumErrors > 0) {
        support::MsgBox("Num checksum error: " + QString::number(load.ChecksumErrors),
                        support::vbOKOnly, "View");
    }
    // An empty page still counts as taken and returns true, so the caller draws an empty picture.
    if (load.Empty) {
        Warn(support::Text(support::ProgramText::ViewerPageEmpty).arg(path));
    }
    return true;
}

bool FrmView::TakeFormattedLog(const QString& path, const std::function<void()>& progress) {
    // Unlike a link log, this leaves PagePos, LogStartTime and the seek buttons untouched. A
    // refused file changes nothing, while any other error is reported and the samples it yielded
    // are still shown.
    FormattedLogLoad load = LoadFormattedLog(path, Recording(), ctx_.DecimalSep, progress);
    if (load.refused) {
        Warn(load.error);
        return false;
    }
    if (!load.error.isEmpty()) {
        Box("LoadFormattedLog_Err: " + load.error);
    }
    ViewSamples = std::move(load.samples);
    stored_ = ViewSamples.size();
    TimeFirst = load.TimeFirst;
    TimeLast = load.TimeLast;
    // No damaged-line count comes from this load, so the caption drops any count left over from an
    // earlier link log.
    skipped_ = 0;
    SetCaptionSource(captionSource_);
    return true;
}

void FrmView::SaveRawLog() {
    ui::FileDialogRequest request{ui::FileDialogAction::Save, ctx_.AppFolder + "/SAMPLES",
                                  SaveFilter, 1};
    const QString name = ui::ShowFileDialog(this, request);
    // This runs whether the dialog was cancelled or not.
    ctx_.Comm().LoadWDogSend();
    if (name.isEmpty()) {
        ShowLoading(false, LoadingCaption);
        return;
    }
    ShowLoading(true, SavingCaption);
    QString why;
    // Copying is skipped when the chosen name is the source file itself; any other copy failure
    // ends the save.
    if (QFileInfo(name) != QFileInfo(SourcePath) &&
        !platform::CopyFileOverwrite(SourcePath, name, &why)) {
        Box("SaveRawLog_Err: " + name + ": " + why);
        ShowLoading(false, LoadingCaption);
        return;
    }
    // Only the caption names the saved file. SourcePath is unchanged, so Reload and the page
    // buttons keep reading the original.
    SetCaptionSource(name);
    if (ProbeLogKind(name) == LogKind::LinkLog) {
        const support::CursorOverride hourglass(Qt::WaitCursor);
        QString error;
        // This works on the file just saved, which is the copy unless the source itself was
        // chosen.
        if (!CleanLogRxTx(name, error)) {
            Box("CleanLogRxTx_Err: " + name + ": " + error);
        }
    }
    ShowLoading(false, LoadingCaption);
}

void FrmView::CmdOpen_Click() {
    ui::FileDialogRequest request{ui::FileDialogAction::Open, ctx_.AppFolder + "/SAMPLES",
                                  OpenFilter, 1};
    const QString name = ui::ShowFileDialog(this, request);
    // A cancelled dialog or a name that does not exist leaves everything as it was.
    if (name.isEmpty() || !QFileInfo::exists(name)) {
        return;
    }
    ShowLoading(true, LoadingCaption);
    const support::CursorOverride hourglass(Qt::WaitCursor);
    // The source, caption and picture change only once the file is taken.
    if (LoadLogFile(name, 0)) {
        // LoadLogFile ran before SetSourcePath, so TakeLinkLog compared the new name against the
        // previous source.
        SetSourcePath(name);
        SetCaptionSource(name);
        WriteOsciConfig();
        SetSliderRange(true);
        RedrawSignals();
        cmdReload_->setEnabled(true);
        cmdSaveLogOsc_->setEnabled(true);
    }
    ShowLoading(false, LoadingCaption);
}

void FrmView::CmdSeek_Click(int direction) {
    // Page steps need the source to be an existing regular file. A refused load has already
    // warned, and its result is not used here.
    if (!QFileInfo(SourcePath).isFile()) {
        return;
    }
    LoadAndDraw(direction, true);
    ShowLoading(false, LoadingCaption);
}

void FrmView::CmdReload_Click() {
    const support::CursorOverride hourglass(Qt::WaitCursor);
    // The button stays disabled for the whole reload and is enabled again even when the source no
    // longer exists.
    cmdReload_->setEnabled(false);
    ShowLoading(true, LoadingCaption);
    if (QFileInfo(SourcePath).isFile()) {
        LoadAndDraw(0, true);
    }
    ShowLoading(false, LoadingCaption);
    cmdReload_->setEnabled(true);
}

void FrmView::CmdEsporta_Click() {
    LetEventsRun();
    ui::FileDialogRequest request{ui::FileDialogAction::Save, ctx_.AppFolder + "/SAMPLES",
                                  ExportFilter, 1};
    const QString name = ui::ShowFileDialog(this, request);
    if (name.isEmpty()) {
        return;
    }
    std::array<QString, 8> names;
    for (int c = 0; c < 8; ++c) {
        // The export's column names are the channel texts as they stand in the edit boxes.
        names[c] = txtSignal_[c]->text();
    }
    // While recording only the slots that hold a sample are written, oldest first.
    const auto order = Recording() ? TimeOrder(ViewSamples, stored_, true)
                                   : TimeOrder(ViewSamples, ViewSamples.size(), false);
    QString error;
    if (!WriteTextFile(name, ExportText(ViewSamples, order, SelInjector, names, ctx_.DecimalSep),
                       error)) {
        Box("CmdEsporta_Err: " + name + ": " + error);
    }
}

void FrmView::WriteOsciConfig() {
    QString error;
    const QString path = OsciConfigPath(ctx_.AppFolder);
    if (!viewer::WriteOsciConfig(path, Channels, ctx_.DecimalSep, error)) {
        // The path is shown with the platform's own separators.
        Box("WriteOsciConfig_Err: " + QDir::toNativeSeparators(path) + ": " + error);
    }
}

void FrmView::SetSeekButtons(bool show) {
    cmdSeekPrev_->setVisible(show);
    cmdSeekNext_->setVisible(show);
    if (show) {
        // With both page buttons shown, the slider is shifted right by one button width and
        // narrowed by two, leaving room on each side.
        ui::MoveTwips(*sldSample_, SliderLeft + SeekWidth, SliderTop, PlotWidth - 2 * SeekWidth,
                      SliderHeight);
    } else {
        ui::MoveTwips(*sldSample_, SliderLeft, SliderTop, PlotWidth, SliderHeight);
    }
}

} // namespace viewer
