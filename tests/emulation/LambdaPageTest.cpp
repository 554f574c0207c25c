/*
 * Drives the lambda emulation page through the EmulaRig fixture against a simulated ECU. Widget
 * events are sent synchronously, and the tests wait for the ECU's memory or the request flags to
 * settle. The tests cover when the controls enable and what they show after the read, how the
 * emulation switch, thresholds, value entry, held-key stepping, breakpoints and lambda type
 * changes reach the ECU, the marker position, parameter file import, and how edits made during a
 * pending or refused write are kept. Most tests must call Connect first, because the page accepts
 * no edit until its blocks have been read.
 */
#include "EmulaRig.h"
#include "common/Wait.h"

#include "ecudata/EmulaBlock.h"
#include "emulation/EmulaMath.h"
#include "emulation/FrmEnterValueLambda.h"
#include "platform/Sound.h"
#include "sim/Memory.h"
#include "support/MessageBox.h"
#include "ui/Controls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTest>

using testing_support::RunFor;
using testing_support::WaitFor;
using namespace std::chrono_literals;

namespace emulation_test {

namespace {

using emulation::S;

// Sends the focus change straight to the widget through sendEvent, so the page's focus handlers
// run before the call returns.
void Focus(QWidget& widget, bool in) {
    QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&widget, &event);
}

// The autoRepeat flag marks the event as the keyboard's own repeat, which the hold logic must
// ignore.
void Key(QWidget& widget, QEvent::Type type, int key, Qt::KeyboardModifiers mods = {},
         bool autoRepeat = false) {
    QKeyEvent event(type, key, mods, QString(), autoRepeat);
    QCoreApplication::sendEvent(&widget, &event);
}

void PressReturn(QWidget& widget) {
    Key(widget, QEvent::KeyPress, Qt::Key_Return);
    Key(widget, QEvent::KeyRelease, Qt::Key_Return);
}

// The command byte that Writes counts and Refuse rejects for the emulation block write.
constexpr quint8 CmdWritEmus = 0x42;

class LambdaPage : public EmulaRig {
protected:
    // The delay is a little-endian word at block bytes 80 and 81, in 25 ms units: 5 s reads back
    // as 200.
    int SimDelay() const { return SimEmula(80) | SimEmula(81) << 8; }
    // A write has settled when no countdown is running and neither a write nor the read-back that
    // follows it is still requested.
    bool WriteSettled() const {
        const auto& r = context->Requests;
        return r.EmulaWriteCountdown == 0 && !r.ReqWriteEmus && !r.ReqReadEmus;
    }
    // Only the Return's release is sent, as in the threshold tests; the box stores its value on
    // that release.
    void TypeLevel(const char* name, const QString& text) {
        auto& box = Get<QLineEdit>(name);
        Focus(box, true);
        box.setText(text);
        Key(box, QEvent::KeyRelease, Qt::Key_Return);
    }
};

// Before the blocks are read no control shows a value or takes an edit: a type chosen
// then would have reset the whole block from placeholders. After the read each follows
// its rule: with the ECU's emulation off its delay, thresholds and table stay disabled.
TEST_F(LambdaPage, ControlsWaitForTheirBlocksThenFollowTheirRules) {
    // Each control, and whether it is enabled after the read while the ECU's emulation is off.
    struct Case {
        const char* control;
        bool enabledAfter;
    };
    const Case cases[] = {
        {"CmbSwtchLambda", true},      {"CmbSwtchLambdaBis", true}, {"CmbAbilEmula", true},
        {"CmbSonda1", true},           {"CmbFiltro", true},         {"CmbRitardo", false},
        {"TxtEmulLevAltoAnte", false}, {"GrdEmul", false},          {"GrdRpm", false}};
    const auto shows = [this](const char* name) {
        QWidget& control = Get<QWidget>(name);
        if (auto* combo = qobject_cast<QComboBox*>(&control)) {
            return combo->currentIndex() >= 0;
        }
        if (auto* box = qobject_cast<QLineEdit*>(&control)) {
            return !box->text().isEmpty();
        }
        // A grid counts as showing a value when its first cell has text.
        return !CellText(name, 0, 0).isEmpty();
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Get<QWidget>(c.control).isEnabled()) << c.control;
        EXPECT_FALSE(shows(c.control)) << c.control;
    }
    // These choices come before any read, so they must leave no pending edit, write copy or
    // countdown behind.
    Choose("CmbSwtchLambda", 2);
    Choose("CmbSonda1", 1);
    Choose("CmbAbilEmula", 1);
    EXPECT_FALSE(context->Images.EmulaEdit.Any());
    EXPECT_EQ(context->Images.Mem3Write.LambdaSwitch, -1);
    EXPECT_EQ(context->Images.Mem2Write.FlagsMask, 0);
    EXPECT_EQ(context->Requests.EmulaWriteCountdown, 0);

