/*
 * Drives the compensation-table window through the emulation rig against the simulated ECU. The
 * fixture opens the window by clicking the main window's button, finds its controls by object name
 * and reads grid cells as text. Tests change cells with keys, check boxes, the step combo box and
 * the fill buttons. They then check three places: the model through ShownCompTable, the pending
 * write through Requests.CompWriteCountdown and CompWriteTable, and what reached the ECU through
 * its RAM and the counts of each write command. Several writes happen only after a countdown, so
 * the tests wait up to 60 s for them.
 */
#include "EmulaRig.h"
#include "common/Wait.h"

#include "emulation/FrmCompensaTbl.h"
#include "sim/Memory.h"
#include "ui/Controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cmath>

using testing_support::RunFor;
using testing_support::WaitFor;
using namespace std::chrono_literals;

namespace emulation_test {

namespace {

using emulation::FrmCompensaTbl;

// Command bytes of the four compensation-table writes, as counted in the ECU's command log by
// Writes.
constexpr quint8 CmdWriteCompGasTemp = 0x3A;
constexpr quint8 CmdWriteCompRidTemp = 0x39;
constexpr quint8 CmdWriteCompPresGas = 0x3B;
constexpr quint8 CmdWriteCmpSmag = 0x5E;

// sendEvent delivers at once and does not take the event, so a stack object is enough. The
// autoRepeat flag lets a test build the repeated press/release pairs of a held key.
void Key(QWidget& widget, QEvent::Type type, int key, Qt::KeyboardModifiers mods = {},
         bool autoRepeat = false) {
    QKeyEvent event(type, key, mods, QString(), autoRepeat);
    QCoreApplication::sendEvent(&widget, &event);
}

class CompWindow : public EmulaRig {
protected:
    // A second call while the window is open must not create another window, which
    // OpensOnTheTablesAndOnceOnly checks.
    FrmCompensaTbl& Open() {
        Get<QPushButton>("CmdTableComp").click();
        auto* frm = window->findChild<FrmCompensaTbl*>("FrmCompensaTbl");
        if (!frm) {
            ADD_FAILURE() << "no window";
        }
        return *frm;
    }
    template <typename T> T& In(FrmCompensaTbl& frm, const char* name) {
        return Found(frm.findChild<T*>(name), name);
    }
    // An empty cell gives an empty string, so a missing item makes the comparison fail instead of
    // crashing.
    QString Text(FrmCompensaTbl& frm, const char* grid, int row, int col) {
        const QTableWidgetItem* item = In<QTableWidget>(frm, grid).item(row, col);
        return item ? item->text() : QString();
    }
    // Words are read signed from byte offset 2 × element, so element 30 is bytes 60 and 61.
    int SimWord(const QByteArray& table, int element) const {
        return sim::GetS16(table, 2 * element);
    }
};

TEST_F(CompWindow, OpensOnTheTablesAndOnceOnly) {
    Connect();
    FrmCompensaTbl& frm = Open();
    EXPECT_EQ(Text(frm, "GrdTemp", 0, 1), "-20");
    EXPECT_EQ(Text(frm, "GrdTemp", 0, 15), "120");
    EXPECT_EQ(Text(frm, "GrdTemp", 1, 0), "%");
    EXPECT_EQ(Text(frm, "GrdSmag", 0, 1), "1");
    EXPECT_TRUE(In<QCheckBox>(frm, "ChkGrdTemp").isChecked());
    EXPECT_FALSE(In<QCheckBox>(frm, "ChkGrdPres").isChecked());
    EXPECT_EQ(In<QComboBox>(frm, "CmbSmagAcc").currentText(), "8");
    EXPECT_EQ(frm.windowTitle(), context->Texts.AppTitle + " - " + app::ReleaseText);
    Open();
    EXPECT_EQ(window->findChildren<FrmCompensaTbl*>().size(), 1u);
    // Opening the window alone leaves no write pending.
    EXPECT_EQ(context->Requests.CompWriteCountdown, 0);
}

// Each step is an edit of the model at once (a close during the hold waits for it); the
// write goes out once, after the release.
TEST_F(CompWindow, AHeldKeyWritesTheTableOnceAfterTheRelease) {
    Connect();
    FrmCompensaTbl& frm = Open();
    auto& grid = In<QTableWidget>(frm, "GrdTemp");
    grid.setCurrentCell(1, 3);
    EXPECT_TRUE(frm.windowTitle().endsWith("  [1,3]"));
    const QString start = Text(frm, "GrdTemp", 1, 3);
    ecu.ClearCommandLog();
    // A press, an auto-repeated release and an auto-repeated press stand for a held key. Only the
    // plain release further down ends the hold.
    Key(grid, QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier);
    Key(grid, QEvent::KeyRelease, Qt::Key_Plus, Qt::KeypadModifier, true);
    Key(grid, QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier, true);
    // Waits for at least three steps of the cell.
    QTRY_VERIFY_WITH_TIMEOUT(Text(frm, "GrdTemp", 1, 3).toInt() >= start.toInt() + 3, 10000);
    RunFor(1s);
    // While the key is held, each step has already edited the model and is pending, but nothing
    // has been written yet.
    EXPECT_EQ(Writes(CmdWriteCompGasTemp), 0);
    EXPECT_EQ(ecudata::ShownCompTable(context->Images, 1)[5], Text(frm, "GrdTemp", 1, 3).toInt());
    EXPECT_TRUE(ecudata::EditsPending(context->Images, context->Requests));
    Key(grid, QEvent::KeyRelease, Qt::Key_Plus, Qt::KeypadModifier);
    // The release arms the countdown at 6 and names table 1, the gas-temperature table, as the one
    // to write.
    EXPECT_EQ(context->Requests.CompWriteCountdown, 6);
    EXPECT_EQ(context->Requests.CompWriteTable, 1);
    ASSERT_TRUE(WaitFor([&] { return Writes(CmdWriteCompGasTemp) > 0; }, 60s));
    RunFor(2s);
    EXPECT_EQ(Writes(CmdWriteCompGasTemp), 1);
    for (int c = 1; c <= 15; ++c) {
        // Row 1, column c is byte 2 × (c − 1) + 1: column 1 is byte 1 and column 15 is byte 29.
        EXPECT_EQ(qint8(ecu.Ram().compGasTemp[2 * (c - 1) + 1]), Text(frm, "GrdTemp", 1, c).toInt())
            << c;
    }
    // A digit steps nothing.
    Key(grid, QEvent::KeyPress, Qt::Key_5);
    // A digit key with no modifier starts no hold.
    EXPECT_FALSE(frm.Hold().Active());
}

TEST_F(CompWindow, AKeyStillHeldWhenTheWindowClosesIsWritten) {
    Connect();
    FrmCompensaTbl& frm = Open();
    auto& grid = In<QTableWidget>(frm, "GrdTemp");
    grid.setCurrentCell(1, 2);
    const int start = Text(frm, "GrdTemp", 1, 2).toInt();
    Key(grid, QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_TRUE(frm.Hold().Active());
    frm.close();
    // Running the deferred deletes destroys the closed window, yet the step made while the key was
    // held must still reach the ECU.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Byte 3 is row 1, column 2 under the mapping above.
    ASSERT_TRUE(WaitFor([&] { return qint8(ecu.Ram().compGasTemp[3]) == start + 1; }, 60s));
}

TEST_F(CompWindow, EnableBoxesAndTheStepNumberWriteTheirTableOnly) {
    Connect();
    FrmCompensaTbl& frm = Open();
    ecu.ClearCommandLog();
    In<QCheckBox>(frm, "ChkGrdTemp").click();
    // Unchecking the enable box zeroes element 30 of the table in the model. In the ECU both bytes
    // 30 and 31 become 0.
    EXPECT_EQ(ecudata::ShownCompTable(context->Images, 1)[30], 0);
    ASSERT_TRUE(WaitFor([&] { return ecu.Ram().compGasTemp[30] == 0; }, 60s));
    EXPECT_EQ(ecu.Ram().compGasTemp[31], 0);
    ASSERT_TRUE(WaitFor([&] { return Get<QWidget>("LblCompAttiva").isHidden(); }, 60s));
    ecu.ClearCommandLog();
    In<QCheckBox>(frm, "ChkGrdPres").click();
    // Checking the pressure box sets word elements 30 and 31 to 1. Only the pressure table is
    // written.
    ASSERT_TRUE(WaitFor([&] { return SimWord(ecu.Ram().compPress, 30) == 1; }, 60s));
    EXPECT_EQ(SimWord(ecu.Ram().compPress, 31), 1);
    EXPECT_EQ(Writes(CmdWriteCompPresGas), 1);
    EXPECT_EQ(Writes(CmdWriteCompGasTemp) + Writes(CmdWriteCompRidTemp) + Writes(CmdWriteCmpSmag),
              0);
    ASSERT_TRUE(WaitFor([&] { return !Get<QWidget>("LblCompAttiva").isHidden(); }, 60s));
    // The step number goes into word element 31 of the leaning table, and element 30 stays 0.
    In<QComboBox>(frm, "CmbSmagAcc").setCurrentText("12");
    ASSERT_TRUE(WaitFor([&] { return SimWord(ecu.Ram().compSmag, 31) == 12; }, 60s));
    EXPECT_EQ(SimWord(ecu.Ram().compSmag, 30), 0);
}

TEST_F(CompWindow, TheUnlockedLeaningAxisStepsInMillisecondsAndAClosedWindowStillWrites) {
    Connect();
    FrmCompensaTbl& frm = Open();
    auto& button = In<QPushButton>(frm, "CmdModScala");
    auto& grid = In<QTableWidget>(frm, "GrdSmag");
    grid.setCurrentCell(0, 1);
    // While the axis is locked, the grid takes no current cell, so currentRow stays −1.
    EXPECT_EQ(grid.currentRow(), -1); // locked: the axis takes no current cell
    button.click();
    EXPECT_EQ(button.text(), "Blocca Scala");
    grid.setCurrentCell(0, 1);
    Key(grid, QEvent::KeyPress, Qt::Key_F9);
    Key(grid, QEvent::KeyRelease, Qt::Key_F9);
    // F9 steps the unlocked axis cell from 1 to 1.008 ms. In the ECU that is 126 counts, and 126 ×
    // 0.008 = 1.008.
    EXPECT_EQ(Text(frm, "GrdSmag", 0, 1), "1.008");
    frm.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(WaitFor([&] { return SimWord(ecu.Ram().compSmag, 0) == 126; }, 60s));
    // Loaded anew, locked again.
    FrmCompensaTbl& again = Open();
    // A reopened window loads with its axes locked again. Two clicks of the button bring its
    // caption back to the locked one.
    EXPECT_TRUE(FrmCompensaTbl::AxisLocked(In<QTableWidget>(again, "GrdSmag")));
    In<QPushButton>(again, "CmdModScala").click();
    In<QPushButton>(again, "CmdModScala").click();
    EXPECT_EQ(In<QPushButton>(again, "CmdModScala").text(), "Modifica Scala");
    // Shift alone with the right button on a frame unlocks its grid; Ctrl+Shift does not.
    again.ToggleCompGridFlag(2, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(FrmCompensaTbl::AxisLocked(In<QTableWidget>(again, "GrdPres")));
    again.ToggleCompGridFlag(2, Qt::RightButton, Qt::ShiftModifier);
    EXPECT_FALSE(FrmCompensaTbl::AxisLocked(In<QTableWidget>(again, "GrdPres")));
}

TEST_F(CompWindow, TheFillsMakeTheLeaningRowsLinear) {
    Connect();
    FrmCompensaTbl& frm = Open();
    auto& grid = In<QTableWidget>(frm, "GrdSmag");
    grid.item(0, 15)->setText("8");
    grid.item(1, 1)->setText("0");
    grid.item(1, 15)->setText("-7");
    In<QPushButton>(frm, "CmdAutoMinMaxSmagTInj").click();
    In<QPushButton>(frm, "CmdAutoMinMaxSmagPerc").click();
    // Row 0 runs from 1 (column 1) to 8 (column 15). That is 0.5 ms a step, which lands on 62
    // counts, or 0.496 ms. Column 2 is 1.496 and column 14 is 1 + 13 × 0.496 = 7.448. Row 1 runs
    // from 0 to −7 in steps of −0.5, so column 3 is −1.
    EXPECT_EQ(Text(frm, "GrdSmag", 0, 2), "1.496");
    EXPECT_EQ(Text(frm, "GrdSmag", 0, 14), "7.448");
    EXPECT_EQ(Text(frm, "GrdSmag", 1, 3), "-1");
    // Row 0, column c is element 2 × (c − 1). So element 2 is 187 counts (1.496 ms), and element
    // 28 is 1000 counts (8 ms).
    EXPECT_EQ(ecudata::ShownCompTable(context->Images, 4)[2], 187); // 1.496 ms
    EXPECT_EQ(ecudata::ShownCompTable(context->Images, 4)[28], 1000);
    // A fill arms the same single-table write as a key step.
    EXPECT_EQ(context->Requests.CompWriteTable, 4);
    EXPECT_EQ(context->Requests.CompWriteCountdown, 6);
}

TEST_F(CompWindow, MarkersFollowTheLiveValues) {
    Connect();
    FrmCompensaTbl& frm = Open();
    ecu.Engine().gasTempC = 25;
    ecu.Engine().leanStep = 3;
    ASSERT_TRUE(WaitFor(
        [&] {
            // The markers are placed from the live values, so the test waits until Mem1Data
            // reflects the engine. It then calls the timer handler directly, without waiting for
            // its tick.
            return std::abs(context->Images.Mem1Data.Temp1 - 25) < 0.5 &&
                   context->Images.Mem1Data.StatusKeyHigh == 3;
        },
        60s));
    frm.Timer1_Timer();
    const auto left = [&](const char* name) { return ui::LeftTwips(In<QWidget>(frm, name)); };
    // The marker offsets from the left edge of each grid are in twips.
    EXPECT_EQ(left("PctGrdTemp"), left("GrdTemp") + 3780);
    EXPECT_EQ(left("PctGrdSmag"), left("GrdSmag") + 2610);
}

TEST_F(CompWindow, CaptionsComeFromTheDictionaryOrStayEmpty) {
    Connect();
    FrmCompensaTbl& frm = Open();
    EXPECT_EQ(In<QGroupBox>(frm, "FrmGrdTemp").title(), "Gas temperature");
    EXPECT_EQ(In<QCheckBox>(frm, "ChkSmagAcc").text(), "Enable");
    EXPECT_EQ(In<QGroupBox>(frm, "FrmSmagAcc").title(), "Leaning on acceleration");
    frm.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window must be closed first so that the next Open loads the captions anew. Renaming the
    // section headers leaves every lookup empty, and the captions must then be blank rather than
    // keep the old text.
    support::ClsLingue& lingue = context->ObjLingue;
    for (qint16 i = 0; i <= lingue.UboundVoci(); ++i) {
        if (lingue.VoceDizionario(0, i) == "[FrmCompensaTbl]" ||
            lingue.VoceDizionario(0, i) == "[New_Functions]") {
            lingue.VoceDizionario(0, i, "[gone]");
        }
    }
    FrmCompensaTbl& bare = Open();
    EXPECT_EQ(In<QGroupBox>(bare, "FrmGrdTemp").title(), "");
    EXPECT_EQ(In<QPushButton>(bare, "CmdModScala").text(), "");
    EXPECT_EQ(In<QLabel>(bare, "LblHelp").text(), "");
}

// Changes to two tables before the first is written: the write carries all four tables,
// and both changes reach the ECU; the next lone change names its table again.
TEST_F(CompWindow, TwoTablesChangedBeforeTheWriteAreBothWritten) {
    Connect();
    FrmCompensaTbl& frm = Open();
    In<QCheckBox>(frm, "ChkGrdTemp").click();
    In<QCheckBox>(frm, "ChkGrdPres").click();
    // A second table changed before the first write goes out switches the request to table 0,
    // which writes all four tables.
    EXPECT_EQ(context->Requests.CompWriteTable, 0);
    ASSERT_TRUE(WaitFor([&] { return context->Requests.CompWriteCountdown == 0; }, 60s));
    EXPECT_EQ(ecu.Ram().compGasTemp[30], 0);
    EXPECT_EQ(SimWord(ecu.Ram().compPress, 30), 1);
    In<QCheckBox>(frm, "ChkGrdTempRid").click();
    // Once that write has finished, a lone change names its own table again. Here that is table 2,
    // the box whose name ends in Rid.
    EXPECT_EQ(context->Requests.CompWriteTable, 2);
}

// A refused write stays pending with every table it carried, a change to another table
// made while it is refused joins it, and all of them go out once the ECU takes them.
TEST_F(CompWindow, ARefusedWriteKeepsItsTablesAndALaterChangeJoinsThem) {
    Connect();
    FrmCompensaTbl& frm = Open();
    Refuse(CmdWriteCompPresGas);
    In<QCheckBox>(frm, "ChkGrdPres").click();
    // Refused with its resends, then again once the link is back.
    ASSERT_TRUE(WaitFor([&] { return Writes(CmdWriteCompPresGas) > 0; }, 60s));
    // The first try and its resends are refused. The write is made again later, so the count grows
    // a second time.
    const int firstTry = Writes(CmdWriteCompPresGas);
    ASSERT_TRUE(WaitFor([&] { return Writes(CmdWriteCompPresGas) > firstTry; }, 60s));
    const int gasTempBefore = Writes(CmdWriteCompGasTemp);
    In<QCheckBox>(frm, "ChkGrdTemp").click();
    // A change to another table while the write is refused joins it, and the request becomes all
    // tables.
    EXPECT_EQ(context->Requests.CompWriteTable, 0);
    // The tables before the pressure one go out; the pressure table is refused again. (The
    // click may come while a resend of the earlier write is on the wire: the pressure write
    // awaited is the one after the gas-temperature table's.)
    ASSERT_TRUE(WaitFor([&] { return Writes(CmdWriteCompGasTemp) > gasTempBefore; }, 60s));
    const int secondTry = Writes(CmdWriteCompPresGas);
    ASSERT_TRUE(WaitFor([&] { return Writes(CmdWriteCompPresGas) > secondTry; }, 60s));
    EXPECT_EQ(ecu.Ram().compGasTemp[30], 0);
    // The pressure table is still refused, so the write stays pending with table 0 named.
    EXPECT_NE(context->Requests.CompWriteCountdown, 0);
    EXPECT_EQ(context->Requests.CompWriteTable, 0);
    ecu.ClearFaults();
    // Once the faults are cleared, the pending write ends, and both the pressure change and the
    // gas-temperature change are in the ECU.
    ASSERT_TRUE(WaitFor([&] { return context->Requests.CompWriteCountdown == 0; }, 60s));
    EXPECT_EQ(SimWord(ecu.Ram().compPress, 30), 1);
    EXPECT_EQ(ecu.Ram().compGasTemp[30], 0);
}

} // namespace

} // namespace emulation_test
