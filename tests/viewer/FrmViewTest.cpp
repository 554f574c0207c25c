#include "viewer/FrmView.h"
#include "MonitorRig.h"
#include "ViewerFiles.h"
#include "common/FileFaults.h"
#include "common/Wait.h"
#include "ecudata/ParamRecords.h"
#include "ecudata/ZoneExchange.h"
#include "link/Frames.h"
#include "link/LinkHost.h"
#include "support/Clock.h"
#include "support/Colors.h"
#include "ui/CommonDialog.h"
#include "ui/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::WaitFor;
using namespace std::chrono_literals;

using viewer::FrmView;
using viewer_test::LiveData;
using viewer_test::LogLine;
using viewer_test::ReplyHex;

namespace {

const std::array<QString, 8> Names{"Gas Time (ms)",  "Petrol Time (ms)", "Vacuum (bar)",
                                   "Pressure (bar)", "Lambda 1 (V)",     "R.P.M.",
                                   "Gas Temp",       "Vapor. Temp"};

const QByteArray Header = "\"1000 O Release  ver 01.12.82 - 14/04/2011 LX735 x\"\r\n"
                          "\"[K_gm]\"\r\n 7500000 \r\n\"[K_Lambda]\"\r\n 0.0048828125 \r\n";

// Answers every box with answer and keeps its text.
struct Boxes {
    explicit Boxes(int answer = support::vbOK)
        : scope([this, answer](const QString& prompt, int, const QString& title) {
              texts << title + "|" + prompt;
              return answer;
          }) {}
    QStringList texts;
    support::ScopedMsgBoxHandler scope;
};

// Chooses path in every file dialog and keeps the requests.
struct Dialogs {
    explicit Dialogs(QString path)
        : scope([this, path](QWidget*, const ui::FileDialogRequest& r) {
              requests.push_back(r);
              return path;
          }) {}
    std::vector<ui::FileDialogRequest> requests;
    ui::ScopedFileDialogHandler scope;
};

class ViewerWindow : public ::testing::Test {
protected:
    explicit ViewerWindow(const sim::EcuConfig& config = testing_support::SimRig::Quiet())
        : rig(config) {
        rig.timer2Running = false;
        rig.tree.Write("LNG/OsciConfig.ini",
                       viewer::OsciConfigText(viewer::DefaultChannelSettings(), ".").toLatin1());
    }

    // The viewer opened off-line.
    FrmView& OpenOffLine() {
        rig.timer1Running = false;
        rig.ctx.Comm().ComState(comm::COM_STOP);
        return Open();
    }
    FrmView& Open() {
        view = std::make_unique<FrmView>(rig.ctx, Names);
        view->Form_Load();
        return *view;
    }
    // The ECU's test record, as the poll reads it before the viewer opens: a recording tells
    // the same ECU after a break by it.
    void ReadTestRecord() {
        ASSERT_TRUE(ecudata::SendRequest(rig.ctx.Comm(), comm::CMD_READ_DCOL_FL));
    }
    template <class W = QWidget> W& Control(const QString& name) {
        auto* w = view->findChild<W*>(name);
        if (!w) {
            throw std::runtime_error(name.toStdString());
        }
        return *w;
    }
    QString Readout(int c) { return Control<QLabel>(ui::ArrayName("LblSignal", c)).text(); }
    void Click(const QString& name) { Control<QAbstractButton>(name).click(); }
    void ClickLabel(const QString& name, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(&Control(name), button);
    }
    QString Path(const QString& relative) { return rig.tree.Path(relative); }
    // A recording tick as the viewer's timer plays it, and the end of the record it awaits.
    void Tick(FrmView& v) {
        v.Timer1_Timer();
        EXPECT_TRUE(WaitFor([&v] { return !v.RecordAwaited(); }, 5min))
            << "the record awaited was not taken";
    }

    monitor_test::MonitorRig rig;
    std::unique_ptr<FrmView> view;
};

// The ECU replies at the wire's pace, as a real one does: each reply reaches the link in
// pieces.
class ViewerWindowAtWirePace : public ViewerWindow {
protected:
    ViewerWindowAtWirePace() : ViewerWindow(Paced()) {}
    static sim::EcuConfig Paced() {
        sim::EcuConfig config = testing_support::SimRig::Quiet();
        config.fast = false;
        return config;
    }
};

} // namespace

TEST_F(ViewerWindow, OffLineNothingIsSentAndTheLogIsStillRotated) {
    rig.tree.Write("BIN/RxTx.TXT", "\"old\"\r\n");
    const qsizetype sent = rig.ecu.CommandLog().size();
    Boxes boxes;
    FrmView& v = OpenOffLine();
    EXPECT_TRUE(Control<QRadioButton>("OptRun(1)").isChecked());
    EXPECT_FALSE(Control("OptRun(0)").isEnabled());
    EXPECT_FALSE(Control("OptRun(1)").isEnabled());
    EXPECT_EQ(rig.ecu.CommandLog().size(), sent);
    EXPECT_EQ(rig.tree.Read("BIN/RxTx_Last.TXT"), "\"old\"\r\n");
    const QByteArray log = rig.tree.Read("BIN/RxTx.TXT");
    EXPECT_TRUE(log.startsWith('"') && log.contains(" O Release  ver 01.12.82 - 14/04/2011"));
    EXPECT_EQ(log.count("\r\n"), 1);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("; ").toStdString();
    EXPECT_EQ(v.GridDotCount(), 1239);
    EXPECT_EQ(Readout(5), "R.P.M.");
    EXPECT_EQ(Control<QLineEdit>("TxtSignal(2)").text(), "Vacuum (bar)");
    EXPECT_EQ(Control<QLabel>("LblSecDiv").text(), "5.00 s");
    EXPECT_EQ(Control<QComboBox>("CmbChnInj").currentText(), "1");
    EXPECT_EQ(v.SelInjector, 0);
    EXPECT_TRUE(QDir(Path("SAMPLES")).exists());
}

TEST_F(ViewerWindow, AMissingSettingsFileIsReportedAndWrittenAgain) {
    QFile::remove(Path("LNG/OsciConfig.ini"));
    Boxes boxes;
    OpenOffLine();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith("View|Form_Load_Err: "));
    EXPECT_EQ(Control<QLabel>("LblZoomChl").text(), "64"); // the design values stand
    Click("CmdReset");
    EXPECT_EQ(rig.tree.Read("LNG/OsciConfig.ini"),
              viewer::OsciConfigText(viewer::DefaultChannelSettings(), ".").toLatin1());
}

