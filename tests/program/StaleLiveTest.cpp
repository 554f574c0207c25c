// Every display of the live record, on the whole program against the simulated ECU: it
// shows a good record, is empty once the ECU has left one try unanswered (while the link
// still tries on) and after OFFLINE, and shows the next good record again.

#include "common/SimProgram.h"
#include "common/Wait.h"
#include "link/ClsComm.h"
#include "sim/Faults.h"
#include "sim/Memory.h"
#include "support/Clock.h"
#include "ui/ControlLook.h"
#include "ui/Controls.h"

#include <QAction>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

// The quick timings but five resends: a try left unanswered is followed by 1.5 s of
// resends before the link gives up, three refreshes of the slowest display (500 ms).
const QByteArray PatientSetCom = "[SearchCom]\r\n 255 \r\n[Comport]\r\n1\r\n[NumResend]\r\n5\r\n"
                                 "[AttesaGlobale_usec]\r\n300000\r\n[Idle_usec]\r\n20000\r\n";

const QStringList DeveloperView = {"input \"KOLT5829\"", "key FrmLX735 Ctrl+Alt+Shift+X"};

// The control of that name in the main window or, as "Window.Control", in one of its
// dialogs; none while it is not there.
QWidget* Find(SimProgram& rig, const QString& path) {
    const qsizetype dot = path.indexOf('.');
    QWidget* owner = &rig.Window();
    if (dot >= 0) {
        owner = rig.Window().findChild<QWidget*>(path.left(dot));
        if (!owner) {
            return nullptr;
        }
    }
    return owner->findChild<QWidget*>(path.mid(dot + 1));
}

QString TextOf(SimProgram& rig, const QString& path) {
    QWidget* w = Find(rig, path);
    return w ? ui::Caption(w) : QStringLiteral("<none>");
}

// Every text box shows a value / none.
std::function<bool(SimProgram&)> AllTexts(QStringList paths, bool filled) {
    return [paths, filled](SimProgram& rig) {
        for (const QString& path : paths) {
            const QString text = TextOf(rig, path);
            if (text == "<none>" || text.trimmed().isEmpty() == filled) {
                return false;
            }
        }
        return true;
    };
}

// The marker stands / is hidden.
std::function<bool(SimProgram&)> Marker(QStringList paths, bool shown) {
    return [paths, shown](SimProgram& rig) {
        for (const QString& path : paths) {
            QWidget* w = Find(rig, path);
            if (!w || w->isHidden() == shown) {
                return false;
            }
        }
        return true;
    };
}

// The calibration's message ends with the engine's temperature against the limit.
bool CalibrationReading(SimProgram& rig) {
    return TextOf(rig, "LblCalMsg").contains(" < ");
}

// The Map's rpm-band lamp is lit.
bool InRpmBand(SimProgram& rig) {
    QWidget* lamp = Find(rig, "LblCalRpm");
    return lamp && ui::BackStyle(*lamp) == 1;
}

// Nothing to prepare; the calibration waits for the reducer to warm up; the engine turns
// within the ECU's map band (1500 to 2000 rpm) with the vacuum acquisition on.
void AsItIs(sim::Ecu&) {}
void ColdEngine(sim::Ecu& ecu) {
    ecu.Engine().reducerTempC = 20;
}
void InMapBand(sim::Ecu& ecu) {
    ecu.Engine().rpm = 1750;
    for (sim::Memory* m : {&ecu.Ram(), &ecu.Saved()}) {
        m->zone2[sim::kZ2Flags] = char(m->zone2[sim::kZ2Flags] | 0x10);
        m->zone3[sim::kZ3BandLow] = 15;
        m->zone3[sim::kZ3BandHigh] = 20;
    }
}

struct LiveDisplay {
    const char* name;
    std::function<void(sim::Ecu&)> prepare; // the ECU before the program starts
    QStringList open;
    std::function<bool(SimProgram&)> shown;
    std::function<bool(SimProgram&)> empty;
    QStringList reopen = {}; // once the port is chosen again after OFFLINE
};

void PrintTo(const LiveDisplay& d, std::ostream* os) {
    *os << d.name;
}

