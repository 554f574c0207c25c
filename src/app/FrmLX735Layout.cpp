// The main window's geometry and tab switching: the resize layout (minimum size, tab
// control, status bar, live-values frame), the one-time placement at load, and the
// adaptation of the window to the page shown.

#include "app/FrmLX735.h"
#include "app/PageServices.h"
#include "app/ProgramContext.h"
#include "ecudata/CorrectionTable.h"
#include "support/Clock.h"
#include "support/Cursor.h"
#include "ui/ControlBuilder.h"
#include "ui/TabStrip.h"
#include "ui/TextCell.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <cmath>

namespace app {

namespace {

constexpr int MinWidth = 10920;
constexpr int MinHeight = 8580;

} // namespace

// A hot key's release is taken here and goes no further, not even to the resize check; any other
// event on the central widget that is a resize re-runs the whole layout.
bool FrmLX735::eventFilter(QObject* watched, QEvent* event) {
    if (TakeHotKey(watched, event)) {
        return true;
    }
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        Form_Resize();
    }
    return QMainWindow::eventFilter(watched, event);
}

void FrmLX735::Form_Resize() {
    // A minimized window keeps its last layout: nothing is measured or moved until it is restored.
    if (isMinimized()) {
        return;
    }
    // setMinimumSize bounds the window without its border and caption, so their size is subtracted
    // from the outer minimum given in twips.
    const QSize frameExtra = frameGeometry().size() - size();
    setMinimumSize(QSize(ui::ToPixels(MinWidth), ui::ToPixels(MinHeight)) - frameExtra);

    const int width = ui::ToTwips(frameGeometry().width());
    QWidget& client = *centralWidget();
    const int scaleWidth = ui::WidthTwips(client);
    const int scaleHeight = ui::HeightTwips(client);
    QWidget& frmParametri = *frmParametri_;
    QWidget& cmdParametri = *cmdParametri_;
    const int tab = sstMain_->currentIndex();

    // TabStripHeight keeps the strip's full height before any shortening; CheckTab's shorten and
    // case 0 go back to this value.
    ui::MoveTwips(*sstMain_, 0, 120, scaleWidth - 240, scaleHeight - 600);
    TabStripHeight = ui::HeightTwips(*sstMain_);
    // On tabs 2 to 5 the strip ends 30 twips above the height of the parameters frame, leaving
    // room for that frame below it.
    if (tab >= 2 && tab <= 5) {
        ui::SetHeightTwips(*sstMain_, TabStripHeight - ui::HeightTwips(frmParametri) - 30);
    }
    // Centred on the outer width, then moved 60 twips left: with width 12000 and strip width
    // 11000, left = 500 - 60 = 440.
    ui::SetLeftTwips(*sstMain_, (width - ui::WidthTwips(*sstMain_)) / 2 - 60);
    LayoutStatusBar();
    if (tab == 3) {
        services_.LayoutModPage();
    } else if (tab == 5) {
        services_.LayoutMapPage();
    }

    QWidget& barBack = *cmdBarBack_;
    // This placement reads the bar background's top, so it must come after LayoutStatusBar has
    // moved that background.
    ui::SetLeftTwips(cmdParametri, ui::LeftTwips(*sstMain_) + 15);
    ui::SetTopTwips(cmdParametri, ui::TopTwips(barBack) - ui::HeightTwips(cmdParametri) - 60);
    ui::SetWidthTwips(frmParametri, ui::WidthTwips(*sstMain_) - 90);
    ui::SetWidthTwips(cmdParametri, ui::WidthTwips(*sstMain_));
    ui::SetTopTwips(frmParametri, ui::TopTwips(cmdParametri) + 15);
    // The parameters frame sits 15 twips below its button's top and is centred across the button's
    // width.
    ui::SetLeftTwips(frmParametri, ui::LeftTwips(cmdParametri) + ui::WidthTwips(cmdParametri) / 2 -
                                       ui::WidthTwips(frmParametri) / 2);

    QLabel& calMsg = *lblCalMsg_;
    QWidget& outer = *shpCalStep_[0];
    QWidget& inner = *shpCalStep_[1];
    ui::SetWidthTwips(outer, ui::WidthTwips(calMsg));
    ui::SetLeftTwips(outer, ui::LeftTwips(calMsg));
    // The fill is inset 15 twips on every side of the frame, so CalBarFullWidth is the frame's
    // width minus 30, the fill's width at a full bar.
    ui::MoveTwips(inner, ui::LeftTwips(outer) + 15, ui::TopTwips(outer) + 15,
                  ui::WidthTwips(outer) - 30, ui::HeightTwips(outer) - 30);
    CalBarFullWidth = ui::WidthTwips(inner);
    calMsg.setFrameShape(QFrame::NoFrame);

    services_.LayoutParametriFrame();
    if (tab == 0) {
        services_.LayoutGeneralPage();
    }
    if (tab == 2) {
        services_.LayoutCalPage();
    }
    if (tab == 1) {
        services_.LayoutConfigPage();
    }
    if (tab == 4) {
        services_.LayoutEmulaPage();
    }
}