TEST_F(ViewerWindow, ASettingsFileThatCannotBeWrittenIsNamed) {
    OpenOffLine();
    const QString settings = Path("LNG/OsciConfig.ini");
    ASSERT_TRUE(QFile::remove(settings));
    ASSERT_TRUE(QDir().mkpath(settings)); // a folder where the file goes
    Boxes boxes;
    Click("CmdReset");
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(boxes.texts[0].contains(
        "WriteOsciConfig_Err: " + QDir::toNativeSeparators(settings) + ": "))
        << boxes.texts[0].toStdString();
}

TEST_F(ViewerWindow, ZoomOffsetAndTimeBaseAreKeptInTheSettingsFile) {
    OpenOffLine();
    ClickLabel("LblSignal(4)");
    Click("CmdZoomIn");
    Click("CmdZoomIn");
    EXPECT_EQ(Control<QLabel>("LblZoomChl").text(), "2048");
    EXPECT_TRUE(rig.tree.Read("LNG/OsciConfig.ini")
                    .contains("[Lambda]\r\n1\r\n 65280 \r\n 4575 \r\n 2048 \r\n"));
    ClickLabel("LblSignal(2)");
    Click("CmdUp");
    EXPECT_EQ(Control<QLabel>("LblOffset").text(), "2747"); // 2820 - 73.125, to even
    EXPECT_EQ(Control("LblZero(2)").y() * 15, 2745);

    Open();
    EXPECT_EQ(Control<QLabel>("LblZoomChl").text(), "64");
    ClickLabel("LblSignal(4)");
    EXPECT_EQ(Control<QLabel>("LblZoomChl").text(), "2048");
    EXPECT_EQ(Control<QLabel>("LblCN").property("Tag").toString(), "4");

    for (int i = 0; i < 4; ++i) {
        Click("CmdSecDivP");
    }
    EXPECT_EQ(Control<QLabel>("LblSecDiv").text(), "20.00 s");
    EXPECT_FALSE(Control("CmdSecDivP").isEnabled());
    EXPECT_TRUE(Control("CmdSecDivM").isEnabled());
}

TEST_F(ViewerWindow, ALargeLogIsPagedWithTheSeekButtons) {
    QByteArray text = Header;
    const QString reply = ReplyHex(LiveData(3000));
    for (qint64 ms = 2000; text.size() < 7000000; ms += 10) {
        text += LogLine(ms, "T", "4102030C4C") + LogLine(ms + 5, "R", reply);
    }
    rig.tree.Write("SAMPLES/big.vfl", text);
    rig.tree.Write("SAMPLES/small.vfl", Header + LogLine(5, "T", "4102030C4C") +
                                            LogLine(10, "R", reply) + LogLine(20, "R", reply));
    FrmView& v = OpenOffLine();
    {
        Dialogs dialogs(Path("SAMPLES/big.vfl"));
        Click("CmdOpen");
        ASSERT_EQ(dialogs.requests.size(), 1u);
        EXPECT_EQ(dialogs.requests[0].filter,
                  "View Files  (*.vfl)|*.vfl|Text Files  (*.txt)|*.txt");
        EXPECT_EQ(dialogs.requests[0].initialFolder, Path("SAMPLES"));
    }
    EXPECT_EQ(v.windowTitle(), "View 1.1 - [" + Path("SAMPLES/big.vfl") + "]");
    EXPECT_FALSE(Control("CmdSeekNext").isHidden());
    EXPECT_TRUE(Control("CmdSeekNext").isEnabled());
    EXPECT_FALSE(Control("CmdSeekPrev").isEnabled());
    Click("CmdSeekNext");
    Click("CmdSeekNext");
    EXPECT_FALSE(Control("CmdSeekNext").isEnabled());
    EXPECT_TRUE(Control("CmdSeekPrev").isEnabled());
    EXPECT_EQ(v.PagePos, 6000001);
    EXPECT_FALSE(v.FileLoadBusy);
    EXPECT_TRUE(Control("LblLoading").isHidden());

    // Another file starts at its own first page.
    Dialogs dialogs(Path("SAMPLES/small.vfl"));
    Click("CmdOpen");
    EXPECT_EQ(v.PagePos, 1);
    EXPECT_TRUE(Control("CmdSeekNext").isHidden());
    ASSERT_EQ(v.ViewSamples.size(), 2u);
    EXPECT_EQ(v.ViewSamples[0].Rpm, 2500);
}

TEST_F(ViewerWindow, AFormattedLogWithABadNumberEndsTheLoadCleanly) {
    rig.tree.Write("SAMPLES/f.txt",
                   "head\r\n1 | 2 | 3 | 4 | 2500 | 6 | 7 | 8 | 9 | 10 | 11 | 12\r\n"
                   "1 | 2 | x | 4 | 5 | 6 | 7 | 8 | 9 | 10 | 11 | 12\r\n"
                   "1 | 2 | y | 4 | 5 | 6 | 7 | 8 | 9 | 10 | 11 | 12\r\nend\r\n");
    FrmView& v = OpenOffLine();
    Boxes boxes;
    Dialogs dialogs(Path("SAMPLES/f.txt"));
    Click("CmdOpen");
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_FALSE(v.FileLoadBusy);
    EXPECT_TRUE(Control("LblLoading").isHidden());
    ASSERT_EQ(v.ViewSamples.size(), 1u);
    EXPECT_EQ(v.ViewSamples[0].Rpm, 2500);
}

