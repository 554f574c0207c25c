/*
 * Runs the Map page. It builds and binds the page's controls from a design and routes their
 * signals to handlers that edit the ECU images held in the shared context. It redraws the sample
 * labels and the live working point on the Map chart, and the matched pairs on the Modeling chart.
 * Handlers that change samples set Images.MapChanged, and PlottaMatricePuntiMap moves the labels
 * only while that flag is set, clearing it as it goes. The band combo is refilled whenever zone
 * 3's read state or lower edge changes, with window_.PageFilling held so the page's handlers
 * ignore the refill. The matched points are placed again after each layout of the Modeling page.
 */
#include "calibration/MapPage.h"

#include "app/FrmLX735.h"
#include "app/MainControls.h"
#include "app/ProgramContext.h"
#include "calibration/ChartCanvas.h"
#include "calibration/MapChart.h"
#include "calibration/MapDesign.h"
#include "calibration/ModelingPage.h"
#include "calibration/PageControls.h"
#include "ecudata/Edits.h"
#include "ecudata/ParamRecords.h"
#include "ecudata/RequestServer.h"
#include "platform/Sound.h"
#include "support/Clock.h"
#include "support/Conversions.h"
#include "support/Cursor.h"
#include "support/FileRoutines.h"
#include "support/MessageBox.h"
#include "support/ProgramTexts.h"
#include "ui/CommonDialog.h"
#include "ui/ControlLook.h"
#include "ui/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace calibration {

namespace {

// The same filter serves both the open and the save dialog.
const QString MapFilter = QStringLiteral("Map Files (*.map)|*.map|");
// A bit of Mem2Data.Flags: acquisition can be switched on only while it is set.
constexpr quint8 VacuumAcqFlag = 0x10;
// Microseconds waited after each Busy handler, i.e. 250 ms.
constexpr double BusyWaitUsec = 250000;
constexpr quint32 InBandColor = 0x00FFFF; // the rpm caption lit inside the band

// Rounds half away from zero: 12.5 gives 13 and -12.5 gives -13.
int Whole(double twips) {
    return static_cast<int>(std::lround(twips));
}

// Moves the control so its top-left corner sits at the rounded position; its size is left as it
// is.
void Place(QWidget& control, const Twips& at) {
    ui::SetLeftTwips(control, Whole(at.left));
    ui::SetTopTwips(control, Whole(at.top));
}

// FrmMapSample's click: the frame has no signal of its own.
class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> click)
        : QObject(parent), click_(std::move(click)) {}

protected:
    // Only a left-button release counts. Returning false lets the release still reach the frame.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            click_();
        }
        return false;
    }

private:
    std::function<void()> click_;
};

} // namespace

MapPage::MapPage(app::ProgramContext& ctx, app::FrmLX735& window, MapChart& chart,
                 ModelingPage& modeling)
    : ctx_(ctx), window_(window), chart_(chart), modeling_(modeling) {
    // The controls must exist before the layout callback can place anything on them.
    BuildControls();
    // The points follow the chart at each of its layouts (a resize, the page shown).
    modeling_.OnLayout([page = QPointer<MapPage>(this)] {
        // The QPointer turns to null if the page is deleted, so a callback that outlives the page
        // does nothing.
        if (page) {
            page->PlaceMatchedPoints();
        }
    });
}

// ---- Controls

