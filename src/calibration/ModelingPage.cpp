/*
 * Runs the Modeling page: the chart of the eight-point model with its step buttons and value
 * boxes, the file buttons, the correction table markers and the live injection-time trail. The
 * model lives in ctx_.Images.ModPoints and every change goes through StoreModel. A held step
 * button repeats on holdTimer_, paced by repeat_, and arms the ECU write only when it is released.
 * Drawing keeps the last positions in pointPos_, segmentPos_, markerPos_ and devMarkerPos_, so a
 * control moves only when its position changes. LayoutModPage sizes the chart and sets geo_, which
 * all placement uses, and then calls laidOut_ so the Map page can place its pairs.
 */
#include "calibration/ModelingPage.h"

#include "app/FrmLX735.h"
#include "app/MainControls.h"
#include "app/ProgramContext.h"
#include "calibration/ChartCanvas.h"
#include "calibration/ModelingDesign.h"
#include "calibration/PageControls.h"
#include "ecudata/Edits.h"
#include "ecudata/RecordTables.h"
#include "support/Clock.h"
#include "support/Colors.h"
#include "support/Conversions.h"
#include "support/Cursor.h"
#include "support/FileRoutines.h"
#include "support/MessageBox.h"
#include "ui/CommonDialog.h"
#include "ui/ControlLook.h"
#include "ui/Controls.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <cmath>

