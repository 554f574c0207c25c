// The test script on a small window of its own: each command raises the signal a user's
// action raises, once; unreachable controls and malformed lines are refused and change
// nothing; the queue runs inside modal dialogs and handlers' waits but not inside a
// handler's bare event pumping; answers go to exactly the next box or dialog.

#include "script/TestScript.h"
#include "common/AddControl.h"
#include "common/MsgBoxCapture.h"
#include "common/RunScript.h"
#include "common/Wait.h"
#include "support/Clock.h"
#include "support/MessageBox.h"
#include "ui/CommonDialog.h"
#include "ui/InputBox.h"
#include "ui/TabStrip.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

using testing_support::WaitFor;
using namespace std::chrono_literals;

namespace {

// Builds a short tag of the held modifiers in the fixed order Shift, Control, Alt, Keypad, so
// Ctrl+Alt+Shift gives "SCA" and Shift alone gives "S". With no modifiers it returns an empty
// string, which the callers drop by trimming or removing empty parts.
QString Mods(Qt::KeyboardModifiers m) {
    QString text;
    text += m & Qt::ShiftModifier ? "S" : "";
    text += m & Qt::ControlModifier ? "C" : "";
    text += m & Qt::AltModifier ? "A" : "";
    text += m & Qt::KeypadModifier ? "K" : "";
    return text;
}

// A control that writes down the mouse and key events it gets.
class Pad : public QWidget {
public:
    // The object name "PadA" is how script lines address this control, and the strong focus policy
    // lets key events reach it. Its 100 by 60 rectangle has its centre at (99/2, 59/2) = (49, 29),
    // which is the point the tests expect for mouse and wheel commands that give no position.
    explicit Pad(QWidget* parent) : QWidget(parent) {
        setObjectName("PadA");
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(10, 200, 100, 60);
    }
    // The tests clear this list before each line and compare it whole, so both the order of the
    // entries and any extra entry matter.
    QStringList events;

protected:
    // Writes "what button x,y mods", with R for the right button and L for any other. The trim
    // removes the trailing space when no modifier is held, so a plain click at the centre reads
    // "press L 49,29".
    void Mouse(const char* what, QMouseEvent* e) {
        events << QStringLiteral("%1 %2 %3,%4 %5")
                      .arg(what)
                      .arg(e->button() == Qt::RightButton ? "R" : "L")
                      .arg(e->position().x())
                      .arg(e->position().y())
                      .arg(Mods(e->modifiers()))
                      .trimmed();
    }
    void mousePressEvent(QMouseEvent* e) override { Mouse("press", e); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse("release", e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { Mouse("dbl", e); }
    // Only the word "move" is recorded, with no position, so a drag is checked by how many moves
    // arrive, not by where they land.
    void mouseMoveEvent(QMouseEvent*) override { events << "move"; }
    // Qt delivers this between the press and the release of a right click, which is why the rclick
    // case expects "menu" in the middle.
    void contextMenuEvent(QContextMenuEvent*) override { events << "menu"; }
    // Records the position and the vertical angle delta. One notch is 120, so "wheel PadA -1"
    // reads "wheel 49,29 -120".
    void wheelEvent(QWheelEvent* e) override {
        events << QStringLiteral("wheel %1,%2 %3")
                      .arg(e->position().x())
                      .arg(e->position().y())
                      .arg(e->angleDelta().y());
    }
    // Joins the action, the key's text, the modifier tag and "rep" for an auto-repeated event. The
    // empty parts are then removed, so "keydown PadA F2" reads "down F2" with no trailing spaces,
    // and Ctrl+Alt+Shift+S reads "down S SCA".
    void Key(const char* what, QKeyEvent* e) {
        QStringList parts{what, QKeySequence(e->key()).toString(), Mods(e->modifiers())};
        parts << (e->isAutoRepeat() ? "rep" : "");
        parts.removeAll(QString());
        events << parts.join(' ');
    }
    void keyPressEvent(QKeyEvent* e) override { Key("down", e); }
    void keyReleaseEvent(QKeyEvent* e) override { Key("up", e); }
};

using testing_support::Add;

// The fixture is a main window holding one control of each kind the script drives. Each control's
// signals are counted by name in raised, and everything the script reports lands in records.
class TestScriptTest : public ::testing::Test {
protected:
    // The script is the last member declared, so window, raised, records and boxes already exist
    // when it is built. The lambda appends each report to records. The controls are added in the
    // body afterwards, which means the script must find them by name when a line runs.
    TestScriptTest() : script(window, [this](const QString& text) { records << text; }) {
        window.setObjectName("FrmRig");
        window.setWindowTitle("Rig");
        auto* client = new QWidget(&window);
        window.setCentralWidget(client);
        window.resize(420, 400);
        // The action's object name is what lets "click MnuGo" reach a menu entry.
        QAction* go = window.menuBar()->addMenu("File")->addAction("Go");
        go->setObjectName("MnuGo");
        Count(go, &QAction::triggered, "MnuGo.triggered");

        auto* button = Add<QPushButton>(*client, "CmdGo", {10, 10, 80, 24});
        Count(button, &QPushButton::clicked, "CmdGo.clicked");
        Count(Add<QPushButton>(*client, "CmdOff", {100, 10, 80, 24}), &QPushButton::clicked,
              "CmdOff.clicked");
        // Disabled so that "click CmdOff" and "wheel CmdOff 1" can be checked for refusal as
        // "disabled".
        window.findChild<QWidget*>("CmdOff")->setEnabled(false);
        // Hidden so that a line naming it is refused as "hidden" and its counted click never
        // fires.
        auto* hidden = Add<QPushButton>(*client, "CmdHid", {190, 10, 80, 24});
        Count(hidden, &QPushButton::clicked, "CmdHid.clicked");
        hidden->hide();
        Count(Add<QCheckBox>(*client, "ChkOn", {280, 10, 80, 24}), &QCheckBox::toggled,
              "ChkOn.toggled");

        // The items are Zero, One and Two. The first test chooses by index (2) and then by text
        // ("One"), so the index it expects at the end is 1, and choosing 7 or "Seven" is refused.
        auto* combo = Add<QComboBox>(*client, "CmbPick", {10, 40, 100, 24});
        combo->addItems({"Zero", "One", "Two"});
        Count(combo, &QComboBox::activated, "CmbPick.activated");
        Count(combo, &QComboBox::currentIndexChanged, "CmbPick.changed");
        auto* edit = Add<QLineEdit>(*client, "TxtIn", {120, 40, 100, 24});
        Count(edit, &QLineEdit::textEdited, "TxtIn.edited");

        // Each cell's text is its row digit followed by its column digit, so row 2 reads "20",
        // "21", "22". The grid read also expects the default header labels "1", "2", "3".
        auto* grid = Add<QTableWidget>(*client, "GrdTbl", {10, 70, 200, 120});
        grid->setRowCount(3);
        grid->setColumnCount(3);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                grid->setItem(r, c, new QTableWidgetItem(QStringLiteral("%1%2").arg(r).arg(c)));
            }
        }
        Count(grid, &QTableWidget::cellClicked, "GrdTbl.clicked");
        Count(grid, &QTableWidget::cellDoubleClicked, "GrdTbl.doubleClicked");

        // A 0 to 100 range, so "slide HsbX 40" lands inside it and the wheel test can step the
        // value up from 0.
        auto* bar = Add<QScrollBar>(*client, "HsbX", {220, 70, 150, 20});
        bar->setOrientation(Qt::Horizontal);
        bar->setRange(0, 100);
        Count(bar, &QScrollBar::valueChanged, "HsbX.changed");
        Count(bar, &QScrollBar::sliderReleased, "HsbX.released");

        // Tab 1 ("Second") is hidden, so "tab SstRig 1" is refused, and reading the window is
        // expected to list the tabs as "First|Third".
        auto* strip = Add<ui::TabStrip>(*client, "SstRig", {220, 100, 190, 90});
        for (const char* caption : {"First", "Second", "Third"}) {
            strip->addTab(new QWidget, caption);
        }
        strip->setTabVisible(1, false);
        Count(strip, &ui::TabStrip::currentChanged, "SstRig.changed");

        pad = new Pad(client);
        // The labels are named like array elements, LblA(0) to LblA(2), so "read LblA(*)" matches
        // all three. They sit at x = 120, 160 and 200, and the read of LblA(0) expects its rect to
        // start at 120.
        for (int i = 0; i < 3; ++i) {
            Add<QLabel>(*client, "", {120 + 40 * i, 200, 36, 20})
                ->setObjectName(QStringLiteral("LblA(%1)").arg(i));
        }
        // The window is shown so that its controls count as visible; otherwise a line naming them
        // would be refused as hidden.
        window.show();
    }