const QStringList GeneralBoxes = {"TxtRpm(0)",    "TxtRpm(1)",    "TxtTmpVap(0)",
                                  "TxtTmpGas(0)", "TxtLambda(0)", "TxtSupply"};
const QStringList LevelReadings = {"FrmLevelSetting.LblSensVal",
                                   "FrmLevelSetting.LblSensValNoFiltro"};
const QStringList InjectorTimes = {"FrmInjSet.TxtInjFuelGas(0)", "FrmInjSet.TxtInjFuelGas(3)"};
const QStringList CompMarkers = {"FrmCompensaTbl.PctGrdTemp", "FrmCompensaTbl.PctGrdTempRid",
                                 "FrmCompensaTbl.PctGrdPres", "FrmCompensaTbl.PctGrdSmag"};
const QStringList MapPoint = {"ShpInjTimeMap(0)", "ShpInjTimeShadowMap(0)"};

const LiveDisplay Displays[] = {
    {"GeneralPage", AsItIs, {}, AllTexts(GeneralBoxes, true), AllTexts(GeneralBoxes, false)},
    {"LevelDialog",
     AsItIs,
     {"tab SstMain 1", "click CmdTpyGLS", "until FrmLevelSetting.LblSensVal exists 1 60000"},
     AllTexts(LevelReadings, true),
     AllTexts(LevelReadings, false)},
    {"InjectorDialog",
     AsItIs,
     {"tab SstMain 1", "click CmdTpyInj", "until FrmInjSet.TxtInjFuelGas(0) exists 1 60000"},
     AllTexts(InjectorTimes, true),
     AllTexts(InjectorTimes, false)},
    {"LambdaMarker", AsItIs, DeveloperView + QStringList{"tab SstMain 4"},
     Marker({"PctGrdLambda"}, true), Marker({"PctGrdLambda"}, false)},
    {"CompensationMarkers", AsItIs,
     DeveloperView + QStringList{"tab SstMain 3", "until CmdTableComp enabled 1 60000",
                                 "click CmdTableComp",
                                 "until FrmCompensaTbl.PctGrdTemp exists 1 60000"},
     Marker(CompMarkers, true), Marker(CompMarkers, false)},
    {"ModelingPoint",
     AsItIs,
     {"tab SstMain 3"},
     Marker({"ShpInjTimeMod(0)"}, true),
     Marker({"ShpInjTimeMod(0)"}, false)},
    {"DeveloperMapPoint", AsItIs, DeveloperView + QStringList{"tab SstMain 5"},
     Marker(MapPoint, true), Marker(MapPoint, false)},
    {"DeveloperMapRpmBand", InMapBand,
     // The acquisition is taken only once zone 2 is read, which the vacuum box tells.
     QStringList{"until TxtVacuum visible 1 60000"} + DeveloperView +
         QStringList{"tab SstMain 5", "key ChkAbilAcqVacum Space"},
     InRpmBand, [](SimProgram& rig) { return !InRpmBand(rig); }},
    {"CalibrationReading",
     ColdEngine,
     {"tab SstMain 2", "until CmdCalStart enabled 1 60000", "click CmdCalStart"},
     CalibrationReading,
     [](SimProgram& rig) { return !CalibrationReading(rig); },
     // The link lost while it waits for the temperature ends the run: it is started again.
     {"click CmdCalStart"}},
};

class LiveRig {
protected:
    void StartWith(const LiveDisplay& d) {
        rig.StageProgram();
        rig.tree.Write("BIN/SetCom.ini", PatientSetCom);
        d.prepare(rig.ecu);
        rig.Prepare();
        rig.BuildProgram();
        rig.Start();
        Feed(d.open);
    }

    void Feed(const QStringList& lines) {
        for (const QString& line : lines) {
            rig.Feed(line);
        }
    }