namespace calibration {

namespace {

using support::RoundHalfEven;
using ui::ArrayName;

// Point 0 has no boxes; points 1..7 each have an X and a Y box.
constexpr int PointCount = 8;   // labelled points 0..7
constexpr int CorCells = 192;   // markers of the correction table
// Element 0 is the live point; the rest form its trail.
constexpr int TrailShapes = 16; // the live point and its trail
// The reveal interval: 40000 µs gives a 40 ms timer.
constexpr int RevealUsec = 40000;
constexpr int StoredScale = 1000; // thousandths of the slope and offset, microseconds of a time

void SetAppearance(QLineEdit& box, int appearance) {
    // The value is stored as a property so a repeated call leaves the frame alone. Appearance 1
    // draws the frame, and any other value leaves the box flat.
    if (box.property("Appearance").toInt() != appearance) {
        box.setProperty("Appearance", appearance);
        box.setFrame(appearance == 1);
    }
}

// A point label in its back colour, its digit in the colour that reads on it: white on
// the red of a point, black on the yellow of the selection.
void PaintPoint(QLabel& label, quint32 back) {
    ui::SetBackColor(label, back);
    // A grey level below 128 counts as dark and takes a white digit.
    const QColor digit =
        qGray(support::ColorFromBgr(back).rgb()) < 128 ? QColor(Qt::white) : QColor(Qt::black);
    // The palette is written only when the digit colour changes.
    if (label.palette().color(QPalette::WindowText) != digit) {
        QPalette palette = label.palette();
        palette.setColor(QPalette::WindowText, digit);
        label.setPalette(palette);
    }
}

} // namespace

ModelingPage::ModelingPage(app::ProgramContext& ctx, app::FrmLX735& window, TaraValues& tara)
    : ctx_(ctx), window_(window), tara_(tara) {
    // Single-shot: every tick starts the timer again with the wait until the next step.
    holdTimer_.setSingleShot(true);
    holdTimer_.OnTimeout([this] { HoldTick(); });
    // Repeats every 40 ms until RevealNext stops it.
    revealTimer_.setInterval(RevealUsec / 1000);
    revealTimer_.OnTimeout([this] { RevealNext(); });
    BuildControls();
}

QString ModelingPage::Fixed(double value, int decimals) const {
    int width = 1;
    return support::FormatFixed(value, decimals, width, ctx_.DecimalSep);
}

QString ModelingPage::StoredFixed(float value, int scale, int decimals) const {
    // The value is rounded to a whole count of 1/scale. With a scale of 1000, 1.2345 becomes the
    // count 1235, which is then shown with the requested number of decimals.
    return support::FormatFixedCount(std::llround(double(value) * scale), scale, decimals,
                                     ctx_.DecimalSep);
}

// ---- Controls

void ModelingPage::BuildControls() {
    app::BuildOnMainWindow(*window_.centralWidget(), "ModelingChartDesign", ModelingChartDesign(),
                           MakeChartCanvas);
    app::BuildOnMainWindow(*window_.centralWidget(), "ModelingFramesDesign", ModelingFramesDesign(),
                           MakeValueBox);
    BindControls();
    canvas_->Fit();
    refLine_ = &canvas_->Overlay("LineRifModel");
    refLine_->Color = 0x008000;
    for (int i = 0; i < PointCount - 1; ++i) {
        // Seven segments for eight points: segment i joins point i to point i+1.
        segments_.push_back(&canvas_->Overlay(ui::ArrayName("LineRMod", i)));
        segments_.back()->Color = 0xFF0000;
    }
    canvas_->SetTitles(ui::Bind<QLineEdit>(window_, "TxtGasMod"),
                       ui::Bind<QLineEdit>(window_, "TxtPetrolMod"));
    for (int i = 0; i < PointCount; ++i) {
        QLabel& label = *points_[i];
        label.setAlignment(Qt::AlignCenter);
        QFont font = label.font();
        font.setPointSize(6);
        font.setBold(true);
        label.setFont(font);
        // The filter turns a click on a label into selecting that point. Only label 0 shows until
        // the model is drawn.
        label.installEventFilter(this);
        label.setVisible(i == 0);
        PaintPoint(label, Red);
    }
    for (QLabel* number : ui::BindArray<QLabel>(window_, "LblXPos", 0, PointCount - 1)) {
        number->setAlignment(Qt::AlignCenter);
    }
    for (int i = 0; i < PointCount - 1; ++i) {
        // A click in box i selects point i+1.
        txtX_[i]->installEventFilter(this);
        txtY_[i]->installEventFilter(this);
    }
    txtAlfa_->installEventFilter(this);
    txtOffset_->installEventFilter(this);
    window_.SetTabFocus(3, *txtX_[0]);
    ui::SetFillColor(*trailShapes_[0], 0x0000FF);
    MakeCorMarkers();
    ConnectButtons();
}

// The correction table's markers ShpPunti(0..191): the window's design holds the first
// ones; the others are made here, seen in the developer view only, which the window
// switches with its own.
void ModelingPage::MakeCorMarkers() {
    // The design holds markers 0 up to app::WindowCorMarkers. The rest, up to 192, are built here,
    // shown only in the developer view, and handed to the window so its developer switch covers
    // them too.
    markers_ = ui::BindArray<QWidget>(*frmMod_, "ShpPunti", 0, app::WindowCorMarkers);
    std::vector<QWidget*> made;
    for (int i = app::WindowCorMarkers; i < CorCells; ++i) {
        QWidget& marker = BuildElement(*frmMod_, CorMarkerDesign, i);
        ui::SetFillColor(marker, 0x000000);
        marker.setVisible(ctx_.DeveloperView);
        made.push_back(&marker);
    }
    markers_.insert(markers_.end(), made.begin(), made.end());
    window_.AddDeveloperControls(made);
}

void ModelingPage::BindControls() {
    using ui::Bind;
    frmMod_ = &ui::Bind<QWidget>(window_, "FrmMod");
    frmModPnt_ = &ui::Bind<QWidget>(window_, "FrmModPnt");
    frmModLine_ = &ui::Bind<QWidget>(window_, "FrmModLine");
    canvas_ = &ui::Bind<ChartCanvas>(window_, "ChartMod");
    points_ = ui::BindArray<QLabel>(window_, "LblPntMod", 0, PointCount);
    txtX_ = ui::BindArray<QLineEdit>(window_, "TxtXPos", 0, PointCount - 1);
    txtY_ = ui::BindArray<QLineEdit>(window_, "TxtYPos", 0, PointCount - 1);
    txtAlfa_ = &ui::Bind<QLineEdit>(window_, "TxtALfaPos");
    txtOffset_ = &ui::Bind<QLineEdit>(window_, "TxtOffsetPos");
    fileButtons_ = {&ui::Bind<QWidget>(window_, "CmdModOpen"),
                    &ui::Bind<QWidget>(window_, "CmdModSave"),
                    &ui::Bind<QWidget>(window_, "CmdReset")};
    lowerButtons_ = {&ui::Bind<QWidget>(window_, "CmdShpMapMod"),
                     &ui::Bind<QWidget>(window_, "CmdTableComp")};
    shpPmin_ = &ui::Bind<QWidget>(window_, "ShpPmin");
    shpPLoad_ = &ui::Bind<QWidget>(window_, "ShpPLoad");
    // The design supplies element 0; LoadTrailMod builds the rest.
    trailShapes_ = {&ui::Bind<QWidget>(window_, "ShpInjTimeMod", 0)};
}

void ModelingPage::ConnectButtons() {
    for (const StepButtonDesign& b : ModelingStepButtons()) {
        auto& button = ui::Bind<QPushButton>(window_, b.name);
        button.setIcon(ArrowIcon(b.angle, b.tilted));
        // Autorepeat is off because the repeat is timed by holdTimer_. pressed starts the steps
        // and released ends them.
        button.setAutoRepeat(false);
        const StepButton step = b.step;
        // Every control collected in modelEditors_ is enabled only while the correction block is
        // read.
        modelEditors_.push_back(&button);
        connect(&button, &QPushButton::pressed, this, [this, step] { StepButtonDown(step); });
        connect(&button, &QPushButton::released, this, [this] { StepButtonUp(); });
    }
    ConnectClicks<ModelingPage>(window_, *this, *this,
                                {{"CmdResetLine", &ModelingPage::CmdResetLine_Click},
                                 {"CmdModOpen", &ModelingPage::CmdModOpen_Click},
                                 {"CmdModSave", &ModelingPage::CmdModSave_Click},
                                 {"CmdReset", &ModelingPage::CmdReset_Click},
                                 {"CmdComputeModl(0)", &ModelingPage::CmdComputeModl_Click}});
    for (const char* name : {"CmdResetLine", "CmdComputeModl(0)"}) {
        modelEditors_.push_back(&ui::Bind<QWidget>(window_, name));
    }
    EnableModelEditing();
}

bool ModelingPage::ModelRead() const {
    return ctx_.Images.Blocks.Read(ecudata::EditBlock::Correction);
}

// The model is edited only once the ECU's table is read: before, the model is the
// default one and a write would replace the ECU's table with it.
void ModelingPage::EnableModelEditing() {
    for (QWidget* editor : modelEditors_) {
        editor->setEnabled(ModelRead());
    }
}

bool ModelingPage::eventFilter(QObject* watched, QEvent* event) {
    // Only mouse releases count. Returning false lets each control still handle the click.
    if (event->type() != QEvent::MouseButtonRelease) {
        return false;
    }
    for (int i = 0; i < PointCount; ++i) {
        if (watched == points_[i]) {
            DeselezionaPuntiMod();
            SelectPointMod(i);
        }
    }
    for (int i = 0; i < PointCount - 1; ++i) {
        if (watched == txtX_[i] || watched == txtY_[i]) {
            DeselezionaPuntiMod();
            SelectPointMod(i + 1);
        }
    }
    if (watched == txtAlfa_ || watched == txtOffset_) {
        SelectLine(*static_cast<QLineEdit*>(watched));
    }
    return false;
}

// ---- Chart frame

void ModelingPage::InizVarMod() {
    // geo_ follows the frame's current size, so FitChart sizes the frame before calling this.
    geo_ = calibration::InizVarMod(static_cast<float>(ui::WidthTwips(*frmMod_)),
                                   static_cast<float>(ui::HeightTwips(*frmMod_)));
}

void ModelingPage::DrawGridMod() {
    canvas_->Fit();
    canvas_->SetFrame(calibration::DrawGridMod(geo_));
    // Placeholders until the model is drawn: labels 1..7 hidden, 300 twips apart.
    points_[0]->raise();
    // Label positions are seeded as a column 300 twips apart below label 0. Each segment end is
    // seeded 90 twips below the one before.
    for (int i = 1; i < PointCount; ++i) {
        points_[i]->hide();
        pointPos_[i] = {pointPos_[i - 1].left, pointPos_[i - 1].top + 300};
        points_[i]->raise();
    }
    for (int i = 1; i < PointCount - 1; ++i) {
        segments_[i]->Visible = false;
        segmentPos_[i][3] = segmentPos_[i - 1][3] + 90;
    }
    // The reference line goes behind the other overlays.
    canvas_->SendToBack("LineRifModel");
    // The ECU table's markers, seen in the developer view only.
    markers_[0]->setVisible(ctx_.DeveloperView);
    canvas_->update();
}

void ModelingPage::LoadTrailMod() {
    QWidget& point = *trailShapes_[0];
    // Starts at the current count, so a second call builds nothing. Each trail shape starts at the
    // point's position, 60 twips smaller each way, and its fill is stepped by 15 per index:
    // element 1 gets 0xFFFF0F.
    for (int i = static_cast<int>(trailShapes_.size()); i < TrailShapes; ++i) {
        QWidget& shape = BuildElement(*frmMod_, TrailDesign, i,
                                      {ui::LeftTwips(point), ui::TopTwips(point),
                                       ui::WidthTwips(point) - 60, ui::HeightTwips(point) - 60});
        ui::SetFillColor(shape, 0xFFFF00 + 15 * i);
        trailShapes_.push_back(&shape);
    }
    // Raised in reverse order, so element 0 ends up on top.
    for (int i = TrailShapes - 1; i >= 0; --i) {
        trailShapes_[i]->raise();
    }
    const QWidget& older = *trailShapes_[1];
    // The half-sizes that centre the point and the trail shapes on their positions.
    trail_ = {ui::WidthTwips(point) / 2.0, ui::HeightTwips(point) / 2.0,
              ui::WidthTwips(older) / 2.0, ui::HeightTwips(older) / 2.0};
}

// ---- Model drawing

// The model the chart draws until the ECU's table is read: a placeholder, not an edit.
void ModelingPage::DisponiMatriceModDefault() {
    // Written straight into ModPoints rather than through an edit.
    calibration::DisponiMatriceModDefault(ctx_.Images.ModPoints);
}

// The model is taken by value, so CalcModPoints fills the derived values on this copy only. The
// result is whatever EditModel returns; steps pass NoArm and final edits pass ArmModel.
bool ModelingPage::StoreModel(ModRec points, double arm) {
    CalcModPoints(points);
    ecudata::EcuModel model = ctx_.Model();
    return ecudata::EditModel(model, points, arm);
}

void ModelingPage::PlottaMatricePuntiMod(bool animate) {
    // Works on a copy, so the values computed for drawing leave the images unchanged.
    ModRec m = ctx_.Images.ModPoints;
    CalcModPoints(m);
    for (int i = 0; i < PointCount; ++i) {
        QLabel& label = *points_[i];
        const double w = ui::WidthTwips(label);
        const double h = ui::HeightTwips(label);
        const Twips at = ModPointPos(geo_, m.X[i], m.Y[i], w, h);
        // Only a label whose position changed is moved, given a new tooltip such as "P3 (1.0 ;
        // 2.5)", and hidden until it is revealed.
        if (at != pointPos_[i]) {
            pointPos_[i] = at;
            ui::MoveTwips(label, static_cast<int>(at.left), static_cast<int>(at.top),
                          static_cast<int>(w), static_cast<int>(h));
            label.setToolTip(
                QStringLiteral("P%1 (%2 ; %3)").arg(i).arg(Fixed(m.X[i], 1), Fixed(m.Y[i], 1)));
            label.hide();
        }
    }
    for (int i = 0; i < PointCount - 1; ++i) {
        // Segment ends come from the cached label positions and the label's size. A segment whose
        // ends changed is hidden too.
        const std::array<double, 4> ends =
            ModSegmentEnds(pointPos_[i], pointPos_[i + 1], ui::WidthTwips(*points_[i]),
                           ui::HeightTwips(*points_[i]));
        ChartLine& line = *segments_[i];
        if (ends != segmentPos_[i]) {
            segmentPos_[i] = ends;
            line.X1 = ends[0];
            line.Y1 = ends[1];
            line.X2 = ends[2];
            line.Y2 = ends[3];
            line.Visible = false;
        }
    }
    if (animate) {
        // The hidden items come back one by one, 40 ms apart, without blocking.
        revealNext_ = 0;
        revealTimer_.start();
    } else {
        for (QLabel* label : points_) {
            label->show();
        }
        for (ChartLine* segment : segments_) {
            segment->Visible = true;
        }
    }
    canvas_->update();
}

void ModelingPage::RevealNext() {
    // Ticks 0..7 show the points and ticks 8..14 show segments 0..6. After tick 14, revealNext_
    // reaches 15 and the timer stops.
    if (revealNext_ < PointCount) {
        points_[revealNext_]->show();
    } else if (revealNext_ < 2 * PointCount - 1) {
        segments_[revealNext_ - PointCount]->Visible = true;
        canvas_->update();
    }
    if (++revealNext_ >= 2 * PointCount - 1) {
        revealTimer_.stop();
    }
}

// Before the ECU's table is read the boxes stay empty: the model drawn is a placeholder.
void ModelingPage::AggiornaStatoPuntoMod() {
    const ModRec& m = ctx_.Images.ModPoints;
    const bool read = ModelRead();
    for (int i = 0; i < PointCount - 1; ++i) {
        // X shows the point's stored value in thousandths. Y shows dY, not Y, each with one
        // decimal.
        txtX_[i]->setText(read ? StoredFixed(m.X[i + 1], StoredScale, 1) : QString());
        txtY_[i]->setText(read ? Fixed(m.dY[i + 1], 1) : QString());
    }
    txtAlfa_->setText(read ? StoredFixed(m.Alfa, StoredScale, 2) : QString());
    txtOffset_->setText(read ? StoredFixed(m.Offset, StoredScale, 1) : QString());
    EnableModelEditing(); // the boxes show the model: a table read has landed or not
}

void ModelingPage::DrawRefLineMod() {
    const ModRec& m = ctx_.Images.ModPoints;
    ChartLine& line = *refLine_;
    // The line y = Alfa·x + Offset, drawn from x = 0 to LineEndX. Y grows downward on the canvas:
    // with OrgY 3000, ScaleY 10 and Offset 5, Y1 is 2950.
    line.X1 = geo_.OrgX;
    line.Y1 = geo_.OrgY - geo_.ScaleY * m.Offset;
    line.X2 = geo_.OrgX + geo_.ScaleX * LineEndX;
    line.Y2 = geo_.OrgY - geo_.ScaleY * LineEndX * m.Alfa - geo_.ScaleY * m.Offset;
    line.Visible = true;
    canvas_->update();
}

void ModelingPage::VisualizzaPuntoInjTimeMod() {
    const bool live = !ctx_.Comm().LiveStale(); // else no working point is current
    for (QWidget* shape : trailShapes_) {
        shape->setVisible(live);
    }
    if (!live) {
        return;
    }
    const app::InjectionTimes& t = ctx_.InjTimes;
    // Element 0 uses the point's half-size and the others the trail's, each placed at its entry of
    // TInjHist3 and TInjHist4.
    for (size_t i = 0; i < trailShapes_.size(); ++i) {
        const bool point = i == 0;
        const Twips at =
            ModShapePos(geo_, t.TInjHist3[i], t.TInjHist4[i], point ? trail_.pointW : trail_.trailW,
                        point ? trail_.pointH : trail_.trailH, false);
        ui::SetLeftTwips(*trailShapes_[i], static_cast<int>(std::lround(at.left)));
        ui::SetTopTwips(*trailShapes_[i], static_cast<int>(std::lround(at.top)));
    }
    // Raised in reverse order so the live point stays on top.
    for (auto shape = trailShapes_.rbegin(); shape != trailShapes_.rend(); ++shape) {
        (*shape)->raise();
    }
    if (!ctx_.DeveloperView) {
        return;
    }
    // ShpPmin's half-size is kept in trail_ and centres both developer markers.
    trail_.trailW = ui::WidthTwips(*shpPmin_) / 2.0;
    trail_.trailH = ui::HeightTwips(*shpPmin_) / 2.0;
    const struct {
        QWidget* shape;
        double x, y;
    } markers[] = {{shpPmin_, tara_.TaraRefTime, tara_.TaraRefTime + tara_.TaraFinalOffset},
                   {shpPLoad_, tara_.TaraLoadTime, tara_.TaraLoadTime}};
    for (int k = 0; k < 2; ++k) {
        const Twips at =
            ModShapePos(geo_, markers[k].x, markers[k].y, trail_.trailW, trail_.trailH, true);
        // A marker is moved only when its position changes.
        if (at != devMarkerPos_[k]) {
            devMarkerPos_[k] = at;
            ui::SetLeftTwips(*markers[k].shape, static_cast<int>(at.left));
            ui::SetTopTwips(*markers[k].shape, static_cast<int>(at.top));
        }
    }
    shpPLoad_->raise();
    shpPmin_->raise();
}

ModPageLayout ModelingPage::PageLayout() const {
    ui::TabStrip& sst = window_.SstMain();
    // The layout comes from the tab strip's size, the point frame's width, the line frame's
    // rectangle and the widths of the three file buttons.
    return calibration::LayoutModPage({ui::WidthTwips(sst), ui::HeightTwips(sst)},
                                      ui::WidthTwips(*frmModPnt_), TwipsRect(*frmModLine_),
                                      {ui::WidthTwips(*fileButtons_[0]),
                                       ui::WidthTwips(*fileButtons_[1]),
                                       ui::WidthTwips(*fileButtons_[2])});
}

void ModelingPage::FitChart() {
    // The frame is sized before InizVarMod reads it. MapPage calls this before placing its pairs.
    const QSize chart = PageLayout().chart;
    ui::SetWidthTwips(*frmMod_, chart.width());
    ui::SetHeightTwips(*frmMod_, chart.height());
    InizVarMod();
}

void ModelingPage::LayoutModPage() {
    // Order matters: fit the chart, draw the grid, reveal the points, fill the boxes, draw the
    // line, clear the selection and place the trail, then let laidOut_ work on the new geometry.
    const ModPageLayout l = PageLayout();
    ui::SetLeftTwips(*frmModPnt_, l.framesLeft);
    ui::SetLeftTwips(*frmModLine_, l.framesLeft);
    for (size_t i = 0; i < fileButtons_.size(); ++i) {
        ui::SetLeftTwips(*fileButtons_[i], l.fileButtons[i].x());
        ui::SetTopTwips(*fileButtons_[i], l.fileButtons[i].y());
    }
    for (size_t i = 0; i < lowerButtons_.size(); ++i) {
        const QRect& r = l.lowerButtons[i];
        ui::MoveTwips(*lowerButtons_[i], r.x(), r.y(), r.width(), r.height());
    }
    FitChart();
    DrawGridMod();
    PlottaMatricePuntiMod(true);
    AggiornaStatoPuntoMod();
    DrawRefLineMod();
    DeselezionaPuntiMod();
    // The live point stands on the chart from the start, not at the frame's corner.
    VisualizzaPuntoInjTimeMod();
    if (laidOut_) {
        laidOut_();
    }
}

void ModelingPage::PlotCorTableMod() {
    const QWidget& first = *markers_[0];
    // Half-sizes round half to even: a width of 75 gives 38, and a width of 45 gives 22.
    const double halfW = RoundHalfEven(ui::WidthTwips(first) / 2.0);
    const double halfH = RoundHalfEven(ui::HeightTwips(first) / 2.0);
    // The markers show the table as read from the ECU, not the edited one.
    const ecudata::TblCor& table = ctx_.Images.TblCorRead;
    for (int i = 0; i < CorCells; ++i) {
        const Twips at = CorMarkerPos(geo_, i, table[i], halfW, halfH);
        // Only markers whose position changed are moved and raised.
        if (at != markerPos_[i]) {
            markerPos_[i] = at;
            ui::SetLeftTwips(*markers_[i], static_cast<int>(at.left));
            ui::SetTopTwips(*markers_[i], static_cast<int>(at.top));
            markers_[i]->raise();
        }
    }
}

void ModelingPage::ShowModLimits() {
    const ecudata::CalibrationParams& p = ctx_.TaraParams;
    const ModRec& m = ctx_.Images.ModPoints;
    const struct {
        QLineEdit* box;
        float value;
        double min, max;
    } boxes[] = {{txtAlfa_, m.Alfa, p.TaraPar32, p.TaraPar31},
                 {txtOffset_, m.Offset, p.TaraPar33, p.TaraPar24}};
    for (const auto& b : boxes) {
        const quint32 now = ui::BackColor(*b.box);
        const quint32 next =
            LimitBlinkColor(b.value, b.min, b.max, b.box->property("Appearance").toInt() == 1, now);
        // The colour is written only when it changes.
        if (next != now) {
            ui::SetBackColor(*b.box, next);
        }
    }
}

void ModelingPage::UpdateCorTable(bool force) {
    const ecudata::EcuImages& images = ctx_.Images;
    // An edit waiting to be written is newer than the table the ECU still holds.
    if (ctx_.Requests.ModWriteCountdown > 0) {
        return;
    }
    // No write waits: the table as read becomes the model (the steps of a held button
    // wait for its release, and the caller waits for that too).
    if (force || images.TblCorEdit != images.TblCorRead) {
        ecudata::EcuModel model = ctx_.Model();
        ecudata::DropEdits(model, ecudata::EditBlock::Correction);
        DrawRefLineMod();
        PlottaMatricePuntiMod(false);
        AggiornaStatoPuntoMod();
    }
}

// ---- Selection

int ModelingPage::GetSelPunto() {
    // The selection is kept only as the label colour. The first yellow label is returned, and -1
    // when none is yellow. After SelectLine every label is yellow, so this returns 0.
    for (int i = 0; i < PointCount; ++i) {
        if (ui::BackColor(*points_[i]) == Yellow) {
            return i;
        }
    }
    return -1;
}

void ModelingPage::SelectPointMod(int i) {
    if (i < 0 || i >= PointCount) {
        return;
    }
    PaintPoint(*points_[i], Yellow);
    // Point 0 has no boxes; point i lights boxes i-1.
    if (i - 1 >= 0 && i - 1 < PointCount - 1) {
        for (QLineEdit* box : {txtX_[i - 1], txtY_[i - 1]}) {
            ui::SetBackColor(*box, Yellow);
            SetAppearance(*box, 1);
        }
    }
}

void ModelingPage::DeselezionaPuntiMod() {
    for (QLabel* label : points_) {
        PaintPoint(*label, Red);
    }
    for (int i = 0; i < PointCount - 1; ++i) {
        for (QLineEdit* box : {txtX_[i], txtY_[i]}) {
            ui::SetBackColor(*box, White);
            SetAppearance(*box, 0);
        }
    }
    for (QLineEdit* box : {txtAlfa_, txtOffset_}) {
        ui::SetBackColor(*box, White);
        SetAppearance(*box, 0);
    }
}

void ModelingPage::SelectLine(QLineEdit& box) {
    DeselezionaPuntiMod();
    // Every point in yellow marks the line as selected; only the chosen box is lit.
    for (QLabel* label : points_) {
        PaintPoint(*label, Yellow);
    }
    ui::SetBackColor(box, Yellow);
    SetAppearance(box, 1);
}

// ---- Step buttons

void ModelingPage::StepButtonDown(StepButton button) {
    if (!ModelRead()) {
        return;
    }
    // Alfa and offset buttons select their line. Arrow buttons need a selected point that
    // PointInRange accepts for that button.
    if (!IsArrow(button)) {
        SelectLine(button == StepButton::AlfaUp || button == StepButton::AlfaDown ? *txtAlfa_
                                                                                  : *txtOffset_);
    }
    int point = -1;
    if (IsArrow(button)) {
        point = GetSelPunto();
        if (!PointInRange(button, point)) {
            return;
        }
    }
    modButtonHeld_ = true;
    heldButton_ = button;
    heldPoint_ = point;
    repeat_.Press(support::GetTimeUsec());
    // The first step is taken at once, on the press itself.
    RedrawAfterStep();
}

// One step of the held button, stored (its release arms the write), and its redraw; a
// failed limit test ends the repeat.
void ModelingPage::RedrawAfterStep() {
    ModRec m = ctx_.Images.ModPoints;
    // When the step fails its limit test or is not stored, the repeat ends there.
    if (!StepModel(m, heldButton_, heldPoint_, geo_.YMax()) || !StoreModel(m, ecudata::NoArm)) {
        repeat_.Release();
        holdTimer_.stop();
        return;
    }
    PlottaMatricePuntiMod(false);
    AggiornaStatoPuntoMod();
    DrawRefLineMod();
    if (repeat_.Held()) {
        const double wait = repeat_.UsecToNext(support::GetTimeUsec());
        // The wait is rounded up to whole milliseconds, with at least 1: 2500 µs gives 3 ms.
        holdTimer_.start(std::max(1, static_cast<int>(std::ceil(wait / 1000))));
    }
}

void ModelingPage::HoldTick() {
    if (!repeat_.Held()) {
        return;
    }
    const double now = support::GetTimeUsec();
    // The timer may fire before the step is due by the µs clock; it is then started again for the
    // remaining wait.
    if (repeat_.TakeDue(now)) {
        RedrawAfterStep();
    } else {
        holdTimer_.start(std::max(1, static_cast<int>(std::ceil(repeat_.UsecToNext(now) / 1000))));
    }
}

void ModelingPage::StepButtonUp() {
    modButtonHeld_ = false;
    repeat_.Release();
    holdTimer_.stop();
    // released also reaches this after a press that took no step, so the write is armed then as
    // well.
    ArmModelWrite();
}

void ModelingPage::ArmModelWrite() {
    StoreModel(ctx_.Images.ModPoints, ecudata::ArmModel);
}

// ---- Buttons

void ModelingPage::CmdResetLine_Click() {
    if (!ModelRead()) {
        return;
    }
    const QString title = ctx_.Texts.AppTitle + " - " + app::ReleaseText;
    const int answer = support::MsgBox(ctx_.Texts.MsgMod[3], support::vbYesNo, title);
    // Called after the dialog closes, which may have stood open for some time.
    ctx_.Comm().LoadWDogSend();
    if (answer != support::vbYes) {
        return;
    }
    const support::CursorOverride hourglass(Qt::WaitCursor);
    ModRec m = ctx_.Images.ModPoints;
    // The points are laid on the line, stored with the write armed, then revealed one by one.
    DisponiPuntiSuLineaMod(m);
    StoreModel(m, ecudata::ArmModel);
    PlottaMatricePuntiMod(true);
    AggiornaStatoPuntoMod();
    DeselezionaPuntiMod();
    DrawRefLineMod();
}

void ModelingPage::CmdModOpen_Click() {
    if (support::MsgBox(ctx_.Texts.MsgMod[2], support::vbYesNo, ctx_.Texts.AppTitle) !=
            support::vbYes ||
        !ctx_.ParamFilePending.isEmpty()) {
        return;
    }
    const QString path = window_.ChooseParamFile();
    if (!path.isEmpty() && support::IsFilePresent(path)) {
        ctx_.QueueParamFile(path);
    }
}

void ModelingPage::CmdModSave_Click() {
    // The same dialog, file and caption as the File menu's save.
    window_.MnuFileSaveConf_Click();
}

void ModelingPage::CmdReset_Click() {
    const QString title = ctx_.Texts.AppTitle + " - " + app::ReleaseText;
    const int answer = support::MsgBox(ctx_.Texts.MsgMod[1], support::vbYesNo, title);
    ctx_.Comm().LoadWDogSend();
    if (answer != support::vbYes || !ctx_.ParamFilePending.isEmpty()) {
        return;
    }
    // Set before the default file is queued. The CNG default is chosen whenever FuelType is
    // nonzero.
    ctx_.ParamNoSend = 1;
    ctx_.QueueParamFile(ctx_.AppFolder + (ctx_.Images.Mem3Data.FuelType != 0
                                              ? QStringLiteral("/LNG/DefaultCng.Xar")
                                              : QStringLiteral("/LNG/Default.Xar")));
}

void ModelingPage::CmdComputeModl_Click() {
    if (!ModelRead()) {
        return;
    }
    // The injector type table is loaded again from the application folder at every click.
    ecudata::LoadInjTypeTbl(ctx_.Tables, ctx_.AppFolder, ctx_.DecimalSep, ctx_.Scale.K_Time_Pwm_us);
    ApplyModRules();
}

void ModelingPage::ApplyTypeRules(ModRec& m) {
    QString rules;
    const auto& types = ctx_.Tables.TblInjType;
    // With no type table the rules stay empty. FuelType 0 takes the type's RuleLpg, and any other
    // value takes RuleCng.
    if (!types.empty()) {
        const ecudata::InjTypeRec& type =
            types[ecudata::FindInjType(ctx_.Tables, ctx_.Images.Mem3Data.InjType)];
        rules = ctx_.Images.Mem3Data.FuelType == 0 ? type.RuleLpg : type.RuleCng;
    }
    calibration::ApplyModRules(m, rules, tara_.TaraFinalOffset, geo_.YMax());
}

void ModelingPage::ApplyModRules() {
    ModRec m = ctx_.Images.ModPoints;
    ApplyTypeRules(m);
    // Stored with the write armed and redrawn without animation.
    StoreModel(m, ecudata::ArmModel);
    PlottaMatricePuntiMod(false);
    AggiornaStatoPuntoMod();
    DrawRefLineMod();
}

} // namespace calibration