    // Connects any signal to a lambda that ignores the signal's arguments and adds one to
    // raised[name]. The window is the context object, so these connections end when the window is
    // destroyed.
    template <class Sender, class Signal> void Count(Sender* sender, Signal signal, QString name) {
        QObject::connect(sender, signal, &window, [this, name] { ++raised[name]; });
    }

    // Queues the lines and runs the event loop until they are all done.
    void Run(const QStringList& lines) { testing_support::RunScript(script, lines, records); }

    // QStringList::filter matches substrings, so any record containing "command refused: " is
    // counted, wherever that text appears in it.
    QStringList Refused() const { return records.filter("command refused: "); }

    // Declared before script, so the window outlives the script when the fixture is destroyed.
    QMainWindow window;
    Pad* pad = nullptr;
    QMap<QString, int> raised;
    QStringList records;
    // Captures every message box and is built with support::vbYes. The answers test expects any
    // box that no queued answer fits to return vbYes.
    testing_support::MsgBoxCapture boxes{support::vbYes};
    script::TestScript script;
};

// Each line runs on its own with the counts cleared first. The expected signals are turned into a
// name-to-count map, so typing the four characters of "aB 3" must raise textEdited exactly four
// times.
TEST_F(TestScriptTest, EachActionRaisesItsSignalOnce) {
    const struct {
        const char* line;
        QStringList signal;
    } cases[] = {
        {"click CmdGo", {"CmdGo.clicked"}},
        {"click MnuGo", {"MnuGo.triggered"}},
        {"click ChkOn", {"ChkOn.toggled"}},
        {"choose CmbPick 2", {"CmbPick.activated", "CmbPick.changed"}},
        {"choose CmbPick \"One\"", {"CmbPick.activated", "CmbPick.changed"}},
        {"type TxtIn \"aB 3\"", {"TxtIn.edited", "TxtIn.edited", "TxtIn.edited", "TxtIn.edited"}},
        {"click GrdTbl 1 2", {"GrdTbl.clicked"}},
        {"dblclick GrdTbl 0 1", {"GrdTbl.clicked", "GrdTbl.doubleClicked"}},
        {"slide HsbX 40", {"HsbX.changed", "HsbX.released"}},
        {"tab SstRig 2", {"SstRig.changed"}},
    };
    for (const auto& c : cases) {
        raised.clear();
        Run({c.line});
        QMap<QString, int> expected;
        for (const QString& name : c.signal) {
            ++expected[name];
        }
        // Comparing whole maps catches both a missing signal and any signal raised that the case
        // did not list.
        EXPECT_EQ(raised, expected) << c.line;
        // Every accepted line is echoed into records as "command: " followed by the line, and that
        // echo is the last record the line leaves.
        EXPECT_EQ(records.last(), QString("command: ") + c.line);
    }
    // These checks run after all the cases, so they see the state the lines left behind together,
    // for example the combo index 1 set by the last choose.
    EXPECT_TRUE(window.findChild<QCheckBox*>("ChkOn")->isChecked());
    EXPECT_EQ(window.findChild<QComboBox*>("CmbPick")->currentIndex(), 1);
    EXPECT_EQ(window.findChild<QLineEdit*>("TxtIn")->text(), "aB 3");
    EXPECT_EQ(window.findChild<QScrollBar*>("HsbX")->value(), 40);
    EXPECT_EQ(window.findChild<ui::TabStrip*>("SstRig")->currentIndex(), 2);
}

// With no position given, every mouse command aims at the pad's centre, (49, 29). The drag from
// (5,5) to (30,20) is expected to pass through exactly five moves, and a double click is expected
// to produce the press, release, dbl, release sequence Qt gives a real user.
TEST_F(TestScriptTest, MouseAndKeysReachTheControlAsAUsersDo) {
    const struct {
        const char* line;
        QStringList events;
    } cases[] = {
        {"click PadA", {"press L 49,29", "release L 49,29"}},
        {"rclick PadA Shift", {"press R 49,29 S", "menu", "release R 49,29 S"}},
        {"dblclick PadA", {"press L 49,29", "release L 49,29", "dbl L 49,29", "release L 49,29"}},
        {"drag PadA 5 5 30 20",
         {"press L 5,5", "move", "move", "move", "move", "move", "release L 30,20"}},
        {"key PadA Ctrl+Alt+Shift+S", {"down S SCA", "up S SCA"}},
        {"key PadA Shift+Right", {"down Right S", "up Right S"}},
        {"key PadA KP_Add", {"down + K", "up + K"}},
        {"keydown PadA F2", {"down F2"}},
        {"keyup PadA F2", {"up F2"}},
        {"press PadA 50", {"press L 49,29", "release L 49,29"}},
    };
    for (const auto& c : cases) {
        pad->events.clear();
        Run({c.line});
        EXPECT_EQ(pad->events, c.events) << c.line;
        EXPECT_EQ(records.last(), QString("command: ") + c.line);
    }
}

// Focus is put on the line edit first, so the last check proves that wheel commands never take the
// focus away. The pointer is expected to be left at the centre of the last control turned.
TEST_F(TestScriptTest, AWheelTurnsUnderThePointerAtTheCentreAndLeavesTheFocusAlone) {
    auto* edit = window.findChild<QLineEdit*>("TxtIn");
    window.activateWindow();
    // Focus only sticks in an active window, so the test waits for activation before it sets the
    // focus.
    ASSERT_TRUE(WaitFor([&] { return window.isActiveWindow(); }, 60s));
    edit->setFocus();
    auto* bar = window.findChild<QScrollBar*>("HsbX");
    QObject::connect(bar, &QScrollBar::valueChanged, &window,
                     [this](int value) { records << "HsbX " + QString::number(value); });

    // After the two pad lines, records holds their two echoes, which is why the bar's records are
    // read from index 2. Turning down by two notches raises the value twice, for example to 3 and
    // then 6 when the wheel scroll setting is 3 lines, and only then is the line's echo written.
    Run({"wheel PadA 2", "wheel PadA -1", "wheel HsbX -2"});
    EXPECT_EQ(pad->events, (QStringList{"wheel 49,29 120", "wheel 49,29 120", "wheel 49,29 -120"}));
    EXPECT_EQ(QCursor::pos(), bar->mapToGlobal(bar->rect().center()));
    // Each notch moves the bar by its wheel lines; the line is recorded after the last.
    const int lines = QApplication::wheelScrollLines();
    EXPECT_EQ(records.mid(2),
              (QStringList{"HsbX " + QString::number(lines), "HsbX " + QString::number(2 * lines),
                           "command: wheel HsbX -2"}));
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(TestScriptTest, AHeldKeyRepeatsInFlaggedPairsAndEndsWithOnePlainRelease) {
    // Held well past the repeat delay, so that a slow turn of the event loop still sees
    // repeats.
    Run({"hold PadA Space 1500"});
    const QStringList& e = pad->events;
    ASSERT_GE(e.size(), 4);
    EXPECT_EQ(e.first(), "down Space");
    EXPECT_EQ(e.last(), "up Space");
    const QStringList repeats = e.mid(1, e.size() - 2);
    // Every repeat comes as an "up rep" followed by a "down rep", so an odd count between the
    // first press and the last release would mean a broken pair.
    ASSERT_EQ(repeats.size() % 2, 0);
    // From 500 ms every 33 ms up to 1500 ms: at most 31 pairs.
    EXPECT_LE(repeats.size() / 2, 31);
    for (int i = 0; i < repeats.size(); i += 2) {
        EXPECT_EQ(repeats[i], "up Space rep");
        EXPECT_EQ(repeats[i + 1], "down Space rep");
    }
    EXPECT_EQ(records.last(), "command: hold PadA Space 1500");
}

TEST_F(TestScriptTest, UnreachableControlsAndMalformedLinesAreRefusedAndChangeNothing) {
    // A separate dialog window that is never shown, so a qualified name inside it,
    // "FrmOther.CmdX", is refused as hidden.
    auto* other = new QWidget(&window, Qt::Dialog);
    other->setObjectName("FrmOther");
    Add<QPushButton>(*other, "CmdX", {0, 0, 40, 20});
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {"click CmdOff", "disabled"},
        {"click CmdHid", "hidden"},
        {"click FrmOther.CmdX", "hidden"},
        {"click Nope", "no control Nope"},
        {"frob CmdGo", "unknown command frob"},
        {"type TxtIn \"open", "a quote is not closed"},
        {"choose CmbPick 7", "no item 7"},
        {"choose CmbPick \"Seven\"", "no item Seven"},
        {"choose TxtIn 0", "TxtIn is not a control of this kind"},
        {"tab SstRig 1", "the tab is hidden"},
        {"tab SstRig 3", "no tab 3"},
        {"key PadA Hyper+Q", "no key Hyper+Q"},
        {"wheel PadA up", "not a number of notches: up"},
        {"wheel PadA 0", "not a number of notches: 0"},
        {"wheel CmdOff 1", "disabled"},
        {"click GrdTbl 9 9", "no such cell"},
        {"click CmdGo Meta", "no modifiers Meta"},
        {"wait soon", "not a time: soon"},
        {"answer Maybe", "no button Maybe"},
        {"click", "wrong number of words"},
    };
    // Each refusal is recorded as the line followed by the reason in parentheses. The checks after
    // the loop prove that no refused line raised a signal, reached the pad or moved the combo.
    for (const auto& c : cases) {
        Run({c.line});
        EXPECT_EQ(records.last(), QString("command refused: %1 (%2)").arg(c.line, c.why));
    }
    EXPECT_TRUE(raised.isEmpty());
    EXPECT_TRUE(pad->events.isEmpty());
    EXPECT_EQ(window.findChild<QComboBox*>("CmbPick")->currentIndex(), 0);
}

// The label is given a red background, blue text and a bold 16-pixel font, so its read can be
// checked for "back=#ff0000 fore=#0000ff". The button's caption contains quotes, which the read is
// expected to escape with backslashes.
TEST_F(TestScriptTest, ReadRecordsTextsFlagsPlaceAndTheColoursAsDrawn) {
    auto* label = window.findChild<QLabel*>("LblA(1)");
    label->setText("H");
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(255, 0, 0));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
    QFont font = label->font();
    font.setPixelSize(16);
    font.setBold(true);
    label->setFont(font);
    window.findChild<QPushButton*>("CmdOff")->setText("Say \"no\"");

