/*
 * Runs the Configuration page. It fills the page's combos from BuildConfigLists, shows the zone-3
 * record on them, and turns a user's choice into EcuModel edits of zone 3 (zone 2 as well for the
 * change-over rpm). The constructor connects every combo, the two fuel options and four buttons,
 * and publishes the page's procedures in PageServices; the destructor empties four of those
 * entries again. Fill methods set window_.PageFilling while they select entries, and each edit
 * handler returns at once while it is set, so showing a record never writes it back. Until zone 3
 * has been read no combo or fuel-option handler runs, and the editors stay disabled.
 */
#include "settings/ConfigPage.h"

#include "app/FrmLX735.h"
#include "app/PageServices.h"
#include "app/ProgramContext.h"
#include "ecudata/ConfigScale.h"
#include "ecudata/ParamFile.h"
#include "settings/ConfigPageLayout.h"
#include "settings/FrmInjSet.h"
#include "settings/FrmLevelSetting.h"
#include "settings/FrmResetParam.h"
#include "settings/FrmSetExpert.h"
#include "support/Conversions.h"
#include "support/DataFiles.h"
#include "support/ErrorBox.h"
#include "support/MessageBox.h"
#include "support/Timer.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>

namespace settings {

namespace {

// A missing file gives no lines, so every combo gets its built-in list. Otherwise IsScrambledFile
// decides between the scrambled and the plain reader.
QStringList FileLines(const QString& path) {
    if (!QFile::exists(path)) {
        return {};
    }
    return support::IsScrambledFile(path) ? support::ReadScrambledFile(path)
                                          : support::ReadPlainFile(path);
}

// addItem stores its user data under Qt::UserRole, so this role reads back the tableIndex given at
// fill time.
constexpr int TableRole = Qt::UserRole;

QStringList Entries(const QComboBox& combo) {
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i) {
        entries << combo.itemText(i);
    }
    return entries;
}

// Entry index, or no selection for an index the combo lacks.
void Select(QComboBox& combo, int index) {
    combo.setCurrentIndex(index >= 0 && index < combo.count() ? index : -1);
}

// The counts the ECU holds for the page's fields, by its scale constants. Rpm and the
// coil and cylinder counts are whole in the record: the default scale.
ListScale TempScale(const ecudata::ConfigScale& scale) {
    return {.step = scale.K_Temp_c};
}

ListScale TimerScale(const ecudata::ConfigScale& scale) {
    return {.step = scale.K_Timer_Gen_us};
}

// The list shows bar, the record holds mbar.
ListScale BarScale(const ecudata::ConfigScale& scale) {
    return {.step = scale.K_Map_In_mBar, .perEntry = 1000};
}

} // namespace

ConfigPage::ConfigPage(app::ProgramContext& context, app::FrmLX735& window,
                       app::PageServices& pages)
    : ctx_(context), window_(window), pages_(pages), controls_(BuildConfigControls(window)),
      layout_(window, "ConfigPageLayout", ConfigPageControls()) {
    // Both fuel options unset stands for a fuel type neither of them names.
    fuelOptions_ = new QButtonGroup(&connections_);
    for (int i = 0; i < 2; ++i) {
        fuelOptions_->addButton(controls_.optTypFuel[size_t(i)], i);
    }
    WireHandlers();
    // The editors are enabled or disabled from the shown record before any list is filled.
    EnableEditors(ShownRecord());
    // Each published service captures this; the destructor empties the first four of them again.
    pages_.RiempiCmbSwtch = [this] { RiempiCmbSwtch(); };
    pages_.ShowConfigParams = [this] { ShowConfigParams(); };
    pages_.RefreshParamPages = [this] { RefreshParamPages(); };
    pages_.LayoutConfigPage = [this] { LayoutConfigPage(); };
    pages_.UnloadFrmSetExpert = [this] {
        if (frmSetExpert_) {
            frmSetExpert_->close();
        }
    };
}

FrmLevelSetting* ConfigPage::LevelDialog() const {
    return frmLevelSetting_;
}

FrmInjSet* ConfigPage::InjectorDialog() const {
    return frmInjSet_;
}