// Files the viewer does not take: each is named in a box, in bounded time, and the
// recording shown before stays with its caption and its source.
TEST_F(ViewerWindow, ARefusedFileLeavesTheTraceShownAndSaysWhy) {
    QByteArray text = Header;
    for (int i = 0; i < 6; ++i) {
        text += LogLine(60000 + 100 * i, "R", ReplyHex(LiveData(3000)));
    }
    rig.tree.Write("SAMPLES/s.vfl", text + LogLine(70000, "T", "4102030C4C"));
    QByteArray binary;
    for (int i = 0; i < 4096; ++i) {
        binary += char((i * 7919) % 256);
    }
    rig.tree.Write("SAMPLES/binary.vfl", binary);
    rig.tree.Write("SAMPLES/empty.txt", "");
    rig.tree.Write("SAMPLES/long.txt",
                   "head\r\n1 | 2 | 3 | 4 | 2500 | 6 | 7 | 8 | 9 | 10 | 11 | 12" +
                       QByteArray(5000, ' ') + "\r\nend\r\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("SAMPLES/fifo.vfl")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(Path("SAMPLES/folder.vfl")));
    const QString neither = " holds no samples: it is neither a link log nor a formatted log.";
    const QString notAFile = ": it is not a file but a folder, a device or a pipe";
    const struct Case {
        QString path;
        QString box;
    } cases[] = {
        {Path("SAMPLES/binary.vfl"), Path("SAMPLES/binary.vfl") + neither},
        {Path("SAMPLES/empty.txt"), Path("SAMPLES/empty.txt") + neither},
        {Path("SAMPLES/long.txt"),
         Path("SAMPLES/long.txt") + ": line 2 is longer than 4096 characters"},
        {"/dev/zero", "/dev/zero" + notAFile},
        {Path("SAMPLES/fifo.vfl"), Path("SAMPLES/fifo.vfl") + notAFile},
        {Path("SAMPLES/folder.vfl"), Path("SAMPLES/folder.vfl") + notAFile},
    };
    const QColor rpm = support::ColorFromBgr(0xFF8080);
    auto rpmDrawn = [&] {
        const QImage picture = Control("PctSignal").grab().toImage();
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (picture.pixelColor(x, y) == rpm) {
                    return true;
                }
            }
        }
        return false;
    };
    FrmView& v = OpenOffLine();
    {
        Dialogs dialogs(Path("SAMPLES/s.vfl"));
        Click("CmdOpen");
    }
    const QString title = v.windowTitle();
    ASSERT_EQ(v.ViewSamples.size(), 6u);
    ASSERT_TRUE(rpmDrawn());
    ASSERT_EQ(Readout(5), "R.P.M.\n2500");
    const int range = Control<QSlider>("SldSample").maximum();
    for (const Case& c : cases) {
        Boxes boxes;
        Dialogs dialogs(c.path);
        Click("CmdOpen");
        EXPECT_EQ(boxes.texts, QStringList{"View|" + c.box});
        EXPECT_EQ(v.windowTitle(), title) << c.path.toStdString();
        EXPECT_EQ(v.SourcePath, Path("SAMPLES/s.vfl")) << c.path.toStdString();
        EXPECT_EQ(v.ViewSamples.size(), 6u) << c.path.toStdString();
        EXPECT_EQ(Control<QSlider>("SldSample").maximum(), range) << c.path.toStdString();
        EXPECT_TRUE(rpmDrawn()) << c.path.toStdString();
        EXPECT_EQ(Readout(5), "R.P.M.\n2500") << c.path.toStdString();
    }
    // Reload still reads the file shown.
    Click("CmdReload");
    EXPECT_EQ(v.ViewSamples.size(), 6u);
}

// A clock constant that no rpm can have is told, and the default decodes the log.
TEST_F(ViewerWindow, AClockConstantOfZeroIsRefusedForTheDefault) {
    QByteArray text = "\"1000 O Release\"\r\n\"[K_gm]\"\r\n 0 \r\n";
    for (int i = 0; i < 3; ++i) {
        text += LogLine(60000 + 100 * i, "R", ReplyHex(LiveData(3000)));
    }
    rig.tree.Write("SAMPLES/k.vfl", text + LogLine(70000, "T", "4102030C4C"));
    FrmView& v = OpenOffLine();
    Boxes boxes;
    Dialogs dialogs(Path("SAMPLES/k.vfl"));
    Click("CmdOpen");
    EXPECT_EQ(boxes.texts, QStringList{"View|" + Path("SAMPLES/k.vfl") +
                                       ": the clock constant [K_gm] 0 is not above 0; 15000000 "
                                       "is used."});
    ASSERT_EQ(v.ViewSamples.size(), 3u);
    EXPECT_EQ(v.ViewSamples[0].Rpm, 5000);
}

TEST_F(ViewerWindow, OutOfRangeSettingsAreLimitedAndToldOnce) {
    QByteArray settings = viewer::OsciConfigText(viewer::DefaultChannelSettings(), ".").toLatin1();
    settings.replace("[Rpm]\r\n1\r\n 16744576 \r\n 5745 \r\n 0.25 \r\n",
                     "[Rpm]\r\n1\r\n 16744576 \r\n-99999999999 \r\n 0 \r\n");
    settings.replace("[Lambda]\r\n1\r\n 65280 \r\n 4575 \r\n",
                     "[Lambda]\r\n1\r\n 65280 \r\n 99999999999 \r\n");
    ASSERT_TRUE(settings.contains("-99999999999") && settings.contains(" 99999999999 "));
    rig.tree.Write("LNG/OsciConfig.ini", settings);
    Boxes boxes;
    OpenOffLine();
    EXPECT_EQ(boxes.texts,
              QStringList{"View|" + Path("LNG/OsciConfig.ini") +
                          ": values out of range, limited to what the viewer shows: [Lambda] "
                          "offset, [Rpm] offset, [Rpm] zoom."});
    ClickLabel("LblSignal(5)");
    EXPECT_EQ(Control<QLabel>("LblOffset").text(), "-105");
    EXPECT_EQ(Control<QLabel>("LblZoomChl").text(), "0.125");
    Click("CmdZoomIn");
    EXPECT_EQ(Control<QLabel>("LblZoomChl").text(), "0.250");
    ClickLabel("LblSignal(4)");
    EXPECT_EQ(Control<QLabel>("LblOffset").text(), "6915");
    const QWidget& zero = Control("LblZero(4)");
    EXPECT_LE(zero.y() + zero.height(), zero.parentWidget()->height()) << "on the picture";
}

TEST_F(ViewerWindow, AtLeastOneChannelStaysCheckedAndShown) {
    OpenOffLine();
    Boxes boxes;
    for (int c = 7; c >= 0; --c) {
        Control<QCheckBox>(ui::ArrayName("ChkSignal", c)).click();
    }
    EXPECT_EQ(boxes.texts, QStringList{"View|NO CHECK!"});
    EXPECT_TRUE(Control<QCheckBox>("ChkSignal(0)").isChecked());

    boxes.texts.clear();
    for (int c = 0; c < 8; ++c) {
        ClickLabel(ui::ArrayName("PctMostra", c));
    }
    EXPECT_EQ(boxes.texts, QStringList{"View|NO CHECK!"});
    EXPECT_EQ(view->Channels[7].ShowTag, "1");
    EXPECT_EQ(view->SelChannel, 7);
    EXPECT_TRUE(rig.tree.Read("LNG/OsciConfig.ini").contains("[T Inj Gas]\r\n0\r\n"));
}

TEST_F(ViewerWindow, CylindersAndCoilsChangeOnlyTheViewersRpmConstant) {
    rig.ctx.Images.Mem3Data.Cilindri = 5;
    rig.ctx.Images.Mem3Data.Bobine = 2;
    const ecudata::Mem3Rec before = rig.ctx.Images.Mem3Data;
    OpenOffLine();
    ClickLabel("LblSignal(5)", Qt::RightButton);
    EXPECT_FALSE(Control("Frame2").isHidden());
    EXPECT_EQ(Control<QComboBox>("CmbCyl").currentText(), "5");
    EXPECT_EQ(Control<QComboBox>("CmbCoil").currentText(), "2");
    Control<QComboBox>("CmbCyl").setCurrentText("8");
    Control<QComboBox>("CmbCoil").setCurrentText("1");
    Click("CmdEscCylCoil");
    EXPECT_TRUE(Control("Frame2").isHidden());
    EXPECT_EQ(rig.ctx.Images.Mem3Data, before);
    ecudata::Mem3Rec counts = before;
    counts.Cilindri = 8;
    counts.Bobine = 1;
    EXPECT_EQ(rig.ctx.Scale.K_gm, ecudata::CalcRpmConst(counts));
}