    // Six lines give eight reads, because the wildcard in the first line expands to three labels.
    Run({"read LblA(*)", "read CmdOff", "read FrmRig", "read CmbPick", "read HsbX", "read SstRig"});
    const QStringList reads = records.filter("read: ");
    ASSERT_EQ(reads.size(), 8);
    EXPECT_TRUE(reads[0].startsWith("read: LblA(0) text=\"\" visible=1 enabled=1 rect=120,"));
    EXPECT_TRUE(reads[1].startsWith("read: LblA(1) text=\"H\" visible=1"));
    EXPECT_TRUE(reads[1].endsWith("back=#ff0000 fore=#0000ff focus=0")) << reads[1].toStdString();
    EXPECT_TRUE(reads[2].startsWith("read: LblA(2) "));
    EXPECT_TRUE(reads[3].startsWith("read: CmdOff text=\"Say \\\"no\\\"\" visible=1 enabled=0"))
        << reads[3].toStdString();
    EXPECT_TRUE(
        reads[4].startsWith("read: FrmRig title=\"Rig\" tabs=\"First|Third\" text=\"Rig\""));
    EXPECT_TRUE(reads[5].startsWith("read: CmbPick text=\"Zero\" index=0 "));
    EXPECT_TRUE(reads[6].startsWith("read: HsbX text=\"\" value=0 "));
    EXPECT_TRUE(reads[7].startsWith("read: SstRig text=\"First\" index=0 "));