template <class Dialog> void ConfigPage::ShowDialog(QPointer<Dialog>& dialog) {
    // A dialog's load waits with the event loop running: a second click meanwhile
    // would make a second one.
    if (openingDialog_) {
        return;
    }
    if (!dialog) {
        // Set only while the constructor runs, whose load lets a second click arrive and return
        // above.
        openingDialog_ = true;
        dialog = new Dialog(ctx_, window_);
        openingDialog_ = false;
    }
    // The QPointer is null again if the dialog was destroyed during its own load, and then nothing
    // is shown.
    if (!dialog) {
        return;
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void ConfigPage::CmdExpert_Click() {
    Expert().ShowModeless();
}

void ConfigPage::CmdTpyGLS_Click() {
    ShowDialog(frmLevelSetting_);
}

void ConfigPage::CmdTpyInj_Click() {
    ShowDialog(frmInjSet_);
}

void ConfigPage::CmdReserVar_Click() {
    settings::CmdReserVar_Click(ctx_, window_);
}

FrmSetExpert& ConfigPage::Expert() {
    // Created on first use and kept; later clicks show the same window.
    if (!frmSetExpert_) {
        frmSetExpert_ = new FrmSetExpert(ctx_, window_);
    }
    return *frmSetExpert_;
}

ConfigPage::~ConfigPage() {
    // Only the four services that call into this page are emptied; UnloadFrmSetExpert is left as
    // it is.
    for (app::SlotBase* service : {&pages_.RiempiCmbSwtch, &pages_.ShowConfigParams,
                                   &pages_.RefreshParamPages, &pages_.LayoutConfigPage}) {
        service->FillWithNothing();
    }
}

void ConfigPage::WireHandlers() {
    const ConfigControls& c = controls_;
    const std::pair<QComboBox*, void (ConfigPage::*)()> combos[] = {
        {&c.cmbSwtchBobine, &ConfigPage::CmbSwtchBobine_Click},
        {&c.cmbSwtchCilindri, &ConfigPage::CmbSwtchCilindri_Click},
        {&c.cmbSwtchTemp, &ConfigPage::CmbSwtchTemp_Click},
        {&c.cmbSwtchDelay, &ConfigPage::CmbSwtchDelay_Click},
        {&c.cmbSwtchRpm, &ConfigPage::CmbSwtchRpm_Click},
        {&c.cmbSwtchForce, &ConfigPage::CmbSwtchForce_Click},
        {&c.cmbSwtchDrect, &ConfigPage::CmbSwtchDrect_Click},
        {&c.cmbSwtchSeq, &ConfigPage::CmbSwtchSeq_Click},
        {&c.cmbSwtchBar, &ConfigPage::CmbSwtchBar_Click},
        {&c.cmbSwtchDelayPress, &ConfigPage::CmbSwtchDelayPress_Click},
        {&c.cmbEmptyGas, &ConfigPage::CmbEmptyGas_Click},
        {&c.cmbTpyGLS, &ConfigPage::CmbTpyGLS_Click},
        {&c.cmbTpyInj, &ConfigPage::CmbTpyInj_Click},
    };
    // Every one of them edits zone 3: nothing is taken before it is read.
    for (const auto& [combo, handler] : combos) {
        QObject::connect(combo, &QComboBox::currentIndexChanged, &connections_,
                         [this, handler](int index) {
                             // Clearing a combo sets index -1, which never reaches a handler. Each
                             // handler still checks PageFilling itself.
                             if (index >= 0 && Read(ecudata::EditBlock::Mem3)) {
                                 (this->*handler)();
                             }
                         });
    }
    QObject::connect(fuelOptions_, &QButtonGroup::idToggled, &connections_,
                     [this](int id, bool checked) {
                         // idToggled also fires for the button being unchecked; only the newly
                         // checked one counts.
                         if (checked && Read(ecudata::EditBlock::Mem3)) {
                             OptTypFuel_Click(id);
                         }
                     });
    const std::pair<QPushButton*, void (ConfigPage::*)()> buttons[] = {
        {&c.cmdExpert, &ConfigPage::CmdExpert_Click},
        {&c.cmdTpyGLS, &ConfigPage::CmdTpyGLS_Click},
        {&c.cmdTpyInj, &ConfigPage::CmdTpyInj_Click},
        {&c.cmdReserVar, &ConfigPage::CmdReserVar_Click},
    };
    for (const auto& [button, handler] : buttons) {
        QObject::connect(button, &QPushButton::clicked, &connections_,
                         [this, handler] { (this->*handler)(); });
    }
}

// ---- Lists and selection.

void ConfigPage::RiempiCmbSwtch() {
    const QStringList lines = FileLines(ctx_.AppFolder + "/LNG/ConfigScale.ini");
    const ConfigLists lists =
        BuildConfigLists(lines, ctx_.Texts, ctx_.Tables, ctx_.Scale.SequenzaComm, ctx_.DecimalSep);
    // One error box for each bad sequence item, before any combo is filled: three bad items give
    // three boxes.
    for (int i = 0; i < lists.badSequenceItems.size(); ++i) {
        support::ShowErrorBox("RiempiCmbSwtch_Err", "Config error", false,
                              {13, QStringLiteral("Type mismatch")});
    }
    for (const auto& [name, items] : lists.combos) {
        QComboBox* combo = controls_.combos.value(name);
        if (!combo) {
            // A list name without a control stops the program, so every name BuildConfigLists adds
            // needs a matching entry in controls_.combos.
            qFatal("The Configuration page has no combo %s for its list", qPrintable(name));
        }
        // With signals blocked, clear and addItem raise no edit. The combo ends with no selection;
        // ShowConfigParams chooses one later.
        const QSignalBlocker quiet(combo);
        combo->clear();
        for (int i = 0; i < items.texts.size(); ++i) {
            combo->addItem(items.texts[i], items.tableIndex[i]);
        }
        combo->setCurrentIndex(-1);
    }
    // Kept for RiempiCmbSwtchDelay, which chooses between the cold and warm lists each time it
    // refills the delay combo.
    delays_ = lists.delays;
}

std::optional<double> ConfigPage::Entry(const QComboBox& combo) const {
    // No selection gives no number.
    if (combo.currentIndex() < 0) {
        return std::nullopt;
    }
    return support::LocaleNumber(combo.currentText(), ctx_.DecimalSep);
}

void ConfigPage::SelectFirstNotBelow(QComboBox& combo, double value, const ListScale& scale) {
    const int index = FirstNotBelow(Entries(combo), value, scale, ctx_.DecimalSep);
    // When every entry is below the value, the combo keeps what it showed before.
    if (index >= 0) {
        Select(combo, index);
    }
}

void ConfigPage::RiempiCmbSwtchDelay() {
    RiempiCmbSwtchDelay(ShownRecord().SwitchDelay);
}

void ConfigPage::RiempiCmbSwtchDelay(double delay) {
    // PageFilling keeps CmbSwtchDelay_Click from storing the selection made here. It is cleared on
    // the way out, also when a caller had set it.
    window_.PageFilling = true;
    QComboBox& combo = controls_.cmbSwtchDelay;
    {
        const QSignalBlocker quiet(&combo);
        combo.clear();
        // With no temperature chosen the record's temperature picks the list.
        const double temp = Entry(controls_.cmbSwtchTemp).value_or(ShownRecord().SwitchTemp);
        combo.addItems(DelayListFor(delays_, temp, TempScale(ctx_.Scale), ctx_.DecimalSep));
        combo.setCurrentIndex(-1);
    }
    // Without zone 3 read, the list is filled but nothing is selected.
    if (Read(ecudata::EditBlock::Mem3)) {
        Select(combo,
               DelaySelection(Entries(combo), delay, TimerScale(ctx_.Scale), ctx_.DecimalSep));
    }
    window_.PageFilling = false;
}

ecudata::Mem3Rec ConfigPage::ShownRecord() const {
    return ecudata::ShownMem3(ctx_.Images);
}

// The combo's entry standing for the injector type the ECU has (by its id; the last
// row holding the id counts); no selection when none does.
void ConfigPage::SelectInjType() {
    QComboBox& combo = controls_.cmbTpyInj;
    combo.setCurrentIndex(-1);
    const auto& table = ctx_.Tables.TblInjType;
    int found = -1;
    // Entries with -1 ("- - -") or an out-of-range row are skipped. The loop does not stop at a
    // match, so a later entry with the same id wins.
    for (int i = 0; i < combo.count(); ++i) {
        const int row = combo.itemData(i, TableRole).toInt();
        if (row >= 0 && row < int(table.size()) && table[size_t(row)].Id == ShownRecord().InjType) {
            found = i;
        }
    }
    combo.setCurrentIndex(found);
}

void ConfigPage::SelectFuelType(int fuelType) {
    if (fuelType == 0 || fuelType == 1) {
        fuelOptions_->button(fuelType)->setChecked(true);
        return;
    }
    // An exclusive QButtonGroup will not uncheck its checked button, so exclusivity is lifted to
    // clear both buttons and then restored. The unchecking raises idToggled with checked false,
    // which the connection ignores.
    fuelOptions_->setExclusive(false);
    for (QAbstractButton* option : fuelOptions_->buttons()) {
        option->setChecked(false);
    }
    fuelOptions_->setExclusive(true);
}

bool ConfigPage::Read(ecudata::EditBlock block) const {
    return ctx_.Images.Blocks.Read(block);
}

// The page's combos that show and edit zone 3, the Lambda page's type among them.
std::vector<QComboBox*> ConfigPage::Zone3Combos() const {
    const ConfigControls& c = controls_;
    return {&c.cmbSwtchBobine,     &c.cmbSwtchCilindri, &c.cmbSwtchTemp,     &c.cmbSwtchDelay,
            &c.cmbSwtchForce,      &c.cmbSwtchDrect,    &c.cmbSwtchSeq,      &c.cmbEmptyGas,
            &c.cmbTpyGLS,          &c.cmbTpyInj,        &c.cmbSwtchRpm,      &c.cmbSwtchBar,
            &c.cmbSwtchDelayPress, &c.cmbSwtchLambda,   &c.cmbSwtchLambdaBis};
}

// Until zone 3 is read the page's editors show nothing.
void ConfigPage::ShowNothing() {
    window_.PageFilling = true;
    for (QComboBox* combo : Zone3Combos()) {
        Select(*combo, -1);
    }
    SelectFuelType(-1);
    window_.PageFilling = false;
}

// An editor of a block not read yet is disabled; the others follow their own rules. The
// Lambda page enables its type combos.
void ConfigPage::EnableEditors(const ecudata::Mem3Rec& shown) {
    const ConfigControls& c = controls_;
    const bool mem3 = Read(ecudata::EditBlock::Mem3);
    for (QComboBox* combo : Zone3Combos()) {
        // The two lambda combos are left to the Lambda page.
        if (combo != &c.cmbSwtchLambda && combo != &c.cmbSwtchLambdaBis) {
            combo->setEnabled(mem3);
        }
    }
    for (QRadioButton* option : c.optTypFuel) {
        option->setEnabled(mem3);
    }
    // The change-over rpm is written to both zones.
    c.cmbSwtchRpm.setEnabled(mem3 && Read(ecudata::EditBlock::Mem2));
    // The end-of-gas pressure and delay combos are enabled only with the empty-gas switch on:
    // EmptyGas 0 disables both even when zone 3 is read.
    EnableEndGasCombos(mem3 && shown.EmptyGas != 0);
}

void ConfigPage::ShowConfigParams() {
    const ecudata::Mem3Rec m3 = ShownRecord();
    EnableEditors(m3);
    // EnableEditors runs first, so the editors' state is right even when the page shows nothing.
    if (!Read(ecudata::EditBlock::Mem3)) {
        ShowNothing();
        return;
    }
    const ConfigControls& c = controls_;
    window_.PageFilling = true;
    SelectFirstNotBelow(c.cmbSwtchTemp, m3.SwitchTemp, TempScale(ctx_.Scale));
    // 65535 selects the first entry (the "0" of the built-in list); other values take the first
    // entry not below them.
    if (m3.SwitchRpm == 65535.0) {
        Select(c.cmbSwtchRpm, 0);
    } else {
        // {} is the default scale, step 1, so whole rpm are compared.
        SelectFirstNotBelow(c.cmbSwtchRpm, m3.SwitchRpm, {});
    }
    Select(c.cmbSwtchDrect, m3.SwitchDrect == 0 || m3.SwitchDrect == 1 ? m3.SwitchDrect : -1);
    SelectFirstNotBelow(c.cmbSwtchCilindri, m3.Cilindri, {});
    SelectFirstNotBelow(c.cmbSwtchBobine, m3.Bobine, {});
    SelectInjType();
    // FindGasLevel's row serves as the combo index, which holds because LevelTypes lists every row
    // in order. With no match the combo keeps its earlier selection.
    if (const int k = ecudata::FindGasLevel(ctx_.Tables, m3.LevelType); k != -1) {
        Select(c.cmbTpyGLS, k);
    }
    const int lambda = ecudata::FindLambda(ctx_.Tables, m3.LambdaSwitch);
    if (lambda != -1) {
        // The lambda index is the table row in the same way, and the second combo copies the first
        // one's index.
        Select(c.cmbSwtchLambda, lambda);
        Select(c.cmbSwtchLambdaBis, c.cmbSwtchLambda.currentIndex());
    }
    c.grdEmul.setProperty("Tag", "0");
    // The emulation grid's Tag becomes "1" only for lambda table row 5.
    c.grdEmul.setProperty("Tag", lambda == 5 ? "1" : "0");
    SelectFirstNotBelow(c.cmbSwtchBar, m3.EndGasPress, BarScale(ctx_.Scale));
    SelectFirstNotBelow(c.cmbSwtchDelayPress, m3.DelayPress, TimerScale(ctx_.Scale));
    SelectFirstNotBelow(c.cmbSwtchForce, m3.SwitchForce, TimerScale(ctx_.Scale));
    // Any nonzero EmptyGas selects the second entry.
    Select(c.cmbEmptyGas, m3.EmptyGas != 0 ? 1 : 0);
    SelectFuelType(m3.FuelType);
    Select(c.cmbSwtchSeq, -1);
    // A step that is not in the list leaves the combo with no selection.
    Select(c.cmbSwtchSeq, SequenceSelection(Entries(c.cmbSwtchSeq), m3.SwitchSeq, ctx_.DecimalSep));
    window_.PageFilling = false;
}

void ConfigPage::RefreshParamPages() {
    window_.PageFilling = true;
    ShowConfigParams();
    // The injector rows follow the ECU's cylinder count in Mem3Data, not the shown record.
    int cilindri = ctx_.Images.Mem3Data.Cilindri; // the live rows are the ECU's
    pages_.IstanzaInj(cilindri);
    // Runs after ShowConfigParams has set the temperature combo, because RiempiCmbSwtchDelay takes
    // its temperature from that combo.
    RiempiCmbSwtchDelay();
    ctx_.Images.Mem3Changed = false;
    pages_.AggiornaVariabiliEmulazioneLambda();
    pages_.AggiornaVariabiliTabellaEmulazioneLambda();
    window_.PageFilling = false;
}

void ConfigPage::EnableEndGasCombos(bool enabled) {
    controls_.cmbSwtchBar.setEnabled(enabled);
    controls_.cmbSwtchDelayPress.setEnabled(enabled);
}

void ConfigPage::LayoutConfigPage() {
    settings::LayoutConfigPage(window_, controls_, layout_);
}

// ---- Edits.

namespace {

using ecudata::Mem3Rec;

qint32 ToLong(double value) {
    // Half to even: 2.5 gives 2, 3.5 gives 4.
    return qint32(support::RoundHalfEven(value));
}

} // namespace

void ConfigPage::CmbSwtchBobine_Click() {
    if (window_.PageFilling) {
        return;
    }
    if (const std::optional<double> v = Entry(controls_.cmbSwtchBobine)) {
        ecudata::EcuModel model = ctx_.Model();
        ecudata::EditMem3(model, &Mem3Rec::Bobine, qint16(ToLong(*v)));
    }
}

void ConfigPage::CmbSwtchCilindri_Click() {
    if (window_.PageFilling) {
        return;
    }
    controls_.cmdTpyInj.setFocus();
    const std::optional<double> v = Entry(controls_.cmbSwtchCilindri);
    if (!v) {
        return;
    }
    const int count = ToLong(*v);
    // Off-line no set-up step runs: the flush takes the count with the countdown. On-line
    // the set-up step writes it.
    const double arm =
        ctx_.Comm().ComState() == app::COM_STOP ? ecudata::ArmChoice : ecudata::NoArm;
    ecudata::EcuModel model = ctx_.Model();
    if (!ecudata::EditMem3(model, &Mem3Rec::Cilindri, qint16(count), arm)) {
        return;
    }
    // Every cylinder below the count is for the step to switch on: an off an earlier, smaller
    // count left pending goes (the byte's no-edit marker).
    constexpr quint8 NoEdit = 255;
    // Example with count 4: for cylinders 0 to 3, a pending 0 in Mem3Write becomes the no-edit
    // marker and other values are left alone; cylinders 4 to 7 are all set to 0.
    for (int k = 0; k < 8; ++k) {
        const bool on = k < count;
        if (!on || ctx_.Images.Mem3Write.CylState[size_t(k)] == 0) {
            ecudata::EditMem3(model, &Mem3Rec::CylState, size_t(k), on ? NoEdit : quint8(0), arm);
        }
    }
    ecudata::EcuRequests& r = ctx_.Requests;
    // The injector set-up request carries the new cylinder count as its index.
    r.InjSetState = 3;
    r.InjSetIndex = quint8(count);
    r.InjSetMode = 2;
}

void ConfigPage::CmbSwtchTemp_Click() {
    if (window_.PageFilling) {
        return;
    }
    const std::optional<double> v = Entry(controls_.cmbSwtchTemp);
    ecudata::EcuModel model = ctx_.Model();
    if (!v || !ecudata::EditMem3(model, &Mem3Rec::SwitchTemp, *v)) {
        return;
    }
    // The new list's entry is matched against the ECU's delay, never against the one an
    // earlier step chose: stepping on through the lists does not compound the steps.
    RiempiCmbSwtchDelay(ctx_.Images.Mem3Data.SwitchDelay);
    window_.PageFilling = true;
    // No delay is written when the refilled list has no selection, for example an empty list.
    // PageFilling stays set during the write, so page handlers reached meanwhile do not edit.
    if (const std::optional<double> delay = Entry(controls_.cmbSwtchDelay)) {
        ecudata::EditMem3(model, &Mem3Rec::SwitchDelay, *delay);
    }
    window_.PageFilling = false;
}

void ConfigPage::CmbSwtchRpm_Click() {
    // The rpm is written to zone 2 as well, so both blocks must have been read.
    if (window_.PageFilling || !Read(ecudata::EditBlock::Mem2)) {
        return;
    }
    const std::optional<double> v = Entry(controls_.cmbSwtchRpm);
    if (!v) {
        return;
    }
    // The change-over rpm lives in both zones: zone 3 as rpm, zone 2 as a clock period.
    ecudata::EcuModel model = ctx_.Model();
    ecudata::EditMem3(model, &Mem3Rec::SwitchRpm, *v);
    // A period of -1.0 (rpm 0, or a period above 65535) asks for no zone-2 edit; zone 3 still
    // takes the rpm.
    ecudata::EditMem2SwitchRpmPeriod(model, SwitchRpmPeriod(*v, ctx_.Scale.RpmClock));
}

// factor turns the entry's unit into the record's: 1 for the delays and the force, 1000 for bar to
// mbar.
void ConfigPage::StoreNumber(const QComboBox& combo, double Mem3Rec::*field, double factor) {
    if (window_.PageFilling) {
        return;
    }
    if (const std::optional<double> v = Entry(combo)) {
        ecudata::EcuModel model = ctx_.Model();
        ecudata::EditMem3(model, field, *v * factor);
    }
}

void ConfigPage::CmbSwtchDelay_Click() {
    StoreNumber(controls_.cmbSwtchDelay, &Mem3Rec::SwitchDelay, 1);
}

void ConfigPage::CmbSwtchForce_Click() {
    StoreNumber(controls_.cmbSwtchForce, &Mem3Rec::SwitchForce, 1);
}

// The list shows bar, the record holds mbar.
void ConfigPage::CmbSwtchBar_Click() {
    StoreNumber(controls_.cmbSwtchBar, &Mem3Rec::EndGasPress, 1000);
}

void ConfigPage::CmbSwtchDelayPress_Click() {
    StoreNumber(controls_.cmbSwtchDelayPress, &Mem3Rec::DelayPress, 1);
}

void ConfigPage::CmbSwtchDrect_Click() {
    if (window_.PageFilling) {
        return;
    }
    ecudata::EcuModel model = ctx_.Model();
    // Entry 0 stores 0; any other entry stores 1.
    ecudata::EditMem3(model, &Mem3Rec::SwitchDrect,
                      qint16(controls_.cmbSwtchDrect.currentIndex() == 0 ? 0 : 1));
}

void ConfigPage::CmbSwtchSeq_Click() {
    if (window_.PageFilling) {
        return;
    }
    if (const std::optional<double> v = Entry(controls_.cmbSwtchSeq)) {
        ecudata::EcuModel model = ctx_.Model();
        // The entry in seconds is stored as whole ms: 0.25 gives 250.
        ecudata::EditMem3(model, &Mem3Rec::SwitchSeq, ToLong(*v * 1000));
    }
}

void ConfigPage::CmbEmptyGas_Click() {
    if (window_.PageFilling) {
        return;
    }
    // The entry index is the stored value: the first entry stores 0, the second 1.
    const qint16 emptyGas = qint16(controls_.cmbEmptyGas.currentIndex());
    ecudata::EcuModel model = ctx_.Model();
    if (ecudata::EditMem3(model, &Mem3Rec::EmptyGas, emptyGas)) {
        // The end-gas combos are enabled or disabled only when the edit was taken.
        EnableEndGasCombos(emptyGas != 0);
    }
}

void ConfigPage::CmbTpyGLS_Click() {
    if (window_.PageFilling) {
        return;
    }
    const auto& table = ctx_.Tables.TblGasLevel;
    // The row comes from the item data, so it is the table row of the chosen entry.
    const int row = controls_.cmbTpyGLS.currentData(TableRole).toInt();
    if (row < 0 || row >= int(table.size())) {
        return;
    }
    const quint8 type = quint8(table[size_t(row)].Id);
    ecudata::EcuModel model = ctx_.Model();
    if (!ecudata::EditMem3(model, &Mem3Rec::LevelType, type)) {
        return;
    }
    // The thresholds are looked up again through FindGasLevel by the type id just written.
    if (const int k = ecudata::FindGasLevel(ctx_.Tables, qint16(type)); k >= 0) {
        ecudata::EditMem3(model, &Mem3Rec::LevelThr, table[size_t(k)].Thresholds);
    }
}

void ConfigPage::CmbTpyInj_Click() {
    if (window_.PageFilling) {
        return;
    }
    QComboBox& combo = controls_.cmbTpyInj;
    const auto& table = ctx_.Tables.TblInjType;
    const int row = combo.currentData(TableRole).toInt();
    // The ECU's type goes back once the combo has done taking the item: put back at once,
    // the open list would take the refused item again as a new choice.
    const auto putBack = [this](bool focusButton) {
        // A zero-delay RunLater runs after the combo's own handling has returned. PageFilling
        // keeps the reselection from counting as a new choice.
        support::RunLater(connections_, 0, [this, focusButton] {
            window_.PageFilling = true;
            SelectInjType();
            window_.PageFilling = false;
            if (focusButton) {
                controls_.cmdTpyInj.setFocus();
            }
        });
    };
    if (row < 0 || row >= int(table.size())) { // "- - -"
        putBack(false);
        return;
    }
    const int answer = support::MsgBox(ctx_.Texts.MsgConfirm, support::vbYesNo,
                                       ctx_.Texts.AppTitle + " - " + app::ReleaseText);
    // Called once the box has closed, whatever the answer.
    ctx_.Comm().LoadWDogSend();
    if (answer != support::vbYes) {
        putBack(true);
        return;
    }
    const ecudata::InjTypeRec& r = table[size_t(row)];
    ecudata::EcuModel model = ctx_.Model();
    // Yes writes that row's type id and its three timings.
    ecudata::EditMem3(model, &Mem3Rec::InjType, quint8(r.Id));
    ecudata::EditMem3(model, &Mem3Rec::InjTime, r.Timing1);
    ecudata::EditMem3(model, &Mem3Rec::InjPwm1, r.Timing2);
    ecudata::EditMem3(model, &Mem3Rec::InjPwm2, r.Timing3);
}

void ConfigPage::OptTypFuel_Click(int index) {
    if (window_.PageFilling) {
        return;
    }
    const int answer =
        support::MsgBox(ctx_.Texts.MsgConfig[3], support::vbYesNo, ctx_.Texts.AppTitle);
    ctx_.Comm().LoadWDogSend();
    if (answer == support::vbYes) {
        // Yes queues the default parameter file for the chosen fuel (index 0 the default one, 1
        // the CNG one) and writes no fuel type here. No writes only the fuel type.
        ctx_.QueueParamFile(index == 0 ? ecudata::DefaultXarPath(ctx_.AppFolder)
                                       : ecudata::DefaultCngXarPath(ctx_.AppFolder));
        return;
    }
    ecudata::EcuModel model = ctx_.Model();
    ecudata::EditMem3(model, &Mem3Rec::FuelType, quint8(index));
}

} // namespace settings