    Connect();
    for (const Case& c : cases) {
        EXPECT_EQ(Get<QWidget>(c.control).isEnabled(), c.enabledAfter) << c.control;
        EXPECT_TRUE(shows(c.control)) << c.control;
    }
    // Turning the emulation on enables the delay, thresholds and both grids as well.
    Choose("CmbAbilEmula", 1);
    for (const Case& c : cases) {
        EXPECT_TRUE(Get<QWidget>(c.control).isEnabled()) << c.control << " with emulation on";
    }
}

TEST_F(LambdaPage, ShowsTheEcuBlockAfterTheRead) {
    Connect();
    EXPECT_EQ(CellText("GrdRpm", 0, 0), "800");
    EXPECT_EQ(CellText("GrdRpm", 0, 11), "5200");
    EXPECT_EQ(CellText("GrdBar", 3, 0), "900");
    // With code 126 stored, the cell shows 2.47, the same default level EmulaMathTest checks.
    EXPECT_EQ(CellText("GrdEmul", 2, 7), "2.47"); // code 126
    EXPECT_EQ(Get<QLineEdit>("TxtEmulLevAltoAnte").text(), "4.99");
    EXPECT_EQ(Get<QLineEdit>("TxtEmulLevBassoAnte").text(), "0.11");
    EXPECT_EQ(Get<QComboBox>("CmbRitardo").currentText(), "1");
    EXPECT_EQ(Get<QComboBox>("CmbSonda1").currentIndex(), 1);
    EXPECT_EQ(Get<QComboBox>("CmbSonda2Bis").currentIndex(), 1);
    EXPECT_EQ(context->Requests.EmulaWriteCountdown, 0);
}

TEST_F(LambdaPage, TheEmulationSwitchWritesTheStateChosen) {
    Connect();
    // Reads the flags byte from zone 2 of the simulated ECU's RAM; its emulation bit is what the
    // switch writes.
    const auto simFlags = [this] { return quint8(ecu.Ram().zone2[sim::kZ2Flags]); };
    ASSERT_EQ(simFlags() & sim::kFlagEmulation, 0);
    Choose("CmbAbilEmula", 1);
    EXPECT_TRUE(WaitFor([&] { return (simFlags() & sim::kFlagEmulation) != 0; }, 60s));
    Choose("CmbAbilEmula", 0);
    EXPECT_TRUE(WaitFor([&] { return (simFlags() & sim::kFlagEmulation) == 0; }, 60s));
    // On, then off before the write: nothing to toggle, it stays off.
    Choose("CmbAbilEmula", 1);
    Choose("CmbAbilEmula", 0);
    EXPECT_EQ(context->Images.Mem2Write.Flags & 0x02, 0);
    RunFor(2s);
    EXPECT_EQ(simFlags() & sim::kFlagEmulation, 0);
}

