/*
 * Runs the viewer dialog. It binds the designed controls by object name, wires their clicks and
 * mouse releases to handlers, and lays out an eight-channel readout column beside the plot.
 * Form_Load builds the view from the saved channel settings, restarts the link log and chooses
 * running or stopped from the link state. The handlers share SelChannel, Channels and the LoadBusy
 * flag; while LoadBusy is set, the handlers that check it neither write settings nor redraw. A
 * close while recording becomes a stop request, and the timer and the recording procedure are
 * stopped both on close and in the destructor.
 */
#include "viewer/FrmView.h"

#include "app/CaptionTranslation.h"
#include "app/LinkLogRestart.h"
#include "app/ProgramContext.h"
#include "ecudata/ParamRecords.h"
#include "link/RxTxLog.h"
#include "support/Colors.h"
#include "support/FileRoutines.h"
#include "support/MessageBox.h"
#include "support/ProgramTexts.h"
#include "ui/ControlBuilder.h"
#include "ui/Controls.h"
#include "viewer/FrmViewDesign.h"
#include "viewer/PlotPicture.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace viewer {

namespace {

// Colours are BGR words read by ColorFromBgr; 0 gives black whatever the byte order.
constexpr quint32 Black = 0;

// Builds a style sheet from two BGR colours, e.g. Css(Channels[c].Color, Black) draws the
// channel's colour on black.
QString Css(quint32 fore, quint32 back) {
    return QString("color:%1;background-color:%2;")
        .arg(support::ColorFromBgr(fore).name(), support::ColorFromBgr(back).name());
}

// Puts the settings path and the comma-joined clamped keys into the message, e.g. "path: values
// out of range, limited to what the viewer shows: A, B."
QString LimitedSettingsText(const QString& path, const QStringList& keys) {
    return support::Text(support::ProgramText::ViewerLimited).arg(path, keys.join(", "));
}

} // namespace

// Channel c takes the caption of the live frame's label ChannelLabel[c].
constexpr std::array<const char*, 8> ChannelLabel{"LblCalInjTg",   "LblCalInjTp",  "LblCalPres",
                                                  "LblCalVacuum",  "LblCalLambda", "LblCalRpm",
                                                  "LblCalTempGas", "LblCalTempVap"};

// Looks up the eight live-frame labels once. Names reads their captions at call time, so it
// reflects any translation applied since.
ChannelLabels::ChannelLabels(QWidget& window) {
    for (std::size_t c = 0; c < labels_.size(); ++c) {
        labels_[c] = &ui::Bind<QLabel>(window, ChannelLabel[c]);
    }
}

std::array<QString, 8> ChannelLabels::Names() const {
    std::array<QString, 8> names;
    for (std::size_t c = 0; c < names.size(); ++c) {
        names[c] = labels_[c]->text().trimmed();
    }
    return names;
}

// Controls are built and bound before anything is connected, so every pointer member is set before
// a handler can run. The cylinder and coil counts start from the ECU image.
FrmView::FrmView(app::ProgramContext& context, const std::array<QString, 8>& names, QWidget* owner)
    : QDialog(owner), ctx_(context), names_(names) {
    setObjectName("FrmView");
    setWindowTitle(WindowCaption);
    setModal(true);
    BuildViewControls(*this);
    BindControls();
    ConnectControls();
    // A precise 1 ms timer; its time-out runs Timer1_Timer.
    timer1_.setTimerType(Qt::PreciseTimer);
    timer1_.setInterval(1);
    timer1_.OnTimeout([this] { Timer1_Timer(); });
    Cylinders = ctx_.Images.Mem3Data.Cilindri;
    Coils = ctx_.Images.Mem3Data.Bobine;
}

// Stops the timer and the recording procedure before the members go, so neither calls back into a
// dialog being destroyed. HoldRestart on the shared link log is cleared whatever state the dialog
// left it in.
FrmView::~FrmView() {
    timer1_.stop();
    record_.Stop();
    ctx_.Comm().RxTxLog().HoldRestart = false;
}

