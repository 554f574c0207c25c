/*
 * Tests of the Modeling tab, each run against the simulated ECU that ModelingRig starts. A test
 * starts the window, connects, and shows tab 3. It then clicks named controls or calls page
 * methods directly. Finally it waits for the write countdown to reach zero and checks the ECU's
 * correction cells, its command log and the page's boxes and colours. The ECU, context, simulated
 * time and the queued message-box answers are shared with the rig, so each test sets them before
 * the click they affect.
 */
#include "ModelingRig.h"
#include "common/Wait.h"

#include "calibration/ChartCanvas.h"
#include "ecudata/Edits.h"
#include "sim/Frame.h"
#include "ui/ControlLook.h"
#include "ui/Controls.h"
#include "ui/InputBox.h"

#include <QLineEdit>
#include <QPushButton>

using testing_support::WaitFor;
using namespace std::chrono_literals;

namespace calibration_test {

namespace {

using calibration::Red;
using calibration::White;
using calibration::Yellow;

// Counts how often a command byte occurs in the ECU's log; the qsizetype count is cast so it
// compares with int literals.
int CountOf(const QList<quint8>& commands, quint8 command) {
    return static_cast<int>(commands.count(command));
}

class ModelingPage : public ModelingRig {
protected:
    // Connected with the Modeling tab shown, the log cleared.
    void StartOnModeling() {
        // Start must come before Connect; the log is cleared only after the connect's own reads
        // and writes, so later counts hold just what the test's clicks cause.
        Start();
        ASSERT_TRUE(Connect());
        ShowTab(3);
        ecu.ClearCommandLog();
    }
    // An offset edit, then Reset: the ECU gets the default set's table, the error clear
    // and the flash save, nothing else of the set.
    void ResetToDefaults(bool firstWriteRefused) {
        StartOnModeling();
        Click("CmdOffsetUp");
        // One offset step stores 0.104, which the ECU keeps as 104 in cell 181, the same scale by
        // which 520 shows as "0,5" elsewhere.
        ASSERT_TRUE(Written([&] { return Cell(181) == 104; }));
        ecu.ClearCommandLog();
        if (firstWriteRefused) {
            // The fault is parsed from the simulator's fault text so the first table writes are
            // refused and the reset has to retry.
            ecu.AddFault(sim::ParseFault("status cmd=19 count=3").value());
        }
        Click("CmdReset");
        ASSERT_TRUE(
            WaitFor([&] { return context->ParamFilePending.isEmpty() && Cell(181) == 0; }, 20s));
        const QList<quint8> c = Commands();
        EXPECT_GE(CountOf(c, sim::CMD_CANC_ERR), 1);
        EXPECT_EQ(CountOf(c, sim::CMD_SAVE_FLASH), 1);
        // These are other commands of the parameter set; the reset must not send any of them, even
        // when retried.
        for (const quint8 never : {sim::CMD_WRT_MEM3, sim::CMD_WRIT_EMUS,
                                   sim::CMD_WRITE_COMP_GAS_TEMP, sim::CMD_WRITE_CMP_SMAG}) {
            EXPECT_EQ(CountOf(c, never), 0) << int(never);
        }
        // Every correction cell from 0 to 180 must be back to 0, not just the offset.
        for (int k = 0; k <= 180; ++k) {
            ASSERT_EQ(Cell(k), 0) << k;
        }
        EXPECT_EQ(context->ParamNoSend, 0);
        // The box updates only after the table is read back, hence a wait instead of an immediate
        // check.
        EXPECT_TRUE(WaitFor([&] { return Text("TxtOffsetPos") == "0,0"; }, 10s));
    }
    quint32 Back(const QString& name) { return ui::BackColor(Widget(name)); }
    bool Raised(const QString& name) { return Widget(name).property("Appearance").toInt() == 1; }
    // An edit sets the countdown to 2, so zero means the pending write has gone out; ecuHolds then
    // checks that the ECU really holds the value, within 3 s.
    bool Written(std::function<bool()> ecuHolds) {
        return WaitFor([&] { return context->Requests.ModWriteCountdown == 0 && ecuHolds(); }, 3s);
    }
};

// The developer view shows every point of the correction table, also those the page adds
// to the window's designed ones, and hides them again.
TEST_F(ModelingPage, TheDeveloperViewSwitchesEveryTablePoint) {
    StartOnModeling();
    const ui::ScopedInputBoxHandler password(
        [](const QString&, const QString&, const QString&) { return QString("KOLT5829"); });
    // All three modifier bits at once, as the key handler expects for this shortcut.
    constexpr int AllModifiers = 1 | 2 | 4;
    // Each key-up toggles the view, first on, then off again, and the points checked follow the
    // flag both times.
    for (const bool on : {true, false}) {
        ASSERT_TRUE(window->Form_KeyUp('X', AllModifiers));
        ASSERT_EQ(context->DeveloperView, on);
        for (const int point : {0, 8, 9, 191}) {
            EXPECT_EQ(Widget(ui::ArrayName("ShpPunti", point)).isVisibleTo(window.get()), on)
                << "ShpPunti(" << point << ")";
        }
    }
}

TEST_F(ModelingPage, PointStepIsWrittenToTheEcuTableAndReadBack) {
    StartOnModeling();
    // Selecting label 3 marks it yellow, its neighbour red, and the boxes with index 2, so the
    // labels run one index ahead of the X/Y boxes.
    Click("LblPntMod(3)");
    EXPECT_EQ(Back("LblPntMod(3)"), Yellow);
    EXPECT_EQ(Back("LblPntMod(2)"), Red);
    EXPECT_EQ(Back("TxtYPos(2)"), Yellow);
    EXPECT_TRUE(Raised("TxtXPos(2)"));
    Click("CmdUp");
    EXPECT_EQ(Text("TxtYPos(2)"), "0,1");
    // An arrow step arms the write with a countdown of 2 instead of writing at once.
    EXPECT_EQ(context->Requests.ModWriteCountdown, 2.0);
    ASSERT_TRUE(Written([&] { return Cell(71) == 13; }));
    EXPECT_EQ(Cell(186), 71);
    const QList<quint8> c = Commands();
    // The write goes out as four table writes directly followed by four reads of the table, with
    // nothing in between.
    const qsizetype firstWrite = c.indexOf(sim::CMD_WRT_TBL_COR);
    ASSERT_GE(firstWrite, 0);
    EXPECT_EQ(c.mid(firstWrite, 8),
              QList<quint8>(4, sim::CMD_WRT_TBL_COR) + QList<quint8>(4, sim::CMD_READ_TBL_COR));
}

TEST_F(ModelingPage, OffsetStepShiftsTheWholeTable) {
    StartOnModeling();
    Click("CmdOffsetUp");
    EXPECT_EQ(Text("TxtOffsetPos"), "0,1");
    EXPECT_EQ(Back("TxtOffsetPos"), Yellow);
    // An offset edit moves the whole line, so the first point label turns yellow too.
    EXPECT_EQ(Back("LblPntMod(0)"), Yellow); // the line counts as selected
    ASSERT_TRUE(Written([&] { return Cell(181) == 104; }));
    // One offset step of 0.104 shifts every cell from 0 to 180 by the same 13.
    for (int k = 0; k <= 180; ++k) {
        ASSERT_EQ(Cell(k), 13) << k;
    }
}

TEST_F(ModelingPage, ArrowsDoNothingWithoutAPointButTheReleaseArmsTheWrite) {
    StartOnModeling();
    const ecudata::ModRec before = context->Images.ModPoints;
    // The empty entry clicks nothing, so the arrow runs with no selection at all; the other
    // entries select things that no arrow may move.
    for (const char* selection : {"", "TxtALfaPos", "LblPntMod(0)", "LblPntMod(7)"}) {
        if (*selection) {
            Click(selection);
        }
        // The countdown is zeroed before each click, so reading 2 afterwards shows the button's
        // release armed the write, even though nothing moved.
        context->Requests.ModWriteCountdown = 0;
        Click("CmdLeft");
        EXPECT_EQ(context->Images.ModPoints, before) << selection;
        EXPECT_EQ(context->Requests.ModWriteCountdown, 2.0) << selection;
    }
}

TEST_F(ModelingPage, HeldButtonRepeatsFasterAndStopsAtTheRelease) {
    StartOnModeling();
    QPushButton& up = static_cast<QPushButton&>(Widget("CmdOffsetUp"));
    // Pressing makes the first step at once, so the offset is already one step up.
    emit up.pressed();
    EXPECT_TRUE(monitor->hooks.ModButtonHeld());
    EXPECT_FLOAT_EQ(context->Images.ModPoints.Offset, 0.104f);
    // The repeat runs on its own timer; here its ticks are played on simulated time.
    int steps = 1;
    const double end = time.NowUsec() + 1e6;
    while (time.NowUsec() < end) {
        time.Advance(1000);
        const float before = context->Images.ModPoints.Offset;
        pages.modeling->HoldTick();
        // Counts only the ticks that changed the offset; the 1 ms ticks over one simulated second
        // find each shortening interval.
        steps += context->Images.ModPoints.Offset != before;
    }
    // 0.2 + 0.167 + 0.139 + 0.116 + 0.096 + 0.080 + 0.067 + 0.056 + 0.047 = 0.967 s.
    EXPECT_EQ(steps, 10);
    // While the button is held the write stays unarmed.
    EXPECT_EQ(context->Requests.ModWriteCountdown, 0);
    emit up.released();
    EXPECT_FALSE(monitor->hooks.ModButtonHeld());
    EXPECT_EQ(context->Requests.ModWriteCountdown, 2.0);
    // After the release a whole second of ticks adds no step, so the offset stays at ten steps.
    time.Advance(1e6);
    pages.modeling->HoldTick();
    EXPECT_FLOAT_EQ(context->Images.ModPoints.Offset, 10 * 0.104f);
}

TEST_F(ModelingPage, EcuTableBecomesTheModelAfterConnecting) {
    // The cells are set before Start so the connect reads them: 520 shows as "0,5", 1100 as
    // "1,10", and the edit image becomes the read one.
    ecu.Ram().SetCorrectionCell(181, 520);
    ecu.Ram().SetCorrectionCell(182, 1100);
    Start();
    ASSERT_TRUE(Connect());
    EXPECT_EQ(Text("TxtOffsetPos"), "0,5");
    EXPECT_EQ(Text("TxtALfaPos"), "1,10");
    EXPECT_EQ(context->Images.TblCorEdit, context->Images.TblCorRead);
}

// Until the ECU's table is read the model is a placeholder: its boxes show nothing and
// nothing edits it.
TEST_F(ModelingPage, BoxesStayEmptyAndEditorsOffUntilTheTableIsRead) {
    // The fault silences command 18 for good, so the table read never answers while the firmware
    // check still succeeds.
    ecu.AddFault(sim::ParseFault("silence cmd=18 count=forever").value());
    Start();
    ShowTab(3);
    ASSERT_TRUE(WaitFor([&] { return context->Requests.FirmwareOk; }, 60s));
    for (const char* box : {"TxtALfaPos", "TxtOffsetPos", "TxtXPos(0)", "TxtYPos(6)"}) {
        EXPECT_EQ(Text(box), "") << box;
    }
    for (const char* editor : {"CmdOffsetUp", "CmdAlfaDown", "CmdResetLine"}) {
        EXPECT_FALSE(Widget(editor).isEnabled()) << editor;
    }
    // With the faults cleared, the connect completes the read and the boxes and editors come
    // alive.
    ecu.ClearFaults();
    ASSERT_TRUE(Connect());
    EXPECT_TRUE(WaitFor([&] { return Text("TxtOffsetPos") == "0,0"; }, 10s));
    EXPECT_EQ(Text("TxtALfaPos"), "1,00");
    EXPECT_TRUE(Widget("CmdOffsetUp").isEnabled());
}

// 0.7 and 1.05 lie just below their decimals as floats: floored from the float they would
// show one step low ("0,6", "1,04").
TEST_F(ModelingPage, BoxesShowTheTablesCountsExactly) {
    ecu.Ram().SetCorrectionCell(181, 700);
    ecu.Ram().SetCorrectionCell(182, 1050);
    Start();
    ASSERT_TRUE(Connect());
    EXPECT_EQ(Text("TxtOffsetPos"), "0,7");
    EXPECT_EQ(Text("TxtALfaPos"), "1,05");
}

TEST_F(ModelingPage, CompleteReadLeavesAModelEditWaitingToBeWritten) {
    StartOnModeling();
    ecudata::ModRec edited = context->Images.ModPoints;
    edited.Offset = 1.04f;
    ecudata::EcuModel model = context->Model();
    ASSERT_TRUE(ecudata::EditModel(model, edited));
    // While the edit is waiting to be written, a complete read leaves the edited offset in place.
    pages.modeling->UpdateCorTable(true);
    EXPECT_FLOAT_EQ(context->Images.ModPoints.Offset, 1.04f);
    // Once nothing is waiting, the next complete read takes the ECU's offset, still 0.
    context->Requests.ModWriteCountdown = 0;
    pages.modeling->UpdateCorTable(true);
    EXPECT_FLOAT_EQ(context->Images.ModPoints.Offset, 0.0f);
}

TEST_F(ModelingPage, ComputeModelAppliesTheInjectorTypesRule) {
    QByteArray scale = tree.Read("LNG/ConfigScale.ini");
    // The scale file's rule text is rewritten before Start so the page loads the changed
    // injector-types rule.
    scale.replace("P7|+0|+150;R0|1|6", "P1|+0|+100");
    tree.Write("LNG/ConfigScale.ini", scale);
    StartOnModeling();
    for (int i = 0; i < 5; ++i) {
        Click("CmdOffsetUp");
    }
    EXPECT_EQ(Text("TxtOffsetPos"), "0,5");
    // Five steps of 0.104 give 520 in cell 181, shown floored as "0,5".
    ASSERT_TRUE(Written([&] { return Cell(181) == 520; }));
    const float point1 = context->Images.ModPoints.Y[1];
    // Computing the model lowers the offset by one tenth, to 420, and leaves point 1's Y where it
    // was.
    Click("CmdComputeModl(0)");
    EXPECT_EQ(Text("TxtOffsetPos"), "0,4");
    EXPECT_FLOAT_EQ(context->Images.ModPoints.Y[1], point1);
    ASSERT_TRUE(Written([&] { return Cell(181) == 420; }));
}

TEST_F(ModelingPage, ChartPlacesPointsLineAndLivePoint) {
    StartOnModeling();
    const calibration::ModGeometry& g = pages.modeling->Geometry();
    QWidget& p3 = Widget("LblPntMod(3)");
    EXPECT_EQ(p3.toolTip(), "P3 (9,0 ; 9,0)");
    // The label's centre lies 82.5 twips from its corner and must fall within 15 twips of the
    // chart position of 9.088.
    EXPECT_NEAR(ui::LeftTwips(p3) + 82.5, g.X(9.088), 15);
    EXPECT_NEAR(ui::TopTwips(p3) + 82.5, g.Y(9.088), 15);
    // The reference line runs from the chart origin to the point (20.096, 20.096).
    auto* ref = window->findChild<calibration::ChartLine*>("LineRifModel");
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->X1, g.OrgX);
    EXPECT_EQ(ref->Y1, g.OrgY);
    EXPECT_FLOAT_EQ(ref->X2, g.X(20.096));
    EXPECT_FLOAT_EQ(ref->Y2, g.Y(20.096));
    auto* seg = window->findChild<calibration::ChartLine*>("LineRMod(2)");
    ASSERT_TRUE(seg);
    // Segment 2 ends at the centre of point 3.
    EXPECT_NEAR(seg->X2, ui::LeftTwips(p3) + 82.5, 15);

