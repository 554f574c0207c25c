/*
 * The expert settings dialog: check boxes that set bits in zone 2's flags and in zone 3's expert
 * flags, and lists that write zone-3 numeric fields through the context's model. The constructor
 * builds the controls from the design, binds them and wires each handler behind Editable, so a
 * control acts only once the zones it edits have been read. A 500 ms timer and each activation
 * refill the dialog through Fill, which reloads the lists from ctx_.Scale and selects the shown
 * values. Every handler returns early while filling_ is set, so refills and the dialog's own
 * corrective changes write nothing. A hidden password box, toggled by Ctrl+Shift+Alt+X, decides
 * whether the expert-only controls are visible.
 */
#include "settings/FrmSetExpert.h"

#include "app/FrmLX735.h"
#include "app/ProgramContext.h"
#include "ecudata/Edits.h"
#include "settings/ConfigLists.h"
#include "settings/DialogDesigns.h"
#include "settings/ExpertFlags.h"
#include "settings/ZoneReads.h"
#include "support/Conversions.h"
#include "support/Cursor.h"
#include "support/FileRoutines.h"
#include "support/Lingue.h"
#include "support/MessageBox.h"
#include "ui/ControlBuilder.h"
#include "ui/DialogIcon.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace settings {

namespace {

// Bits of zone 2's Flags byte as the boxes read and write them.
constexpr quint8 FlagAdaptivity = 0x01;
constexpr quint8 FlagDiagnosis = 0x04;
constexpr quint8 FlagReturnBenz = 0x08;
constexpr quint8 FlagRpmFromWire = 0x40; // the box shows it inverted
// Set when the rpm-doubling box is ticked; CHK_RPMx1x2_Click also picks RpmClock from it.
constexpr quint8 FlagRpmClockHalf = 0x80;

// Caption order after "[FrmSetExpert]", then after "[New_Functions]".
const char* const ExpertCaptions[] = {"ChkMinRpmAbil", "LblMinPowerSol", "LblMinPowerSoh",
                                      "LblMaxpower",   "LblPressSens",   "LblTempSens",
                                      "LblRpmHyst",    "ChkAbilAdat",    "ChkAbilDiag",
                                      "ChkReturnBenz", "LblMaxPowerTinj"};

} // namespace

// The filter installed on each built control sends key releases to Form_KeyUp, so the password
// hotkey works whichever control has focus.
FrmSetExpert::FrmSetExpert(app::ProgramContext& context, app::FrmLX735& window)
    : QWidget(&window, Qt::Dialog), ctx_(context) {
    setObjectName("FrmSetExpert");
    setWindowTitle("Expert");
    resize(ui::ToPixels(6000), ui::ToPixels(6240));
    ui::ControlBuilder builder(*this);
    for (QWidget* control : builder.Build(ExpertDesign())) {
        control->installEventFilter(this);
    }
    BindControls();
    // Bound on the main window, not the dialog: the page's change-over rpm, read when the rpm
    // doubling changes.
    cmbSwtchRpm_ = &ui::Bind<QComboBox>(window, "CmbSwtchRpm");
    txtPw_->setVisible(false);
    lblPw_->setVisible(false);
    WireHandlers();
    // A read that lands while the dialog is open refills it.
    timer1_.setInterval(500);
    timer1_.OnTimeout([this] { Timer1_Timer(); });
    timer1_.start();
}

// Fill clears and reloads every list, so it waits while a list's drop-down is open, and runs only
// when the read count differs from the one last shown.
void FrmSetExpert::Timer1_Timer() {
    if (isVisible() && ZoneReads(ctx_.Images) != shownReads_ && !ListOpen()) {
        Fill();
    }
}