void FrmView::BindControls() {
    pctSignal_ = &ui::Bind<PlotPicture>(*this, "PctSignal");
    lneCursor_ = &ui::Bind<QFrame>(*this, "LneCursor");
    lblLoading_ = &ui::Bind<QLabel>(*this, "LblLoading");
    shpLoading_ = &ui::Bind<QFrame>(*this, "ShpLoading");
    optRun_ = ui::BindArray<QRadioButton>(*this, "OptRun", 0, 2);
    chkSignal_ = ui::BindArray<QCheckBox>(*this, "ChkSignal", 0, 8);
    txtSignal_ = ui::BindArray<QLineEdit>(*this, "TxtSignal", 0, 8);
    pctMostra_ = ui::BindArray<QLabel>(*this, "PctMostra", 0, 8);
    lblSignal_ = ui::BindArray<QLabel>(*this, "LblSignal", 0, 8);
    lblZero_ = ui::BindArray<QLabel>(*this, "LblZero", 0, 8);
    sldSample_ = &ui::Bind<QSlider>(*this, "SldSample");
    cmdSeekPrev_ = &ui::Bind<QPushButton>(*this, "CmdSeekPrev");
    cmdSeekNext_ = &ui::Bind<QPushButton>(*this, "CmdSeekNext");
    cmdReload_ = &ui::Bind<QPushButton>(*this, "CmdReload");
    cmdOpen_ = &ui::Bind<QPushButton>(*this, "CmdOpen");
    cmdSaveLogOsc_ = &ui::Bind<QPushButton>(*this, "CmdSaveLogOsc");
    cmdSecDivP_ = &ui::Bind<QPushButton>(*this, "CmdSecDivP");
    cmdSecDivM_ = &ui::Bind<QPushButton>(*this, "CmdSecDivM");
    lblSecDiv_ = &ui::Bind<QLabel>(*this, "LblSecDiv");
    lblZoomChl_ = &ui::Bind<QLabel>(*this, "LblZoomChl");
    lblOffset_ = &ui::Bind<QLabel>(*this, "LblOffset");
    lblCN_ = &ui::Bind<QLabel>(*this, "LblCN");
    lblOffsetTime_ = &ui::Bind<QLabel>(*this, "LblOffsetTime");
    cmbChnInj_ = &ui::Bind<QComboBox>(*this, "CmbChnInj");
    frame1_ = &ui::Bind<QGroupBox>(*this, "Frame1");
    frame2_ = &ui::Bind<QGroupBox>(*this, "Frame2");
    cmbCyl_ = &ui::Bind<QComboBox>(*this, "CmbCyl");
    cmbCoil_ = &ui::Bind<QComboBox>(*this, "CmbCoil");
    label1_ = &ui::Bind<QLabel>(*this, "Label1");
}

void FrmView::ConnectControls() {
    // Each entry binds one button by object name. Up passes false and Dw passes true to the offset
    // handler, and the two seek buttons pass -1 and +1.
    const std::pair<const char*, std::function<void()>> clicks[] = {
        {"CmdZoomIn", [this] { CmdZoom_Click(true); }},
        {"CmdZoomOut", [this] { CmdZoom_Click(false); }},
        {"CmdUp", [this] { CmdOffset_Click(false); }},
        {"CmdDw", [this] { CmdOffset_Click(true); }},
        {"CmdReset", [this] { CmdReset_Click(); }},
        {"CmdSecDivP", [this] { CmdSecDiv_Click(true); }},
        {"CmdSecDivM", [this] { CmdSecDiv_Click(false); }},
        {"CmdOpen", [this] { CmdOpen_Click(); }},
        {"CmdReload", [this] { CmdReload_Click(); }},
        {"CmdSaveLogOsc", [this] { SaveRawLog(); }},
        {"CmdEsporta", [this] { CmdEsporta_Click(); }},
        {"CmdSeekPrev", [this] { CmdSeek_Click(-1); }},
        {"CmdSeekNext", [this] { CmdSeek_Click(1); }},
        {"CmdEscSet", [this] { CmdEscSet_Click(); }},
        {"CmdEscCylCoil", [this] { CmdEscCylCoil_Click(); }},
    };
    for (const auto& [name, handler] : clicks) {
        connect(&ui::Bind<QPushButton>(*this, name), &QPushButton::clicked, this, handler);
    }
    // Mouse moves are ignored during a file load. cursorGuard_ drops a move that arrives while
    // ShowCursorValues is still running.
    pctSignal_->onMouseMove = [this](double x) {
        if (FileLoadBusy || cursorGuard_) {
            return;
        }
        cursorGuard_ = true;
        ShowCursorValues(x);
        cursorGuard_ = false;
    };
    // Index -1 arrives when the combo is cleared. While recording, only SelInjector changes and
    // the plot is not redrawn here.
    connect(cmbChnInj_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0) {
            return;
        }
        SelInjector = index;
        if (!Recording()) {
            RedrawSignals();
        }
    });
    for (int i = 0; i < 2; ++i) {
        // toggled fires for the button leaving as well as the one entering; only the one switched
        // on calls OptRun_Click.
        connect(optRun_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) {
                OptRun_Click(i);
            }
        });
    }
    connect(sldSample_, &QSlider::valueChanged, this, [this] { SldSample_Change(); });
    for (int c = 0; c < 8; ++c) {
        connect(chkSignal_[c], &QCheckBox::clicked, this, [this, c] { ChkSignal_Click(c); });
        // These labels have no click signal, so their mouse releases are handled in eventFilter.
        pctMostra_[c]->installEventFilter(this);
        lblSignal_[c]->installEventFilter(this);
    }
    label1_->installEventFilter(this);
}