    // A grid read is expected to report its size line, then its header, then one line per row. So
    // the first two records are checked, and the last one must be row 2.
    Run({"grid GrdTbl", "items CmbPick"});
    EXPECT_EQ(records.filter("grid: ").mid(0, 2),
              (QStringList{"grid: GrdTbl rows=3 cols=3", "grid: GrdTbl head \"1\" \"2\" \"3\""}));
    EXPECT_EQ(records.filter("grid: ").last(), "grid: GrdTbl 2 \"20\" \"21\" \"22\"");
    EXPECT_EQ(records.filter("items: "), QStringList{"items: CmbPick \"Zero\" \"One\" \"Two\""});
}

// Each pixel row y is painted with red y*4. With a height of 21, the middle row is y = 10, red 40
// = 0x28, so the face reads as "#280000". There is no text, so fore is "none".
TEST_F(TestScriptTest, AFaceDrawnAsAGradientReadsAsItsMiddleRow) {
    struct Gradient : QWidget {
        using QWidget::QWidget;
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            for (int y = 0; y < height(); ++y) {
                painter.fillRect(0, y, width(), 1, QColor(y * 4, 0, 0));
            }
        }
    };
    auto* face = new Gradient(window.centralWidget());
    face->setObjectName("PicFace");
    face->setGeometry(10, 300, 50, 21);
    face->show();
    Run({"read PicFace"});
    EXPECT_TRUE(records.last().contains("back=#280000 fore=none")) << records.last().toStdString();
}

