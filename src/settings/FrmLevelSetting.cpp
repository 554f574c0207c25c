/*
 * Runs the gas-level dialog: LevelRows threshold bars, each with a lamp, text and unit label,
 * built once on opening from the sensor type shown in zone 3. Rows map to LevelThr elements
 * through LevelElement, in reverse order for a sensor whose table Mode is not 0. A bar move pushes
 * its neighbours into order and stores the element in the pending zone-3 record. A 500 ms timer
 * shows two level readings, lights the lamps, and refills on a sensor-type change or a new zone
 * read. Escape, released anywhere, closes the dialog.
 */
#include "settings/FrmLevelSetting.h"

#include "app/ProgramContext.h"
#include "ecudata/Edits.h"
#include "settings/DialogDesigns.h"
#include "settings/DialogRows.h"
#include "settings/ZoneReads.h"
#include "support/Clock.h"
#include "support/Colors.h"
#include "support/Conversions.h"
#include "support/Cursor.h"
#include "support/Lingue.h"
#include "ui/ControlBuilder.h"
#include "ui/ControlLook.h"
#include "ui/DialogIcon.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace settings {

namespace {

// Lamps switch between back style 0 (dark) and 1 (lit).
constexpr quint32 LampColor = 0xFF00; // green
// Bars span counts 0 to 1023; a larger stored threshold is clamped by the bar.
constexpr int LevelBarMax = 1023;

} // namespace

FrmLevelSetting::FrmLevelSetting(app::ProgramContext& context, QWidget& owner)
    : QWidget(&owner, Qt::Dialog), ctx_(context) {
    setObjectName("FrmLevelSetting");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Level");
    resize(ui::ToPixels(5760), ui::ToPixels(3960));
    ui::ControlBuilder builder(*this);
    builder.Build(LevelDesign());
    frmLevel_ = &ui::Bind<QWidget>(*this, "FrmLevel");
    lblGasLevel_ = &ui::Bind<QLabel>(*this, "LblGasLevel");
    cmdDefaultLevel_ = &ui::Bind<QPushButton>(*this, "CmdDefaultLevel");
    lblSensVal_ = &ui::Bind<QLabel>(*this, "LblSensVal");
    lblSensValNoFiltro_ = &ui::Bind<QLabel>(*this, "LblSensValNoFiltro");
    connect(cmdDefaultLevel_, &QPushButton::clicked, this, [this] { CmdDefaultLevel_Click(); });
    timer1_.setInterval(500);
    timer1_.OnTimeout([this] { Timer1_Timer(); });
    // Builds the rows before the timer starts, so every tick finds its controls bound.
    Form_Load();
    timer1_.start();
}

ecudata::Mem3Rec FrmLevelSetting::Shown() const {
    return ecudata::ShownMem3(ctx_.Images);
}

bool FrmLevelSetting::Read() const {
    return ctx_.Images.Blocks.Read(ecudata::EditBlock::Mem3);
}

const ecudata::GasLevelRec* FrmLevelSetting::Sensor() const {
    const int k = ecudata::FindGasLevel(ctx_.Tables, Shown().LevelType);
    // The table entry for the shown LevelType, or null when the table has none; reversal, value
    // texts and defaults all depend on it.
    return k >= 0 ? &ctx_.Tables.TblGasLevel[size_t(k)] : nullptr;
}

bool FrmLevelSetting::Reversed() const {
    const ecudata::GasLevelRec* r = Sensor();
    return r && r->Mode != 0;
}

QString FrmLevelSetting::ValueText(int count) const {
    const ecudata::GasLevelRec* r = Sensor();
    // Passes the sensor's scale and its sixth table threshold to LevelValueText; with no sensor,
    // the text is empty.
    return r ? LevelValueText(r->Scale, r->Thresholds[5], count, ctx_.DecimalSep) : QString();
}

void FrmLevelSetting::Form_Load() {
    const int k = ecudata::FindGasLevel(ctx_.Tables, Shown().LevelType);
    if (k > 0) {
        shownSensorType_ = ctx_.Tables.TblGasLevel[size_t(k)].Id;
    }
    ui::LoadDialogIcon(*this, ctx_.AppFolder);
    {
        support::CursorOverride hourglass(Qt::WaitCursor);
        LoadLevelCaptions();
        // Waits 100 ms under the hourglass.
        support::WaitUsec(100000);
        BuildLevelControls();
        ShowLevelThresholds();
    }
    ui::SetBackColor(*frmLevel_, support::ColorButtonFace);
}

