/*
 * Runs the injector dialog: the constructor builds one row per shown cylinder, then Form_Load
 * fills the rows and starts a 500 ms timer. Each tick shows the live gas times and refills the
 * rows when another zone read has landed and no bar or slider is held. Mode combos post a request
 * through ctx_.Requests (InjSetState, InjSetIndex, InjSetMode), while bars and the slider store
 * edits in the pending zone-3 record. While injSelectBusy_ is raised, the combo, bar and slider
 * handlers return at once, so values set by code are never taken as edits.
 */
#include "settings/FrmInjSet.h"

#include "app/ProgramContext.h"
#include "ecudata/Edits.h"
#include "settings/DialogDesigns.h"
#include "settings/ZoneReads.h"
#include "support/Clock.h"
#include "support/Conversions.h"
#include "support/Cursor.h"
#include "support/Lingue.h"
#include "support/MessageBox.h"
#include "ui/ControlBuilder.h"
#include "ui/ControlLook.h"
#include "ui/DialogIcon.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <algorithm>

namespace settings {

namespace {

// Range of the sensibility slider; a stored BadBit outside it is shown clamped, so 0 shows as 1.
constexpr int BadBitMin = 1;
constexpr int BadBitMax = 25;
// The zone-2 FuelState a mode-4 request needs before CmbSelect_Click sends it.
constexpr quint8 OnGas = 3;

// Row backgrounds of rows 1 to 7 (BGR); row 0 keeps the design colour.
constexpr quint32 RowColors[InjMaxRows] = {0xC0E0FF, 0xFFFF, 0xFF00FF, 0xFF0000,
                                           0xFF00,   0xFF,   0x80FF,   0xC0C0FF};

// An offset as its box shows it.
QString OffsetText(double offset, const QString& decimalSep) {
    // Rounds to three decimals, half to even: 0.12345 becomes 123.45, then 123, then 0.123.
    return support::GeneralNumberText(support::RoundHalfEven(offset * 1000) / 1000, decimalSep);
}

} // namespace

FrmInjSet::FrmInjSet(app::ProgramContext& context, QWidget& owner)
    : QWidget(&owner, Qt::Dialog), ctx_(context) {
    setObjectName("FrmInjSet");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Injectors");
    // The row count is fixed here from the cylinder count shown at opening; later refills reuse
    // these rows.
    BuildInjControls(Shown().Cilindri);
    timer1_.setInterval(500);
    timer1_.OnTimeout([this] { Timer1_Timer(); });
    Form_Load();
}

void FrmInjSet::BuildInjControls(int count) {
    ui::ControlBuilder builder(*this);
    builder.Build(InjDesign(count));
    sldBadBit_ = &ui::Bind<QSlider>(*this, "SldBadBit");
    sldBadBit_->setRange(BadBitMin, BadBitMax);
    sldBadBit_->setSingleStep(1);
    sldBadBit_->setPageStep(1);
    connect(sldBadBit_, &QSlider::valueChanged, this, [this] { SldBadBit_Change(); });
    lblBadBit1_ = &ui::Bind<QLabel>(*this, "LblBadBit", 1);
    for (const char* name : {"LblInjNum", "LblTime", "LblEnricht", "LblInjSet"}) {
        headings_.push_back(&ui::Bind<QLabel>(*this, name));
    }
    // Clamped to 1 to InjMaxRows, so RowColors and both bitsets are indexed only within their
    // size.
    count = std::clamp(count, 1, InjMaxRows);
    for (int i = 0; i < count; ++i) {
        Row row{&ui::Bind<QLineEdit>(*this, "TxtInjFuelGas", i),
                &ui::Bind<QLineEdit>(*this, "TxtInjGas", i),
                &ui::Bind<QScrollBar>(*this, "HScrTime", i),
                &ui::Bind<QComboBox>(*this, "CmbSelect", i)};
        QWidget& back = ui::Bind<QWidget>(*this, "ShpBack", i);
        ui::SetBackColor(back, RowColors[i]);
        // Puts the coloured background behind the row's controls.
        back.lower();
        row.txtInjFuelGas->setReadOnly(true);
        row.txtInjGas->setReadOnly(true);
        QScrollBar& bar = *row.hscrTime;
        bar.setRange(OffsetStepMin, OffsetStepMax);
        bar.setSingleStep(5);
        bar.setPageStep(50);
        bar.setFocusPolicy(Qt::StrongFocus);
        bar.setInvertedControls(false); // Right and Page Up raise a horizontal bar
        connect(&bar, &QScrollBar::valueChanged, this, [this, i] { HScrTime_Change(i); });
        defaultTime_.push_back(&ui::Bind<QPushButton>(*this, "CmdDefaultTime", i));
        connect(defaultTime_.back(), &QPushButton::clicked, this,
                [this, i] { CmdDefaultTime_Click(i); });
        // Lets eventFilter take the focus away from the combo while a mode step is pending.
        row.cmbSelect->installEventFilter(this);
        connect(row.cmbSelect, &QComboBox::currentIndexChanged, this, [this, i](int item) {
            // clear() and an unread record leave the index at -1, which must not become a request.
            if (item >= 0) {
                CmbSelect_Click(i);
            }
        });
        rows_.push_back(row);
    }
    QWidget& back = ui::Bind<QWidget>(*this, "CmdBack");
    back.lower();
    // The dialog takes the size of the CmdBack panel.
    resize(back.size());
}

void FrmInjSet::Form_Load() {
    ui::LoadDialogIcon(*this, ctx_.AppFolder);
    // Raised before the captions and the fill so that handlers fired by code return early;
    // FillInjSelect lowers it at its end, hence the flag is raised again afterwards.
    injSelectBusy_ = true;
    LoadInjCaptions();
    {
        support::CursorOverride hourglass(Qt::WaitCursor);
        FillInjSelect();
        injSelectBusy_ = true;
        // Only a single injector's step is dropped; a cylinder-count step goes on.
        ecudata::EcuRequests& r = ctx_.Requests;
        if (r.InjSetMode == 1) {
            r.InjSetMode = 0;
            r.InjSetState = -1;
        }
        timer1_.start();
    }
    injSelectBusy_ = false;
}

void FrmInjSet::LoadInjCaptions() {
    const QStringList t = support::SectionTexts(ctx_.ObjLingue, "[FrmInj]", 9);
    if (t.size() != 9) {
        return;
    }
    for (size_t i = 0; i < headings_.size(); ++i) {
        headings_[i]->setText(t[int(i)]);
    }
    // The language texts come in the order item 0, item 2, item 1.
    ModeItem0Text = t[4];
    ModeItem2Text = t[5];
    ModeItem1Text = t[6];
    QString name;
    // With an empty type table the title carries no type name.
    if (!ctx_.Tables.TblInjType.empty()) {
        name =
            ctx_.Tables.TblInjType[size_t(ecudata::FindInjType(ctx_.Tables, Shown().InjType))].Name;
    }
    setWindowTitle(t[7] + " - " + name);
    lblBadBit1_->setText(t[8]);
}

ecudata::Mem3Rec FrmInjSet::Shown() const {
    return ecudata::ShownMem3(ctx_.Images);
}

// The record as shown; before zone 3 is read nothing, and nothing to edit.
void FrmInjSet::FillInjSelect() {
    injSelectBusy_ = true;
    // Recorded so that Timer1_Timer refills only after another zone read.
    shownReads_ = ZoneReads(ctx_.Images);
    const bool read = Read();
    const ecudata::Mem3Rec m3 = Shown();
    for (int i = 0; i < Rows(); ++i) {
        QComboBox& combo = CmbSelect(i);
        combo.clear();
        combo.addItems({ModeItem0Text, ModeItem1Text, ModeItem2Text});
        // Row 0's combo is never enabled; with no read, the combo keeps no selection.
        combo.setCurrentIndex(read ? ModeItem(m3.CylState[size_t(i)]) : -1);
        combo.setEnabled(read && i != 0);
        // An offset beyond the bar puts the bar at its end; the text keeps it.
        TxtInjGas(i).setText(read ? OffsetText(m3.CylTime[size_t(i)], ctx_.DecimalSep) : QString());
        HScrTime(i).setValue(read ? OffsetSteps(m3.CylTime[size_t(i)], ctx_.Scale.K_Time_Inj_us)
                                  : 0);
        HScrTime(i).setEnabled(read);
        defaultTime_[size_t(i)]->setEnabled(read);
    }
    // Set even before the read, but under the busy flag, so the clamped value is shown and not
    // stored.
    SldBadBit().setValue(std::clamp(int(m3.BadBit), BadBitMin, BadBitMax));
    SldBadBit().setEnabled(read);
    injSelectBusy_ = false;
}

bool FrmInjSet::Held() const {
    // offsetBusy_ covers a bar handler still running inside processEvents.
    if (offsetBusy_.any() || SldBadBit().isSliderDown()) {
        return true;
    }
    for (const Row& row : rows_) {
        if (row.hscrTime->isSliderDown()) {
            return true;
        }
    }
    return false;
}

void FrmInjSet::PutModeBack(int index) {
    // The QPointer lets the deferred step skip a combo destroyed with the dialog in the meantime.
    QPointer<QComboBox> combo = &CmbSelect(index);
    const int item = ModeItem(Shown().CylState[size_t(index)]);
    support::RunLater(*this, 0, [this, combo, item] {
        if (combo) {
            injSelectBusy_ = true;
            combo->setCurrentIndex(item);
            injSelectBusy_ = false;
        }
    });
}

void FrmInjSet::CmbSelect_Click(int index) {
    if (injSelectBusy_) {
        return;
    }
    injSelectBusy_ = true;
    const int mode = ItemMode(CmbSelect(index).currentIndex());
    const int current = Shown().CylState[size_t(index)];
    // For example, if the shown mode is 2 and the user picks 2 again, nothing is sent; picking 3
    // is always sent.
    bool request = mode == 3 || mode != current; // the normal mode is asked for every time
    // Mode 4 is refused unless zone 2 reports FuelState OnGas; the combo is set back later and
    // nothing is requested.
    if (request && mode == 4 && ctx_.Images.Mem2Data.FuelState != OnGas) {
        TxtInjFuelGas(0).setFocus();
        support::MsgBox(ctx_.Texts.MsgConfig[2], support::vbCritical, windowTitle());
        PutModeBack(index);
        request = false;
    }
    if (request) {
        ecudata::EcuRequests& r = ctx_.Requests;
        r.InjSetState = qint16(mode);
        r.InjSetIndex = quint8(index);
        // InjSetMode 1 marks the step pending; eventFilter then keeps the focus off every mode
        // combo.
        r.InjSetMode = 1;
    }
    TxtInjFuelGas(0).setFocus();
    injSelectBusy_ = false;
}

bool FrmInjSet::Read() const {
    return ctx_.Images.Blocks.Read(ecudata::EditBlock::Mem3);
}

void FrmInjSet::HScrTime_Change(int index) {
    if (injSelectBusy_ || !Read()) {
        return;
    }
    // The bar stays enabled and keeps the focus while the events run, so that a press
    // arriving meanwhile moves it again; the handler under way then stores the newer
    // value instead of starting a second one on the same bar.
    const size_t row = size_t(index);
    // A nested call made from processEvents only flags the row; the outer loop stores the newer
    // value.
    if (offsetBusy_[row]) {
        offsetMovedAgain_[row] = true;
        return;
    }
    offsetBusy_[row] = true;
    do {
        offsetMovedAgain_[row] = false;
        QCoreApplication::processEvents();
        StoreOffset(index);
        QCoreApplication::processEvents();
    } while (offsetMovedAgain_[row]);
    offsetBusy_[row] = false;
}

void FrmInjSet::StoreOffset(int index) {
    // Offset = step x 10 x K_Time_Inj_us; with K_Time_Inj_us at 0.001, step 50 gives 0.5.
    const double offset = HScrTime(index).value() * 10 * ctx_.Scale.K_Time_Inj_us;
    ecudata::EcuModel model = ctx_.Model();
    // Writes this row's CylTime element into the pending zone-3 record.
    ecudata::EditMem3(model, &ecudata::Mem3Rec::CylTime, size_t(index), offset,
                      ecudata::ArmDragged);
    TxtInjGas(index).setText(OffsetText(offset, ctx_.DecimalSep));
}

void FrmInjSet::CmdDefaultTime_Click(int index) {
    QScrollBar& bar = HScrTime(index);
    // Middle of the bar, rounded half to even: a range of 0 to 5 gives 2.5, which becomes 2.
    // setValue then runs HScrTime_Change, which stores it.
    bar.setValue(
        int(support::RoundHalfEven(bar.minimum() + (bar.maximum() - bar.minimum()) / 2.0)));
}

void FrmInjSet::SldBadBit_Change() {
    if (injSelectBusy_ || !Read()) {
        return;
    }
    // Against the value shown: moving back onto the ECU's value replaces a pending one.
    const int value = SldBadBit().value();
    if (value != Shown().BadBit) {
        ecudata::EcuModel model = ctx_.Model();
        ecudata::EditMem3(model, &ecudata::Mem3Rec::BadBit, quint8(value));
    }
}

void FrmInjSet::Timer1_Timer() {
    // Refills only for a new zone read, with no refill under way and nothing held.
    if (ZoneReads(ctx_.Images) != shownReads_ && !injSelectBusy_ && !Held()) {
        LoadInjCaptions();
        FillInjSelect();
    }
    // A stale record shows no time.
    const bool live = !ctx_.Comm().LiveStale();
    const ecudata::Mem3Rec& m3 = ctx_.Images.Mem3Data;
    for (int i = 0; i <= m3.Cilindri && i < Rows(); ++i) {
        const int mode = m3.CylState[size_t(i)];
        int decimals = 2;
        int width = 2;
        QString time;
        if (live) {
            // Only modes 3 and 4 show the zone-1 gas time; every other mode shows 0.00.
            time = mode == 3 || mode == 4
                       ? support::FormatFixed(ctx_.Images.Mem1Data.TInjGas[size_t(i)], decimals,
                                              width, ctx_.DecimalSep)
                       : QStringLiteral("0.00");
        }
        TxtInjFuelGas(i).setText(time);
    }
}

bool FrmInjSet::eventFilter(QObject* watched, QEvent* event) {
    // While a mode step is pending no mode combo can be used.
    if (event->type() == QEvent::FocusIn && ctx_.Requests.InjSetMode == 1 &&
        qobject_cast<QComboBox*>(watched)) {
        // The focus moves after the current focus-in event ends; the event itself still reaches
        // the base filter.
        support::RunLater(*this, 0, [this] { TxtInjFuelGas(0).setFocus(); });
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace settings