TEST_F(ViewerWindow, TheCursorReadsTheSampleAfterItsTime) {
    QByteArray text = Header;
    for (int i = 0; i < 6; ++i) {
        text += LogLine(60000 + 100 * i, "R", ReplyHex(LiveData(3000 + 100 * i, 125 * i)));
    }
    rig.tree.Write("SAMPLES/s.vfl", text + LogLine(70000, "T", "4102030C4C"));
    FrmView& v = OpenOffLine();
    Dialogs dialogs(Path("SAMPLES/s.vfl"));
    Click("CmdOpen");
    ASSERT_EQ(v.ViewSamples.size(), 6u);
    EXPECT_EQ(v.TimeFirst, 60000);
    EXPECT_EQ(Control<QSlider>("SldSample").maximum(), 500);
    // After the load the readouts show the data at the cursor (x 0: sample 2).
    EXPECT_EQ(Readout(5), "R.P.M.\n" + QString::number(qRound(7500000 / 3200.0)));
    // 120 twips at 5 s/div are 0.4 s: the sample after the one at 60.4 s.
    v.ShowCursorValues(120);
    EXPECT_EQ(Control<QLabel>("LblOffsetTime").text(), " 0: 00. 400 min ");
    EXPECT_EQ(v.ViewSamples[5].Rpm, 2500 * 3000.0 / 3500);
    EXPECT_EQ(Readout(5), "R.P.M.\n2143");
    EXPECT_EQ(Readout(0), "Gas Time (ms)\n5");
    v.ShowCursorValues(9000); // beyond the data: names alone
    EXPECT_EQ(Readout(5), "R.P.M.");
}

// A silence of the ECU in the middle of a recording: the trace breaks there and the
// cursor reads no value inside it; either side reads what the ECU had then.
TEST_F(ViewerWindow, AGapIsNeitherDrawnNorReadOut) {
    QByteArray text = Header;
    for (int i = 0; i <= 10; ++i) {
        text += LogLine(60000 + 100 * i, "R", ReplyHex(LiveData(2500))); // 3000 rpm
    }
    for (int i = 0; i <= 10; ++i) {
        text += LogLine(64000 + 100 * i, "R", ReplyHex(LiveData(1875))); // 4000 rpm
    }
    rig.tree.Write("SAMPLES/g.vfl", text + LogLine(70000, "T", "4102030C4C"));
    FrmView& v = OpenOffLine();
    Click("CmdSecDivM"); // 2 s a division: 4/3 ms a twip
    Dialogs dialogs(Path("SAMPLES/g.vfl"));
    Click("CmdOpen");
    ASSERT_EQ(v.ViewSamples.size(), 22u);
    // The picture starts at sample 1 (60.1 s); the gap runs from 61.0 s to 64.0 s, x 675
    // to 2925 twips. The rpm at zoom 0.25 below its offset of 5745: 3000 at y 5115, 4000
    // at y 4865.
    const QImage picture = Control("PctSignal").grab().toImage();
    const QColor rpm = support::ColorFromBgr(0xFF8080);
    auto rpmInColumn = [&](int xTwips) {
        for (int y = 0; y < picture.height(); ++y) {
            if (picture.pixelColor(ui::ToPixels(xTwips), y) == rpm) {
                return true;
            }
        }
        return false;
    };
    EXPECT_EQ(picture.pixelColor(ui::ToPixels(300), 5115 / 15), rpm);
    for (const int x : {1000, 1800, 2600}) {
        EXPECT_FALSE(rpmInColumn(x)) << "nothing drawn across the gap at x " << x;
    }
    EXPECT_EQ(picture.pixelColor(ui::ToPixels(3200), 4865 / 15), rpm);

    // The cursor's time is 60 s + x 4/3 ms.
    struct Case {
        int x;
        QString reads;
    } cases[] = {
        {300, "R.P.M.\n3000"},  // 60.4 s
        {712, "R.P.M.\n3000"},  // 60.949 s: the last sample before the gap, not the next
        {760, "R.P.M."},        // 61.013 s, in the gap
        {2000, "R.P.M."},       //
        {2999, "R.P.M."},       // 63.9987 s
        {3000, "R.P.M.\n4000"}, // 64.0 s, the first sample after it
        {3500, "R.P.M.\n4000"}, //
    };
    for (const Case& c : cases) {
        v.ShowCursorValues(c.x);
        EXPECT_EQ(Readout(5), c.reads) << "x " << c.x;
        if (c.reads == "R.P.M.") {
            EXPECT_EQ(Readout(0), Names[0]) << "no channel has a value at x " << c.x;
        }
    }
}

TEST_F(ViewerWindow, RecordingSweepsWrapsWhenTheStoreIsFullAndReloadsAtStop) {
    ASSERT_TRUE(WaitFor([this] { return rig.ctx.Comm().ComState() == comm::COM_READY; }, 60s));
    ReadTestRecord();
    const qsizetype before = rig.ecu.CommandLog().size();
    FrmView& v = Open();
    EXPECT_TRUE(Control<QRadioButton>("OptRun(0)").isChecked());
    EXPECT_EQ(v.windowTitle(), "View 1.1 - [- - -]");
    EXPECT_TRUE(v.Timer1().isActive());
    v.Timer1().stop(); // the test plays the ticks
    const QByteArray log = rig.tree.Read("BIN/RxTx.TXT");
    EXPECT_TRUE(log.contains("\r\n\"[K_gm]\"\r\n") &&
                log.contains("\"[K_Lambda]\"\r\n 0.0048828125 \r\n"));
    EXPECT_EQ(v.ViewSamples.size(), 2401u);
    EXPECT_EQ(v.LastSample, 0);
    EXPECT_TRUE(rig.ctx.Comm().RxTxLog().HoldRestart);

    Click("CmdSecDivP"); // 7.5
    Click("CmdSecDivP"); // 10
    Click("CmdSecDivP"); // 20 s/div: the store fills long before the sweep's end
    Boxes boxes;
    bool wrapped = false;
    for (int i = 0; i < 2600; ++i) {
        const int last = v.LastSample;
        Tick(v);
        wrapped = wrapped || v.LastSample < last;
        ASSERT_LT(v.LastSample, 2401);
    }
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(boxes.texts.isEmpty());

    // A link that timed out: the busy indicator says so and nothing is sent.
    rig.ctx.Texts.MsgComError = "No link";
    rig.ctx.Comm().WDogPresente(true);
    const int quiet = rig.Received(comm::CMD_READ_MEM1);
    Tick(v);
    EXPECT_FALSE(Control("LblLoading").isHidden());
    EXPECT_EQ(Control<QLabel>("LblLoading").text(), "No link");
    rig.ctx.Comm().WDogPresente(false);
    Tick(v);
    EXPECT_TRUE(Control("LblLoading").isHidden());
    EXPECT_EQ(rig.Received(comm::CMD_READ_MEM1), quiet + 1);
    QList<quint8> sent = rig.ecu.CommandLog().mid(before);
    sent.removeAll(comm::CMD_GET_ECO);
    sent.removeAll(comm::CMD_READ_MEM1);
    EXPECT_TRUE(sent.isEmpty());

    // Stop: asked to save, then the recording is decoded back from the link log.
    const double liveRpm = rig.ctx.Images.Mem1Data.Rpm;
    Boxes no(support::vbNo);
    Click("OptRun(1)");
    Tick(v);
    EXPECT_EQ(no.texts, QStringList{"View|DO YOU WANT SAVE LAST DATA?"});
    EXPECT_FALSE(v.Timer1().isActive());
    EXPECT_FALSE(rig.ctx.Comm().RxTxLog().HoldRestart);
    EXPECT_GT(v.ViewSamples.size(), 2000u);
    EXPECT_NEAR(v.ViewSamples.back().Rpm, liveRpm, 1);
    EXPECT_FALSE(Control("SldSample").isHidden());
    EXPECT_TRUE(Control("CmdOpen").isEnabled());
}