void FrmLevelSetting::LoadLevelCaptions() {
    const QStringList texts = support::SectionTexts(ctx_.ObjLingue, "[FrmLevel]", 3);
    // Exactly three texts are needed; otherwise the design's captions stay.
    if (texts.size() != 3) {
        return;
    }
    const int k = ecudata::FindGasLevel(ctx_.Tables, Shown().LevelType);
    if (k > 0) {
        setWindowTitle(texts[0] + " - " + ctx_.Tables.TblGasLevel[size_t(k)].Name);
    }
    lblGasLevel_->setText(texts[1]);
    cmdDefaultLevel_->setText(texts[2]);
}

void FrmLevelSetting::BuildLevelControls() {
    ui::ControlBuilder builder(*this);
    builder.Build(LevelRowsDesign());
    const std::vector<QLabel*> lblLevel = ui::BindArray<QLabel>(*this, "LblLevel", 0, LevelRows);
    shpLevAct_ = ui::BindArray<QWidget>(*this, "ShpLevAct", 0, LevelRows);
    txtLevel_ = ui::BindArray<QLineEdit>(*this, "TxtLevel", 0, LevelRows);
    lblMisura_ = ui::BindArray<QLabel>(*this, "LblMisura", 0, LevelRows);
    hscrLevel_ = ui::BindArray<QScrollBar>(*this, "HScrLevel", 0, LevelRows);
    const ecudata::GasLevelRec* sensor = Sensor();
    for (int i = 0; i < LevelRows; ++i) {
        const size_t row = size_t(i);
        QWidget& lamp = *shpLevAct_[row];
        ui::SetBackColor(lamp, LampColor);
        // Lamps start dark; raise keeps each lamp above the row's other controls.
        ui::SetBackStyle(lamp, 0);
        lamp.raise();
        txtLevel_[row]->setReadOnly(true);
        QScrollBar& bar = *hscrLevel_[row];
        bar.setRange(0, LevelBarMax);
        bar.setSingleStep(16);
        bar.setPageStep(100);
        bar.setFocusPolicy(Qt::StrongFocus);
        bar.setInvertedControls(false); // Right and Page Up raise a horizontal bar
        connect(&bar, &QScrollBar::valueChanged, this, [this, i] { HScrLevel_Change(i); });
        for (QWidget* control : std::initializer_list<QWidget*>{
                 lblLevel[row], &lamp, txtLevel_[row], lblMisura_[row], &bar}) {
            // Each row control passes a released Escape to eventFilter, so the dialog closes
            // whichever of them has the focus.
            control->installEventFilter(this);
        }
        if (sensor) {
            // Unit labels are set only here, from the sensor found at opening.
            lblMisura_[row]->setText(sensor->Description);
        }
    }
}

// The thresholds as shown; before zone 3 is read nothing, and nothing to edit.
void FrmLevelSetting::ShowLevelThresholds() {
    // While this is false, setValue below stores no edits; it turns true only after a full fill,
    // so with no read or no sensor the bar handlers stay off.
    thresholdsReady_ = false;
    shownReads_ = ZoneReads(ctx_.Images);
    const bool read = Read();
    cmdDefaultLevel_->setEnabled(read);
    for (QScrollBar* bar : hscrLevel_) {
        bar->setEnabled(read);
    }
    if (!read) {
        for (QLineEdit* box : txtLevel_) {
            box->clear();
        }
        return;
    }
    if (!Sensor()) {
        return;
    }
    const bool reversed = Reversed();
    const ecudata::Mem3Rec m3 = Shown();
    for (int row = 0; row < LevelRows; ++row) {
        // A count beyond the bar is clamped there; the text keeps the true value.
        const int count = m3.LevelThr[size_t(LevelElement(row, reversed))];
        HScrLevel(row).setValue(count);
        TxtLevel(row).setText(ValueText(count));
    }
    thresholdsReady_ = true;
}

bool FrmLevelSetting::Held() const {
    for (QScrollBar* bar : hscrLevel_) {
        if (bar->isSliderDown()) {
            return true;
        }
    }
    return false;
}