// Fills editors_ with each control and the zones it edits (zone 2 first, zone 3 second), which is
// what Editable and Fill's enabling go by.
void FrmSetExpert::BindControls() {
    const std::pair<QCheckBox**, const char*> boxes[] = {
        {&chkAbilAdat_, "ChkAbilAdat"},     {&chkAbilDiag_, "ChkAbilDiag"},
        {&chkReturnBenz_, "ChkReturnBenz"}, {&chkMinRpmAbil_, "ChkMinRpmAbil"},
        {&chkFiloRpm_, "CHK_FiloRPM"},      {&chkRpmX1X2_, "CHK_RPMx1x2"},
    };
    for (const auto& [box, name] : boxes) {
        *box = &ui::Bind<QCheckBox>(*this, name);
    }
    const std::pair<QComboBox**, const char*> combos[] = {
        {&cmbRpmLow_, "CmbRpmLow"},           {&cmbRpmHight_, "CmbRpmHight"},
        {&cmbMaxPowerSoh_, "CmbMaxPowerSoh"}, {&cmbTInjMaxPower_, "CmbTInjMaxPower"},
        {&cmbTypSensTemp_, "CmbTypSensTemp"}, {&cmbTypSensMap_, "CmbTypSensMap"},
        {&cmbIsteresi_, "CmbIsteresi"},
    };
    for (const auto& [combo, name] : combos) {
        *combo = &ui::Bind<QComboBox>(*this, name);
    }
    // The zone-2 boxes; return to petrol and the minimum rpm set each other across the zones,
    // as the rpm doubling takes the change-over rpm of zone 3.
    editors_ = {{chkAbilAdat_, true, false},  {chkAbilDiag_, true, false},
                {chkFiloRpm_, true, false},   {chkReturnBenz_, true, true},
                {chkMinRpmAbil_, true, true}, {chkRpmX1X2_, true, true}};
    // Every list edits zone 3 only.
    for (QComboBox* combo : {cmbRpmLow_, cmbRpmHight_, cmbMaxPowerSoh_, cmbTInjMaxPower_,
                             cmbTypSensTemp_, cmbTypSensMap_, cmbIsteresi_}) {
        editors_.push_back({combo, false, true});
    }
    txtPw_ = &ui::Bind<QLineEdit>(*this, "TxtPw");
    lblPw_ = &ui::Bind<QLabel>(*this, "LblPw");
    // Shown only when the password box holds the expert password.
    for (const char* name : {"LblPressSens", "CmbTypSensMap", "ChkAbilAdat", "FrameSeparatore"}) {
        expertOnly_.push_back(&ui::Bind<QWidget>(*this, name));
    }
    // Kept in ExpertCaptions order, so LoadExpertCaptions' i-th text lands on the i-th name.
    for (const char* name : ExpertCaptions) {
        captioned_.push_back(&ui::Bind<QWidget>(*this, name));
    }
}

// toggled and currentIndexChanged also fire on changes made in code, so each handler also checks
// filling_ itself.
void FrmSetExpert::WireHandlers() {
    const std::pair<QCheckBox*, void (FrmSetExpert::*)()> boxes[] = {
        {chkAbilAdat_, &FrmSetExpert::ChkAbilAdat_Click},
        {chkAbilDiag_, &FrmSetExpert::ChkAbilDiag_Click},
        {chkReturnBenz_, &FrmSetExpert::ChkReturnBenz_Click},
        {chkFiloRpm_, &FrmSetExpert::CHK_FiloRPM_Click},
        {chkRpmX1X2_, &FrmSetExpert::CHK_RPMx1x2_Click},
        {chkMinRpmAbil_, &FrmSetExpert::ChkMinRpmAbil_Click},
    };
    for (const auto& [box, handler] : boxes) {
        connect(box, &QCheckBox::toggled, this, [this, box, handler] {
            if (Editable(box)) {
                (this->*handler)();
            }
        });
    }
    const std::pair<QComboBox*, void (FrmSetExpert::*)()> combos[] = {
        {cmbIsteresi_, &FrmSetExpert::CmbIsteresi_Click},
        {cmbMaxPowerSoh_, &FrmSetExpert::CmbMaxPowerSoh_Click},
        {cmbTInjMaxPower_, &FrmSetExpert::CmbTInjMaxPower_Click},
        {cmbRpmLow_, &FrmSetExpert::CmbRpmLow_Click},
        {cmbRpmHight_, &FrmSetExpert::CmbRpmHight_Click},
        {cmbTypSensTemp_, &FrmSetExpert::CmbTypSensTemp_Click},
        {cmbTypSensMap_, &FrmSetExpert::CmbTypSensMap_Click},
    };
    for (const auto& [combo, handler] : combos) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, handler](int index) {
            // An index of -1 comes from clearing a list or selecting nothing and is never written.
            if (index >= 0 && Editable(combo)) {
                (this->*handler)();
            }
        });
    }
}

// True when every zone the control edits has been read; chkReturnBenz_, for example, needs both
// zone 2 and zone 3. A control not in editors_ counts as editable.
bool FrmSetExpert::Editable(const QWidget* control) const {
    const ecudata::BlockStates& blocks = ctx_.Images.Blocks;
    for (const Editor& e : editors_) {
        if (e.control == control) {
            return (!e.mem2 || blocks.Read(ecudata::EditBlock::Mem2)) &&
                   (!e.mem3 || blocks.Read(ecudata::EditBlock::Mem3));
        }
    }
    return true;
}