TEST_F(ViewerWindow, SavingARecordingKeepsACleanedCopyAndCloseWaitsForTheTick) {
    ASSERT_TRUE(WaitFor([this] { return rig.ctx.Comm().ComState() == comm::COM_READY; }, 60s));
    ReadTestRecord();
    FrmView& v = Open();
    v.Timer1().stop();
    rig.FailNext(comm::CMD_READ_MEM1, 1); // a request without its reply
    for (int i = 0; i < 30; ++i) {
        Tick(v);
    }
    Boxes yes(support::vbYes);
    Dialogs dialogs(Path("SAMPLES/rec.vfl"));
    v.show();
    v.close();
    EXPECT_FALSE(v.Unloaded());
    EXPECT_TRUE(v.CloseRequest);
    Tick(v);
    EXPECT_TRUE(v.Unloaded());
    EXPECT_EQ(yes.texts, QStringList{"View|DO YOU WANT SAVE LAST DATA?"});
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].filter, "View Files  (*.vfl)|*.vfl|");
    const QList<QByteArray> lines = rig.tree.Read("SAMPLES/rec.vfl").split('\n');
    ASSERT_GT(lines.size(), 30);
    auto tag = [](const QByteArray& line) { return line.split(' ').value(1); };
    for (qsizetype i = 0; i + 2 < lines.size(); ++i) {
        EXPECT_NE(tag(lines[i]), tag(lines[i + 1])) << lines[i].constData();
    }
    EXPECT_EQ(v.windowTitle(), "View 1.1 - [" + Path("SAMPLES/rec.vfl") + "]");
}

// Opened before the poll came to the test record (it stands still while the viewer
// records): the recording reads it once itself, and records on after a silence of the same
// ECU instead of ending there.
TEST_F(ViewerWindow, ARecordingBegunBeforeTheTestRecordWasReadGoesOnAfterASilence) {
    ASSERT_TRUE(WaitFor([this] { return rig.ctx.Comm().ComState() == comm::COM_READY; }, 60s));
    ASSERT_TRUE(rig.ctx.Comm().MemoDataCollaudo().isEmpty());
    const int read = rig.Received(comm::CMD_READ_DCOL_FL);
    FrmView& v = Open();
    v.Timer1().stop();
    EXPECT_EQ(rig.Received(comm::CMD_READ_DCOL_FL), read + 1);
    for (int i = 0; i < 10; ++i) {
        Tick(v);
    }
    rig.FailNext(comm::CMD_READ_MEM1, 3); // the request and its two resends
    Tick(v);
    ASSERT_TRUE(WaitFor([this] { return !rig.ctx.Comm().WDogPresente(); }, 60s));
    Boxes boxes;
    const int last = v.LastSample;
    for (int i = 0; i < 20; ++i) {
        Tick(v);
    }
    EXPECT_TRUE(v.Recording());
    EXPECT_GT(v.LastSample, last + 10);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
    Boxes no(support::vbNo);
    Click("OptRun(1)");
    Tick(v);
}

// A recording's tick sends its record's request and returns, the installer's input free:
// the record is taken once its reply has come, and a tick meanwhile sends nothing. (The rig
// fails a wait begun inside the tick.)
TEST_F(ViewerWindow, ARecordingTickSendsAndReturnsAndTheRecordIsTakenWhenItComes) {
    ASSERT_TRUE(WaitFor([this] { return rig.ctx.Comm().ComState() == comm::COM_READY; }, 60s));
    FrmView& v = Open();
    v.Timer1().stop();
    const int last = v.LastSample;
    const int sent = rig.Received(comm::CMD_READ_MEM1);
    v.Timer1_Timer();
    ASSERT_TRUE(v.RecordAwaited());
    EXPECT_EQ(v.LastSample, last);
    v.Timer1_Timer();
    ASSERT_TRUE(WaitFor([&v] { return !v.RecordAwaited(); }, 60s));
    EXPECT_EQ(v.LastSample, last + 1);
    EXPECT_EQ(rig.Received(comm::CMD_READ_MEM1), sent + 1);
    Boxes no(support::vbNo);
    Click("OptRun(1)");
    Tick(v);
}

// The ECU silent to a record's request and its resends: Stop, and the close, are taken at
// the next tick, the record given up and off the link's queue; the window then goes with
// nothing left to resume into it, and the link ends the silent frame by itself.
TEST_F(ViewerWindow, StopAndTheCloseGiveUpARecordTheSilentEcuOwes) {
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "Stop");
        comm::ClsComm& link = rig.ctx.Comm();
        ASSERT_TRUE(WaitFor([&] { return link.ComState() == comm::COM_READY; }, 60s));
        FrmView& v = Open();
        v.Timer1().stop();
        Tick(v);
        const int last = v.LastSample;
        const int sent = rig.Received(comm::CMD_READ_MEM1);
        rig.FailNext(comm::CMD_READ_MEM1, 3); // the request and its two resends
        v.Timer1_Timer();
        ASSERT_TRUE(WaitFor([&] { return rig.Received(comm::CMD_READ_MEM1) > sent + 1; }, 60s))
            << "the request is not sent again";
        ASSERT_TRUE(v.RecordAwaited());
        Boxes no(support::vbNo);
        if (close) {
            v.show();
            v.close();
        } else {
            Click("OptRun(1)");
        }
        v.Timer1_Timer();
        EXPECT_EQ(no.texts, QStringList{"View|DO YOU WANT SAVE LAST DATA?"});
        EXPECT_FALSE(v.RecordAwaited());
        EXPECT_EQ(link.AwaitedExchange(), nullptr);
        EXPECT_EQ(v.LastSample, last);
        EXPECT_EQ(v.Unloaded(), close);
        view.reset();
        EXPECT_TRUE(WaitFor([&] { return link.WDogPresente(); }, 60s));
        EXPECT_EQ(rig.Received(comm::CMD_READ_MEM1), sent + 3);
        ASSERT_TRUE(WaitFor([&] { return !link.WDogPresente(); }, 60s));
    }
}