    // A live petrol time beyond the chart pins the point on its right edge.
    context->InjTimes.TInjHist3[0] = 25;
    context->InjTimes.TInjHist4[0] = 5;
    pages.modeling->VisualizzaPuntoInjTimeMod();
    QWidget& live = Widget("ShpInjTimeMod(0)");
    EXPECT_NEAR(ui::LeftTwips(live) + ui::WidthTwips(live) / 2.0, g.X(20), 15);
    EXPECT_NEAR(ui::TopTwips(live) + ui::HeightTwips(live) / 2.0, g.Y(5), 15);
    // The trail points take colours that step with their index; the test expects point 15 at
    // 0xFFFF00 plus 15 times 15.
    EXPECT_EQ(ui::FillColor(Widget("ShpInjTimeMod(15)")), 0xFFFF00u + 15 * 15);
}

TEST_F(ModelingPage, ResetLineAsksAndPutsThePointsBackOnTheLine) {
    StartOnModeling();
    Click("LblPntMod(4)");
    Click("CmdDown");
    Click("CmdOffsetUp");
    // A "No" to the question leaves the moved point as it was.
    answer = support::vbNo;
    Click("CmdResetLine");
    EXPECT_FLOAT_EQ(context->Images.ModPoints.dY[4], -0.104f);
    answer = support::vbYes;
    // A "Yes" puts point 4 back on the line but keeps the offset step, and arms the write.
    Click("CmdResetLine");
    // Two questions were asked; the second carries the title, release text and the reset message.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].endsWith("|" + context->Texts.MsgMod[3]));
    EXPECT_TRUE(boxes[1].startsWith(context->Texts.AppTitle + " - " + app::ReleaseText + "|"));
    EXPECT_FLOAT_EQ(context->Images.ModPoints.dY[4], 0);
    EXPECT_FLOAT_EQ(context->Images.ModPoints.Offset, 0.104f);
    EXPECT_EQ(Back("LblPntMod(4)"), Red);
    EXPECT_EQ(context->Requests.ModWriteCountdown, 2.0);
}

TEST_F(ModelingPage, ResetSendsOnlyTheDefaultTable) {
    ResetToDefaults(false);
}

TEST_F(ModelingPage, ResetRetriedAfterARefusedTableWriteStillSendsOnlyTheTable) {
    ResetToDefaults(true);
}

TEST_F(ModelingPage, ResetOnGasQueuesTheCngDefaultsAndAPendingFileBlocksIt) {
    Start();
    ASSERT_TRUE(Connect());
    // FuelType 1 takes the gas path, whose defaults come from DefaultCng.Xar.
    context->Images.Mem3Data.FuelType = 1;
    context->ParamFilePending = "x.var";
    // A file already pending blocks the reset: the pending path stays and ParamNoSend stays 0.
    Click("CmdReset");
    EXPECT_EQ(context->ParamFilePending, "x.var");
    EXPECT_EQ(context->ParamNoSend, 0);
    context->ParamFilePending.clear();
    Click("CmdReset");
    EXPECT_EQ(context->ParamFilePending, context->AppFolder + "/LNG/DefaultCng.Xar");
    EXPECT_EQ(context->ParamNoSend, 1);
}

TEST_F(ModelingPage, SaveAndOpenCarryTheModelThroughAFile) {
    StartOnModeling();
    Click("CmdOffsetUp");
    ASSERT_TRUE(Written([&] { return Cell(181) == 104; }));
    // The file dialog returns chosenFile, so setting it chooses where the save goes.
    chosenFile = tree.Path("m.var");
    Click("CmdModSave");
    EXPECT_TRUE(window->windowTitle().endsWith(" - [" + chosenFile + "]"));
    QByteArray saved = tree.Read("m.var");
    ASSERT_TRUE(saved.contains("[COR]"));
    // The [COR] block ends with Offset, Alfa, the eight point cells and -1.
    const qsizetype alfa = saved.lastIndexOf("\r\n 1\r\n 0\r\n 28\r\n");
    ASSERT_GT(alfa, 0);
    // The offset line begins just after the line break before the Alfa line.
    const qsizetype offset = saved.lastIndexOf("\r\n", alfa - 1) + 2;
    EXPECT_TRUE(saved.mid(offset, alfa - offset).startsWith(" 0,104"));
    // The saved offset 0,104 is replaced by 0,52, which must arrive in the ECU as 520.
    saved.replace(offset, alfa - offset, " 0,52");
    tree.Write("o.var", saved);

    chosenFile = tree.Path("o.var");
    // Declining the open's question leaves nothing queued.
    answer = support::vbNo;
    Click("CmdModOpen");
    EXPECT_TRUE(context->ParamFilePending.isEmpty());
    answer = support::vbYes;
    // Accepting shows the confirmation message and sends the file; the table and the box follow.
    Click("CmdModOpen");
    EXPECT_EQ(boxes.last(), context->Texts.AppTitle + "|" + context->Texts.MsgMod[2]);
    ASSERT_TRUE(
        WaitFor([&] { return Cell(181) == 520 && context->ParamFilePending.isEmpty(); }, 20s));
    ASSERT_TRUE(WaitFor([&] { return Text("TxtOffsetPos") == "0,5"; }, 10s));
}

TEST_F(ModelingPage, FileSavedConnectedRestoresTheEcusTable) {
    for (int k = 0; k <= 180; ++k) {
        // Cells 0 to 180 get small values from -3 to 3, so a restored table is told apart from a
        // zeroed one.
        ecu.Ram().SetCorrectionCell(k, k % 7 - 3);
    }
    ecu.Ram().SetCorrectionCell(181, 300);
    Start();
    ASSERT_TRUE(Connect());
    const QByteArray before = ecu.Ram().correction;
    chosenFile = tree.Path("s.var");
    window->MnuFileSaveConf_Click();
    // Every fifth cell from 0 to 180 is overwritten after the save; loading the file must undo
    // this in RAM and in the saved flash alike.
    for (int k = 0; k <= 181; k += 5) {
        ecu.Ram().SetCorrectionCell(k, 77);
    }
    window->MnuFileLoadConf_Click();
    ASSERT_TRUE(WaitFor([&] { return context->ParamFilePending.isEmpty(); }, 20s));
    EXPECT_EQ(ecu.Ram().correction, before);
    EXPECT_EQ(ecu.Saved().correction, before);
}

} // namespace

} // namespace calibration_test