// The handler disables its own control and pumps events twenty times before it handles the key.
// The test expects all three keys to arrive, in order, and none to be refused, so the queue must
// not run the next line inside that bare pumping. The text is lower case because no Shift is held.
TEST_F(TestScriptTest, ThreeKeysLandOnAControlWhoseHandlerDisablesItWhilePumpingEvents) {
    struct Busy : QLineEdit {
        using QLineEdit::QLineEdit;
        int presses = 0;
        void keyPressEvent(QKeyEvent* e) override {
            ++presses;
            setEnabled(false);
            for (int i = 0; i < 20; ++i) {
                QCoreApplication::processEvents();
            }
            setEnabled(true);
            QLineEdit::keyPressEvent(e);
        }
    };
    auto* busy = new Busy(window.centralWidget());
    busy->setObjectName("TxtBusy");
    busy->setGeometry(10, 300, 100, 24);
    busy->show();
    Run({"key TxtBusy A", "key TxtBusy B", "key TxtBusy C"});
    EXPECT_EQ(busy->presses, 3);
    EXPECT_EQ(busy->text(), "abc");
    EXPECT_TRUE(Refused().isEmpty()) << Refused().join('\n').toStdString();
}

// The handler runs the dialog with exec on its own stack, so the "click CmdModal" line does not
// return until the dialog closes. The following lines must therefore run inside the dialog's event
// loop: the click on the covered window is refused, the clicks on the dialog work, and the last
// CmdGo click runs once the dialog is gone.
TEST_F(TestScriptTest, LinesRunInsideAModalDialogWhoseCoveredWindowRefusesThem) {
    auto* open = Add<QPushButton>(*window.centralWidget(), "CmdModal", {10, 330, 80, 24});
    open->show();
    int result = -1;
    QObject::connect(open, &QPushButton::clicked, &window, [&] {
        QDialog dialog(&window);
        dialog.setObjectName("DlgAsk");
        auto* ok = new QPushButton("OK", &dialog);
        ok->setObjectName("CmdDlgOk");
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        result = dialog.exec();
    });
    Run({"click CmdModal", "click CmdGo", "read DlgAsk.CmdDlgOk", "click DlgAsk.CmdDlgOk",
         "click CmdGo"});
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(raised.value("CmdGo.clicked"), 1);
    EXPECT_EQ(records.filter("command").mid(0, 5),
              (QStringList{"command: click CmdModal",
                           "command refused: click CmdGo (covered by the modal dialog DlgAsk)",
                           "command: read DlgAsk.CmdDlgOk", "command: click DlgAsk.CmdDlgOk",
                           "command: click CmdGo"}));
}