void MapPage::BuildControls() {
    // The design's controls must exist before the Bind calls below can find them by name.
    app::BuildOnMainWindow(*window_.centralWidget(), "MapPageDesign", MapPageDesign(),
                           MakeChartCanvas);
    using ui::Bind;
    frmMapCmd_ = &ui::Bind<QWidget>(window_, "FrmMapCmd");
    frmMapTuning_ = &ui::Bind<QWidget>(window_, "FrmMapTuning");
    frmLegendaMap_ = &ui::Bind<QWidget>(window_, "FrmLegendaMap");
    frmMap_ = &ui::Bind<QWidget>(window_, "FrmMap");
    acquire_ = &ui::Bind<QCheckBox>(window_, "ChkAbilAcqVacum");
    bands_ = &ui::Bind<QComboBox>(window_, "CmbShoRpm");
    cmdMapRead_ = &ui::Bind<QWidget>(window_, "CmdMapRead");
    cmdMapCompute_ = &ui::Bind<QWidget>(window_, "CmdMapCompute");
    lblCalRpm_ = &ui::Bind<QWidget>(window_, "LblCalRpm");
    txtRpm_ = &ui::Bind<QWidget>(window_, "TxtRpm", 1);
    liveShadow_ = &ui::Bind<QWidget>(window_, "ShpInjTimeShadowMap", 0);
    livePoint_ = &ui::Bind<QWidget>(window_, "ShpInjTimeMap", 0);
    // The design supplies element 0; PlaceMatchedPoints adds and removes the others and always
    // keeps this one.
    matched_ = {&ui::Bind<QWidget>(window_, "ShpMapMod", 0)};
    frmMapSample_ = &ui::Bind<QWidget>(window_, "FrmMapSample");
    sampleCanvas_ = &ui::Bind<ChartCanvas>(window_, "ChartMapSample");

    ConnectClicks<MapPage>(window_, *this, *this,
                           {{"CmdMapRead", &MapPage::CmdMapRead_Click},
                            {"CmdMapCompute", &MapPage::CmdMapCompute_Click},
                            {"CmdMapClrGas", &MapPage::CmdMapClrGas_Click},
                            {"CmdMapClrPet", &MapPage::CmdMapClrPet_Click},
                            {"CmdMapOpen", &MapPage::CmdMapOpen_Click},
                            {"CmdMapSave", &MapPage::CmdMapSave_Click},
                            {"CmdShpMapMod", &MapPage::CmdShpMapMod_Click}});
    // toggled also fires on a setChecked made in code, which is how the handler's own uncheck runs
    // it a second time.
    connect(acquire_, &QCheckBox::toggled, this, [this] { ChkAbilAcqVacum_Click(); });
    connect(bands_, &QComboBox::activated, this, [this] { CmbShoRpm_Click(); });

    // The colour is set once; BackStyle 0 keeps the caption unlit until ShowRpmBand switches it to
    // 1.
    ui::SetBackColor(*lblCalRpm_, InBandColor);
    ui::SetBackStyle(*lblCalRpm_, 0);
    ui::SetFillColor(*liveShadow_, 0x808080);
    ui::SetFillColor(*livePoint_, 0x00FF00);
    ui::SetFillColor(*matched_[0], 0xFF00FF);
    HideMatchedPoints();

    frmMapSample_->raise();
    ui::SetBackColor(*frmMapSample_, 0xFFFFFF);
    // Parented to the page, so the filter is deleted together with it.
    frmMapSample_->installEventFilter(new ClickFilter(this, [this] { FrmMapSample_Click(); }));
    sampleCanvas_->Fit();
    sampleZero_ = &sampleCanvas_->Overlay("LneMapSampleX");
    sampleZero_->Color = 0xFF0000;
}

// ---- Handlers

template <class Work> void MapPage::Busy(Work work) {
    // The wait cursor stays on for both the work and the wait that follows it.
    const support::CursorOverride hourglass(Qt::WaitCursor);
    work();
    support::WaitUsec(BusyWaitUsec);
}

void MapPage::HideMatchedPoints() {
    // With no positions left, the next PlaceMatchedPoints trims the shapes back to element 0 and
    // hides it.
    matchedAt_.clear();
    for (const QPointer<QWidget>& shape : matched_) {
        // Shapes already deleted elsewhere are null here and are skipped.
        if (shape) {
            ui::SetLeftTwips(*shape, 0);
            ui::SetTopTwips(*shape, 0);
            shape->hide();
        }
    }
}

void MapPage::ChkAbilAcqVacum_Click() {
    if (window_.PageFilling) {
        return;
    }
    // A tick made without the flag is undone at once. The toggled signal this raises runs the
    // handler again with the box unchecked, which clears the countdown and enables Read again.
    if (!(ctx_.Images.Mem2Data.Flags & VacuumAcqFlag) && acquire_->isChecked()) {
        acquire_->setChecked(false); // runs this handler again, unchecked
        return;
    }
    const bool checked = acquire_->isChecked();
    // 1.0 is the same value a click on Read sets; 0 leaves nothing pending.
    ctx_.Requests.SmplReadCountdown = checked ? 1.0 : 0.0;
    cmdMapRead_->setEnabled(!checked);
    EnableBands();
}

