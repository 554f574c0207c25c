/*
 * Builds the start-up dialog: the picture from the program's LNG folder, a version text and two
 * buttons, laid out around the picture and centred on the primary screen. VersionText and
 * OfferFirmwareUpdate turn the link's firmware identities and the system's details into the text
 * and the choice that a caller passes to ShowVersions. The constructor binds the designed controls
 * by name and runs Form_Load, which also starts the blink timer. The update button stays hidden
 * until ShowVersions offers it; then Timer1_Timer makes it blink. Either button closes the dialog,
 * and because of WA_DeleteOnClose that also deletes it.
 */
#include "app/FrmStartUp.h"

#include "app/DialogDesigns.h"
#include "app/ProgramContext.h"
#include "support/Colors.h"
#include "support/FileRoutines.h"
#include "ui/ControlBuilder.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace app {

namespace {

// Each tick flips the update button's colour once, so one on/off cycle of the blink takes 1 s.
constexpr int BlinkMs = 500;
// Stored in blue-green-red order, the order ColorFromBgr reads.
constexpr quint32 OrangeBgr = 0x80FF;

QColor BackColor(const QPushButton& button) {
    return button.palette().color(QPalette::Button);
}

// The colour is changed in a copy of the palette, and the copy is then set back on the button.
void SetBackColor(QPushButton& button, const QColor& color) {
    QPalette palette = button.palette();
    palette.setColor(QPalette::Button, color);
    button.setPalette(palette);
}

// Known: the version and the date fields are all decimal digits (they read 0 else).
bool IdentityKnown(qint16 version, qint16 day, qint16 month, qint16 year) {
    return version > 0 && day > 0 && month > 0 && year > 0;
}

// The system's name and version; a build number and service pack only where the
// system has them (Linux reports neither).
QString OsText(const support::WinVerInfo& os) {
    QString text = os.Name + " " + os.Version;
    if (!os.Build.isEmpty()) {
        text += " build " + os.Build;
    }
    if (!os.ServicePack.isEmpty()) {
        text += " (" + os.ServicePack + ")";
    }
    return text;
}

} // namespace

// Lines are separated by '\n' so that ShowVersions can split them and shorten each one to the
// label's width on its own.
QString VersionText(const comm::ClsComm& link, const support::WinVerInfo& os) {
    return QStringLiteral("\n") + ReleaseText + "\n" + "Firmware ver " + link.FirmwareEcuVersStr() +
           " - " + link.FirmwareEcuDataStr() + "\n" + "File          ver " +
           link.FirmwareFleVersStr() + " - " + link.FirmwareFleDataStr() + "\n" + "\n" +
           "Windows version: " + OsText(os);
}

// True only when both identities are known, the two version numbers are equal, the link is not
// stopped, and the file's date is newer than the ECU's. For example, version 12 in both with the
// newer date in the file gives true; version 12 against 13 gives false, whatever the dates.
bool OfferFirmwareUpdate(const comm::ClsComm& link) {
    const bool known = IdentityKnown(link.FirmwareEcuVersNum(), link.FirmwareEcuDayNum(),
                                     link.FirmwareEcuMonthNum(), link.FirmwareEcuYearNum()) &&
                       IdentityKnown(link.FirmwareFleVersNum(), link.FirmwareFleDayNum(),
                                     link.FirmwareFleMonthNum(), link.FirmwareFleYearNum());
    return known && link.FirmwareEcuVersNum() == link.FirmwareFleVersNum() &&
           link.ComState() != comm::COM_STOP &&
           support::IsDateNewer(link.FirmwareFleDataStr(), link.FirmwareEcuDataStr());
}

// The pointers stay valid only because BuildFrmStartUp has already created the named children
// before they are bound.
FrmStartUp::FrmStartUp(ProgramContext& context, QWidget* owner)
    : QWidget(owner, Qt::Dialog), ctx_(context) {
    setObjectName("FrmStartUp");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ctx_.Texts.AppTitle);

    BuildFrmStartUp(*this);
    lblBackGrd_ = &ui::Bind<QLabel>(*this, "LblBackGrd");
    lblBackGrd_->setFrameShape(QFrame::Panel);
    lblBackGrd_->setFrameShadow(QFrame::Sunken);
    image1_ = &ui::Bind<QLabel>(*this, "Image1");
    lblVersioneVal_ = &ui::Bind<QLabel>(*this, "LblVersioneVal");
    lblVersioneVal_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmdUpdateFrm_ = &ui::Bind<QPushButton>(*this, "CmdUpdateFrm");
    cmdUpdateFrm_->hide();
    command1_ = &ui::Bind<QPushButton>(*this, "Command1");
    connect(command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cmdUpdateFrm_, &QPushButton::clicked, this, [this] { CmdUpdateFrm_Click(); });
    timer1_.OnTimeout([this] { Timer1_Timer(); });
    Form_Load();
}