// ---- Load and close

void FrmView::Form_Load() {
    app::TranslateProgramCaptions(*this);
    // The store starts with one empty sample, as a load leaves it, so code that reads the first
    // sample always finds one.
    ViewSamples.assign(1, Mem1Rec{});
    PagePos = 1;
    SecDiv = 5.0;
    CloseRequest = false;
    // Stays set until the end of the load, so the handlers that check it return at once while the
    // set-up below changes controls.
    LoadBusy = true;
    support::CreateSamplesFolder(ctx_.AppFolder);
    QString error;
    QStringList limited;
    const QString settings = OsciConfigPath(ctx_.AppFolder);
    // A failed read is reported, but the load goes on with whatever Channels holds. A read that
    // clamped values lists the keys instead.
    if (!viewer::ReadOsciConfig(settings, Channels, ctx_.DecimalSep, error, &limited)) {
        support::MsgBox("Form_Load_Err: " + error, support::vbCritical, "View");
    } else if (!limited.isEmpty()) {
        support::MsgBox(LimitedSettingsText(settings, limited), support::vbExclamation, "View");
    }
    SetDefaultChannels();
    ShowSecDiv();
    ShowZoomOffset();
    cursorX_ = 0;
    lneCursor_->move(0, 0);
    CaricaGriglia(true);
    ResizeVisiblePicture();
    ColorChannelLabels();
    FillCylCoilCombos();
    // The lblCN_ Tag holds the selected channel as text.
    lblCN_->setProperty("Tag", QString::number(SelChannel));
    LblSignal_Click(SelChannel);
    PlaceZeroMarks();
    ShowZoomOffset();
    support::CenterForm(*this);
    // A link log that cannot be restarted is reported but does not stop the viewer from opening.
    if (QString why; !app::RestartLinkLog(ctx_.AppFolder, ctx_.Texts.AppTitle, &why)) {
        support::MsgBox("Form_Load_Err: " + comm::RxTxLogPath(ctx_.AppFolder) + ": " + why,
                        support::vbCritical, "View");
    }
    // With the link stopped, the second run option is checked and both options are locked.
    // setChecked raises toggled, so OptRun_Click runs here while LoadBusy is still set.
    if (ctx_.Comm().ComState() == app::COM_STOP) {
        optRun_[1]->setChecked(true);
        optRun_[0]->setEnabled(false);
        optRun_[1]->setEnabled(false);
    } else {
        optRun_[0]->setChecked(true);
    }
    LoadBusy = false;
}

void FrmView::closeEvent(QCloseEvent* event) {
    // While recording the close is ignored: the second run option is checked and CloseRequest
    // records that a close was asked for.
    if (Recording()) {
        optRun_[1]->setChecked(true);
        CloseRequest = true;
        event->ignore();
        return;
    }
    timer1_.stop();
    record_.Stop();
    unloaded_ = true;
    event->accept();
}

// Esc goes through close(), so it meets the same recording check as the window's close button.
void FrmView::reject() {
    close();
}

void FrmView::Box(const QString& text) {
    support::MsgBox(text, support::vbCritical, "View");
}

// ---- Channel set-up

void FrmView::SetShowTag(int c, const QString& tag) {
    Channels[c].ShowTag = tag;
    // The eye mark follows Shown(c) as read after the new tag is stored.
    pctMostra_[c]->setText(Shown(c) ? EyeMark : "");
}

