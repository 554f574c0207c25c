/*
 * Collects one number and an operation in a modal dialog built from EnterValueDesign, leaving them
 * in Result and Oper. The confirm path, CmdRet_Click, validates the text through CheckEnterValue,
 * shows its message and clears the box on failure, and stores the value and accepts on success.
 * Key releases on the text box normalise the decimal separator and confirm on Enter, and any key
 * release on the button confirms. reject clears both results unless a confirm already took place.
 * TellValueLimited stands apart and reports a value clamped to the cells' volt range.
 */
#include "emulation/FrmEnterValueLambda.h"

#include "app/CalibrationTexts.h"
#include "app/ProgramContext.h"
#include "emulation/EmulaDesign.h"
#include "support/Conversions.h"
#include "support/Lingue.h"
#include "support/MessageBox.h"
#include "ui/Controls.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace emulation {

FrmEnterValueLambda::FrmEnterValueLambda(app::ProgramContext& context, QWidget* owner,
                                         CellMode mode)
    : QDialog(owner), ctx_(context), mode_(mode) {
    setObjectName("FrmEnterValueLambda");
    setWindowTitle(context.Texts.AppTitle);
    setModal(true);
    setFixedSize(ui::ToPixels(3600), ui::ToPixels(2160));
    ui::ControlBuilder builder(*this);
    builder.Build(EnterValueDesign());
    // Option buttons 0 to 2, read by CheckedOper as operations 1 to 3.
    opt_ = ui::BindArray<QRadioButton>(*this, "OptTipoOper", 0, 3);
    txtValue_ = &ui::Bind<QLineEdit>(*this, "TxtValue");
    cmdRet_ = &ui::Bind<QPushButton>(*this, "CmdRet");
    // Without auto-default, Enter does not press the button; the text box's release handler
    // confirms instead.
    cmdRet_->setAutoDefault(false);
    txtValue_->installEventFilter(this);
    cmdRet_->installEventFilter(this);
    connect(cmdRet_, &QPushButton::clicked, this, [this] { CmdRet_Click(); });

    // Form_Load: every opening starts here, the dialog being made anew each time.
    CaricaLingua();
    Result = 0;
    txtValue_->setFocus();
    // Selects the first character, so typing replaces it.
    txtValue_->setSelection(0, 1);
    Oper = OperAbsolute;
    opt_[2]->setChecked(true);
}

void FrmEnterValueLambda::CaricaLingua() {
    const QStringList texts = support::SectionTexts(ctx_.ObjLingue, "[Frm_EnterValue]", 3);
    for (int i = 0; i < 3; ++i) {
        opt_[i]->setText(texts.value(i));
    }
}

// The first checked option wins: opt_[1] checked gives 2.
int FrmEnterValueLambda::CheckedOper(int otherwise) const {
    for (int i = 0; i < int(opt_.size()); ++i) {
        if (opt_[i]->isChecked()) {
            return i + 1;
        }
    }
    return otherwise;
}

bool FrmEnterValueLambda::ValidateValueText() {
    const QString text = txtValue_->text();
    // With no option checked, the text is checked as for OperLinear.
    const int message = CheckEnterValue(text, CheckedOper(OperLinear), ctx_.DecimalSep);
    if (message == 0) {
        return true;
    }
    if (message == 1) {
        // Message 1 gets the critical icon under the dialog's title; any other code shows MsgEmula
        // at that index with only an OK button.
        support::MsgBox(ctx_.Texts.MsgEmula[1], support::vbCritical, windowTitle());
    } else {
        support::MsgBox(ctx_.Texts.MsgEmula[message], support::vbOKOnly, ctx_.Texts.AppTitle);
    }
    if (!text.isEmpty()) {
        txtValue_->clear();
    }
    return false;
}

void FrmEnterValueLambda::CmdRet_Click() {
    if (!ValidateValueText()) {
        Result = 0;
        // The dialog stays open, but until a later confirm succeeds the results read as cancelled.
        Oper = OperCancelled;
        return;
    }
    // Keeps the previous Oper when no option is checked.
    Oper = CheckedOper(Oper);
    Result = support::LocaleNumber(txtValue_->text(), ctx_.DecimalSep).value_or(0.0);
    // Set before accept so that reject and the key filter leave the results alone from now on.
    confirmed_ = true;
    accept();
}

void TellValueLimited(const app::ProgramContext& ctx, double value, CellMode mode) {
    const std::optional<double> taken = ClampedAbsoluteVolts(value, mode);
    // No value means the value fits, and no box is shown.
    if (!taken) {
        return;
    }
    const auto [low, high] = CellVoltRange(mode.lambdaIndex);
    const QString& sep = ctx.DecimalSep;
    support::MsgBox(app::TextOf(ctx, app::CalibrationText::ValueLimited)
                        .arg(support::GeneralNumberText(low, sep),
                             support::GeneralNumberText(high, sep),
                             support::GeneralNumberText(*taken, sep)),
                    support::vbInformation, ctx.Texts.AppTitle);
}

void FrmEnterValueLambda::reject() {
    // Esc and the close button: both results cleared.
    if (!confirmed_) {
        Result = 0;
        Oper = OperCancelled;
    }
    QDialog::reject();
}

bool FrmEnterValueLambda::eventFilter(QObject* watched, QEvent* event) {
    // Only key releases are handled, and none after a confirm.
    if (event->type() != QEvent::KeyRelease || confirmed_) {
        return QDialog::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == cmdRet_) {
        CmdRet_Click();
        return true;
    }
    if (watched == txtValue_ && !txtValue_->text().isEmpty()) {
        // setText moves the caret to the end, so its place is saved and restored.
        const int caret = txtValue_->cursorPosition();
        const QString normal = NormaliseSeparator(txtValue_->text(), ctx_.DecimalSep);
        if (normal != txtValue_->text()) {
            txtValue_->setText(normal);
            txtValue_->setCursorPosition(caret);
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && ValidateValueText()) {
            cmdRet_->setFocus();
            CmdRet_Click();
        }
        // Every release on a non-empty box is consumed here.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FrmEnterValueLambda::keyPressEvent(QKeyEvent* event) {
    // Enter belongs to the text box's own check, not to a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter presses are dropped; the release reaches the text box's filter, which does the
        // check.
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace emulation
