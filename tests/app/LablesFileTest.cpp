// The label-layout file: blocks applied by control name, the two switches, and what is
// passed over.

#include "AppFixture.h"

#include "app/LablesFile.h"
#include "ui/Controls.h"
#include "ui/TabStrip.h"
#include "ui/TextCell.h"

#include <QLabel>

namespace app_tests {
namespace {

// Fixture for tests that write a layout file into the temporary tree and apply it to a main
// window.
class LablesTest : public AppFixture {
protected:
    LablesTest() {
        // Each test gets its own fixture, so every test applies its file to a window built fresh
        // after PrepareOnly, and no layout carries over from another test.
        PrepareOnly();
        window = std::make_unique<app::FrmLX735>(*context, services);
    }
    // Writes the text to LNG/Lables.cfg, then runs both the main-page and the status-bar readers
    // on that same file, so one text can mix both sections.
    void Apply(const QByteArray& text) {
        tree.Write("LNG/Lables.cfg", text);
        app::ApplyLablesMainPage(*window, tree.Path("LNG/Lables.cfg"));
        app::ApplyLablesStatusBar(*window, tree.Path("LNG/Lables.cfg"));
    }
};

// What the program ships and writes is whole; anything else in the file's place is told
// at start as damaged. No file is no damage.
TEST(LablesFileWhole, OnlyTheFilesFormatIsWhole) {
    testing_support::TempTree tree;
    const QString path = tree.Path("LNG/Lables.cfg");
    // One block as the program writes it: CRLF line ends and a single space as the index of a
    // control without one.
    const QByteArray block = "[Name]\r\nLblSupVoltage\r\n[Index]\r\n \r\n[Visible]\r\nTrue\r\n"
                             "[EndName]\r\n \r\n";
    const struct {
        const char* what;
        QByteArray text; // null: no file
        bool whole;
    } cases[] = {
        {"no file", QByteArray(), true},
        {"the shipped file", ShippedFile("LNG/Lables.cfg"), true},
        {"blocks as the program writes them", block + block, true},
        {"empty", "", false},
        {"junk", "junk\r\n", false},
        {"a block cut short", "[Sessione pagina Principale]\r\n" + block.left(30), false},
        {"a section without its end", "[Sessione pagina Principale]\r\n" + block, false},
        {"a switch without its value", "[Osci Scope]\r\n", false},
        {"a NUL byte", "[pagina Map-F7]\r\n1" + QByteArray(1, '\0') + "\r\n", false},
        {"larger than any layout", block.repeated(5 * 1024 * 1024 / block.size()), false},
    };
    // Removes the file before every case, so the "no file" case has no file and no case reads the
    // text of the one before.
    for (const auto& c : cases) {
        QFile::remove(path);
        // QByteArray() is null and means no file, while "" is empty but not null, so the "empty"
        // case writes a zero-length file.
        if (!c.text.isNull()) {
            tree.Write("LNG/Lables.cfg", c.text);
        }
        EXPECT_EQ(app::LablesFileWhole(path), c.whole) << c.what;
    }
}

TEST_F(LablesTest, BlocksApplyByNameAndIndex) {
    // The height is read before applying, so the blank [Height] value can be shown to leave it as
    // it was.
    const int rpmHeight = ui::HeightTwips(*Widget("LblParRpm"));
    // NoSuchControl names no widget and is passed over. Index 1 targets the widget named
    // "LblParGradi(1)". The [pagina Map-F7] switch sits inside a section, so it is not taken as a
    // switch.
    Apply("[Sessione pagina Principale]\r\n"
          "[Name]\r\nNoSuchControl\r\n[Index]\r\n \r\n[Width]\r\n900\r\n[EndName]\r\n"
          "[Name]\r\nLblParRpm\r\n[Index]\r\n \r\n[Width]\r\n1200\r\n[Height]\r\n \r\n"
          "[Left]\r\n300\r\n[EndName]\r\n"
          "[Name]\r\nLblParGradi\r\n[Index]\r\n1\r\n[Visible]\r\nFalse\r\n[EndName]\r\n"
          "[pagina Map-F7]\r\n0\r\n"
          "[Fine pagina Principale]\r\n"
          "[Sessione pagina Barra Stato Macchina]\r\n"
          "[Name]\r\nTxtStatusBar\r\n[Index]\r\n2\r\n[Top]\r\n45\r\n[EndName]\r\n"
          "[Fine pagina Barra Stato Macchina]\r\n");
    EXPECT_EQ(ui::WidthTwips(*Widget("LblParRpm")), 1200);
    EXPECT_EQ(ui::LeftTwips(*Widget("LblParRpm")), 300);
    EXPECT_EQ(ui::HeightTwips(*Widget("LblParRpm")), rpmHeight) << "a blank value changes nothing";
    EXPECT_TRUE(Widget("LblParGradi(1)")->isHidden());
    // Only the index named in the block changes, so the sibling at index 0 stays shown.
    EXPECT_FALSE(Widget("LblParGradi(0)")->isHidden());
    EXPECT_EQ(ui::TopTwips(*Widget("TxtStatusBar(2)")), 45);
    EXPECT_TRUE(window->SstMain().isTabVisible(5)) << "the switch inside a section is no switch";
}

// A status cell takes its colours and alignment from the file, draws them, and writes
// them back as a text box does.
TEST_F(LablesTest, StatusCellsTakeColoursAndAlignment) {
    // BackColor 255 and ForeColor 16777215 (0xFFFFFF) are expected to read as red and white, and
    // Alignment 2 as horizontal centre.
    Apply("[Sessione pagina Barra Stato Macchina]\r\n"
          "[Name]\r\nTxtStatusBar\r\n[Index]\r\n1\r\n[Alignment]\r\n2\r\n"
          "[BackColor]\r\n255\r\n[ForeColor]\r\n16777215\r\n[EndName]\r\n"
          "[Fine pagina Barra Stato Macchina]\r\n");
    auto* cell = qobject_cast<ui::TextCell*>(Widget("TxtStatusBar(1)"));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Back(), QColor(Qt::red));
    EXPECT_EQ(cell->Fore(), QColor(Qt::white));
    EXPECT_EQ(cell->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // With a fixed size and a short centred text, x=4 lies left of the text, so that pixel shows
    // the back colour.
    cell->resize(120, 20);
    cell->setText("COM OK.  ");
    const QImage drawn = cell->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(4, 10), QColor(Qt::red));