// Every channel starts checked, with the name handed to the dialog and its saved show tag.
void FrmView::SetDefaultChannels() {
    for (int c = 0; c < 8; ++c) {
        chkSignal_[c]->setChecked(true);
        txtSignal_[c]->setText(names_[c]);
        SetShowTag(c, Channels[c].ShowTag);
    }
    // The blocker keeps the index handler from redrawing while the injector combo is refilled with
    // 1 to 8.
    const QSignalBlocker block(cmbChnInj_);
    cmbChnInj_->clear();
    for (int i = 1; i <= 8; ++i) {
        cmbChnInj_->addItem(QString::number(i));
    }
    cmbChnInj_->setCurrentIndex(0);
    SelInjector = 0;
}

void FrmView::FillCylCoilCombos() {
    for (QComboBox* combo : {cmbCyl_, cmbCoil_}) {
        const QSignalBlocker block(combo);
        combo->clear();
        // The lists hold 1 to 6 and 8, with no 7. Index -1 leaves the combo empty until
        // OpenCylCoil selects a count.
        for (const char* item : {"1", "2", "3", "4", "5", "6", "8"}) {
            combo->addItem(item);
        }
        combo->setCurrentIndex(-1);
    }
}

void FrmView::ResizeVisiblePicture() {
    // Row height depends on how many channels are checked. Unchecked channels are hidden and take
    // no row, and each row is followed by a 90-twip gap.
    const int h = ReadoutHeight(CheckedCount());
    int top = ReadoutTop;
    for (int c = 0; c < 8; ++c) {
        const bool on = Checked(c);
        lblSignal_[c]->setVisible(on);
        pctMostra_[c]->setVisible(on);
        if (on) {
            ui::MoveTwips(*lblSignal_[c], ReadoutLeft, top, ReadoutWidth, h);
            ui::MoveTwips(*pctMostra_[c], MostraLeft, top, MostraSize, MostraSize);
            top += h + 90;
        }
    }
    PlaceZeroMarks();
}

void FrmView::SetReadoutColors(int c, quint32 fore, quint32 back) {
    // Stores the back colour so that a later deselection can reuse it.
    readoutBack_[c] = back;
    lblSignal_[c]->setStyleSheet(Css(fore, back));
}

void FrmView::ColorChannelLabels() {
    for (int c = 0; c < 8; ++c) {
        txtSignal_[c]->setStyleSheet(Css(Channels[c].Color, Black));
        SetReadoutColors(c, Channels[c].Color, readoutBack_[c]);
        lblSignal_[c]->setText(txtSignal_[c]->text());
        lblZero_[c]->setStyleSheet(Css(Channels[c].Color, Black));
    }
}

// The selected readout is drawn inverted, black on the channel's colour inside a panel frame. The
// zoom, offset and channel-number labels take that colour too.
void FrmView::LblSignal_Click(int i) {
    const int s = SelChannel;
    const quint32 b = readoutBack_[i];
    lblSignal_[s]->setFrameShape(QFrame::NoFrame);
    SetReadoutColors(s, Channels[s].Color, b);
    SelChannel = i;
    const quint32 c = Channels[i].Color;
    lblSignal_[i]->setFrameShape(QFrame::Panel);
    SetReadoutColors(i, Black, Channels[i].Color);
    for (QLabel* label : {lblZoomChl_, lblOffset_, lblCN_}) {
        label->setStyleSheet(Css(Black, c));
    }
    lblCN_->setProperty("Tag", QString::number(i));
    // Raising the selected channel's zero mark keeps it above the overlapping marks of other
    // channels.
    lblZero_[i]->raise();
    ShowZoomOffset();
}

void FrmView::PctMostra_Click(int i) {
    if (LoadBusy) {
        return;
    }
    // Toggles the eye. If no visible channel is left shown, the user is warned and channel i is
    // shown again.
    SetShowTag(i, Shown(i) ? "0" : "1");
    auto visibleShown = [this](int c) { return Shown(c) && !pctMostra_[c]->isHidden(); };
    int first = -1;
    for (int c = 0; c < 8 && first < 0; ++c) {
        first = visibleShown(c) ? c : -1;
    }
    if (first < 0) {
        Box("NO CHECK!");
        SetShowTag(i, "1");
    }
    WriteOsciConfig();
    // Selection stays on i if it is shown and visible, otherwise moves to the first such channel.
    // E.g. with 2 and 5 shown, hiding 2 selects 5.
    int sel = visibleShown(i) ? i : -1;
    for (int c = 0; c < 8 && sel < 0; ++c) {
        sel = visibleShown(c) ? c : -1;
    }
    LblSignal_Click(sel < 0 ? i : sel);
    PlaceZeroMarks();
    if (!Recording()) {
        RedrawSignals();
    }
}