void FrmStartUp::Form_Load() {
    // Both images are optional: a missing or unreadable picture leaves Image1 at its designed
    // size.
    const QString icon = ctx_.AppFolder + "/LNG/ico.img";
    if (support::IsFilePresent(icon)) {
        setWindowIcon(QIcon(icon));
    }
    const QString picture = ctx_.AppFolder + "/LNG/IMG.IMG";
    if (support::IsFilePresent(picture)) {
        const QPixmap pixmap(picture);
        if (!pixmap.isNull()) {
            image1_->setPixmap(pixmap);
            image1_->resize(pixmap.size());
        }
    }
    timer1_.start(BlinkMs);

    // The layout is worked out in twips from the picture. The window is the picture plus 300 twips
    // wide and plus 3000 twips high, the background is inset 60 twips on each side, and the
    // version label and then the buttons each sit 120 twips below the control above them.
    const int imageLeft = ui::LeftTwips(*image1_);
    const int imageTop = ui::TopTwips(*image1_);
    const int imageWidth = ui::WidthTwips(*image1_);
    const int imageHeight = ui::HeightTwips(*image1_);
    resize(ui::ToPixels(imageWidth + 300), ui::ToPixels(imageHeight + 3000));
    lblVersioneVal_->setFrameShape(QFrame::NoFrame);
    // The background's size depends on the resize just above it, so this line must come after that
    // call.
    ui::MoveTwips(*lblBackGrd_, 60, 60, ui::WidthTwips(*this) - 120, ui::HeightTwips(*this) - 120);
    lblBackGrd_->lower();
    ui::MoveTwips(*lblVersioneVal_, imageLeft, imageTop + imageHeight + 120, imageWidth,
                  ui::HeightTwips(*lblVersioneVal_));
    const int buttonTop = ui::TopTwips(*lblVersioneVal_) + ui::HeightTwips(*lblVersioneVal_) + 120;
    ui::SetTopTwips(*cmdUpdateFrm_, buttonTop);
    ui::SetLeftTwips(*cmdUpdateFrm_, imageLeft + 120);
    ui::SetTopTwips(*command1_, buttonTop);
    ui::SetLeftTwips(*command1_, imageLeft + imageWidth - ui::WidthTwips(*command1_) - 120);
    // With no primary screen the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void FrmStartUp::ShowVersions(const QString& text, bool offerUpdate) {
    // A long system name or kernel release is cut to what the box shows, not wrapped
    // out of sight.
    const QFontMetrics metrics(lblVersioneVal_->font());
    // A room of zero or less, as before any layout, leaves every line whole.
    const int room = lblVersioneVal_->contentsRect().width();
    QStringList lines = text.split('\n');
    for (QString& line : lines) {
        line = room > 0 ? metrics.elidedText(line, Qt::ElideRight, room) : line;
    }
    lblVersioneVal_->setText(lines.join('\n'));
    command1_->setVisible(true);
    cmdUpdateFrm_->setVisible(offerUpdate);
}

void FrmStartUp::Timer1_Timer() {
    // The timer keeps running while the button is hidden; its ticks then change nothing.
    if (!cmdUpdateFrm_->isVisibleTo(this)) {
        return;
    }
    // The OK button's colour serves as the "off" colour, so the blink always comes back to the
    // colour the OK button has now.
    SetBackColor(*cmdUpdateFrm_, BackColor(*cmdUpdateFrm_) == BackColor(*command1_)
                                     ? support::ColorFromBgr(OrangeBgr)
                                     : BackColor(*command1_));
}

void FrmStartUp::Command1_Click() {
    close();
}

// The update starts once the ECU holds every edit (the poll scheduler's tick).
void FrmStartUp::CmdUpdateFrm_Click() {
    ctx_.UpdateRequest = true;
    close();
}

} // namespace app