// Only a click that arrives while the handler is still looping sets goInside. The loop's bound is
// 60e6 microseconds, which is 60 seconds.
TEST_F(TestScriptTest, TheNextLineRunsWhileAHandlerWaits) {
    auto* start = Add<QPushButton>(*window.centralWidget(), "CmdWait", {100, 330, 80, 24});
    start->show();
    // The handler waits as the program does, in support::WaitUsec, until the next line's
    // click comes or a bound far beyond it passes.
    bool goInside = false;
    QObject::connect(start, &QPushButton::clicked, &window, [&] {
        const double end = support::GetTimeUsec() + 60e6;
        while (raised.value("CmdGo.clicked") == 0 && support::GetTimeUsec() < end) {
            support::WaitUsec(2000);
        }
        goInside = raised.value("CmdGo.clicked") == 1;
    });
    Run({"click CmdWait", "click CmdGo"});
    EXPECT_EQ(raised.value("CmdGo.clicked"), 1);
    EXPECT_TRUE(goInside) << "the click came only after the handler gave up waiting";
}

// The repeat delay of 50 ms and interval of 20 ms are far shorter than the 600 held in the line,
// so at least one repeat is expected after the first click. The wait afterwards checks that no
// repeat arrives once the button is up.
TEST_F(TestScriptTest, AButtonHeldDownRepeatsUntilItIsLetGo) {
    auto* step = Add<QPushButton>(*window.centralWidget(), "CmdStep", {370, 330, 40, 24});
    step->setAutoRepeat(true);
    // Repeats far denser than the hold, so that a slow turn of the event loop still
    // lets several in.
    step->setAutoRepeatDelay(50);
    step->setAutoRepeatInterval(20);
    step->show();
    Count(step, &QPushButton::clicked, "CmdStep.clicked");
    Run({"press CmdStep 600"});
    EXPECT_GE(raised.value("CmdStep.clicked"), 2) << "the first click and a repeat";
    EXPECT_FALSE(step->isDown());
    const int clicks = raised.value("CmdStep.clicked");
    Run({"wait 300"});
    EXPECT_EQ(raised.value("CmdStep.clicked"), clicks) << "no repeat after the release";
}

