// The expert settings dialog against the simulated ECU: its boxes toggle their zone-2
// bits, its combos write the expert fields of zone 3, the rpm source is refused on gas,
// and the second password shows the hidden controls.

#include "SettingsRig.h"
#include "common/Wait.h"

#include "ecudata/ParamRecords.h"
#include "settings/FrmSetExpert.h"
#include "ui/Controls.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

using testing_support::WaitFor;
using namespace std::chrono_literals;

namespace settings_test {
namespace {

// Fixture that reaches the expert dialog through the settings page. Box and ExpertCombo ask
// page->Expert() again on each call and dereference what findChild returns, so each name passed
// must be an object name in that dialog.
class ExpertDialogTest : public SettingsRig {
protected:
    ExpertDialogTest() { ecu.Engine().reducerTempC = 20; } // cold: stays on petrol

    settings::FrmSetExpert& Open() {
        page->CmdExpert_Click();
        return page->Expert();
    }
    QCheckBox& Box(const char* name) { return *page->Expert().findChild<QCheckBox*>(name); }
    QComboBox& ExpertCombo(const char* name) { return *page->Expert().findChild<QComboBox*>(name); }
    // Sends only a key release, synchronously. The last test relies on this to drive both the
    // Ctrl+Shift+Alt+X reveal and the Return in TxtPw.
    void Key(QWidget& target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QCoreApplication::sendEvent(&target, &release);
    }
};

TEST_F(ExpertDialogTest, BoxesAndCombosReachTheEcuInOneWrite) {
    Connect();
    Choose("CmbSwtchRpm", "2000");
    Open();
    EXPECT_TRUE(Box("CHK_FiloRPM").isChecked()) << "bit 6 clear";
    EXPECT_FALSE(Box("CHK_RPMx1x2").isEnabled());
    Box("ChkAbilDiag").click();
    // Only unticking CHK_FiloRPM enables CHK_RPMx1x2, so the doubling box has to be clicked after
    // it.
    Box("CHK_FiloRPM").click();
    EXPECT_TRUE(Box("CHK_RPMx1x2").isEnabled());
    Box("CHK_RPMx1x2").click();
    Choose(ExpertCombo("CmbMaxPowerSoh"), "4000");
    // "5,12" becomes threshold bits 40, as in ThresholdBits, and ChkMinRpmAbil adds bit 0. That
    // gives 40 | 1 = 41, which is 0x29 at zone 3 offset 66.
    Choose(ExpertCombo("CmbTInjMaxPower"), "5,12");
    Box("ChkMinRpmAbil").click();
    ASSERT_TRUE(WrittenAndReadBack());

    EXPECT_EQ(Hex(ecu.Ram().zone2, 11, 3), "D4 A6 0E");
    EXPECT_EQ(Hex(ecu.Ram().zone3, 66, 1), "29") << "threshold 40 and the minimum rpm";
    EXPECT_EQ(Hex(ecu.Ram().zone3, 68, 1), "28");
    EXPECT_EQ(context->Scale.RpmClock, 7500000);
}

TEST_F(ExpertDialogTest, ASecondClickBeforeTheWriteCancelsTheFirst) {
    Connect();
    window->Timer2().stop();
    Open();
    Box("ChkAbilDiag").click();
    Box("ChkReturnBenz").click();
    Box("ChkAbilDiag").click();
    // XOR of the shown and the read zone-2 flags leaves just the bits still to be written. Only
    // 0x08, the return-to-petrol bit of ChkReturnBenz, is left, so ChkAbilDiag's two clicks
    // cancelled each other.
    EXPECT_EQ(ecudata::ShownMem2(context->Images).Flags ^ context->Images.Mem2Data.Flags, 0x08);
}

TEST_F(ExpertDialogTest, ReturnToPetrolNeedsTheMinimumRpm) {
    Connect();
    window->Timer2().stop();
    // 0x28 is threshold 40 with bit 0, the minimum rpm, clear. Flags 0x10 have the return bit 0x08
    // clear, so ticking the return must also tick the minimum rpm: 0x28 | 1 = 0x29.
    context->Images.Mem3Data.ExpertFlags = 0x28;
    context->Images.Mem2Data.Flags = 0x10;
    Open();
    ASSERT_FALSE(Box("ChkMinRpmAbil").isChecked());
    Box("ChkReturnBenz").click();
    EXPECT_TRUE(Box("ChkMinRpmAbil").isChecked());
    EXPECT_EQ(context->Images.Mem3Write.ExpertFlags, 0x29);
    EXPECT_EQ(ecudata::ShownMem2(context->Images).Flags ^ context->Images.Mem2Data.Flags, 0x08);

    // And the reverse: the minimum rpm off with return to petrol on in the ECU.
    DropZoneEdits();
    // Now the minimum rpm is set (0x29) and the return bit is on (0x10 | 0x08 = 0x18).
    // Form_Activate reloads the boxes from these images before the click.
    context->Images.Mem3Data.ExpertFlags = 0x29;
    context->Images.Mem2Data.Flags = 0x18;
    page->Expert().Form_Activate();
    ASSERT_TRUE(Box("ChkReturnBenz").isChecked());
    Box("ChkMinRpmAbil").click();
    EXPECT_FALSE(Box("ChkReturnBenz").isChecked());
    EXPECT_EQ(ecudata::ShownMem2(context->Images).Flags ^ context->Images.Mem2Data.Flags, 0x08);
    EXPECT_EQ(context->Images.Mem3Write.ExpertFlags, 0x28);
    EXPECT_EQ(context->Requests.Mem2WriteCountdown, 1.0);
}

TEST_F(ExpertDialogTest, UntickingTheMinimumRpmTakesBackAReturnToPetrolNotYetWritten) {
    Connect();
    Open();
    // The minimum rpm off in the ECU (the return click ticks it) and already on.
    for (const char minRpmInEcu : {0, 1}) {
        // The byte goes straight into the simulated RAM. The wait lets a read bring it into
        // Mem3Data, so Form_Activate shows what the ECU holds.
        ecu.Ram().zone3[66] = minRpmInEcu;
        ASSERT_TRUE(WaitFor(
            [&] { return (context->Images.Mem3Data.ExpertFlags & 1) == minRpmInEcu; }, 60s));
        page->Expert().Form_Activate();
        ASSERT_FALSE(Box("ChkReturnBenz").isChecked());
        Box("ChkReturnBenz").click();
        ASSERT_TRUE(Box("ChkMinRpmAbil").isChecked());
        // Unticking must also take back the return click that is not yet written. After the write,
        // both bits are clear in the ECU, whichever way the minimum rpm got ticked.
        Box("ChkMinRpmAbil").click();
        EXPECT_FALSE(Box("ChkReturnBenz").isChecked()) << int(minRpmInEcu);
        ASSERT_TRUE(WrittenAndReadBack());
        EXPECT_EQ(ecu.Ram().zone2[11] & 0x08, 0) << "return to petrol off, " << int(minRpmInEcu);
        EXPECT_EQ(ecu.Ram().zone3[66] & 0x01, 0) << "minimum rpm off, " << int(minRpmInEcu);
    }
}

TEST_F(ExpertDialogTest, CombosOfZone3) {
    Connect();
    window->Timer2().stop();
    Open();
    Choose(ExpertCombo("CmbMaxPowerSoh"), "4000");
    EXPECT_EQ(context->Images.Mem3Write.MaxPowerSoh, 4000);
    EXPECT_TRUE(ExpertCombo("CmbTInjMaxPower").isEnabled());
    // Index 0 sets MaxPowerSoh to 0 and disables the injection-time threshold combo that goes with
    // it.
    ExpertCombo("CmbMaxPowerSoh").setCurrentIndex(0);
    EXPECT_EQ(context->Images.Mem3Write.MaxPowerSoh, 0);
    EXPECT_FALSE(ExpertCombo("CmbTInjMaxPower").isEnabled());

    // The low and high rpm mirror each other by list position.
    Choose(ExpertCombo("CmbRpmLow"), "2500"); // index 3
    // Picking "2500" at index 3 of CmbRpmLow moves CmbRpmHight to index 3, which the image takes
    // as 3000. Likewise "1500" at index 0 of CmbRpmHight brings CmbRpmLow to index 0, which is
    // 1000.
    EXPECT_EQ(ExpertCombo("CmbRpmHight").currentIndex(), 3);
    EXPECT_EQ(context->Images.Mem3Write.RpmHigh, 3000);
    Choose(ExpertCombo("CmbRpmHight"), "1500"); // index 0
    EXPECT_EQ(ExpertCombo("CmbRpmLow").currentIndex(), 0);
    EXPECT_EQ(context->Images.Mem3Write.RpmLow, 1000);

    // A threshold chosen after the minimum rpm keeps it (and the reverse).
    Box("ChkMinRpmAbil").setChecked(!Box("ChkMinRpmAbil").isChecked());
    const int bit0 = context->Images.Mem3Write.ExpertFlags & 1;
    // "2,56" is half of "5,12", so it gives bits 20 against 40. Bit 0 keeps the minimum rpm state
    // captured just before.
    Choose(ExpertCombo("CmbTInjMaxPower"), "2,56");
    EXPECT_EQ(context->Images.Mem3Write.ExpertFlags, 20 | bit0);

    DropZoneEdits();
    // The fourth item exists only so that index 3 can be chosen.
    ExpertCombo("CmbTypSensMap").addItem("MAP 6 bar");
    ExpertCombo("CmbTypSensMap").setCurrentIndex(3);
    EXPECT_FALSE(ecudata::Mem3EditsPending(context->Images.Mem3Write)) << "only types 0 to 2";
    EXPECT_EQ(context->Requests.Mem3WriteCountdown, 0) << "nothing edited, nothing written";
}

TEST_F(ExpertDialogTest, RpmDoublingWithoutAnRpmLeavesThePeriod) {
    Connect();
    window->Timer2().stop();
    Combo("CmbSwtchRpm").setCurrentIndex(-1);
    context->Images.Mem2Data.Flags = 0x50; // rpm from the wire
    Open();
    Box("CHK_RPMx1x2").click();
    EXPECT_EQ(context->Images.Mem2Write.SwitchRpmPeriod, -1.0);
    EXPECT_EQ(context->Scale.RpmClock, 7500000);
    Choose("CmbSwtchRpm", "1600");
    Box("CHK_RPMx1x2").click();
    // The period follows the clock: 15000000 / 1600 = 9375. With no rpm chosen before, the period
    // stayed at -1.
    EXPECT_EQ(context->Images.Mem2Write.SwitchRpmPeriod, 9375);
    EXPECT_EQ(context->Scale.RpmClock, 15000000);
}

TEST_F(ExpertDialogTest, TheRpmSourceStaysWhileOnGas) {
    Connect();
    window->Timer2().stop();
    context->Images.Mem2Data.FuelState = 3;
    Open();
    // Answer confirms each message box with OK and records it as "title|message", so only the
    // ending is matched.
    Answer ok(support::vbOK);
    Box("CHK_FiloRPM").click();
    ASSERT_EQ(ok.boxes.size(), 1u);
    EXPECT_TRUE(ok.boxes[0].endsWith("|" + page->Expert().MsgExpertOnGas));
    EXPECT_TRUE(Box("CHK_FiloRPM").isChecked()) << "put back";
    EXPECT_EQ(ecudata::ShownMem2(context->Images).Flags ^ context->Images.Mem2Data.Flags, 0);
    EXPECT_EQ(context->Requests.Mem2WriteCountdown, 0);
}

TEST_F(ExpertDialogTest, TheSecondPasswordShowsTheHiddenControls) {
    settings::FrmSetExpert& dialog = Open();
    auto& pw = *dialog.findChild<QLineEdit*>("TxtPw");
    QWidget& map = *dialog.findChild<QWidget*>("CmbTypSensMap");
    EXPECT_TRUE(pw.isHidden());
    EXPECT_TRUE(map.isHidden());
    // The shortcut only reveals the password field. The hidden controls appear only once the
    // password is entered.
    Key(dialog, Qt::Key_X, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(pw.isHidden());
    EXPECT_FALSE(dialog.findChild<QWidget*>("LblPw")->isHidden());

    pw.setText(context->Scale.PassWord01);
    Key(pw, Qt::Key_Return);
    for (const char* name : {"LblPressSens", "CmbTypSensMap", "ChkAbilAdat", "FrameSeparatore"}) {
        EXPECT_FALSE(dialog.findChild<QWidget*>(name)->isHidden()) << name;
    }
    // A wrong entry hides the controls again.
    pw.setText(context->Scale.PassWord01.toLower());
    Key(pw, Qt::Key_Return);
    EXPECT_TRUE(map.isHidden()) << "case counts";

    // The developer view opens it with the second password.
    dialog.close();
    context->DeveloperView = true;
    // map still points at the widget found before the close, so Open shows the same dialog again,
    // this time with the controls visible.
    Open();
    EXPECT_FALSE(map.isHidden());
}

} // namespace
} // namespace settings_test