TEST_F(LambdaPage, AThresholdIsStoredOnEnterAndDroppedOnLeaving) {
    Connect();
    Choose("CmbAbilEmula", 1);
    auto& box = Get<QLineEdit>("TxtEmulLevBassoAnte");
    Focus(box, true);
    // 0.5 V is quantised to code 26 at once, and the box then shows that code's text, 0.51.
    box.setText("0.5");
    Key(box, QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_EQ(box.text(), "0.51");
    EXPECT_EQ(ecudata::ShownEmula(context->Images)[83], 26);
    EXPECT_TRUE(WaitFor([&] { return SimEmula(83) == 26; }, 60s));
    ASSERT_TRUE(WaitFor([&] { return context->Requests.EmulaWriteCountdown == 0; }, 60s));

    // Text changed without Return is dropped when focus leaves: the box returns to the stored 0.51
    // and no write starts.
    box.setText("0.9");
    Focus(box, false);
    EXPECT_EQ(box.text(), "0.51");
    EXPECT_EQ(context->Requests.EmulaWriteCountdown, 0);
    // A lower threshold above the upper one takes the upper one's value.
    auto& post = Get<QLineEdit>("TxtEmulLevBassoPost");
    Focus(post, true);
    post.setText("2");
    Key(post, QEvent::KeyRelease, Qt::Key_Return);
    // 0.7 is the upper rear threshold's value, code 36, which is what the lower one is clamped to.
    EXPECT_EQ(post.text(), "0.7");
    EXPECT_EQ(ecudata::ShownEmula(context->Images)[85], 36);
    // Not a number: the message, the value saved on entry back.
    post.setText("x");
    Key(post, QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_EQ(post.text(), "0.7");
    // A critical message box is shown for text that is not a number, and the text saved on entry
    // comes back.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].style, support::vbCritical);
}

TEST_F(LambdaPage, TheValueEntryActsOnTheSelectedBlockAndACancelBeeps) {
    Connect();
    auto& grid = Grid("GrdEmul");
    grid.setCurrentCell(1, 2);
    // The selection covers rows 0 to 1 and columns 0 to 2, with the current cell inside it.
    grid.setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 2), true);
    // This replaces the dialog with a stub that reports an absolute 0.45 V, which is code 23.
    page->ShowEnterValue = [](double& result, int& oper) {
        result = 0.45;
        oper = emulation::OperAbsolute;
    };
    PressReturn(grid);
    // One write is scheduled for the whole selection.
    EXPECT_EQ(context->Requests.EmulaWriteCountdown, 1);
    ASSERT_TRUE(WaitFor([&] { return SimEmula(emulation::TableByte(1, 2)) == 23; }, 60s));
    for (int c = 0; c < 12; ++c) {
        for (int r = 0; r < 4; ++r) {
            // Only the six selected cells change; every other cell keeps the default code 126.
            EXPECT_EQ(SimEmula(emulation::TableByte(r, c)), r <= 1 && c <= 2 ? 23 : 126) << r << c;
        }
    }

    std::vector<std::pair<int, int>> beeps;
    platform::SetBeepObserver([&](int hz, int ms) { beeps.emplace_back(hz, ms); });
    page->ShowEnterValue = [](double& result, int& oper) {
        result = 0;
        oper = emulation::OperCancelled;
    };
    // The next entry waits until the first write is done, so a countdown of 0 afterwards can only
    // mean the cancel scheduled nothing.
    ASSERT_TRUE(WaitFor([&] { return context->Requests.EmulaWriteCountdown == 0; }, 60s));
    PressReturn(grid);
    platform::SetBeepObserver({});
    // A cancelled entry gives a single 600 Hz, 100 ms beep and leaves the cells as they were.
    EXPECT_EQ(beeps, (std::vector<std::pair<int, int>>{{600, 100}}));
    EXPECT_EQ(context->Requests.EmulaWriteCountdown, 0);
    EXPECT_EQ(CellText("GrdEmul", 0, 0), "0.45");
}