// True while any list's drop-down view is visible.
bool FrmSetExpert::ListOpen() const {
    for (const Editor& e : editors_) {
        if (const auto* combo = qobject_cast<const QComboBox*>(e.control);
            combo && combo->view()->isVisible()) {
            return true;
        }
    }
    return false;
}

// Form_Load runs only when the dialog was hidden, so reopening resets captions and password while
// raising an open dialog does not; Form_Activate then refills it.
void FrmSetExpert::ShowModeless() {
    if (isHidden()) {
        Form_Load();
    }
    show();
    raise();
    activateWindow();
    Form_Activate();
}

// Texts fewer than the names leave the remaining captions as they are; the three new-function
// texts are applied only when all three are present.
void FrmSetExpert::LoadExpertCaptions() {
    const QStringList texts = support::SectionTexts(ctx_.ObjLingue, "[FrmSetExpert]", 11);
    for (int i = 0; i < texts.size(); ++i) {
        ui::SetCaption(captioned_[size_t(i)], texts[i]);
    }
    const QStringList more = support::SectionTexts(ctx_.ObjLingue, "[New_Functions]", 3);
    if (more.size() == 3) {
        ui::SetCaption(chkFiloRpm_, more[0]);
        ui::SetCaption(chkRpmX1X2_, more[1]);
        MsgExpertOnGas = more[2];
    }
}

// The password box is prefilled with PassWord01 in the developer view, else PassWord00, and
// ApplyPassword shows the expert controls accordingly.
void FrmSetExpert::Form_Load() {
    ui::LoadDialogIcon(*this, ctx_.AppFolder);
    LoadExpertCaptions();
    txtPw_->setText(ctx_.DeveloperView ? ctx_.Scale.PassWord01 : ctx_.Scale.PassWord00);
    ApplyPassword();
}

// Expert mode needs an exact match with PassWord01.
void FrmSetExpert::ApplyPassword() {
    const bool expert = txtPw_->text() == ctx_.Scale.PassWord01;
    for (QWidget* control : expertOnly_) {
        control->setVisible(expert);
    }
}

// The hotkey needs at least Shift, Ctrl and Alt held; the label follows the box's new visibility,
// and the key is consumed. Any other key release in the password box recenters the dialog, and
// Enter there also applies the password.
bool FrmSetExpert::Form_KeyUp(QObject* watched, const QKeyEvent& key) {
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if (key.key() == Qt::Key_X && (key.modifiers() & all) == all) {
        txtPw_->setVisible(txtPw_->isHidden());
        lblPw_->setVisible(!txtPw_->isHidden());
        return true;
    }
    if (watched == txtPw_) {
        if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
            ApplyPassword();
        }
        support::CenterForm(*this);
    }
    return false;
}

// An Esc press is swallowed on every filtered control, so it neither closes the dialog nor reaches
// the control.
bool FrmSetExpert::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease &&
        Form_KeyUp(watched, *static_cast<QKeyEvent*>(event))) {
        return true;
    }
    // Esc does nothing here.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Key releases on the dialog itself, with focus on no filtered control.
void FrmSetExpert::keyReleaseEvent(QKeyEvent* event) {
    if (!Form_KeyUp(this, *event)) {
        QWidget::keyReleaseEvent(event);
    }
}

// Every activation refills, so edits made elsewhere show on return.
void FrmSetExpert::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        Form_Activate();
    }
}

// ---- Filling.

std::optional<double> FrmSetExpert::Number(QComboBox& combo) const {
    // Nothing selected gives no value; otherwise the text is parsed with the context's decimal
    // separator, which may also give none.
    if (combo.currentIndex() < 0) {
        return std::nullopt;
    }
    return support::LocaleNumber(combo.currentText(), ctx_.DecimalSep);
}

// Searches only the items from `from` on and maps the match back: from 1 with a match at position
// 2 selects item 3; no match selects nothing.
void FrmSetExpert::SelectEqual(QComboBox& combo, qint64 value, int from) {
    QStringList entries;
    for (int i = from; i < combo.count(); ++i) {
        entries << combo.itemText(i);
    }
    const int found = EqualSelection(entries, value, ctx_.DecimalSep);
    combo.setCurrentIndex(found >= 0 ? from + found : -1);
}