void FrmLX735::LayoutStatusBar() {
    const int width = ui::ToTwips(frameGeometry().width());
    const int scaleWidth = ui::WidthTwips(*centralWidget());
    const int scaleHeight = ui::HeightTwips(*centralWidget());
    // The unit u is a seventh of the width left after 210 twips, rounded and then cut to a
    // multiple of 15: width 12000 gives 1684.29, then 1684, then 1680. Cell 0 is 5u wide, cell 1
    // is u wide, and cell 2 takes the rest.
    int u = int(std::nearbyint((width - 210) / 7.0));
    u = u / 15 * 15;

    QWidget& barBack = *cmdBarBack_;
    QWidget& field0 = StatusCell(0);
    QWidget& field1 = StatusCell(1);
    QWidget& field2 = StatusCell(2);
    const int barHeight = 375;
    const int fieldHeight = barHeight - 120;
    // The background is 375 high and 75 wider than the client, starting at -15. It reaches 30
    // below the client's bottom. The cells are 255 high and end 30 above that bottom.
    ui::MoveTwips(barBack, -15, scaleHeight - barHeight + 30, scaleWidth + 75, barHeight);
    const int top = scaleHeight - fieldHeight - 30;
    ui::MoveTwips(field0, 30, top, 5 * u, fieldHeight);
    const int right0 = ui::LeftTwips(field0) + ui::WidthTwips(field0);
    ui::MoveTwips(field1, right0 + 30, top, u, fieldHeight);
    const int right1 = ui::LeftTwips(field1) + ui::WidthTwips(field1);
    // Cell 2's right edge ends up 30 twips inside the client: its left is right1 + 30 and its
    // width is scaleWidth - right1 - 60.
    ui::MoveTwips(field2, right1 + 30, top, scaleWidth - right1 - 60, fieldHeight);
    barBack.setVisible(true);
}

void FrmLX735::DisponiFrmMain() {
    QWidget& frmParametri = *frmParametri_;
    QWidget& cmdParametri = *cmdParametri_;
    // The frame's bottom is 90 twips above the strip's bottom. The button starts 15 above the
    // frame and is 75 taller, so it runs 60 below the frame.
    ui::SetTopTwips(frmParametri, ui::TopTwips(*sstMain_) + ui::HeightTwips(*sstMain_) -
                                      ui::HeightTwips(frmParametri) - 90);
    ui::SetTopTwips(cmdParametri, ui::TopTwips(frmParametri) - 15);
    ui::SetHeightTwips(cmdParametri, ui::HeightTwips(frmParametri) + 75);

    // Each logo gets a black frame that starts 60 twips before its top-left corner and ends 45
    // past its bottom-right corner.
    for (const auto& [shape, image] :
         {std::pair{"ShpLevel", "ImgLogo"}, std::pair{"ShpLevelS", "ImgLogoS"}}) {
        auto& frame = ui::Bind<QWidget>(*this, shape);
        auto& logo = ui::Bind<QWidget>(*this, image);
        ui::MoveTwips(frame, ui::LeftTwips(logo) - 60, ui::TopTwips(logo) - 60,
                      ui::WidthTwips(logo) + 105, ui::HeightTwips(logo) + 105);
        frame.setStyleSheet("background-color: black;");
    }
    // The calibration message gets a default text only when it is empty, so a message already
    // shown stays.
    if (lblCalMsg_->text().isEmpty()) {
        lblCalMsg_->setText(ctx_.Texts.MsgTara[1]);
    }
}

