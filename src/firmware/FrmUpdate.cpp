/*
 * Manages the update dialog's window: building it, binding controls, the blinking background,
 * messages, the progress strip, and how Esc and closing behave. The procedure itself runs
 * elsewhere through the same members. updateState_ chooses what Esc does, busy_ and
 * waitingForLink_ decide whether Esc may act while the procedure runs, and Leave sets FirmwareOk
 * before it ends the modal loop.
 */
#include "firmware/FrmUpdate.h"

#include "app/CaptionTranslation.h"
#include "app/ProgramContext.h"
#include "ecudata/BreakCheck.h"
#include "ecudata/EcuModel.h"
#include "firmware/FlashProgramming.h"
#include "firmware/FrmUpdateDesign.h"
#include "support/Clock.h"
#include "support/FileRoutines.h"
#include "support/ProgramTexts.h"
#include "ui/ControlBuilder.h"
#include "ui/ControlLook.h"
#include "ui/Controls.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace firmware {

namespace {

constexpr int ProgressStep = 15;
constexpr double ProgressPauseUsec = 20000;
constexpr double TogglePauseUsec = 100000;
constexpr int BlinkMs = 200;

} // namespace

FrmUpdate::FrmUpdate(app::ProgramContext& context, std::function<void()> ending, QWidget* parent)
    : QDialog(parent), ctx_(context), ending_(std::move(ending)), link_(context.Comm()) {
    setObjectName("FrmUpdate");
    setWindowTitle(FrmUpdateTitle);
    setModal(true);
    BuildUpdateControls(*this);
    BindControls();
    timer1_.setInterval(BlinkMs);
    // Each 200 ms tick swaps the background between PureRed and Orange, until Leave stops the
    // timer.
    timer1_.OnTimeout([this] { Timer1_Timer(); });
    connect(cmdUpdate_, &QPushButton::clicked, this, [this] { CmdUpdate_Click(); });
    connect(cmdEsc_, &QPushButton::clicked, this, [this] { CmdEsc_Click(); });
    // BeginUpdateWindow is given a copy of the model together with the test record as the link
    // holds it when the window opens.
    ecudata::EcuModel model = ctx_.Model();
    ecudata::BeginUpdateWindow(model, link_.MemoDataCollaudo());
    // Form_Load runs before exec, so the timer is already blinking when the window first appears.
    Form_Load();
}

FrmUpdate::~FrmUpdate() {
    // ShowFrmUpdate's window lives on the stack, so this flag is cleared as soon as exec returns.
    ctx_.Images.Break.updating = false;
}

void FrmUpdate::BindControls() {
    lblRelEcu_ = &ui::Bind<QLabel>(*this, "LblRelEcu");
    lblRelFle_ = &ui::Bind<QLabel>(*this, "LblRelFle");
    lblRelEcuVal_ = &ui::Bind<QLabel>(*this, "LblRelEcu_Val");
    lblRelFleVal_ = &ui::Bind<QLabel>(*this, "LblRelFle_Val");
    lblMsg_ = &ui::Bind<QLabel>(*this, "LblMsg");
    cmdUpdate_ = &ui::Bind<QPushButton>(*this, "CmdUpdate");
    cmdEsc_ = &ui::Bind<QPushButton>(*this, "CmdEsc");
    lblBackBar_ = &ui::Bind<QLabel>(*this, "LblBackBar");
    shpBarUpDate_ = &ui::Bind<QFrame>(*this, "ShpBarUpDate");
}

void FrmUpdate::Form_Load() {
    const QString icon = ctx_.AppFolder + "/LNG/ico.img";
    if (support::IsFilePresent(icon)) {
        setWindowIcon(QIcon(icon));
    }
    app::TranslateProgramCaptions(*this);
    ShowButtons(true, true);
    ShowStrip(false);
    cmdUpdate_->setEnabled(true);
    // State 0 makes Esc ask before leaving, rather than leave at once.
    updateState_ = 0;
    lblRelEcu_->setText(ctx_.Texts.MsgUpdate[2]);
    lblRelFle_->setText(ctx_.Texts.MsgUpdate[3]);
    SetMessage(ctx_.Texts.MsgUpdate[4]);
    ShowIdentities();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // The window is centred on the primary screen's geometry; without a primary screen it
        // stays where it is.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    timer1_.start();
}

void FrmUpdate::ShowIdentities() {
    lblRelEcuVal_->setText(link_.FirmwareEcuVersStr() + " - " + link_.FirmwareEcuDataStr());
    lblRelFleVal_->setText(link_.FirmwareFleVersStr() + " - " + link_.FirmwareFleDataStr());
}

