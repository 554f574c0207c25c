// The About box: its version text, when it offers the firmware update, and its buttons,
// with the ECU's identity asked from the simulated ECU.

#include "SimApp.h"
#include "common/Wait.h"

#include "app/FrmStartUp.h"
#include "common/BuildTools.h"
#include "support/FileRoutines.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

using testing_support::WaitFor;
using namespace std::chrono_literals;

namespace app_tests {
namespace {

// Identity texts as the link holds them: 12 digits (version, day, month, year), then
// the descriptor.
QString Identity(const char* digits) {
    // Appends the descriptor to the twelve digits, so Identity("011214042011") reads as version
    // 01.12 of 14/04/2011. The About text below is built from exactly these fields.
    return QString::fromLatin1(digits) + "LX735 SEQGAS T468";
}

// Identities are placed on the link by hand, so this test needs no connection to the simulated
// ECU.
TEST_F(SimAppFixture, VersionTextNamesReleaseFirmwaresAndSystem) {
    Start();
    comm::ClsComm& link = context->Comm();
    link.FirmwareEcu(Identity("011214042011"));
    link.FirmwareFle(Identity("011315042011"));
    support::WinVerInfo os;
    os.Name = "Debian GNU/Linux 12 (bookworm)";
    os.Version = "6.1.0-18-amd64";
    // The ECU identity gives the Firmware line and the image identity (01.13, 15/04/2011) gives
    // the File line. The system line is the name and the version joined by a blank, with nothing
    // after them while Build and ServicePack are empty.
    EXPECT_EQ(app::VersionText(link, os),
              "\nRelease  ver 01.12.82 - 14/04/2011\n"
              "Firmware ver 01.12 - 14/04/2011\n"
              "File          ver 01.13 - 15/04/2011\n"
              "\n"
              "Windows version: Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64");
    // Once Build and ServicePack are set, the system line gains " build <Build> (<ServicePack>)"
    // after the version.
    os.Build = "7601";
    os.ServicePack = "Service Pack 1";
    EXPECT_TRUE(app::VersionText(link, os).endsWith("6.1.0-18-amd64 build 7601 (Service Pack 1)"));
}

// Each case sets the ECU identity, the image identity and the link state, then asks whether the
// update is offered. Only the first case, the same version 01.12 with an image dated 15/04 against
// an ECU dated 14/04 on a ready link, is offered.
TEST_F(SimAppFixture, UpdateOfferedOnlyForALaterImageOfTheSameVersion) {
    Start();
    comm::ClsComm& link = context->Comm();
    const struct {
        const char* what;
        const char* ecu;
        const char* file;
        quint8 state;
        bool offered;
    } cases[] = {
        {"image a day later", "011214042011", "011215042011", app::COM_READY, true},
        {"same date", "011214042011", "011214042011", app::COM_READY, false},
        {"image older", "011215042011", "011214042011", app::COM_READY, false},
        {"other version", "011214042011", "011315042011", app::COM_READY, false},
        {"link stopped", "011214042011", "011215042011", app::COM_STOP, false},
        {"ECU unknown", "", "011215042011", app::COM_READY, false},
        // Fields that are not decimal digits read as 0: unknown, never offered.
        {"both versions not decimal", "0A1214042011", "0A1215042011", app::COM_READY, false},
        {"ECU day not decimal", "01121F042011", "011215042011", app::COM_READY, false},
        {"image year not decimal", "01121404201A", "011215042011", app::COM_READY, false},
    };
    for (const auto& c : cases) {
        // An empty digits string gives an empty identity rather than Identity(""), which would
        // still hold the descriptor and so would not read as an unknown ECU.
        link.FirmwareEcu(*c.ecu ? Identity(c.ecu) : QString());
        link.FirmwareFle(Identity(c.file));
        // COM_STOP in the "link stopped" case is enough to withhold the offer, even though the
        // image there is a day later.
        link.ComState(c.state);
        EXPECT_EQ(app::OfferFirmwareUpdate(link), c.offered) << c.what;
    }
}

class AboutTest : public SimAppFixture {
protected:
    // The About box with the link up (or stopped): the window, its label and buttons.
    app::FrmStartUp& About() {
        // The box is only reached through the menu handler, and the window keeps it afterwards for
        // AboutBox to return.
        window->MnuInfoAbout_Click();
        EXPECT_NE(window->AboutBox(), nullptr);
        return *window->AboutBox();
    }
    // The version text is found by the label's object name, so renaming that widget breaks every
    // check below.
    QString Text(app::FrmStartUp& box) { return box.findChild<QLabel*>("LblVersioneVal")->text(); }
    QPushButton& Button(app::FrmStartUp& box, const char* name) {
        return *box.findChild<QPushButton*>(name);
    }
    void LaterImage() {
        // Rewrites the shipped image with the date 15/04/2011. The File line then reads a day
        // later than the simulated ECU's 14/04/2011, which is what makes the update offered.
        ASSERT_TRUE(testing_support::RunBuildTool(
            "lx735-make-firmware", {"--date", "15/04/2011", tree.Path("BIN/TarvencoInj468.frh")}));
    }
};

TEST_F(AboutTest, SameIdentityOffersNoUpdate) {
    Start();
    // The ECU's identity is only read over a live link, so the box must not open before the
    // connection is up.
    ASSERT_TRUE(WaitFor([&] { return Connected(); }, 60s));
    app::FrmStartUp& box = About();
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(Text(box).contains("Firmware ver 01.12 - 14/04/2011\n"));
    // ECU and image carry the same version and date, so only the close button shows.
    EXPECT_TRUE(Text(box).contains("File          ver 01.12 - 14/04/2011\n"));
    EXPECT_TRUE(Button(box, "Command1").isVisible());
    EXPECT_FALSE(Button(box, "CmdUpdateFrm").isVisible());
    // Reading the identities must leave no override cursor set once the box is shown.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(AboutTest, LaterImageOffersABlinkingUpdate) {
    LaterImage();
    Start();
    ASSERT_TRUE(WaitFor([&] { return Connected(); }, 60s));
    context->Requests.FirmwareOk = true;
    app::FrmStartUp& box = About();
    QPushButton& update = Button(box, "CmdUpdateFrm");
    ASSERT_TRUE(update.isVisible());
    // The blink runs on Timer1 at 500 ms, and each tick swaps the update button's colour.
    EXPECT_EQ(box.Timer1().interval(), 500);

    // Command1 never blinks, so its palette gives the colour the update button goes back to on
    // every second tick.
    const QColor plain = Button(box, "Command1").palette().color(QPalette::Button);
    box.Timer1_Timer();
    EXPECT_EQ(update.palette().color(QPalette::Button), QColor(255, 128, 0));
    box.Timer1_Timer();
    EXPECT_EQ(update.palette().color(QPalette::Button), plain);

    // Clicking only raises UpdateRequest and hides the box; the update itself waits for the poll
    // tick.
    update.click();
    EXPECT_TRUE(context->Requests.FirmwareOk) << "the poll tick starts the update";
    EXPECT_TRUE(context->UpdateRequest);
    EXPECT_FALSE(box.isVisible());
}

TEST_F(AboutTest, ALongSystemLineIsCutToWhatTheBoxShows) {
    Start();
    app::FrmStartUp& box = About();
    support::WinVerInfo os;
    os.Name = "Debian GNU/Linux 12 (bookworm) with a distribution name far too long to show";
    os.Version = "6.1.0-18-amd64-and-a-long-local-kernel-suffix";
    // The identities come from the running context, and the long name and kernel suffix make the
    // system line too wide for the label.
    box.ShowVersions(app::VersionText(context->Comm(), os), false);
    const QLabel& label = *box.findChild<QLabel*>("LblVersioneVal");
    // A positive width guarantees that the per-line bound below compares against a real laid-out
    // label.
    ASSERT_GT(label.contentsRect().width(), 0);
    const QFontMetrics metrics(label.font());
    // Every line is measured in the label's own font, so a line fits when its pixel advance is no
    // wider than the label's contents rectangle.
    for (const QString& line : Text(box).split('\n')) {
        EXPECT_LE(metrics.horizontalAdvance(line), label.contentsRect().width())
            << line.toStdString();
    }
    // The cut keeps the start of the system line; only its tail is dropped.
    EXPECT_TRUE(Text(box).contains("\nWindows version: Debian GNU/Linux"));
    EXPECT_TRUE(Text(box).contains("Release  ver 01.12.82 - 14/04/2011\n"))
        << "short lines stay whole";
}

TEST_F(AboutTest, EscClosesWithoutChangingAnyFlag) {
    LaterImage();
    Start();
    ASSERT_TRUE(WaitFor([&] { return Connected(); }, 60s));
    context->Requests.FirmwareOk = true;
    app::FrmStartUp& box = About();
    // Command1 is the close button. It hides the box without touching the two update flags, even
    // with a later image ready.
    Button(box, "Command1").click();
    EXPECT_FALSE(box.isVisible());
    EXPECT_TRUE(context->Requests.FirmwareOk);
    EXPECT_FALSE(context->UpdateRequest);
    // The box is deleted through a deferred delete, so those events must run before AboutBox can
    // read null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->AboutBox(), nullptr) << "each close unloads it";
}

TEST_F(AboutTest, StoppedLinkShowsNoEcuAndOffersNothing) {
    LaterImage();
    Start();
    // Going offline stops the link, so the ECU identity stays unread while the image's date is
    // still read from the file.
    window->MnuOffLine_Click();
    ASSERT_TRUE(WaitFor([&] { return context->OffLineMode; }, 60s));
    app::FrmStartUp& box = About();
    // An unread ECU identity shows as zeros, and the date is not split into day, month and year.
    EXPECT_TRUE(Text(box).contains("Firmware ver 00.00 - 00000000\n"));
    EXPECT_TRUE(Text(box).contains("File          ver 01.12 - 15/04/2011\n"));
    EXPECT_FALSE(Button(box, "CmdUpdateFrm").isVisible());
}

// An ECU whose version is no decimal number shows it as it stands; nothing breaks.
TEST_F(AboutTest, NonDecimalEcuVersionIsShownAsItStands) {
    // The simulated ECU reports "0A.12". That field reads as 0, so no update is offered, yet the
    // text keeps the characters as received.
    ecu.SetIdentity(*sim::Identity::Parse("0A.12 14/04/2011 LX735 SEQGAS T468"));
    Start();
    ASSERT_TRUE(WaitFor([&] { return Connected(); }, 60s));
    app::FrmStartUp& box = About();
    EXPECT_TRUE(Text(box).contains("Firmware ver 0A.12 - 14/04/2011\n")) << Text(box).toStdString();
    EXPECT_FALSE(Button(box, "CmdUpdateFrm").isVisible());
}

// Without the image the identities cannot be read; the box still opens and the
// pointer is the plain one again.
TEST_F(AboutTest, MissingImageLeavesThePointerRestored) {
    // Removing the image before start leaves the identities unreadable, so only the box's opening
    // and the cursor are checked.
    QFile::remove(tree.Path("BIN/TarvencoInj468.frh"));
    Start();
    ASSERT_TRUE(WaitFor([&] { return Connected(); }, 60s));
    app::FrmStartUp& box = About();
    EXPECT_TRUE(box.isVisible());
    EXPECT_FALSE(Button(box, "CmdUpdateFrm").isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace app_tests