void MapPage::EnableBands() {
    bands_->setEnabled(bandsRead_ && !acquire_->isChecked());
}

// A band is chosen only over the ECU's own: before zone 3 is read nothing is taken (nor
// are the samples cleared).
void MapPage::CmbShoRpm_Click() {
    // The index is -1 while the combo is empty, that is, before zone 3 is read.
    const int index = bands_->currentIndex();
    if (window_.PageFilling || index < 0 ||
        !ecudata::CanEdit(ctx_.Images, ecudata::EditBlock::Mem3)) {
        return;
    }
    // The old samples belong to the previous band, so both fuels' vacuum and time arrays are
    // zeroed. The band's high and low edges are then written to zone 3 as Param156 and Param152,
    // and both fuels' sample cancels are raised.
    Busy([&] {
        HideMatchedPoints();
        ecudata::EcuImages& img = ctx_.Images;
        for (MapArray* a : {&img.MapVacmBnz, &img.MapTinjBnz, &img.MapVacmGas, &img.MapTinjGas}) {
            a->fill(0);
        }
        ecudata::ConfigScale& s = ctx_.Scale;
        s.MapBand = index;
        ecudata::EcuModel model = ctx_.Model();
        ecudata::EditMem3(model, &ecudata::Mem3Rec::Param156, s.MapBandHigh.value(index));
        ecudata::EditMem3(model, &ecudata::Mem3Rec::Param152, s.MapBandLow.value(index));
        ecudata::RaiseAct(model, ecudata::ActCancSmplGas);
        ecudata::RaiseAct(model, ecudata::ActCancSmplBnz);
        img.MapChanged = true;
    });
}

void MapPage::CmdMapRead_Click() {
    ctx_.Requests.SmplReadCountdown = 1.0;
}

// The cancel is raised first. Only the chosen fuel's two arrays are zeroed, and the matched pairs
// are hidden because they may no longer hold.
void MapPage::ClearFuel(bool gas) {
    Busy([&] {
        ecudata::EcuImages& img = ctx_.Images;
        ecudata::EcuModel model = ctx_.Model();
        ecudata::RaiseAct(model, gas ? ecudata::ActCancSmplGas : ecudata::ActCancSmplBnz);
        HideMatchedPoints();
        (gas ? img.MapVacmGas : img.MapVacmBnz).fill(0);
        (gas ? img.MapTinjGas : img.MapTinjBnz).fill(0);
        img.MapChanged = true;
    });
}

void MapPage::CmdMapClrGas_Click() {
    ClearFuel(true);
}

void MapPage::CmdMapClrPet_Click() {
    ClearFuel(false);
}

void MapPage::CmdMapCompute_Click() {
    RefreshMapAcq(true);
}

// The button sits on the Modeling tab but acts on the pairs this page placed there.
void MapPage::CmdShpMapMod_Click() {
    Busy([&] { HideMatchedPoints(); });
}

void MapPage::CmdMapOpen_Click() {
    const QString path =
        ui::ShowFileDialog(&window_, {ui::FileDialogAction::Open, ctx_.AppFolder, MapFilter, 1});
    // An empty path means the dialog was cancelled.
    if (path.isEmpty() || !support::IsFilePresent(path)) {
        return;
    }
    // Read before the chart is reset: a file that cannot be used leaves the map shown.
    MapSamples samples = MapSamples::From(ctx_.Images);
    // MapSamples::From copies the current samples and LoadMapFile overwrites them. The images
    // receive the copy only after a successful load.
    QString why;
    if (!LoadMapFile(path, samples, ctx_.DecimalSep, &why)) {
        support::MsgBox(support::Text(support::ProgramText::MapKept).arg(path, why),
                        support::vbExclamation, ctx_.Texts.AppTitle);
        return;
    }
    ctx_.Images.MapChanged = true;
    MapGeometry& geo = chart_.Geometry();
    // The Y axis starts again from a maximum of 8.0, with ScaleY derived from it. The
    // AutoScaleMapY call in the next plot may raise it.
    geo.MaxY = 8.0;
    geo.ScaleY = MapScaleY(geo);
    chart_.DrawGridMap();
    chart_.LoadPointLabelsMap();
    samples.Into(ctx_.Images);
    // The map is refreshed here, without the Modeling chart, only when the link is in COM_RESTART
    // or COM_STOP.
    const int state = ctx_.Comm().ComState();
    if (state == app::COM_RESTART || state == app::COM_STOP) {
        RefreshMapAcq(false);
    }
}