void FrmUpdate::Timer1_Timer() {
    ui::SetBackColor(*this, ui::BackColor(*this) == PureRed ? Orange : PureRed);
}

void FrmUpdate::CmdEsc_Click() {
    // The procedure runs inside Next's handler: leaving now would close the window under
    // it, with the flash perhaps half written. Only its wait for the link can be left,
    // by the procedure itself.
    if (busy_) {
        // The flag stays set once raised, so a press while waiting for the link is not lost when
        // the wait ends.
        leaveWhileWaiting_ = leaveWhileWaiting_ || waitingForLink_;
        return;
    }
    // State 4 follows a finished or abandoned flash and leaves with FirmwareOk true or false as
    // set, while state 5 follows the question or another ECU and leaves with false.
    if (updateState_ == 4) {
        Leave(true);
    } else if (updateState_ == 5) {
        Leave(false);
    } else {
        LeaveAsked();
    }
}

void FrmUpdate::LeaveAsked() {
    SetMessage("\r\n" + ctx_.Texts.MsgUpdate[1] + "\r\n\r\n");
    // Setting state 5 here makes the next Esc press leave without the update.
    updateState_ = 5;
    cmdUpdate_->setVisible(false);
}

// While the block writes wait for the link the message says so, and Esc takes the
// strip's place.
void FrmUpdate::ShowLinkDown(bool down) {
    waitingForLink_ = down;
    if (down) {
        // The message is saved so that the end of the wait can put it back unchanged.
        messageBeforeLinkDown_ = lblMsg_->text();
        SetMessage(support::Text(support::ProgramText::UpdateLinkDown));
    } else {
        SetMessage(messageBeforeLinkDown_);
    }
    ShowStrip(!down);
    // Next stays hidden both while the link is down and after it returns.
    ShowButtons(false, down);
}

void FrmUpdate::Leave(bool firmwareOk) {
    // FirmwareOk is set before done() so that it is already in place when exec returns.
    ctx_.Requests.FirmwareOk = firmwareOk;
    // The ending callback runs only when leaving without an update, and only if one was given.
    if (!firmwareOk && ending_) {
        ending_();
    }
    timer1_.stop();
    done(firmwareOk ? QDialog::Accepted : QDialog::Rejected);
}

// The title bar's close button acts as Esc; the Esc key does nothing.
void FrmUpdate::closeEvent(QCloseEvent* event) {
    event->ignore();
    // While Esc is hidden, for example during the flash strip, the close button does nothing at
    // all.
    if (!cmdEsc_->isHidden()) {
        CmdEsc_Click();
    }
}

void FrmUpdate::reject() {}

void FrmUpdate::SetMessage(const QString& text) {
    lblMsg_->setText(text);
}

void FrmUpdate::SetPhase(const QString& caption) {
    lblBackBar_->setText(caption);
    // Every caption is logged, including a repeated one, so PhaseLog shows the phases in order.
    phaseLog_.append(caption);
}

void FrmUpdate::SetBarWidth(double twips) {
    // The width is kept as a double so that ProgressRun's steps add up without rounding; only the
    // control gets the integer value.
    barWidth_ = twips;
    ui::SetWidthTwips(*shpBarUpDate_, static_cast<int>(twips));
}

void FrmUpdate::ProgressRun() {
    // Ten steps of 15 twips with 20 ms pauses widen the bar by 150 twips over about 200 ms.
    for (int i = 0; i < 10; ++i) {
        SetBarWidth(barWidth_ + ProgressStep);
        support::PauseUsec(ProgressPauseUsec);
    }
}

void FrmUpdate::ToggleBar(int times) {
    for (int i = 0; i < times; ++i) {
        // Each call flips the bar's visibility, so an odd count leaves it the other way from how
        // it started.
        shpBarUpDate_->setVisible(shpBarUpDate_->isHidden());
        support::PauseUsec(TogglePauseUsec);
    }
}

void FrmUpdate::ShowButtons(bool next, bool esc) {
    cmdUpdate_->setVisible(next);
    cmdEsc_->setVisible(esc);
}

void FrmUpdate::ShowStrip(bool shown) {
    lblBackBar_->setVisible(shown);
    shpBarUpDate_->setVisible(shown);
}

void ShowFrmUpdate(app::ProgramContext& context, std::function<void()> ending) {
    FrmUpdate window(context, std::move(ending));
    window.exec();
}

} // namespace firmware
