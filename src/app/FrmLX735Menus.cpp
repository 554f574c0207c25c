// The File and ? menus of the main window (parameter files, help, About) and the start
// of the operating-point log.

#include "app/EditTexts.h"
#include "app/FrmLX735.h"
#include "app/FrmStartUp.h"
#include "app/GuideOpener.h"
#include "app/LinkLogRestart.h"
#include "app/ProgramContext.h"
#include "ecudata/FirmwareImage.h"
#include "ecudata/ParamFile.h"
#include "ecudata/PointLog.h"
#include "support/Clock.h"
#include "support/FileRoutines.h"
#include "support/Lingue.h"
#include "support/MessageBox.h"
#include "support/OwnTexts.h"
#include "support/ProgramTexts.h"
#include "ui/CommonDialog.h"
#include "ui/Controls.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QUrl>

namespace app {

namespace {

const QString ParamFileFilter = QStringLiteral("Mod Files (*.var)|*.var|");
constexpr int TabLambda = 4;

const support::OwnSection HelpOwn{
    QStringLiteral("[Help]"),
    {
        QStringLiteral("The guide %1 cannot be found. Install the program again to restore it; "
                       "it opens with a PDF viewer."),
        QStringLiteral("The guide %1 could not be opened. Install a PDF viewer, or open the file "
                       "with the one you have."),
        QStringLiteral("The guide %1 cannot be opened: the desktop's opener xdg-open is not "
                       "installed. Install the package xdg-utils, or open the file with a PDF "
                       "viewer."),
    }};
const QString& HelpSection = HelpOwn.Marker();
const QStringList& HelpTexts = HelpOwn.English();
enum HelpText { HelpMissing, HelpNotOpened, HelpNoOpener };

QString HelpMessage(const ProgramContext& ctx, HelpText entry, const QString& file) {
    return support::SectionTexts(ctx.ObjLingue, HelpSection, HelpTexts)
        .value(entry)
        .arg(QDir::toNativeSeparators(file));
}

// After a break a file is never a mix of the blocks read before it and after it: while
// a block is still to be read again, the save is refused, naming the blocks. Nor does it
// carry the pending edits into another ECU's values before the installer answered whether
// they go into it.
bool RefuseSaveDuringReread(ProgramContext& ctx) {
    const ecudata::BreakCheck& check = ctx.Images.Break;
    if (!check.checking || (!check.AnyStale() && !check.asking)) {
        return false;
    }
    const QString message =
        check.AnyStale() ? SaveBeforeRereadText(ctx, check) : SaveBeforeAnswerText(ctx);
    support::MsgBox(message, support::vbExclamation, ctx.Texts.AppTitle);
    ctx.Comm().LoadWDogSend();
    return true;
}

// A break heard while the file dialog stood (breaks: the check's count of the breaks settled
// when it opened): the name was given for the ECU read before it. Once another ECU has
// answered since, or while the one answering is not yet compared, nothing is saved: the
// installer is told why.
bool RefuseSaveAcrossBreak(ProgramContext& ctx, quint64 breaks) {
    const ecudata::BreakCheck& check = ctx.Images.Break;
    if (check.serial == breaks || (!check.checking && check.otherEcuSerial <= breaks)) {
        return false;
    }
    support::MsgBox(SaveAcrossBreakText(ctx), support::vbExclamation, ctx.Texts.AppTitle);
    ctx.Comm().LoadWDogSend();
    return true;
}

} // namespace

QString FrmLX735::ChooseParamFile() {
    const QString path =
        ui::ShowFileDialog(this, {ui::FileDialogAction::Open, ctx_.AppFolder, ParamFileFilter, 1});
    // The dialog may have stood open longer than the reply deadline.
    ctx_.Comm().LoadWDogSend();
    return path;
}

void FrmLX735::MnuFileLoadConf_Click() {
    // The timers send the file (or load it off-line) and clear it; one at a time.
    if (ctx_.ParamFilePending.isEmpty()) {
        ctx_.QueueParamFile(ChooseParamFile());
    }
}

void FrmLX735::MnuFileSaveConf_Click() {
    QCoreApplication::processEvents();
    if (RefuseSaveDuringReread(ctx_)) {
        return;
    }
    // Before the ECU's blocks are read the images hold placeholders, not settings.
    if (!ctx_.Images.Blocks.SettingsRead()) {
        support::MsgBox(SaveNotReadText(ctx_), support::vbExclamation, ctx_.Texts.AppTitle);
        ctx_.Comm().LoadWDogSend();
        return;
    }
    if (sstMain_->currentIndex() == TabLambda) {
        // Leaving the Lambda page's grid commits an edit still open in it.
        cmbSwtchLambda_->setFocus();
    }
    // A check under way as the dialog opens settles while it stands.
    const ecudata::BreakCheck& check = ctx_.Images.Break;
    const quint64 breaks = check.serial - (check.checking ? 1 : 0);
    const QString file =
        ui::ShowFileDialog(this, {ui::FileDialogAction::Save, ctx_.AppFolder, ParamFileFilter, 1});
    ctx_.Comm().LoadWDogSend();
    // The poll goes on while the dialog stands: a break may have come meanwhile.
    if (file.isEmpty() || RefuseSaveDuringReread(ctx_) || RefuseSaveAcrossBreak(ctx_, breaks)) {
        return;
    }
    // The file takes the pending edits without consuming them: they still reach the ECU.
    ecudata::EcuModel model = ctx_.Model();
    const ecudata::ParamFileInfo info{ReleaseText, ctx_.Texts.AppTitle,
                                      LocaleGeneralDate(QDateTime::currentDateTime())};
    if (ecudata::SaveParamFile(file, model, info, ctx_.DecimalSep)) {
        // The caption names the file saved; saved off-line, only while the program stays
        // off-line, as a file loaded off-line: the ECU holds something else.
        const bool offLine = ctx_.Comm().ComState() == COM_STOP;
        ctx_.OffLineFile = offLine ? file : QString();
        ctx_.OffLineFileUnsent = false;
        setWindowTitle(ctx_.Texts.AppTitle + " - " + ReleaseText + " - [" + file + "]");
    }
}

void FrmLX735::MnuInfoHelp_Click() {
    QCoreApplication::processEvents();
    const QString help = ctx_.AppFolder + "/LNG/help.pdf";
    // Told on every press: the installer may have installed a viewer since the last one.
    const auto tell = [this, help](HelpText text) {
        support::MsgBox(HelpMessage(ctx_, text, help), support::vbExclamation, ctx_.Texts.AppTitle);
        ctx_.Comm().LoadWDogSend();
    };
    if (!support::IsFilePresent(help)) {
        tell(HelpMissing);
        return;
    }
    OpenGuide(help, *this, [tell](GuideOpening opening) {
        if (opening != GuideOpening::Opened) {
            tell(opening == GuideOpening::NoOpener ? HelpNoOpener : HelpNotOpened);
        }
    });
}

void FrmLX735::MnuInfoAbout_Click() {
    QCoreApplication::processEvents();
    support::WinVerInfo os;
    support::GetWindowsVersion(os);
    ClsComm& comm = ctx_.Comm();
    ecudata::LoadFirmwareInfo(comm);
    if (!frmStartUp_) {
        frmStartUp_ = new FrmStartUp(ctx_, this);
    }
    frmStartUp_->ShowVersions(VersionText(comm, os), OfferFirmwareUpdate(comm));
    frmStartUp_->show();
    frmStartUp_->raise();
    frmStartUp_->activateWindow();
}

void FrmLX735::StartLogPoint() {
    const QDateTime now = QDateTime::currentDateTime();
    const QString copyName = ecudata::LogPointCopyName(now.date(), LocaleTimeText(now.time()));
    const double start = support::GetTimeUsec();
    // The header as the link log's, without the quotes.
    const QString header = LinkLogHeader(start, ctx_.Texts.AppTitle, now);
    QString why;
    if (!ecudata::StartLogPoint(ctx_.AppFolder, ctx_.PointLog, start, header, copyName, &why)) {
        support::MsgBox(support::Text(support::ProgramText::PointLogNotStarted)
                            .arg(ecudata::LogPointPath(ctx_.AppFolder), why),
                        support::vbExclamation, ctx_.Texts.AppTitle);
    }
}

} // namespace app