// An absolute value the cells cannot hold is taken at their limit, and the box says so;
// a value they hold, or an offset, is taken without a word.
TEST_F(LambdaPage, TheValueEntryTellsTheLimitAnAbsoluteValueIsTakenAt) {
    struct Case {
        const char* text;
        emulation::CellMode mode;
        const char* told;
    };
    const Case cases[] = {
        {"2.5", {false, 1}, "A cell holds 0 V to 1 V: the cells take 1 V."},
        {"0.5", {false, 4}, "A cell holds 0.8 V to 1.6 V: the cells take 0.8 V."},
        {"0.45", {false, 1}, nullptr},
        {"127", {true, 1}, nullptr},
    };
    for (const Case& c : cases) {
        QStringList boxes;
        const support::ScopedMsgBoxHandler capture(
            [&boxes](const QString& prompt, int, const QString& title) {
                boxes << title + "|" + prompt;
                return support::vbOK;
            });
        // The dialog alone only returns the operation and the typed value; the limit message comes
        // from TellValueLimited, which the page calls after the dialog closes.
        emulation::FrmEnterValueLambda dialog(*context, nullptr, c.mode);
        ui::Bind<QLineEdit>(dialog, "TxtValue").setText(c.text);
        dialog.CmdRet_Click();
        EXPECT_EQ(dialog.Oper, emulation::OperAbsolute) << c.text;
        EXPECT_EQ(dialog.Result, QString(c.text).toDouble()) << c.text;
        EXPECT_TRUE(boxes.isEmpty()) << "told by the page once the dialog has closed";
        emulation::TellValueLimited(*context, dialog.Result, c.mode);
        // The message box title is the application title. Values the cells can hold, and signed
        // cells, produce no box.
        EXPECT_EQ(boxes,
                  c.told ? QStringList{context->Texts.AppTitle + "|" + c.told} : QStringList())
            << c.text;
    }
}

// The limit message comes after the dialog, over cells that already show the value
// taken. The Return that closes it reaches the grid as a release alone (its press went
// to the box), and a release alone opens no dialog.
TEST_F(LambdaPage, TheLimitMessageStandsOverTheCellsAndItsReturnOpensNothing) {
    Connect();
    auto& grid = Grid("GrdEmul");
    grid.setCurrentCell(0, 0);
    int opened = 0;
    // The stub asks for an absolute 9 V, far beyond any volt cell, so the limit message is bound
    // to appear.
    page->ShowEnterValue = [&opened](double& result, int& oper) {
        ++opened;
        result = 9;
        oper = emulation::OperAbsolute;
    };
    QStringList shownUnderBox;
    const support::ScopedMsgBoxHandler capture([&](const QString&, int, const QString&) {
        // The handler records what the cell shows while the box is up, so the test can prove the
        // clamped value is already on the grid.
        shownUnderBox << CellText("GrdEmul", 0, 0); // the box takes the Return's press
        return support::vbOK;
    });
    PressReturn(grid);
    Key(grid, QEvent::KeyRelease, Qt::Key_Return); // and comes up on the grid
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(shownUnderBox.size(), 1);
    // The cell shows the clamped value, not the 9 V asked for, and a single dialog opened even
    // though a second release reached the grid.
    EXPECT_NE(shownUnderBox[0], "9");
    EXPECT_EQ(shownUnderBox[0], CellText("GrdEmul", 0, 0));
}