// Focus moves only when Fill actually ran, not when a fill was already under way.
void FrmSetExpert::Form_Activate() {
    if (Fill()) {
        chkFiloRpm_->setFocus();
    }
}

// The records as shown; a control of a zone not read yet shows no value and is disabled.
bool FrmSetExpert::Fill() {
    // setChecked below fires the handlers, which could lead back here; a nested call returns false
    // and does nothing.
    if (filling_) {
        return false;
    }
    filling_ = true;
    // Recorded first so the timer treats this fill as current.
    shownReads_ = ZoneReads(ctx_.Images);
    support::CursorOverride hourglass(Qt::WaitCursor);
    const ecudata::ConfigScale& s = ctx_.Scale;
    // Signals are blocked so clearing and reloading a list runs none of the handlers.
    const auto fill = [](QComboBox& combo, const QStringList& items) {
        const QSignalBlocker quiet(&combo);
        combo.clear();
        combo.addItems(items);
        combo.setCurrentIndex(-1);
    };
    QComboBox& maxPower = *cmbMaxPowerSoh_;
    QComboBox& threshold = *cmbTInjMaxPower_;
    fill(*cmbIsteresi_, s.IsteresiDecel);
    fill(*cmbTypSensTemp_, s.SensTemp);
    fill(*cmbTypSensMap_, s.SensPress);
    fill(*cmbRpmLow_, s.MinPowerL);
    fill(*cmbRpmHight_, s.MinPowerH);
    // Item 0 is the "off" caption, which is why ShowZone3 searches from item 1.
    fill(maxPower, QStringList{ctx_.Texts.GridHeader15} + s.MaxPower);
    QStringList thresholds;
    // Each scale item is shown in thousandths: an item of 1500 shows as 1.5; an unparsable item
    // shows 0.
    for (const QString& item : s.SogliaTinjMaxPower) {
        thresholds << support::GeneralNumberText(
            support::LocaleNumber(item, ctx_.DecimalSep).value_or(0) / 1000, ctx_.DecimalSep);
    }
    fill(threshold, thresholds);

    // Runs before ShowZone3, so the threshold list disabled there for "off" stays disabled.
    for (const Editor& e : editors_) {
        e.control->setEnabled(Editable(e.control));
    }
    if (ctx_.Images.Blocks.Read(ecudata::EditBlock::Mem3)) {
        ShowZone3(ecudata::ShownMem3(ctx_.Images)); // else the lists stay without a selection
    }
    // A box is ticked only once every zone it edits is read.
    const quint8 flags = ShownZone2Flags();
    // chkFiloRpm_ is the inverse of its bit; the minimum rpm comes from bit 0 of zone 3's expert
    // flags.
    const std::pair<QCheckBox*, bool> boxes[] = {
        {chkReturnBenz_, flags & FlagReturnBenz}, {chkAbilAdat_, flags & FlagAdaptivity},
        {chkAbilDiag_, flags & FlagDiagnosis},    {chkFiloRpm_, !(flags & FlagRpmFromWire)},
        {chkRpmX1X2_, flags & FlagRpmClockHalf},  {chkMinRpmAbil_, ShownExpertFlags() & 1},
    };
    for (const auto& [box, checked] : boxes) {
        box->setChecked(Editable(box) && checked);
    }
    // The rpm doubling is enabled only when the rpm-from-wire bit is set, which is when
    // chkFiloRpm_ is unticked.
    chkRpmX1X2_->setEnabled(Editable(chkRpmX1X2_) && (flags & FlagRpmFromWire));
    filling_ = false;
    return true;
}

// A MaxPowerSoh of 0 selects the "off" item and disables the threshold list; the threshold is
// chosen from the low byte of the expert flags.
void FrmSetExpert::ShowZone3(const ecudata::Mem3Rec& m3) {
    QComboBox& maxPower = *cmbMaxPowerSoh_;
    QComboBox& threshold = *cmbTInjMaxPower_;
    if (m3.MaxPowerSoh != 0) {
        SelectEqual(maxPower, m3.MaxPowerSoh, 1); // entry 0 is "off"
    } else {
        maxPower.setCurrentIndex(0);
        threshold.setEnabled(false);
    }
    threshold.setCurrentIndex(-1);
    threshold.setCurrentIndex(ThresholdSelection(ctx_.Scale.SogliaTinjMaxPower,
                                                 qint16(m3.ExpertFlags & 0xFF), ctx_.DecimalSep));
    SelectEqual(*cmbRpmLow_, m3.RpmLow);
    SelectEqual(*cmbRpmHight_, m3.RpmHigh);
    SelectEqual(*cmbIsteresi_, m3.Isteresi);
    for (const auto& [combo, type] :
         {std::pair{cmbTypSensTemp_, m3.TypSensTemp}, {cmbTypSensMap_, m3.TypSensMap}}) {
        // A sensor type beyond the list's length selects nothing.
        combo->setCurrentIndex(type < combo->count() ? type : -1);
    }
}