// The custom context menu policy turns the right click into customContextMenuRequested, and
// popup.exec blocks inside the handler. The next line's click must therefore choose the menu's
// action while the menu is open, and the CmdGo click must run after the menu has closed.
TEST_F(TestScriptTest, AContextMenuOpenedByARightClickTakesTheNextLinesClick) {
    QMenu popup(&window);
    QAction* copy = popup.addAction("Copy");
    copy->setObjectName("MnuCopy");
    Count(copy, &QAction::triggered, "MnuCopy.triggered");
    QAction* chosen = nullptr;
    auto* area = Add<QPushButton>(*window.centralWidget(), "CmdArea", {280, 330, 80, 24});
    area->setContextMenuPolicy(Qt::CustomContextMenu);
    area->show();
    QObject::connect(area, &QWidget::customContextMenuRequested, &window,
                     [&](QPoint at) { chosen = popup.exec(area->mapToGlobal(at)); });
    Run({"rclick CmdArea", "click MnuCopy", "click CmdGo"});
    EXPECT_EQ(chosen, copy);
    EXPECT_EQ(raised.value("MnuCopy.triggered"), 1);
    EXPECT_EQ(raised.value("CmdGo.clicked"), 1) << "after the menu closed";
    EXPECT_TRUE(Refused().isEmpty()) << Refused().join('\n').toStdString();
}