TEST_F(ViewerWindow, TracesAreStepsInTheirColoursWithTicksBelow) {
    QByteArray text = Header + LogLine(59000, "T", "4102030C4C");
    for (int i = 0; i < 4; ++i) {
        text += LogLine(60000 + 300 * i, "R", ReplyHex(LiveData(3000)));
    }
    rig.tree.Write("SAMPLES/s.vfl", text);
    FrmView& v = OpenOffLine();
    Click("CmdSecDivM");
    Click("CmdSecDivM"); // 1 s a division
    Dialogs dialogs(Path("SAMPLES/s.vfl"));
    Click("CmdOpen");
    ASSERT_EQ(v.ViewSamples.size(), 4u);
    EXPECT_EQ(v.LastSample, 1);
    const QImage picture = Control("PctSignal").grab().toImage();
    // From the window's first drawn sample (1) on: rpm 2500 at zoom 0.25 below its offset
    // of 5745 is y 5240 twips, from x 0 to 900 (0.6 s at 1 s/div), in the rpm colour.
    const QColor rpm = support::ColorFromBgr(0xFF8080);
    EXPECT_EQ(picture.pixelColor(ui::ToPixels(225), 5240 / 15), rpm);
    EXPECT_EQ(picture.pixelColor(ui::ToPixels(675), 5240 / 15), rpm);
    EXPECT_NE(picture.pixelColor(ui::ToPixels(1200), 5240 / 15), rpm);
    EXPECT_EQ(picture.pixelColor(ui::ToPixels(450), (viewer::PlotHeight - 80) / 15),
              QColor(Qt::white)); // the tick of sample 2

    // A hidden channel is not drawn.
    ClickLabel("PctMostra(5)");
    EXPECT_NE(Control("PctSignal").grab().toImage().pixelColor(ui::ToPixels(225), 5240 / 15), rpm);
}

TEST_F(ViewerWindow, CtrlAltShiftSOpensTheChannelSetUp) {
    OpenOffLine();
    EXPECT_TRUE(Control("Frame1").isHidden());
    QTest::keyRelease(view.get(), Qt::Key_S,
                      Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(Control("Frame1").isHidden());
    Control<QCheckBox>("ChkSignal(3)").click();
    Click("CmdEscSet");
    EXPECT_TRUE(Control("Frame1").isHidden());
    EXPECT_TRUE(Control("LblSignal(3)").isHidden());
    EXPECT_EQ(Control("LblSignal(0)").height() * 15, viewer::ReadoutHeight(7));
}

TEST_F(ViewerWindow, TabMovesThroughTheChannelSetUpRowByRow) {
    OpenOffLine();
    QStringList order;
    for (QWidget* w = &Control("ChkSignal(0)"); w != &Control("CmdEscSet");
         w = w->nextInFocusChain()) {
        order << w->objectName();
    }
    QStringList rows;
    for (int c = 0; c < 8; ++c) {
        rows << ui::ArrayName("ChkSignal", c) << ui::ArrayName("TxtSignal", c);
    }
    EXPECT_EQ(order, rows);
}

TEST_F(ViewerWindow, DamagedLinesAreCountedInTheCaptionAndBoxedInTheDeveloperView) {
    QString bad = ReplyHex(LiveData(3000));
    bad[30] = bad[30] == 'F' ? 'E' : 'F';
    const QString good = ReplyHex(LiveData(3000));
    rig.tree.Write("SAMPLES/c.vfl", Header + LogLine(1, "T", "4102030C4C") + LogLine(2, "R", bad) +
                                        LogLine(3, "R", bad) + LogLine(4, "T", "4102030C4C"));
    rig.tree.Write("SAMPLES/d.vfl", Header + LogLine(1, "R", good) + LogLine(2, "R", bad) +
                                        LogLine(3, "R", good) + LogLine(4, "T", "4102030C4C"));
    FrmView& v = OpenOffLine();
    const QString empty = "View|" + Path("SAMPLES/c.vfl") + ": this page holds no samples.";
    for (const bool developer : {false, true}) {
        rig.ctx.DeveloperView = developer;
        Boxes boxes;
        Dialogs dialogs(Path("SAMPLES/c.vfl"));
        Click("CmdOpen");
        const QStringList expected =
            developer ? QStringList{"View|Num checksum error: 2", empty} : QStringList{empty};
        EXPECT_EQ(boxes.texts, expected);
        EXPECT_EQ(v.windowTitle(),
                  "View 1.1 - [" + Path("SAMPLES/c.vfl") + "] - 2 damaged lines skipped");
    }
    rig.ctx.DeveloperView = false;
    Dialogs dialogs(Path("SAMPLES/d.vfl"));
    Click("CmdOpen");
    EXPECT_EQ(v.ViewSamples.size(), 2u);
    EXPECT_EQ(v.windowTitle(),
              "View 1.1 - [" + Path("SAMPLES/d.vfl") + "] - 1 damaged lines skipped");
}

TEST_F(ViewerWindow, TheExportIsWrittenWholeOrReported) {
    QByteArray text = Header + LogLine(1, "T", "4102030C4C");
    for (int i = 0; i < 3; ++i) {
        text += LogLine(1000 + 500 * i, "R", ReplyHex(LiveData(3000)));
    }
    rig.tree.Write("SAMPLES/e.vfl", text + LogLine(9, "T", "4102030C4C"));
    OpenOffLine();
    {
        Dialogs open(Path("SAMPLES/e.vfl"));
        Click("CmdOpen");
    }
    {
        Dialogs save(Path("SAMPLES/e.txt"));
        Click("CmdEsporta");
        ASSERT_EQ(save.requests.size(), 1u);
        EXPECT_EQ(save.requests[0].filter, "Mod Files (*.txt)|*.txt|");
    }
    const QList<QByteArray> lines = rig.tree.Read("SAMPLES/e.txt").split('\n');
    ASSERT_EQ(lines.size(), 5); // header, three samples, the end
    EXPECT_TRUE(lines[0].startsWith(" # Time # Gas Time (ms) # Petrol Time (ms)"));
    EXPECT_TRUE(lines[3].startsWith(" # 1000 # 0 # 0 # 0 # 0 # 0 # 2500 # "));

    Boxes boxes;
    Dialogs save(Path("SAMPLES/missing/e.txt"));
    Click("CmdEsporta");
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith("View|CmdEsporta_Err: "));
}