void FrmView::ChkSignal_Click(int) {
    // Keeps at least one channel checked by re-checking channel 0 when the last check is cleared.
    if (CheckedCount() == 0) {
        Box("NO CHECK!");
        chkSignal_[0]->setChecked(true);
    }
}

void FrmView::CmdEscSet_Click() {
    if (LoadBusy) {
        return;
    }
    // Closing the set-up frame saves the settings, lays the readouts out again for the checked set
    // and reselects the current channel before redrawing.
    WriteOsciConfig();
    frame1_->hide();
    ResizeVisiblePicture();
    LblSignal_Click(SelChannel);
    RedrawOrRestart();
}

void FrmView::OpenCylCoil() {
    // Selects the first count not below the current one, e.g. 7 cylinders select 8. A count above
    // 8 leaves the combo as it was.
    auto selectFirstAtLeast = [](QComboBox* combo, int value) {
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i).toInt() >= value) {
                combo->setCurrentIndex(i);
                return;
            }
        }
    };
    selectFirstAtLeast(cmbCyl_, Cylinders);
    selectFirstAtLeast(cmbCoil_, Coils);
    // The frame opens to the right of the rpm readout, channel 5, level with its top.
    QLabel& rpm = *lblSignal_[5];
    ui::MoveTwips(*frame2_, ui::LeftTwips(rpm) + ui::WidthTwips(rpm), ui::TopTwips(rpm),
                  ui::WidthTwips(*frame2_), ui::HeightTwips(*frame2_));
    frame2_->show();
    frame2_->raise();
}

void FrmView::CmdEscCylCoil_Click() {
    if (LoadBusy) {
        return;
    }
    frame2_->hide();
    // With no item selected, currentText is empty and the count becomes 0.
    Cylinders = static_cast<qint16>(cmbCyl_->currentText().toInt());
    Coils = static_cast<qint16>(cmbCoil_->currentText().toInt());
    // The ECU's image stays as read; only the viewer's rpm constant follows the choice.
    ecudata::Mem3Rec counts = ctx_.Images.Mem3Data;
    counts.Cilindri = Cylinders;
    counts.Bobine = Coils;
    ctx_.Scale.K_gm = ecudata::CalcRpmConst(counts);
    RedrawOrRestart();
}

// ---- Keys and mouse

void FrmView::keyReleaseEvent(QKeyEvent* event) {
    // The keypad modifier is dropped so the key matches either way. Only Ctrl+Shift+Alt+S opens
    // the set-up frame, at its fixed set-up position.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_S &&
        mods == (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        ui::MoveTwips(*frame1_, SetUpLeft, SetUpTop, ui::WidthTwips(*frame1_),
                      ui::HeightTwips(*frame1_));
        frame1_->show();
        frame1_->raise();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

bool FrmView::eventFilter(QObject* watched, QEvent* event) {
    // Only mouse releases are handled here; presses and all other events go on to QDialog.
    if (event->type() != QEvent::MouseButtonRelease) {
        return QDialog::eventFilter(watched, event);
    }
    const auto button = static_cast<QMouseEvent*>(event)->button();
    // Other buttons released on Label1 fall through to the default handling.
    if (watched == label1_ && button == Qt::LeftButton) {
        SetSeekButtons(cmdSeekNext_->isHidden());
        return true;
    }
    for (int c = 0; c < 8; ++c) {
        // Releases on a readout are consumed whatever the button. Left selects the channel, and
        // right on the rpm readout (5) opens the cylinder and coil frame.
        if (watched == lblSignal_[c]) {
            if (button == Qt::LeftButton) {
                LblSignal_Click(c);
            } else if (button == Qt::RightButton && c == 5) {
                OpenCylCoil();
            }
            return true;
        }
        // The eye marks react to the left button only; other releases fall through.
        if (watched == pctMostra_[c] && button == Qt::LeftButton) {
            PctMostra_Click(c);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace viewer