// ---- Zone 2.

void FrmSetExpert::ToggleZone2(quint8 mask, bool wanted) {
    // Sets or clears the mask bits in zone 2's flags through the context's model.
    ecudata::EcuModel model = ctx_.Model();
    ecudata::EditMem2Flags(model, mask, wanted);
}

quint8 FrmSetExpert::ShownZone2Flags() const {
    return ecudata::ShownMem2(ctx_.Images).Flags;
}

void FrmSetExpert::ChkAbilAdat_Click() {
    if (!filling_) {
        ToggleZone2(FlagAdaptivity, chkAbilAdat_->isChecked());
    }
}

void FrmSetExpert::ChkAbilDiag_Click() {
    if (!filling_) {
        ToggleZone2(FlagDiagnosis, chkAbilDiag_->isChecked());
    }
}

void FrmSetExpert::CHK_FiloRPM_Click() {
    if (filling_) {
        return;
    }
    QCheckBox& box = *chkFiloRpm_;
    // The rpm source cannot change while the engine runs on gas.
    if (ctx_.Images.Mem2Data.FuelState != 0) {
        support::MsgBox(MsgExpertOnGas, support::vbOKOnly, windowTitle());
        // filling_ stops the reverted tick from running this handler again and writing.
        filling_ = true;
        box.setChecked(!box.isChecked());
        filling_ = false;
        return;
    }
    // A ticked box means the rpm is not taken from the wire, so the bit is cleared.
    ToggleZone2(FlagRpmFromWire, !box.isChecked());
    chkRpmX1X2_->setEnabled(Editable(chkRpmX1X2_) && !box.isChecked());
}

void FrmSetExpert::CHK_RPMx1x2_Click() {
    if (filling_) {
        return;
    }
    QCheckBox& box = *chkRpmX1X2_;
    ToggleZone2(FlagRpmClockHalf, box.isChecked());
    double rpm = 0; // no rpm chosen on the page counts as none
    if (cmbSwtchRpm_->currentIndex() >= 0) {
        rpm = support::LocaleNumber(cmbSwtchRpm_->currentText(), ctx_.DecimalSep).value_or(0);
    }
    // The clock follows the doubling bit, and the switch period is recomputed from the page's rpm
    // with that clock.
    ctx_.Scale.RpmClock = ecudata::GetRpmClock(box.isChecked() ? FlagRpmClockHalf : 0);
    ecudata::EcuModel model = ctx_.Model();
    ecudata::EditMem2SwitchRpmPeriod(model, SwitchRpmPeriod(rpm, ctx_.Scale.RpmClock));
}

void FrmSetExpert::ChkReturnBenz_Click() {
    if (filling_) {
        return;
    }
    QCheckBox& box = *chkReturnBenz_;
    ToggleZone2(FlagReturnBenz, box.isChecked());
    // Bit 0 of zone 3's expert flags is the minimum-rpm function.
    const qint16 base = ShownExpertFlags();
    // Return to petrol needs the minimum-rpm function.
    if (box.isChecked() && !(base & 1)) {
        // Keeps the low byte and sets bit 0; filling_ stops the minimum-rpm handler from writing a
        // second time.
        StoreExpertFlags(qint16((base & 0xFF) | 1));
        filling_ = true;
        chkMinRpmAbil_->setChecked(true);
        filling_ = false;
    }
}

// ---- Zone 3.

qint16 FrmSetExpert::ShownExpertFlags() const {
    return ecudata::ShownMem3(ctx_.Images).ExpertFlags;
}

void FrmSetExpert::StoreExpertFlags(qint16 flags) {
    ecudata::EcuModel model = ctx_.Model();
    ecudata::EditMem3(model, &ecudata::Mem3Rec::ExpertFlags, qint16(flags & 0xFF));
}