// A recording started while the ECU is silent stores nothing of the main window's last
// poll: its first sample is a reply of its own.
TEST_F(ViewerWindow, ARecordingStartedInASilenceStoresNoOldPoll) {
    ASSERT_TRUE(WaitFor([this] { return rig.ctx.Comm().ComState() == comm::COM_READY; }, 60s));
    rig.ctx.Images.Mem1Data.Rpm = 1234; // what the last poll left
    rig.ctx.Images.Mem1Data.TimeStamp = 1;
    rig.FailNext(comm::CMD_READ_MEM1, 3);
    FrmView& v = Open();
    v.Timer1().stop();
    EXPECT_EQ(v.LastSample, -1);
    for (const viewer::Mem1Rec& m : v.ViewSamples) {
        ASSERT_NE(m.Rpm, 1234);
    }
    Boxes no(support::vbNo);
    Click("OptRun(1)");
    Tick(v);
    EXPECT_TRUE(Control("CmdOpen").isEnabled());
}

// Stop with a link log that could not be written, from the start or from the middle of
// the recording: the samples recorded stay on screen, nothing asks to save the log that
// lacks them, and one box names the log and the reason.
TEST_F(ViewerWindow, StopKeepsTheSweepWhenTheLinkLogIsIncomplete) {
    ASSERT_TRUE(WaitFor([this] { return rig.ctx.Comm().ComState() == comm::COM_READY; }, 60s));
    const QString log = Path("BIN/RxTx.TXT");
    const QString reason = QString::fromLocal8Bit(std::strerror(ENOSPC));
    for (const bool fromStart : {true, false}) {
        SCOPED_TRACE(fromStart ? "full from the start" : "full in the middle");
        std::optional<testing_support::FailWritesBelow> full;
        if (fromStart) {
            full.emplace(Path("BIN"));
        }
        Boxes boxes(support::vbNo);
        FrmView& v = Open();
        v.Timer1().stop();
        for (int i = 0; i < 30; ++i) {
            Tick(v);
        }
        if (!fromStart) {
            full.emplace(Path("BIN"));
        }
        for (int i = 0; i < 30; ++i) {
            Tick(v);
        }
        Click("OptRun(1)");
        Tick(v); // Stop: the tick before took the last sample
        const double newest = rig.ctx.Images.Mem1Data.TimeStamp;
        const double rpm = rig.ctx.Images.Mem1Data.Rpm;
        EXPECT_FALSE(boxes.texts.contains("View|DO YOU WANT SAVE LAST DATA?"));
        const QString told = "View|The link log " + log + " is incomplete or missing: " + reason +
                             ". Only the last sweep is shown and can be exported.";
        EXPECT_EQ(boxes.texts.count(told), 1) << boxes.texts.join('\n').toStdString();
        ASSERT_GE(v.ViewSamples.size(), 60u);
        EXPECT_EQ(v.ViewSamples.back().TimeStamp, newest);
        EXPECT_NEAR(v.ViewSamples.back().Rpm, rpm, 1);
        for (std::size_t i = 1; i < v.ViewSamples.size(); ++i) {
            ASSERT_GT(v.ViewSamples[i].TimeStamp, v.ViewSamples[i - 1].TimeStamp);
        }
        EXPECT_EQ(Readout(5).section('\n', 1).toDouble(), std::round(v.ViewSamples[2].Rpm));
        EXPECT_FALSE(Control("CmdReload").isEnabled());
        EXPECT_FALSE(Control("CmdSaveLogOsc").isEnabled());
        EXPECT_TRUE(Control("CmdOpen").isEnabled());
        // The sweep shown is what the export writes.
        {
            Dialogs save(Path("SAMPLES/kept.txt"));
            Click("CmdEsporta");
        }
        EXPECT_EQ(rig.tree.Read("SAMPLES/kept.txt").count("\r\n"),
                  qsizetype(v.ViewSamples.size()) + 1);
        full.reset();
        view.reset();
    }
}

// The export taken during a recording whose store has wrapped writes the previous sweep
// first, at its negative times, then the current one: oldest first.
TEST_F(ViewerWindow, AnExportDuringARecordingIsInTimeOrder) {
    ASSERT_TRUE(WaitFor([this] { return rig.ctx.Comm().ComState() == comm::COM_READY; }, 60s));
    FrmView& v = Open();
    v.Timer1().stop();
    Click("CmdSecDivP");
    Click("CmdSecDivP");
    Click("CmdSecDivP"); // 20 s a division: the store fills and wraps before the sweep ends
    for (int i = 0; i < 2500; ++i) {
        Tick(v);
    }
    ASSERT_GT(v.LastSample, 0);
    ASSERT_LT(v.LastSample, 2400);
    Dialogs save(Path("SAMPLES/during.txt"));
    Click("CmdEsporta");
    QList<QByteArray> lines = rig.tree.Read("SAMPLES/during.txt").split('\n');
    ASSERT_EQ(lines.size(), 2401 + 2);
    double previous = -1e18;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const double t = lines[i].split('#').value(1).trimmed().toDouble();
        ASSERT_GE(t, previous) << "line " << i;
        previous = t;
    }
    EXPECT_LT(lines[1].split('#').value(1).trimmed().toDouble(), 0);
    Boxes no(support::vbNo);
    Click("OptRun(1)");
    Tick(v);
}

// Drawing an rpm beyond the filter's bound leaves the stored value alone: the readout
// and the export give what was decoded, before and after the slider moves over it.
TEST_F(ViewerWindow, TheRpmFilterNeverWritesTheStore) {
    QByteArray text = Header;
    for (int i = 0; i < 12; ++i) {
        const quint16 period = i == 4 ? 400 : 3000; // 18750 rpm at 60.4 s
        text += LogLine(60000 + 100 * i, "R", ReplyHex(LiveData(period)));
    }
    rig.tree.Write("SAMPLES/r.vfl", text + LogLine(70000, "T", "4102030C4C"));
    FrmView& v = OpenOffLine();
    {
        Dialogs dialogs(Path("SAMPLES/r.vfl"));
        Click("CmdOpen");
    }
    ASSERT_EQ(v.ViewSamples.size(), 12u);
    auto exported = [&](const QString& name) {
        Dialogs save(Path("SAMPLES/" + name));
        Click("CmdEsporta");
        return rig.tree.Read("SAMPLES/" + name);
    };
    const QByteArray opened = exported("opened.txt");
    EXPECT_TRUE(opened.contains(" # 400 # 0 # 0 # 0 # 0 # 0 # 18750 # ")) << opened.constData();
    Control<QSlider>("SldSample").setValue(200);
    Control<QSlider>("SldSample").setValue(0);
    EXPECT_EQ(exported("slid.txt"), opened);
    EXPECT_EQ(v.ViewSamples[4].Rpm, 18750);
    v.ShowCursorValues(90); // 60.3 s: the sample after, 60.4 s
    EXPECT_EQ(Readout(5), "R.P.M.\n18750");
}