// Escape and the close box both reject the dialog, giving 2 rejections in all. The picture file is
// removed first so that the non-null image proves the grab wrote it. The final close finds the
// dialog already hidden and is the only line refused.
TEST_F(TestScriptTest, AWindowClosesByItsCloseBoxOrEscapeAndItsPictureIsSaved) {
    QDialog dialog(&window);
    dialog.setObjectName("FrmDlg");
    int rejected = 0;
    QObject::connect(&dialog, &QDialog::rejected, &window, [&] { ++rejected; });
    const QString picture = QDir::temp().filePath("lx735-script-grab.png");
    QFile::remove(picture);
    dialog.show();
    Run({"key FrmDlg Escape"});
    EXPECT_EQ(rejected, 1);
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    Run({"close FrmDlg", "grab " + picture, "close FrmDlg"});
    EXPECT_EQ(rejected, 2);
    EXPECT_FALSE(QImage(picture).isNull());
    EXPECT_EQ(Refused(), QStringList{"command refused: close FrmDlg (hidden)"});
    QFile::remove(picture);
}

// Each click asks three times, twice over: a box, an input and a file. Queued answers are used in
// order, one per request. In the first round the box gets No, the input "secret" and the file
// "/tmp/a.var"; in the second round nothing is queued, so the capture's Yes and the hand handlers'
// texts are used. The second click follows the same pattern, except that "file cancel" gives an
// empty string.
TEST_F(TestScriptTest, AnswersGoToExactlyTheNextBoxOrDialog) {
    auto* ask = Add<QPushButton>(*window.centralWidget(), "CmdAsk", {190, 330, 80, 24});
    ask->show();
    ui::ScopedInputBoxHandler inputs([](const QString&, const QString&, const QString&) {
        return QStringLiteral("typed by hand");
    });
    ui::ScopedFileDialogHandler files(
        [](QWidget*, const ui::FileDialogRequest&) { return QStringLiteral("/picked/by/hand"); });
    // The script's handlers stand in front of those installed after it started.
    script::TestScript late(window, [this](const QString& text) { records << text; });
    QList<int> answers;
    QStringList texts;
    QObject::connect(ask, &QPushButton::clicked, &window, [&] {
        for (int i = 0; i < 2; ++i) {
            answers << support::MsgBox("Sure?", support::vbYesNo, "Rig");
            texts << ui::InputBox("Password", "Rig", "");
            texts << ui::ShowFileDialog(&window, {});
        }
    });
    // The lines are queued on the second script, not the fixture's own, so the test waits on that
    // script's Idle instead of calling Run.
    late.Enqueue({"answer No", "input \"secret\"", "file \"/tmp/a.var\"", "click CmdAsk",
                  "answer Cancel", "file cancel", "click CmdAsk"});
    ASSERT_TRUE(WaitFor([&] { return late.Idle(); }, 60s));
    EXPECT_EQ(answers, (QList<int>{support::vbNo, support::vbYes, support::vbYes, support::vbYes}));
    EXPECT_EQ(texts, (QStringList{"secret", "/tmp/a.var", "typed by hand", "/picked/by/hand",
                                  "typed by hand", "", "typed by hand", "/picked/by/hand"}));
    // A Yes/No box has no Cancel: that answer is refused and the box gets its default.
    EXPECT_EQ(Refused(),
              QStringList{"command refused: answer Cancel (the box has no Cancel button)"});
    // All four MsgBox calls are expected to reach the capture, including the three that no queued
    // answer fitted.
    EXPECT_EQ(boxes.boxes.size(), 4u);
}

// The label only appears after 200 ms, so the first line must keep waiting within its bound of
// 5000. The last line times out after 100 and is refused with the text it last saw. Records are
// compared whole, so any record beyond these three fails the test.
TEST_F(TestScriptTest, UntilWaitsForAControlThatComesLaterAndRefusesOnATimeOut) {
    QTimer::singleShot(200, &window, [this] {
        auto* late = new QLabel("here", window.centralWidget());
        late->setObjectName("LblLate");
        late->show();
    });
    Run({"until LblLate exists 1 5000", "until LblLate text \"here\" 1000",
         "until LblA(0) text \"never\" 100"});
    EXPECT_EQ(records, (QStringList{"command: until LblLate exists 1 5000",
                                    "command: until LblLate text \"here\" 1000",
                                    "command refused: until LblA(0) text \"never\" 100 (timed out "
                                    "after 100 ms; text is \"\")"}));
}

} // namespace