void FrmLX735::CheckTab() {
    // A call that comes while a switch is under way, from inside the page procedures, does
    // nothing. The flag is cleared only at the end, and the wait cursor goes away when the
    // function returns.
    if (CheckTabBusy) {
        return;
    }
    CheckTabBusy = true;
    support::CursorOverride hourglass(Qt::WaitCursor);
    QWidget& frmParametri = *frmParametri_;
    QWidget& cmdParametri = *cmdParametri_;
    const auto shorten = [&] {
        ui::SetHeightTwips(*sstMain_, TabStripHeight - ui::HeightTwips(frmParametri) - 30);
    };
    const auto showFrame = [&](bool visible) {
        frmParametri.setVisible(visible);
        cmdParametri.setVisible(visible);
    };

    const auto focus = [](QWidget* control) {
        if (control) {
            control->setFocus();
        }
    };

    // Tab 0 gives back the full height and hides the parameters frame. Tab 1 leaves both as they
    // are. Tabs 2 to 5 shorten the strip. Tab 4 moves no focus.
    switch (sstMain_->currentIndex()) {
    case 0:
        focus(tabFocus_[0]);
        ui::SetHeightTwips(*sstMain_, TabStripHeight);
        showFrame(false);
        services_.LayoutGeneralPage();
        frmPrincipe_->setVisible(true);
        break;
    case 1:
        services_.RefreshParamPages();
        services_.LayoutConfigPage();
        focus(tabFocus_[1]);
        break;
    case 2:
        focus(tabFocus_[2]);
        shorten();
        services_.LayoutCalPage();
        showFrame(true);
        break;
    case 3:
        focus(tabFocus_[3]);
        shorten();
        frmPrincipe_->setVisible(false);
        showFrame(true);
        services_.LayoutModPage();
        // The Modeling table and plot are redrawn only while TaraState is 0.
        if (ctx_.TaraState == 0) {
            // The correction table is read afresh only while the link runs.
            if (ctx_.Comm().ComState() != COM_STOP) {
                ecudata::EcuModel model = ctx_.Model();
                ecudata::ReadTblCor(ctx_.Comm(), model);
            }
            services_.DrawRefLineMod();
            bool redraw = true;
            services_.PlottaMatricePuntiMod(redraw);
            services_.AggiornaStatoPuntoMod();
            services_.DeselezionaPuntiMod();
        }
        break;
    case 4:
        shorten();
        showFrame(true);
        services_.LayoutEmulaPage();
        services_.AggiornaVariabiliEmulazioneLambda();
        services_.AggiornaVariabiliTabellaEmulazioneLambda();
        break;
    case 5:
        focus(tabFocus_[5]);
        shorten();
        showFrame(true);
        services_.LayoutMapPage();
        services_.PlotCorTableMod();
        break;
    default:
        break;
    }
    CheckTabBusy = false;
}

void FrmLX735::MnuViewTab_Click(int index) {
    // settingTab_ is raised only while the menu sets the index. CheckTab is then called directly
    // instead of being left to the tab click.
    QCoreApplication::processEvents();
    settingTab_ = true;
    sstMain_->setCurrentIndex(index);
    settingTab_ = false;
    CheckTab();
}

void FrmLX735::SstMain_Click() {
    // The strip takes no further click until the page it shows has been laid out.
    sstMain_->setEnabled(false);
    CheckTab();
    sstMain_->setEnabled(true);
}

} // namespace app