void MapPage::CmdMapSave_Click() {
    // Pending events run before the modal dialog opens.
    QCoreApplication::processEvents();
    const QString path =
        ui::ShowFileDialog(&window_, {ui::FileDialogAction::Save, QString(), MapFilter, 1});
    // The dialog may have stood open longer than the reply deadline.
    ctx_.Comm().LoadWDogSend();
    if (path.isEmpty()) {
        return;
    }
    QString error;
    if (!SaveMapFile(path, MapSamples::From(ctx_.Images), ctx_.DecimalSep, &error)) {
        support::MsgBox(support::Text(support::ProgramText::MapNotSaved).arg(path, error),
                        support::vbExclamation, ctx_.Texts.AppTitle);
    }
}

void MapPage::FrmMapSample_Click() {
    // Any height other than 6300 twips expands the frame; otherwise it shrinks to a 225-twip
    // square. Fit makes the canvas follow the new size, and raise keeps the frame above its
    // neighbours.
    if (ui::HeightTwips(*frmMapSample_) != 6300) {
        ui::SetHeightTwips(*frmMapSample_, 6300);
        ui::SetWidthTwips(*frmMapSample_, 8550);
    } else {
        ui::SetHeightTwips(*frmMapSample_, 225);
        ui::SetWidthTwips(*frmMapSample_, 225);
    }
    sampleCanvas_->Fit();
    frmMapSample_->raise();
}

// ---- The rpm band

void MapPage::ShowRpmBand() {
    // Runs first so the band edges tested below are the ones the combo now shows.
    FollowEcuBand();
    bool inside = false;
    if (acquire_->isChecked() && !ctx_.Comm().LiveStale()) { // a stale rpm is in no band
        const ecudata::ConfigScale& s = ctx_.Scale;
        const double rpm = ctx_.Images.Mem1Data.Rpm;
        // Both bounds are strict: with a band of 2000 to 3000, an rpm of exactly 3000 is outside
        // it.
        inside = s.MapBandLow.value(s.MapBand) < rpm && rpm < s.MapBandHigh.value(s.MapBand);
    }
    // BackStyle is written only when it changes.
    if (ui::BackStyle(*lblCalRpm_) != (inside ? 1 : 0)) {
        ui::SetBackStyle(*lblCalRpm_, inside ? 1 : 0);
    }
    if (inside) {
        BeepRpmBand();
    }
}

void MapPage::BeepRpmBand() {
    const double now = support::GetTimeUsec();
    // beeps_ paces the beeps; between due times nothing sounds.
    if (!beeps_.Due(now)) {
        return;
    }
    // The rpm is parsed from the caption shown in TxtRpm(1). A caption that does not parse gives
    // no beep, and the pacer is not advanced.
    const std::optional<double> rpm = ShownRpm(ui::Caption(txtRpm_));
    if (!rpm) {
        return;
    }
    const ecudata::ConfigScale& s = ctx_.Scale;
    const Tone tone =
        BandBeepTone(*rpm, s.MapBandLow.value(s.MapBand), s.MapBandHigh.value(s.MapBand));
    platform::Beep(tone.hz, tone.ms);
    // The time is recorded only after a beep has actually sounded.
    beeps_.Sounded(now);
}

void MapPage::FollowEcuBand() {
    const ecudata::EcuImages& img = ctx_.Images;
    const bool read = ecudata::CanEdit(img, ecudata::EditBlock::Mem3);
    // Refills when zone 3 turns read or unread, or when, while read, the ECU's lower edge differs
    // from the one the combo was filled from.
    if (read != bandsRead_ || (read && ecudata::ShownMem3(img).Param152 != bandsLow_)) {
        FillCmbShoRpm();
    }
}