void FrmLevelSetting::HScrLevel_Change(int index) {
    if (!thresholdsReady_) {
        return;
    }
    QScrollBar& bar = HScrLevel(index);
    // Neighbour setValue calls run this handler again, nested, each disabling its own bar. For
    // example, not reversed, rows at 100, 200 and 300: moving row 1 to 350 pushes row 2 to 350,
    // while moving it to 50 pushes row 0 to 50.
    bar.setEnabled(false);
    const int value = bar.value();
    const bool reversed = Reversed();
    // Neighbours on the wrong side follow; their own change events push on.
    if (index > 0) {
        QScrollBar& below = HScrLevel(index - 1);
        // A reversed sensor needs thresholds that fall from row to row going up.
        if (reversed ? below.value() < value : below.value() > value) {
            below.setValue(value);
        }
    }
    if (index < LevelRows - 1) {
        QScrollBar& above = HScrLevel(index + 1);
        if (reversed ? above.value() > value : above.value() < value) {
            above.setValue(value);
        }
    }
    ecudata::EcuModel model = ctx_.Model();
    ecudata::EditMem3(model, &ecudata::Mem3Rec::LevelThr, size_t(LevelElement(index, reversed)),
                      qint16(value), ecudata::ArmDragged);
    // The focus goes to the row's text box while the bar is still disabled.
    TxtLevel(index).setFocus();
    TxtLevel(index).setText(ValueText(value));
    bar.setEnabled(true);
}

void FrmLevelSetting::CmdDefaultLevel_Click() {
    if (!Read()) {
        return;
    }
    // The table is reloaded from the application folder so the defaults come from the file as it
    // is now.
    ecudata::LoadGasLevelTbl(ctx_.Tables, ctx_.AppFolder, ctx_.DecimalSep);
    const ecudata::GasLevelRec* sensor = Sensor();
    if (!sensor) { // a type the table lacks has no defaults
        return;
    }
    // Turned off so that the setValue calls below store nothing each; the whole default array is
    // stored in one edit afterwards.
    thresholdsReady_ = false;
    const bool reversed = Reversed();
    for (int row = 0; row < LevelRows; ++row) {
        const int count = sensor->Thresholds[size_t(LevelElement(row, reversed))];
        HScrLevel(row).setValue(count);
        TxtLevel(row).setText(ValueText(count));
    }
    ecudata::EcuModel model = ctx_.Model();
    ecudata::EditMem3(model, &ecudata::Mem3Rec::LevelThr, sensor->Thresholds);
    thresholdsReady_ = true;
}

void FrmLevelSetting::Timer1_Timer() {
    // A stale record shows nothing: neither readings nor lamps.
    const bool live = !ctx_.Comm().LiveStale();
    // The scale is divided by 1000, each reading count is multiplied by it, and the result is
    // shown with three decimals.
    const double scale = ctx_.Scale.K_VLevel_Sens_uV / 1000;
    const std::pair<QLabel*, qint32> readings[] = {
        {lblSensVal_, ctx_.Images.Mem1Data.Level1},
        {lblSensValNoFiltro_, ctx_.Images.Mem1Data.Level2}};
    for (const auto& [label, count] : readings) {
        int decimals = 3;
        int width = 1;
        label->setText(live ? support::FormatFixed(scale * count, decimals, width, ctx_.DecimalSep)
                            : QString());
    }
    MarkLevelShapes();
    const ecudata::GasLevelRec* sensor = Sensor();
    // A sensor-type change refills even while a bar is held; otherwise only a new zone read with
    // no bar held triggers a refill.
    if (sensor && sensor->Id != shownSensorType_) {
        shownSensorType_ = sensor->Id;
        ShowLevelThresholds();
    } else if (ZoneReads(ctx_.Images) != shownReads_ && !Held()) {
        ShowLevelThresholds();
    }
}

void FrmLevelSetting::MarkLevelShapes() {
    const bool live = !ctx_.Comm().LiveStale();
    const qint32 level = ctx_.Images.Mem1Data.Level2;
    const auto t = Shown().LevelThr;
    const bool reversed = Reversed();
    // Lamp i against the threshold its row shows; lamp 0 blinks at or beyond the reserve.
    for (int i = 0; i < LevelRows; ++i) {
        const int threshold = t[size_t(LevelElement(i, reversed))];
        // Lit when the Level2 reading lies beyond the threshold in the sensor's direction: not
        // reversed, with threshold 400, a level of 500 lights it.
        const bool lit = reversed ? level < threshold : level > threshold;
        QWidget& lamp = *shpLevAct_[size_t(i)];
        if (!live) {
            ui::SetBackStyle(lamp, 0);
        } else if (i == 0 && !lit) {
            // Toggling once per 500 ms tick makes the lamp blink with a one-second period.
            ui::SetBackStyle(lamp, ui::BackStyle(lamp) == 1 ? 0 : 1);
        } else {
            ui::SetBackStyle(lamp, lit ? 1 : 0);
        }
    }
}

bool FrmLevelSetting::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Consumes the release so the watched control does not handle it too.
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FrmLevelSetting::keyReleaseEvent(QKeyEvent* event) {
    // Covers an Escape released while the dialog itself has the focus.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

} // namespace settings