    // Writing the window back gives each value a trailing space, as in "255 ".
    ASSERT_TRUE(app::ApplyLablesIndexed(*window, tree.Path("LNG/written.cfg")));
    EXPECT_TRUE(tree.Read("LNG/written.cfg")
                    .contains("[Alignment]\r\n2 \r\n[BackColor]\r\n255 \r\n[ForeColor]\r\n"
                              "16777215 \r\n"));
}

TEST_F(LablesTest, SwitchesShowTheMapTabAndHideTheViewerButton) {
    // Map-F7 set to 1 shows tab 5, and Osci Scope set to False hides CmdView. Tab 4 stays hidden
    // whatever the file holds.
    Apply("[pagina Map-F7]\r\n1\r\n[Osci Scope]\r\nFalse\r\n");
    EXPECT_TRUE(window->SstMain().isTabVisible(5));
    EXPECT_FALSE(window->SstMain().isTabVisible(4));
    EXPECT_TRUE(Widget("CmdView")->isHidden());

    // Map-F7 set to 2 hides tab 5 again. Osci Scope set to -1 counts as true, so the viewer button
    // shows.
    Apply("[pagina Map-F7]\r\n2\r\n[Osci Scope]\r\n-1\r\n");
    EXPECT_FALSE(window->SstMain().isTabVisible(5));
    EXPECT_FALSE(Widget("CmdView")->isHidden());
}

TEST_F(LablesTest, WrittenBlocksReadBackOntoTheWindow) {
    // A bare form with one indexed label and one hidden shape tests the writer apart from the main
    // window.
    QWidget form;
    QLabel label(&form);
    label.setObjectName("LblTest(2)");
    label.setAlignment(Qt::AlignRight);
    // The argument order is left, top, width, height, as the written block shows: Left 150, Top
    // 300, Width 1200, Height 450.
    ui::MoveTwips(label, 150, 300, 1200, 450);
    QWidget shape(&form);
    shape.setObjectName("ShpTest");
    shape.setVisible(false);
    ASSERT_TRUE(app::ApplyLablesIndexed(form, tree.Path("LNG/written.cfg")));
    const QByteArray written = tree.Read("LNG/written.cfg");
    EXPECT_TRUE(written.contains("[Name]\r\nLblTest\r\n[Index]\r\n2\r\n[Visible]\r\nTrue \r\n"
                                 "[Width]\r\n1200 \r\n[Height]\r\n450 \r\n[Top]\r\n300 \r\n"
                                 "[Left]\r\n150 \r\n[Alignment]\r\n1 \r\n"));
    EXPECT_TRUE(written.contains("[Name]\r\nShpTest\r\n[Index]\r\n \r\n[Visible]\r\nFalse \r\n"))
        << "no index, and no alignment for a control without one";
    // The shape has no alignment, so it writes a blank value before [BackColor].
    EXPECT_TRUE(written.contains("[Alignment]\r\n \r\n[BackColor]"));

    // Moving the label away means the read-back must restore Width 1200 and Left 150 by itself.
    ui::MoveTwips(label, 0, 0, 600, 300);
    ui::TabStrip sstMain(&form); // the main page's section hides a tab of the window's strip
    sstMain.setObjectName("SstMain");
    // The written blocks are wrapped in the main page's section markers, so ApplyLablesMainPage
    // reads them.
    tree.Write("LNG/Lables.cfg",
               "[Sessione pagina Principale]\r\n" + written + "[Fine pagina Principale]\r\n");
    app::ApplyLablesMainPage(form, tree.Path("LNG/Lables.cfg"));
    EXPECT_EQ(ui::WidthTwips(label), 1200);
    EXPECT_EQ(ui::LeftTwips(label), 150);
}

TEST_F(LablesTest, EmptyOrMissingFileOnlyHidesTheLambdaTab) {
    // The saved width shows that an empty file changes no control's layout.
    const int width = ui::WidthTwips(*Widget("LblParRpm"));
    Apply("");
    EXPECT_FALSE(window->SstMain().isTabVisible(4));
    EXPECT_TRUE(window->SstMain().isTabVisible(5));
    EXPECT_EQ(ui::WidthTwips(*Widget("LblParRpm")), width);

    // Tab 4 is shown again, so the call with a missing file must hide it itself.
    window->SstMain().setTabVisible(4, true);
    app::ApplyLablesMainPage(*window, tree.Path("LNG/None.cfg"));
    EXPECT_FALSE(window->SstMain().isTabVisible(4));
}

TEST_F(LablesTest, ItemsFollowTheSequentialInputRules) {
    // Items may be comma-separated on one line. The spaces around the name are trimmed, and a
    // quoted "" index counts as no index. The unreadable ForeColor is passed over while BackColor
    // still applies, and the section has no end marker.
    Apply("[Sessione pagina Principale]\r\n"
          "[Name],  LblSupVoltage , [Index], \"\", [Width], 1500\r\n"
          "[BackColor]\r\n255\r\n[ForeColor]\r\nnot a number\r\n[EndName]\r\n");
    EXPECT_EQ(ui::WidthTwips(*Widget("LblSupVoltage")), 1500);
    EXPECT_EQ(Widget("LblSupVoltage")->palette().color(QPalette::Window), QColor(255, 0, 0));
}

TEST_F(LablesTest, ValuesBeyondThirtyTwoBitsArePassedOver) {
    const int left = ui::LeftTwips(*Widget("LblSupVoltage"));
    // 1e300, 2^32 (4294967296) and -1e20 do not fit in 32 bits and leave the control as it was,
    // while the Height after them still applies.
    Apply("[Sessione pagina Principale]\r\n"
          "[Name]\r\nLblSupVoltage\r\n[Index]\r\n \r\n[Left]\r\n1e300\r\n"
          "[Width]\r\n4294967296\r\n[Top]\r\n-1e20\r\n[Height]\r\n600\r\n[EndName]\r\n");
    EXPECT_EQ(ui::LeftTwips(*Widget("LblSupVoltage")), left);
    EXPECT_EQ(ui::HeightTwips(*Widget("LblSupVoltage")), 600) << "reading goes on";
}

TEST_F(LablesTest, ShippedSampleApplies) {
    // The shipped sample shows tab 5 and hides the viewer button.
    tree.Write("LNG/Lables.cfg", ShippedFile("LNG/Lables.cfg"));
    app::ApplyLablesMainPage(*window, tree.Path("LNG/Lables.cfg"));
    EXPECT_TRUE(window->SstMain().isTabVisible(5));
    EXPECT_TRUE(Widget("CmdView")->isHidden());
}

} // namespace
} // namespace app_tests