void MapPage::FillCmbShoRpm() {
    // The previous flag is restored at the end, so a fill made inside another one keeps the outer
    // state. While the flag is set, the combo and check box handlers return at once.
    const bool filling = window_.PageFilling;
    window_.PageFilling = true;
    const ecudata::EcuImages& img = ctx_.Images;
    ecudata::ConfigScale& s = ctx_.Scale;
    bandsRead_ = ecudata::CanEdit(img, ecudata::EditBlock::Mem3);
    bands_->clear();
    if (bandsRead_) {
        bandsLow_ = ecudata::ShownMem3(img).Param152;
        bands_->addItems(BandItems(s.MapBandLow, s.MapBandHigh));
        // SelectBand picks the band whose lower edge matches the ECU's, and MapBand takes that
        // index too.
        s.MapBand = SelectBand(s.MapBandLow, bandsLow_, bands_->count());
        bands_->setCurrentIndex(s.MapBand);
    }
    EnableBands();
    window_.PageFilling = filling;
}

// ---- The charts

void MapPage::RefreshMapAcq(bool plotOnModel) {
    // MatchMapPoints fills sel_ and returns the number of pairs. Compute needs at least one pair
    // and acquisition switched off.
    const int pairs = MatchMapPoints(MapSamples::From(ctx_.Images), sel_);
    cmdMapCompute_->setEnabled(pairs >= 1 && !acquire_->isChecked());
    if (ctx_.DeveloperView) {
        // Rewritten at every refresh: a failed write keeps the last whole list, unsaid.
        WriteMapList(ctx_.AppFolder + QStringLiteral("/BIN/Map.txt"), MapSamples::From(ctx_.Images),
                     sel_, ctx_.DecimalSep);
    }
    PlottaMatricePuntiMap();
    if (plotOnModel) {
        PlotMapPointsMod();
    }
}

void MapPage::AutoScaleMapY() {
    MapGeometry& geo = chart_.Geometry();
    // The grid and labels are redrawn only when the maximum actually changed.
    if (calibration::AutoScaleMapY(MapSamples::From(ctx_.Images), geo.MaxY)) {
        geo.ScaleY = MapScaleY(geo);
        chart_.DrawGridMap();
        chart_.LoadPointLabelsMap();
    }
}

void MapPage::PlottaMatricePuntiMap() {
    ecudata::EcuImages& img = ctx_.Images;
    if (!img.MapChanged) {
        return;
    }
    // The flag is cleared before the drawing starts.
    img.MapChanged = false;
    AutoScaleMapY();
    const std::vector<QWidget*>& gas = chart_.GasLabels();
    const std::vector<QWidget*>& petrol = chart_.PetrolLabels();
    // The half-size of the first gas label centres every label on its sample.
    const double w = ui::WidthTwips(*gas[0]) / 2.0;
    const double h = ui::HeightTwips(*gas[0]) / 2.0;
    const MapGeometry& geo = chart_.Geometry();
    // Runs to the longer of the two lists. Each petrol label is raised as it is placed.
    for (size_t i = 0; i < gas.size() || i < petrol.size(); ++i) {
        if (i < gas.size()) {
            Place(*gas[i], SampleLabelPos(geo, img.MapVacmGas[i], img.MapTinjGas[i], w, h));
        }
        if (i < petrol.size()) {
            Place(*petrol[i], SampleLabelPos(geo, img.MapVacmBnz[i], img.MapTinjBnz[i], w, h));
            petrol[i]->raise();
        }
    }
    // Gas points over petrol points.
    for (QWidget* label : gas) {
        label->raise();
    }
}

void MapPage::PlotMapPointsMod() {
    // The pairs are matched against the edited correction table.
    matchedAt_ = MatchedPoints(sel_, ctx_.Images.TblCorEdit);
    // Placed on the chart as its page lays it out, whether or not it was shown yet.
    modeling_.FitChart();
    PlaceMatchedPoints();
}

void MapPage::PlaceMatchedPoints() {
    // Surplus shapes are deleted, but element 0 is kept. For a shape that is already gone, data()
    // is null and the delete does nothing.
    while (matched_.size() > std::max<size_t>(1, matchedAt_.size())) {
        delete matched_.back().data();
        matched_.pop_back();
    }
    QWidget& first = *matched_[0];
    // Shapes built here are squares as wide as element 0 and take its fill colour.
    const int size = ui::WidthTwips(first);
    const double w = size / 2.0;
    const double h = ui::HeightTwips(first) / 2.0;
    for (size_t k = 0; k < matchedAt_.size(); ++k) {
        if (k >= matched_.size()) {
            QWidget& made = BuildElement(*first.parentWidget(), MatchedPointDesign,
                                         static_cast<int>(k), {0, 0, size, size});
            ui::SetFillColor(made, ui::FillColor(first));
            matched_.push_back(&made);
        }
        QWidget& shape = *matched_[k];
        shape.show();
        Place(shape, MatchedPointPos(modeling_.Geometry(), matchedAt_[k], w, h));
        shape.raise();
    }
    // Element 0 is shown only when there is at least one pair to place.
    first.setVisible(!matchedAt_.empty());
}