TEST_F(LambdaPage, AHeldKeyStepsTheBlockAndWritesOnceAfterTheRelease) {
    // Zone 3 byte 61 holds the probe type, so the cells here are not clamped by a narrower type.
    ecu.Ram().zone3[61] = 2; // a 0..5 V probe
    Connect();
    auto& grid = Grid("GrdEmul");
    grid.setCurrentCell(0, 0);
    grid.setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 1), true);
    // Only the keypad plus (KeypadModifier) starts a hold; it steps the selected cells once at
    // once and then on a timer.
    Key(grid, QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(CellText("GrdEmul", 0, 0), "2.48"); // the first step at once
    // The keyboard's own repeat neither ends nor restarts the hold.
    Key(grid, QEvent::KeyRelease, Qt::Key_Plus, Qt::KeypadModifier, true);
    Key(grid, QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier, true);
    QTRY_VERIFY_WITH_TIMEOUT(CellText("GrdEmul", 0, 0) == "2.52", 10000);
    EXPECT_TRUE(page->Hold().Active());
    // Each step marks the cells as edited at once, but no write is scheduled while the key is
    // held.
    EXPECT_TRUE(context->Images.EmulaEdit.Any()) << "each step is an edit at once";
    EXPECT_EQ(context->Requests.EmulaWriteCountdown, 0);
    Key(grid, QEvent::KeyRelease, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_FALSE(page->Hold().Active());
    // The release ends the hold and schedules exactly one write.
    EXPECT_EQ(context->Requests.EmulaWriteCountdown, 1);
    const QString text = CellText("GrdEmul", 0, 1);
    EXPECT_EQ(CellText("GrdEmul", 0, 0), text);
    // The cell text is turned back into a code with the same rounding the page uses, so the stored
    // byte must match what is shown.
    const int code = int(emulation::Nearest(text.toDouble() * 1000 / S));
    EXPECT_EQ(ecudata::ShownEmula(context->Images)[emulation::TableByte(0, 1)], code);
    // Row 1 was not selected and keeps the default code.
    EXPECT_EQ(ecudata::ShownEmula(context->Images)[emulation::TableByte(1, 0)], 126);
    // The main keyboard's plus does not step the table.
    Key(grid, QEvent::KeyPress, Qt::Key_Plus);
    EXPECT_FALSE(page->Hold().Active());
}

TEST_F(LambdaPage, BreakpointsStopAtTheirBoundsAndNeighbours) {
    Connect();
    Choose("CmbAbilEmula", 1);
    auto& rpm = Grid("GrdRpm");
    struct Case {
        int col;
        const char* result;
    };
    // Shift+plus from 5200 is held at the 6000 upper bound on the last column, and from 2800 it
    // stops at the 3200 neighbour.
    for (const Case c : {Case{11, "6000"}, Case{5, "3200"}}) {
        rpm.setCurrentCell(0, c.col);
        Key(rpm, QEvent::KeyPress, Qt::Key_Plus, Qt::ShiftModifier);
        Key(rpm, QEvent::KeyRelease, Qt::Key_Plus, Qt::ShiftModifier);
        EXPECT_EQ(CellText("GrdRpm", 0, c.col), c.result);
    }
    // The rpm breakpoints are words, so column 5 sits at byte offset 10 in the block.
    EXPECT_EQ(emulation::Word(ecudata::ShownEmula(context->Images), 2 * 5), 3200);
    // Ctrl+Shift is no Shift: the small step.
    auto& bar = Grid("GrdBar");
    bar.setCurrentCell(0, 0);
    // Ctrl+Shift still steps by the small amount, 10 mbar: 300 becomes 290.
    Key(bar, QEvent::KeyPress, Qt::Key_Minus, Qt::ShiftModifier | Qt::ControlModifier);
    Key(bar, QEvent::KeyRelease, Qt::Key_Minus);
    EXPECT_EQ(CellText("GrdBar", 0, 0), "290");
}

TEST_F(LambdaPage, ANewLambdaTypeResetsTheBlockToItsDefaults) {
    Connect();
    // The new type goes to the zone 3 write copy and to the twin combo box. The table takes the
    // type's default at once, and the ECU later holds code 61 in every table byte and 76/45 in the
    // thresholds.
    Choose("CmbSwtchLambda", 4);
    EXPECT_EQ(context->Images.Mem3Write.LambdaSwitch, 4);
    EXPECT_EQ(CellText("GrdEmul", 0, 0), "1.19");
    EXPECT_EQ(Get<QComboBox>("CmbSwtchLambdaBis").currentIndex(), 4);
    ASSERT_TRUE(WaitFor(
        [&] {
            return quint8(ecu.Ram().zone3[61]) == 4 && SimEmula(82) == 76 && SimEmula(32) == 61;
        },
        60s));
    for (int i = 32; i < 80; ++i) {
        EXPECT_EQ(SimEmula(i), 61) << i;
    }
    EXPECT_EQ((std::array<int, 4>{SimEmula(82), SimEmula(83), SimEmula(84), SimEmula(85)}),
              (std::array<int, 4>{76, 45, 76, 45}));

    // An item beyond the lambda records changes nothing and the type shown comes back.
    auto& combo = Get<QComboBox>("CmbSwtchLambda");
    // The extra item lies beyond the lambda records, so choosing it writes nothing, and the combo
    // box goes back to type 4.
    combo.addItem("stray");
    Choose("CmbSwtchLambda", combo.count() - 1);
    QTRY_COMPARE_WITH_TIMEOUT(combo.currentIndex(), 4, 10000);
    EXPECT_EQ(context->Requests.Mem3WriteCountdown, 0);
    EXPECT_EQ(context->Requests.EmulaWriteCountdown, 0);
}

TEST_F(LambdaPage, TheMarkerFollowsTheLiveSpeedAndPressure) {
    Connect();
    ecu.Engine().rpm = 2500;
    ecu.Engine().press2Mbar = 650;
    // The test waits until the read-back live values are within 50 rpm and 10 mbar of the
    // simulated engine before moving the marker.
    ASSERT_TRUE(WaitFor(
        [&] {
            return std::abs(context->Images.Mem1Data.Rpm - 2500) < 50 &&
                   std::abs(context->Images.Mem1Data.Press2 - 650) < 10;
        },
        60s));
    page->MoveEmulaMarker();
    auto& grid = Grid("GrdEmul");
    auto& marker = Get<QWidget>("PctGrdLambda");
    // The marker sits on column index 4 (2400 rpm) and row index 1 (500 mbar), offset 15 twips
    // into the cell.
    EXPECT_EQ(ui::LeftTwips(marker),
              ui::LeftTwips(grid) + ui::ToTwips(grid.columnWidth(0)) * 4 + 15);
    EXPECT_EQ(ui::TopTwips(marker), ui::TopTwips(grid) + ui::ToTwips(grid.rowHeight(0)) + 15);
}

TEST_F(LambdaPage, AParameterFileBlockIsTakenWholeOrNotAtAll) {
    QString line;
    for (int i = 0; i < 88; ++i) {
        // Byte 32 is 23, which shows as 0.45, and every other byte is 0x20.
        line += QString("%1").arg(i == 32 ? 23 : 0x20, 2, 16, QChar('0')).toUpper();
    }
    // The section header is found despite its surrounding spaces, after another section. The short
    // file's line is 174 digits, one byte too few.
    tree.Write("good.var", ("[INFO]\r\nx\r\n  [EmulaLambda]  \r\n" + line + "\r\n").toLatin1());
    tree.Write("short.var", ("[EmulaLambda]\r\n" + line.left(174) + "\r\n").toLatin1());
    Grid("GrdEmul").setProperty("Tag", "0");
    page->LoadEmulaFromParFile(tree.Path("good.var"));
    const QByteArray block = QByteArray::fromHex(line.toLatin1());
    EXPECT_EQ(ecudata::ByteArrayToStr(context->Images.EmulaBlkData), block);
    EXPECT_EQ(CellText("GrdEmul", 0, 0), "0.45");
    page->LoadEmulaFromParFile(tree.Path("short.var"));
    // The short line is rejected whole, so the block loaded from the good file remains.
    EXPECT_EQ(ecudata::ByteArrayToStr(context->Images.EmulaBlkData), block);
}

// A second edit made at once, or after the first one's write but before its read-back,
// keeps the first: both reach the ECU, and a refill meanwhile shows both.
TEST_F(LambdaPage, ASecondEditKeepsTheFirst) {
    Connect();
    struct Case {
        const char* moment;
        int filter;
        QString delay; // seconds
        std::function<bool(int writesBefore)> reached;
    };
    const auto& r = context->Requests;
    // The second case waits until the filter write has gone out and only its read-back is pending
    // before the delay is changed.
    const Case cases[] = {
        {"at once", 5, "5", [](int) { return true; }},
        {"awaiting the read-back", 7, "10",
         [&](int before) {
             return Writes(CmdWritEmus) > before && r.ReqReadEmus && !r.ReqWriteEmus &&
                    r.EmulaWriteCountdown == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        const int before = Writes(CmdWritEmus);
        Choose("CmbFiltro", c.filter);
        ASSERT_TRUE(WaitFor([&] { return c.reached(before); }, 60s));
        Choose("CmbRitardo", Get<QComboBox>("CmbRitardo").findText(c.delay));
        // A refill from the images in the middle of the pending work must still show both edits.
        page->AggiornaVariabiliEmulazioneLambda();
        EXPECT_EQ(Get<QComboBox>("CmbFiltro").currentIndex(), c.filter);
        EXPECT_EQ(Get<QComboBox>("CmbRitardo").currentText(), c.delay);
        ASSERT_TRUE(WaitFor([&] { return WriteSettled(); }, 60s));
        // The filter is in the high nibble of byte 87 beside probe type 1, and the delay is in
        // units of 40 per second.
        EXPECT_EQ(SimEmula(87), c.filter << 4 | 1);
        EXPECT_EQ(SimDelay(), c.delay.toInt() * 40);
    }
    // Two thresholds typed in a row.
    TypeLevel("TxtEmulLevBassoAnte", "0.5");
    TypeLevel("TxtEmulLevBassoPost", "0.3");
    ASSERT_TRUE(WaitFor([&] { return WriteSettled(); }, 60s));
    EXPECT_EQ(SimEmula(83), 26);
    // Both thresholds reach the ECU, 0.5 V as code 26 and 0.3 V as code 15, though the second was
    // typed before the first had been written.
    EXPECT_EQ(SimEmula(85), 15);
}

// While the ECU refuses the block, every edit made meanwhile, however late, waits in the
// write copy and the page shows it; all of them go out once the ECU takes the block.
TEST_F(LambdaPage, EditsMadeWhileTheWriteIsRefusedAllGoOutLater) {
    Connect();
    // From here the simulated ECU rejects every emulation block write until ClearFaults.
    Refuse(CmdWritEmus);
    Choose("CmbFiltro", 5);
    // Refused with its resends, then again once the link is back.
    ASSERT_TRUE(WaitFor([&] { return Writes(CmdWritEmus) > 0; }, 60s));
    const int firstTry = Writes(CmdWritEmus);
    // The test waits for a second failing write, so the first one and its resends are already
    // over.
    ASSERT_TRUE(WaitFor([&] { return Writes(CmdWritEmus) > firstTry; }, 60s));
    EXPECT_TRUE(context->Requests.ReqWriteEmus);
    TypeLevel("TxtEmulLevBassoAnte", "0.5");
    page->AggiornaVariabiliEmulazioneLambda();
    EXPECT_EQ(Get<QComboBox>("CmbFiltro").currentIndex(), 5);
    EXPECT_EQ(Get<QLineEdit>("TxtEmulLevBassoAnte").text(), "0.51");
    // The ECU still holds only the probe type while the page shows both of the waiting edits.
    EXPECT_EQ(SimEmula(87), 0x01);
    ecu.ClearFaults();
    ASSERT_TRUE(WaitFor([&] { return WriteSettled(); }, 60s));
    EXPECT_EQ(SimEmula(87), 0x51);
    EXPECT_EQ(SimEmula(83), 26);
}

} // namespace

} // namespace emulation_test