// A healthy recording at the default settings never comes near the gap's bound: every
// interval between its samples is far shorter, and the cursor reads a value all along.
TEST_F(ViewerWindow, AHealthyRecordingHasNoGap) {
    ASSERT_TRUE(WaitFor([this] { return rig.ctx.Comm().ComState() == comm::COM_READY; }, 60s));
    FrmView& v = Open();
    v.Timer1().stop();
    for (int i = 0; i < 300; ++i) {
        Tick(v);
    }
    ASSERT_GT(v.LastSample, 200);
    double longest = 0;
    for (int i = 1; i <= v.LastSample; ++i) {
        longest = std::max(longest, v.ViewSamples[i].TimeStamp - v.ViewSamples[i - 1].TimeStamp);
    }
    EXPECT_LT(longest, viewer::GapMs / 10) << "ms between two samples";
    for (int x = 0; x < v.LastX; x += 15) {
        v.ShowCursorValues(x);
        ASSERT_TRUE(Readout(5).contains('\n')) << "x " << x;
    }
    Boxes no(support::vbNo);
    Click("OptRun(1)");
    Tick(v);
}

// The link logs its whole receive buffer at every read, so a reply arriving in pieces
// leaves lines of its first bytes before the whole one: none of them is a damaged line.
// A silence of the ECU stays a gap with nothing decoded in it.
TEST_F(ViewerWindowAtWirePace, AHealthyRecordingHasNoDamagedLineAndASilenceStaysAGap) {
    ASSERT_TRUE(WaitFor([this] { return rig.ctx.Comm().ComState() == comm::COM_READY; }, 60s));
    ReadTestRecord();
    FrmView& v = Open();
    v.Timer1().stop();
    auto ticks = [&](int count) {
        for (int i = 0; i < count; ++i) {
            Tick(v);
        }
    };
    ticks(40);
    const double silenceFrom = rig.ctx.Images.Mem1Data.TimeStamp;
    rig.FailNext(comm::CMD_READ_MEM1, 3); // the request and its two resends
    ticks(1);
    ASSERT_TRUE(rig.ctx.Comm().WDogPresente());
    ASSERT_TRUE(WaitFor([this] { return !rig.ctx.Comm().WDogPresente(); }, 60s));
    ticks(40);
    ASSERT_GT(v.LastSample, 60);
    Boxes no(support::vbNo);
    Click("OptRun(1)");
    Tick(v);

    // The fixture's point: replies whose first bytes alone make a line long enough to be
    // read as a reply.
    int pieces = 0;
    std::size_t whole = 0;
    for (const QByteArray& line : rig.tree.Read("BIN/RxTx.TXT").split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        const QByteArray bytes = QByteArray::fromHex(f.value(2).split('"').value(0));
        if (f.value(1) == "R" && bytes.size() >= 91 && bytes[3] == comm::CMD_READ_MEM1) {
            if (bytes.size() < quint8(bytes[2]) + 2) {
                ++pieces;
            } else {
                ++whole;
            }
        }
    }
    ASSERT_GT(pieces, 0);
    EXPECT_EQ(v.windowTitle(), "View 1.1 - [- - -]") << "no damaged line skipped";
    ASSERT_EQ(v.ViewSamples.size(), whole);
    int gaps = 0;
    for (std::size_t i = 1; i < v.ViewSamples.size(); ++i) {
        const double before = v.ViewSamples[i - 1].TimeStamp;
        const double after = v.ViewSamples[i].TimeStamp;
        if (after - before > viewer::GapMs) {
            ++gaps;
            EXPECT_LE(before, silenceFrom + 1) << "the gap starts where the ECU fell silent";
        }
    }
    EXPECT_EQ(gaps, 1);
}

// The log's line of a reply is stamped before it is appended and the sample at its decode
// after that: a slow disk (or a busy machine) between the two leaves a healthy recording's
// log whole all the same.
TEST_F(ViewerWindow, ASlowLogAppendIsNoIncompleteLog) {
    ASSERT_TRUE(WaitFor([this] { return rig.ctx.Comm().ComState() == comm::COM_READY; }, 60s));
    // Each live-data reply decoded 5 ms after its bytes were logged.
    struct SlowHost : comm::LinkHost {
        SlowHost(comm::LinkHost& host, testing_support::FakeTime& time) : h(host), t(time) {}
        bool DeveloperView() const override { return h.DeveloperView(); }
        void ParseMem1(const QByteArray& frame) override {
            t.Advance(5000);
            h.ParseMem1(frame);
        }
        void ParseMem2(const QByteArray& frame) override { h.ParseMem2(frame); }
        void ParseMem3(const QByteArray& frame) override { h.ParseMem3(frame); }
        void ParseSmplBnz(const QByteArray& f, int part) override { h.ParseSmplBnz(f, part); }
        void ParseSmplGas(const QByteArray& f, int part) override { h.ParseSmplGas(f, part); }
        void ClearSmplBnz() override { h.ClearSmplBnz(); }
        void ClearSmplGas() override { h.ClearSmplGas(); }
        void BreakHeard() override { h.BreakHeard(); }
        void StoreEmulaBlock(const QByteArray& frame) override { h.StoreEmulaBlock(frame); }
        comm::LinkHost& h;
        testing_support::FakeTime& t;
    };
    comm::LinkHost* host = rig.ctx.Comm().Host();
    ASSERT_TRUE(host);
    SlowHost slow(*host, rig.time);
    rig.ctx.Comm().Host(&slow);
    FrmView& v = Open();
    v.Timer1().stop();
    for (int i = 0; i < 20; ++i) {
        Tick(v);
    }
    Boxes no(support::vbNo);
    Click("OptRun(1)");
    Tick(v);
    rig.ctx.Comm().Host(host);
    EXPECT_EQ(no.texts, QStringList{"View|DO YOU WANT SAVE LAST DATA?"});
    EXPECT_EQ(v.ViewSamples.size(), 20u); // the ticks' records
    EXPECT_TRUE(Control("CmdSaveLogOsc").isEnabled());
}