void MapPage::VisualizzaPuntoInjTimeMap() {
    const bool live = !ctx_.Comm().LiveStale(); // else no working point is current
    livePoint_->setVisible(live);
    liveShadow_->setVisible(live);
    if (!live) {
        ui::SetBackStyle(*lblCalRpm_, 0); // nor is its rpm in the band
        return;
    }
    // The point stands at Press2 against TInjAvg1, centred by its own half-size.
    const Twips at =
        LivePointPos(chart_.Geometry(), ctx_.Images.Mem1Data.Press2, ctx_.InjTimes.TInjAvg1,
                     ui::WidthTwips(*livePoint_) / 2.0, ui::HeightTwips(*livePoint_) / 2.0);
    Place(*livePoint_, at);
    // The shadow sits 15 twips lower and to the right, and is raised first so the point lies above
    // it.
    Place(*liveShadow_, {at.left + 15, at.top + 15});
    liveShadow_->raise();
    livePoint_->raise();
}

void MapPage::DrawMapSample() {
    const double height = ui::HeightTwips(*frmMapSample_);
    const ecudata::TblCor& table = ctx_.Images.TblCorEdit;
    // Cells are built on first use, then moved to their table values on every call.
    for (int i = 0; i < MapSampleCells; ++i) {
        if (i >= static_cast<int>(cells_.size())) {
            QWidget& cell = BuildElement(*frmMapSample_, SampleCellDesign, i);
            ui::SetFillColor(cell, 0x000000);
            cells_.push_back(&cell);
        }
        QWidget& cell = *cells_[i];
        Place(cell, MapSampleCellPos(i, table[i], height));
        // The Tag holds the table value and 0.128 times the index, each written with the context's
        // decimal separator. For cell 10, the second number is 1.28.
        cell.setProperty("Tag", support::GeneralNumberText(table[i], ctx_.DecimalSep) + " " +
                                    support::GeneralNumberText(0.128 * i, ctx_.DecimalSep));
    }
    ChartLine& zero = *sampleZero_;
    zero.X1 = 100;
    zero.X2 = MapSampleLineX2;
    // The zero line is drawn 1500 twips above the frame's bottom edge.
    zero.Y1 = zero.Y2 = height - 1500;
    zero.Visible = true;
    // Repaints the canvas so the line shows.
    sampleCanvas_->update();
}

void MapPage::LayoutMapPage() {
    ui::TabStrip& sst = window_.SstMain();
    // The acquisition box is as wide as its caption in the language shown.
    const MapPageLayout l = calibration::LayoutMapPage(
        {ui::WidthTwips(sst), ui::HeightTwips(sst)}, ui::WidthTwips(*frmMapCmd_),
        ui::WidthTwips(*frmMapTuning_), ui::ToTwips(acquire_->sizeHint().width()));
    ui::SetLeftTwips(*frmMapCmd_, l.framesLeft);
    ui::SetLeftTwips(*frmMapTuning_, l.framesLeft);
    ui::SetHeightTwips(*frmMap_, l.chart.height());
    ui::SetWidthTwips(*frmMap_, l.chart.width());
    ui::SetLeftTwips(*frmLegendaMap_, l.framesLeft);
    ui::SetWidthTwips(*acquire_, l.acquireWidth);
    // The combo is refilled from the ECU's zone 3 before the chart is set up.
    FillCmbShoRpm();
    chart_.InizVarMap();
    chart_.DrawGridMap();
    chart_.LoadPointLabelsMap();
    // Forces the labels to be placed again even when no sample has changed.
    ctx_.Images.MapChanged = true;
    RefreshMapAcq(false);
    // The live point stands on the chart from the start, not at the frame's corner.
    VisualizzaPuntoInjTimeMap();
}

} // namespace calibration