void FrmSetExpert::ChkMinRpmAbil_Click() {
    if (filling_) {
        return;
    }
    QCheckBox& box = *chkMinRpmAbil_;
    const qint16 base = ShownExpertFlags();
    // Only bit 0 changes: flags of 0x25 become 0x24 when unticked.
    StoreExpertFlags(qint16((base & 0xFE) | (box.isChecked() ? 1 : 0)));
    // Switching the minimum-rpm function off switches return to petrol off, also when
    // return to petrol is only chosen and not yet written.
    if (!box.isChecked() && (ShownZone2Flags() & FlagReturnBenz)) {
        ToggleZone2(FlagReturnBenz, false);
        // filling_ keeps the return-to-petrol handler from writing again.
        filling_ = true;
        chkReturnBenz_->setChecked(false);
        filling_ = false;
    }
}

// A combo's item as a whole number into its zone-3 field.
void FrmSetExpert::StoreNumber(QComboBox& combo, qint32 ecudata::Mem3Rec::*field) {
    // Nothing is written without a selection or a parsable number; rounding is half-even, so 2.5
    // stores 2 and 3.5 stores 4.
    if (const std::optional<double> v = Number(combo)) {
        ecudata::EcuModel model = ctx_.Model();
        ecudata::EditMem3(model, field, qint32(support::RoundHalfEven(*v)));
    }
}

void FrmSetExpert::CmbIsteresi_Click() {
    if (!filling_) {
        StoreNumber(*cmbIsteresi_, &ecudata::Mem3Rec::Isteresi);
    }
}

void FrmSetExpert::CmbMaxPowerSoh_Click() {
    if (filling_) {
        return;
    }
    QComboBox& combo = *cmbMaxPowerSoh_;
    const bool off = combo.currentIndex() == 0;
    // The "off" item stores 0 without parsing its caption; the threshold list follows only when
    // the edit is accepted.
    const std::optional<double> v = off ? std::optional<double>(0) : Number(combo);
    ecudata::EcuModel model = ctx_.Model();
    if (v && ecudata::EditMem3(model, &ecudata::Mem3Rec::MaxPowerSoh,
                               qint32(support::RoundHalfEven(*v)))) {
        cmbTInjMaxPower_->setEnabled(!off);
    }
}

void FrmSetExpert::CmbTInjMaxPower_Click() {
    if (filling_) {
        return;
    }
    if (const std::optional<double> v = Number(*cmbTInjMaxPower_)) {
        // The threshold's bits replace the low byte's other bits, while bit 0, the minimum rpm, is
        // kept.
        StoreExpertFlags(qint16(ThresholdBits(*v) | (ShownExpertFlags() & 1)));
    }
}

void FrmSetExpert::CmbRpmLow_Click() {
    if (filling_) {
        return;
    }
    QComboBox& low = *cmbRpmLow_;
    QComboBox& high = *cmbRpmHight_;
    StoreNumber(low, &ecudata::Mem3Rec::RpmLow);
    // The high rpm never stands below the low one (by list position).
    if (high.currentIndex() < low.currentIndex() && low.currentIndex() < high.count()) {
        high.setCurrentIndex(low.currentIndex()); // its own handler writes it
    }
}

void FrmSetExpert::CmbRpmHight_Click() {
    if (filling_) {
        return;
    }
    QComboBox& low = *cmbRpmLow_;
    QComboBox& high = *cmbRpmHight_;
    StoreNumber(high, &ecudata::Mem3Rec::RpmHigh);
    // The mirror case: low drops to high's item, and low's handler then finds high not below it.
    if (high.currentIndex() < low.currentIndex()) {
        low.setCurrentIndex(high.currentIndex());
    }
}

void FrmSetExpert::CmbTypSensTemp_Click() {
    if (!filling_) {
        ecudata::EcuModel model = ctx_.Model();
        // The item's position is stored as the sensor type.
        ecudata::EditMem3(model, &ecudata::Mem3Rec::TypSensTemp,
                          quint8(cmbTypSensTemp_->currentIndex()));
    }
}

// Only the ECU's three pressure-sensor types are taken; another item edits nothing.
void FrmSetExpert::CmbTypSensMap_Click() {
    const int index = cmbTypSensMap_->currentIndex();
    if (!filling_ && index >= 0 && index <= 2) {
        ecudata::EcuModel model = ctx_.Model();
        ecudata::EditMem3(model, &ecudata::Mem3Rec::TypSensMap, quint8(index));
    }
}

} // namespace settings