    // Runs until the condition holds at a step of the simulated clock, also one inside a
    // wait of the program's own (the calibration's reads), and then does what follows at
    // that very step.
    bool SeenAtAStep(const std::function<bool()>& condition,
                     const std::function<void()>& then = nullptr) {
        const std::function<void()> pump = rig.time.onPump;
        bool seen = false;
        rig.time.onPump = [&] {
            pump();
            if (!seen && condition()) {
                seen = true;
                if (then) {
                    then();
                }
            }
        };
        const bool held = WaitFor([&] { return seen; }, 120s);
        rig.time.onPump = pump;
        return held;
    }

    std::string Trace() const { return rig.trace.join('\n').toStdString(); }

    SimProgram rig;
};

class StaleLive : public LiveRig, public ::testing::TestWithParam<LiveDisplay> {
protected:
    void SetUp() override { StartWith(GetParam()); }
};

TEST_P(StaleLive, EmptyWhileTheEcuIsSilentAndOffLineShownAgainWithTheNextRecord) {
    const LiveDisplay& d = GetParam();
    comm::ClsComm& link = rig.context->Comm();
    ASSERT_TRUE(SeenAtAStep([&] { return rig.ScriptIdle() && d.shown(rig); })) << Trace();

    // Silent: the display is empty while the link still tries on; the ECU answers the next
    // try.
    sim::Fault silence;
    silence.kind = sim::FaultKind::Silence;
    silence.count = sim::kForever;
    rig.ecu.AddFault(silence);
    bool linkUp = false;
    ASSERT_TRUE(SeenAtAStep([&] { return d.empty(rig); },
                            [&] {
                                linkUp = comm::HoldsPort(link.ComState());
                                rig.ecu.ClearFaults();
                            }))
        << "still shown while the ECU is silent";
    EXPECT_TRUE(linkUp) << "empty only once the link gave up";
    EXPECT_TRUE(SeenAtAStep([&] { return d.shown(rig); })) << "not shown again";

    // OFFLINE, then the port chosen again.
    rig.Feed("click MnuOffLine");
    EXPECT_TRUE(SeenAtAStep([&] { return d.empty(rig); })) << "still shown off-line";
    rig.Feed("click MnuDevCom(1)");
    if (!d.reopen.isEmpty()) {
        // A calibration the lost link ended takes Start once its abort is over.
        ASSERT_TRUE(SeenAtAStep([&] { return rig.context->TaraState == 0; }));
        Feed(d.reopen);
    }
    EXPECT_TRUE(SeenAtAStep([&] { return rig.ScriptIdle() && d.shown(rig); }))
        << "not shown once back on line\n"
        << Trace();
}

INSTANTIATE_TEST_SUITE_P(EveryDisplay, StaleLive, ::testing::ValuesIn(Displays),
                         [](const auto& info) { return std::string(info.param.name); });

// A dialog closed while a try waits for the silent ECU's reply (File > Load, cancelled)
// does not lengthen that wait: the link steps beneath dialogs, and the General page is
// empty at the try's own deadline.
class DialogInASilence : public LiveRig, public ::testing::Test {
protected:
    void SetUp() override { StartWith(Displays[0]); }
};

TEST_F(DialogInASilence, LeavesTheTrysWaitAsItWas) {
    const LiveDisplay& general = Displays[0];
    comm::ClsComm& link = rig.context->Comm();
    ASSERT_TRUE(SeenAtAStep([&] { return rig.ScriptIdle() && general.shown(rig); })) << Trace();

    sim::Fault silence;
    silence.kind = sim::FaultKind::Silence;
    silence.count = sim::kForever;
    rig.ecu.AddFault(silence);
    const double silentFrom = support::GetTimeUsec();
    double deadline = 0;
    ASSERT_TRUE(SeenAtAStep(
        [&] {
            return link.ComState() == comm::COM_WAIT_REPLY && link.RxNotBefore() > silentFrom &&
                   support::GetTimeUsec() > link.ReplyDeadline() - link.AttesaGlobale_usec() / 2;
        },
        [&] {
            deadline = link.ReplyDeadline();
            rig.Window().findChild<QAction*>("MnuFileLoadConf")->trigger();
        }));
    ASSERT_TRUE(SeenAtAStep([&] { return general.empty(rig); }));
    EXPECT_LE(support::GetTimeUsec(), deadline + 50e3) << "shown as live past the try's deadline";
}

} // namespace
