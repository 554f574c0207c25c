// The cable moved to another vehicle's ECU of the same firmware (or the ECU changed under
// a silence): nothing read from or edited for the first ECU reaches the second without the
// installer's Yes. Each case runs with the move made two ways: the port vanishing for a
// while (a cable pulled from the PC) and the port kept while the ECU stays silent once.

#include "CableMove.h"

#include "ui/CommonDialog.h"
#include "viewer/FrmView.h"

#include <QApplication>
#include <QFile>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace {

using namespace testing_support;
using namespace cable_move;
using namespace std::chrono_literals;

// Vehicle B on another engine: six cylinders (its rpm counts come at another rate) and a
// test record of its own.
void OtherEngine(sim::Memory& m) {
    OtherVehicle(m);
    m.zone3[sim::kZ3Cilindri] = 6;
    m.testRecord[0] = char(m.testRecord[0] ^ 0x5A);
}

// Nothing pending: the pages show B's values, nothing is written, the title drops the
// file name of A's save.
TEST_P(CableMove, WithNothingPendingThePagesShowTheOtherEcuAndNothingIsWritten) {
    const QString file = rig.tree.Path("a.var");
    Do({"tab SstMain 1", QStringLiteral("file \"%1\"").arg(file), "click MnuFileSaveConf"});
    ASSERT_TRUE(Title().contains("a.var")) << Title().toStdString();

    MoveCable(OtherVehicle);
    ASSERT_TRUE(WaitFor([&] { return Shown("CmbSwtchTemp") == "40"; }, 120s))
        << MoveName(GetParam());
    RunUntilSettled();
    EXPECT_EQ(Differs(rig.ecu.Ram(), ramAfterMove), "");
    EXPECT_EQ(Differs(rig.ecu.Saved(), savedAfterMove), "");
    EXPECT_FALSE(Title().contains("a.var")) << Title().toStdString();
    EXPECT_EQ(Questions(), 0);
}

// An edit pending when the cable moves: the installer is asked; No leaves B as it was in
// RAM and flash and shows its values; Yes writes the edited field alone onto B's record.
TEST_P(CableMove, APendingEditIsAskedAboutAndNoLeavesTheOtherEcuUntouched) {
    rig.Feed("answer No");
    ChooseTemperature("45");
    MoveCable(OtherVehicle);
    RunUntilSettled();
    EXPECT_EQ(Questions(), 1) << rig.trace.join('\n').toStdString();
    EXPECT_EQ(Differs(rig.ecu.Ram(), ramAfterMove), "") << MoveName(GetParam());
    EXPECT_EQ(Differs(rig.ecu.Saved(), savedAfterMove), "");
    EXPECT_EQ(Shown("CmbSwtchTemp"), "40");
}

TEST_P(CableMove, YesWritesOnlyTheEditedFieldsOntoTheOtherEcu) {
    rig.Feed("answer Yes");
    ChooseTemperature("45");
    MoveCable(OtherVehicle);
    RunUntilSettled();
    EXPECT_EQ(Questions(), 1) << rig.trace.join('\n').toStdString();
    sim::Memory expected = ramAfterMove;
    sim::PutU16(expected.zone3, sim::kZ3SwitchTemp, int(45 / sim::kTempC));
    EXPECT_EQ(Differs(rig.ecu.Ram(), expected), "") << MoveName(GetParam());
    ExpectNoWriteBeforeReread();
}

// The move during a zone-3 write's reply wait: the write is not sent again into B.
TEST_P(CableMove, AWriteCutByTheMoveIsNotResentIntoTheOtherEcu) {
    rig.Feed("answer No");
    ChooseTemperature("45");
    MoveCable(OtherVehicle, sim::CMD_WRT_MEM3);
    RunUntilSettled();
    EXPECT_EQ(Questions(), 1) << rig.trace.join('\n').toStdString();
    EXPECT_EQ(Differs(rig.ecu.Ram(), ramAfterMove), "") << MoveName(GetParam());
}

// The same ECU after a break: no question, the edit lands (also when the ECU changed
// over to gas meanwhile, which it does by itself).
TEST_P(CableMove, TheSameEcuAfterABreakTakesThePendingEditWithoutAQuestion) {
    const std::function<void(sim::Memory&)> changes[] = {
        nullptr,
        [](sim::Memory& m) {
            m.zone2[sim::kZ2FuelState] = char(sim::kFuelGas);
            for (int c = 0; c < 4; ++c) {
                m.zone3[sim::kZ3CylState + 7 - c] = 3; // on gas
            }
        },
    };
    for (const auto& change : changes) {
        ChooseTemperature(change ? "50" : "45");
        MoveCable(change);
        RunUntilSettled();
        EXPECT_EQ(Questions(), 0) << rig.trace.join('\n').toStdString();
        EXPECT_EQ(sim::GetU16(rig.ecu.Ram().zone3, sim::kZ3SwitchTemp),
                  int((change ? 50 : 45) / sim::kTempC))
            << MoveName(GetParam());
    }
}

// A cylinder count written, then lost by the same ECU (back from its flash at the break) while
// the set-up step armed for it is still switching the new cylinder on: no cylinder is left on
// beyond the count the ECU holds, whatever the installer answers.
TEST_P(CableMove, ACountTheEcuLostLeavesNoCylinderOnBeyondItsCount) {
    sim::EngineState& engine = rig.ecu.Engine();
    engine.key = true;
    engine.rpm = 800;
    engine.reducerTempC = 50;
    rig.ecu.Ram().zone2[sim::kZ2ModeReq] = char(sim::kFuelGas);
    rig.ecu.Saved().zone2[sim::kZ2ModeReq] = char(sim::kFuelGas);
    ASSERT_TRUE(
        WaitFor([&] { return rig.context->Images.Mem2Data.FuelState == sim::kFuelGas; }, 120s));
    rig.Feed("answer Yes");
    Do({"tab SstMain 1", "choose CmbSwtchCilindri \"5\""});
    ASSERT_TRUE(WaitFor([&] { return rig.ecu.Ram().zone3[sim::kZ3Cilindri] == 5; }, 120s));
    MoveCable([this](sim::Memory& m) { m = rig.ecu.Saved(); });
    RunUntilSettled();
    const QByteArray& zone3 = rig.ecu.Ram().zone3;
    ASSERT_EQ(int(zone3[sim::kZ3Cilindri]), 4) << MoveName(GetParam());
    for (int cyl = 4; cyl < 8; ++cyl) {
        EXPECT_EQ(int(zone3[sim::kZ3CylState + 7 - cyl]), 0) << "cylinder " << cyl + 1 << " on";
    }
}

// A Save right after the move, before B's blocks are read again (B refuses a table's
// read for a while), saves nothing and names the block; once read, B's blocks are saved.
TEST_P(CableMove, ASaveBeforeTheReadAgainIsRefusedAndAfterItHoldsTheOtherEcu) {
    sim::Fault refuse;
    refuse.kind = sim::FaultKind::Status;
    refuse.command = sim::CMD_READ_COMP_GAS_TEMP;
    refuse.count = sim::kForever;
    MoveCable([&](sim::Memory& m) {
        OtherVehicle(m);
        rig.ecu.AddFault(refuse);
    });
    ASSERT_TRUE(WaitFor([&] { return rig.context->Images.Break.checking; }, 120s));
    const QString mixed = rig.tree.Path("mixed.var");
    Do({QStringLiteral("file \"%1\"").arg(mixed), "click MnuFileSaveConf"});
    const QStringList refusal = rig.trace.filter("being read again");
    ASSERT_EQ(refusal.size(), 1) << MoveName(GetParam());
    EXPECT_TRUE(refusal.first().contains("Gas temperature compensation"));
    EXPECT_FALSE(QFile::exists(mixed));

    rig.ecu.ClearFaults();
    RunUntilSettled();
    const QString file = rig.tree.Path("b.var");
    Do({QStringLiteral("file \"%1\"").arg(file), "click MnuFileSaveConf"});
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.contains(ramAfterMove.compGasTemp.toHex().toUpper())) << text.toStdString();
    EXPECT_TRUE(text.contains(ramAfterMove.zone3.left(4).toHex().toUpper()));
}

// The move while the save dialog stands: the name is given once B's zone 3 is in and a
// table is still to come. The file is no mix of A's blocks and B's.
TEST_P(CableMove, ASaveWhoseDialogStoodAcrossTheMoveIsRefused) {
    sim::Fault refuse;
    refuse.kind = sim::FaultKind::Status;
    refuse.command = sim::CMD_READ_COMP_GAS_TEMP;
    refuse.count = sim::kForever;
    const QString mixed = rig.tree.Path("mixed.var");
    const ecudata::BreakCheck& check = rig.context->Images.Break;
    const ui::ScopedFileDialogHandler dialog([&](QWidget*, const ui::FileDialogRequest&) {
        MoveCable([&](sim::Memory& m) {
            OtherVehicle(m);
            rig.ecu.AddFault(refuse);
        });
        EXPECT_TRUE(WaitFor(
            [&] { return check.checking && !check.stale[std::size_t(ecudata::EditBlock::Mem3)]; },
            120s));
        return mixed;
    });
    Do({"click MnuFileSaveConf"});
    EXPECT_EQ(rig.trace.filter("being read again").size(), 1) << MoveName(GetParam()) << "\n"
                                                              << rig.trace.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(mixed));
}

// An edit pending and the move while the save dialog stands, B read again whole before the
// name is given: the file would hold B's values with the edit made for A, so nothing is
// saved until the question about the edit is answered, and the question then comes.
TEST_P(CableMove, ASaveWhoseDialogStoodUntilTheQuestionIsRefused) {
    ChooseTemperature("45");
    const QString mixed = rig.tree.Path("mixed.var");
    const ecudata::BreakCheck& check = rig.context->Images.Break;
    const ui::ScopedFileDialogHandler dialog([&](QWidget*, const ui::FileDialogRequest&) {
        MoveCable(OtherVehicle);
        EXPECT_TRUE(WaitFor([&] { return check.checking && check.asking; }, 120s));
        return mixed;
    });
    rig.Feed("answer OK");
    rig.Feed("answer No");
    Do({"click MnuFileSaveConf"});
    RunUntilSettled();
    const QStringList refusal = rig.trace.filter("answer the question about your pending");
    EXPECT_EQ(refusal.size(), 1) << MoveName(GetParam()) << "\n"
                                 << rig.trace.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(mixed));
    EXPECT_EQ(rig.trace.filter("pending changes into it?").size(), 1);
    EXPECT_EQ(Differs(rig.ecu.Ram(), ramAfterMove), "");
    EXPECT_EQ(Shown("CmbSwtchTemp"), "40");
}

// The move while the save dialog stands, the ECU answering read again whole and compared
// before the name is given: B's settings are not saved under the name given for A's, and
// the installer is told why; the same ECU's are saved as without the break.
TEST_P(CableMove, ASaveWhoseDialogStoodWhileAnotherEcuWasComparedSavesNothing) {
    const struct {
        const char* name;
        std::function<void(sim::Memory&)> change;
        bool saved;
    } cases[] = {
        {"another ECU", OtherVehicle, false},
        {"the same ECU", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = rig.tree.Path(QStringLiteral("%1.var").arg(c.saved));
        const ui::ScopedFileDialogHandler dialog([&](QWidget*, const ui::FileDialogRequest&) {
            const ecudata::BreakCheck& check = rig.context->Images.Break;
            const quint64 breaks = check.serial;
            MoveCable(c.change);
            EXPECT_TRUE(WaitFor(
                [&] {
                    return check.serial > breaks && rig.context->Requests.FirmwareOk &&
                           !check.checking;
                },
                120s));
            return file;
        });
        const qsizetype told = rig.trace.filter("while the file dialog stood").size();
        Do({"click MnuFileSaveConf"});
        EXPECT_EQ(QFile::exists(file), c.saved) << MoveName(GetParam());
        EXPECT_EQ(rig.trace.filter("while the file dialog stood").size() - told, c.saved ? 0 : 1)
            << rig.trace.join('\n').toStdString();
    }
}

// A close while B is being read again waits for the comparison: the installer is asked
// about B, not told of a lost link, and No ends the program with B as it was.
TEST_P(CableMove, ACloseWhileTheEcuIsReadAgainAsksAboutTheOtherEcuFirst) {
    ChooseTemperature("45");
    MoveCable(OtherVehicle);
    ASSERT_TRUE(WaitFor([&] { return rig.context->Images.Break.checking; }, 120s));
    rig.Feed("answer No");
    rig.Feed("close");
    ASSERT_TRUE(WaitFor([&] { return rig.context->QuitRequest; }, 120s))
        << MoveName(GetParam()) << "\n"
        << rig.trace.join('\n').toStdString();
    RunFor(3s);
    EXPECT_EQ(Questions(), 1) << rig.trace.join('\n').toStdString();
    EXPECT_TRUE(rig.trace.filter("not yet written").isEmpty());
    EXPECT_EQ(Differs(rig.ecu.Ram(), ramAfterMove), "");
    EXPECT_EQ(Differs(rig.ecu.Saved(), savedAfterMove), "");
}

// A parameter file whose send the move cuts is not sent on into B without a Yes.
TEST_P(CableMove, AQueuedFileCutByTheMoveIsAskedAbout) {
    const QString file = rig.tree.Path("LNG/Default.Xar");
    // Sent again? Yes (the file stays queued); then the question after the move: No.
    rig.Feed("answer Yes");
    rig.Feed(QStringLiteral("file \"%1\"").arg(file));
    rig.Feed("click MnuFileLoadConf");
    MoveCable(OtherVehicle, sim::CMD_WRT_MEM3);
    ASSERT_TRUE(
        WaitFor([&] { return !rig.trace.filter("not loaded completely").isEmpty(); }, 120s));
    rig.Feed("answer No");
    RunUntilSettled();
    ASSERT_EQ(Questions(), 1) << rig.trace.join('\n').toStdString();
    EXPECT_TRUE(rig.trace.filter("holds other settings").first().contains("Default.Xar"));
    EXPECT_EQ(Differs(rig.ecu.Ram(), ramAfterMove), "") << MoveName(GetParam());
    EXPECT_TRUE(rig.context->ParamFilePending.isEmpty());
}

// File > Load chosen while A was read and the cable already on B, silent; OFFLINE, and the port
// chosen again before the stopped link took the file in: the file was meant for A, and nothing
// is left to compare B with, so it goes nowhere and is told as unsent, whichever came first.
TEST_P(CableMove, AFileQueuedForTheFirstEcuDoesNotGoOutAfterOffLineAndAPortChosenAgain) {
    ArmMove(OtherVehicle, sim::kAnyCommand, 20e6);
    ASSERT_TRUE(WaitFor([&] { return moved; }, 120s));
    Do({QStringLiteral("file \"%1\"").arg(rig.tree.Path("LNG/Default.Xar")),
        "click MnuFileLoadConf", "click MnuOffLine"});
    ASSERT_TRUE(WaitFor([&] { return rig.context->OffLineMode; }, 120s));
    Do({"click MnuDevCom(1)"});
    ASSERT_TRUE(WaitFor([&] { return !NothingAnswers(); }, 120s));
    ASSERT_TRUE(WaitFor([&] { return rig.context->ParamFilePending.isEmpty(); }, 120s));
    RunUntilSettled();
    EXPECT_EQ(Differs(rig.ecu.Ram(), ramAfterMove), "") << MoveName(GetParam()) << "\n"
                                                        << rig.trace.join('\n').toStdString();
    EXPECT_EQ(Differs(rig.ecu.Saved(), savedAfterMove), "");
    EXPECT_EQ(rig.trace.filter("Default.Xar was loaded off-line only").size(), 1)
        << rig.trace.join('\n').toStdString();
}

class CableMoveShippedTimings : public CableMove {
protected:
    bool ShippedTimings() const override { return true; }
};

// File > Load, the cable moved after A took zone 3, no ECU on it for half a minute, then B:
// whether the file goes again is asked once, once B answers and is identified, never while
// nothing answers. Yes, and Yes to writing it into B after the comparison, sends it into B.
// (The question came back at every 8th tick while nothing answered: the write's try left
// unanswered begins a break that only a reply ends, so the ECU stayed identified, writes went
// on and the file was sent again, each block refused at once.)
TEST_P(CableMoveShippedTimings, AFileCutByALongMoveIsAskedAboutOnceTheNextEcuIsIdentified) {
    rig.Feed("answer Yes");
    rig.Feed("answer Yes");
    rig.Feed(QStringLiteral("file \"%1\"").arg(rig.tree.Path("LNG/Default.Xar")));
    rig.Feed("click MnuFileLoadConf");
    ArmMove(OtherVehicle, sim::CMD_WRITE_COMP_GAS_TEMP, 30e6);
    ASSERT_TRUE(WaitFor([&] { return moved; }, 120s));
    const double movedUsec = rig.time.NowUsec();
    ASSERT_TRUE(WaitFor([&] { return !NothingAnswers(); }, 120s));
    ASSERT_TRUE(WaitFor([&] { return rig.context->ParamFilePending.isEmpty(); }, 300s))
        << MoveName(GetParam()) << "\n"
        << rig.trace.join('\n').toStdString();
    RunUntilSettled();
    const QStringList asked = rig.trace.filter("not loaded completely");
    ASSERT_EQ(asked.size(), 1) << MoveName(GetParam()) << "\n"
                               << rig.trace.join('\n').toStdString();
    EXPECT_GE(asked.front().section(' ', 0, 0).toDouble(), movedUsec + 30e6);
    EXPECT_EQ(Questions(), 1) << rig.trace.join('\n').toStdString();
    EXPECT_TRUE(Title().contains("Default.Xar")) << Title().toStdString();
    EXPECT_TRUE(rig.ecu.CommandLog().mid(movedAt).contains(sim::CMD_WRITE_COMP_GAS_TEMP));
}

// The viewer records (the poll stands still meanwhile) when the cable moves: with the same
// ECU after the break the recording goes on; with another ECU, or one whose test record
// cannot be read, it ends at the break and says so, and shows no record of the ECU
// answering after it (decoded with the first ECU's rpm constant, B's 3000 rpm read 4500).
TEST_P(CableMove, ARecordingAcrossTheMoveGoesOnOnlyWithTheSameEcu) {
    sim::Fault refuse;
    refuse.kind = sim::FaultKind::Status;
    refuse.command = sim::CMD_READ_DCOL_FL;
    refuse.count = sim::kForever;
    const struct {
        const char* name;
        std::function<void(sim::Memory&)> change;
        const char* told; // "": none, the recording goes on
    } cases[] = {
        {"the same ECU", nullptr, ""},
        {"a test record that cannot be read", [&](sim::Memory&) { rig.ecu.AddFault(refuse); },
         "cannot be read"},
        {"another ECU", OtherEngine, "another test record"},
    };
    rig.ecu.Engine().rpm = 3000;
    Do({"input \"KOLT5829\"", "key FrmLX735 Ctrl+Alt+Shift+W"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Inside the viewer's modal loop: the move once it has recorded a while; Stop after
        // 100 records past the move unless the recording ended by itself; the samples it
        // shows once stopped; the close.
        bool armed = false;
        bool stopped = false;
        bool ended = false;
        int records = 0;
        int last = -1;
        double movedMs = 0;
        viewer::Samples shown;
        onStep = [&] {
            auto* view = dynamic_cast<viewer::FrmView*>(QApplication::activeModalWidget());
            if (!view || ended) {
                return;
            }
            if (!armed) {
                if (view->Recording() && view->LastSample >= 20) {
                    armed = true;
                    ArmMove(c.change, sim::CMD_READ_MEM1);
                }
                return;
            }
            if (!moved) {
                return;
            }
            movedMs = movedMs > 0 ? movedMs : rig.time.NowUsec() / 1000;
            if (view->Recording()) {
                records += view->LastSample != last ? 1 : 0;
                last = view->LastSample;
                if (records > 100 && !stopped) {
                    stopped = true;
                    view->findChild<QRadioButton*>("OptRun(1)")->setChecked(true);
                }
            } else if (!view->StopRequest) {
                ended = true;
                shown = view->ViewSamples;
                view->close();
            }
        };
        const qsizetype told = rig.trace.filter("during the recording").size();
        rig.Feed("click CmdView");
        const bool closed = WaitFor([&] { return ended; }, 600s);
        onStep = nullptr;
        ASSERT_TRUE(closed) << MoveName(GetParam()) << "\n" << rig.trace.join('\n').toStdString();
        const QStringList boxes = rig.trace.filter("during the recording").mid(told);
        const bool goesOn = QString(c.told).isEmpty();
        EXPECT_EQ(stopped, goesOn) << MoveName(GetParam());
        if (goesOn) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
            EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                                    [&](const auto& s) { return s.TimeStamp > movedMs + 1000; }));
        } else {
            EXPECT_EQ(boxes.size(), 1) << rig.trace.join('\n').toStdString();
            EXPECT_TRUE(boxes.size() == 1 && boxes.front().contains(c.told))
                << boxes.join('\n').toStdString();
        }
        EXPECT_FALSE(shown.empty());
        const auto misread = std::count_if(shown.begin(), shown.end(), [](const auto& sample) {
            return std::abs(sample.Rpm - 3000) > 30;
        });
        EXPECT_EQ(misread, 0) << "samples not at 3000 rpm";
        rig.ecu.ClearFaults();
        RunUntilSettled();
    }
}

// A calibration under way when the cable moves ends, and puts none of the first ECU's
// backup (its correction table) into the second.
TEST_P(CableMove, ACalibrationAcrossTheMovePutsNothingOfTheFirstEcuBack) {
    rig.Feed("answer No");
    Do({"tab SstMain 2", "until CmdCalStart enabled 1 60000", "click CmdCalStart",
        "until CmdCalCancel enabled 1 60000"});
    ASSERT_NE(rig.context->TaraState, 0);
    MoveCable(OtherVehicle);
    Do({"click CmdCalCancel", "click CmdCalCancel"});
    ASSERT_TRUE(WaitFor([&] { return rig.context->TaraState == 0 && Settled(); }, 120s))
        << rig.trace.join('\n').toStdString();
    RunFor(5s);
    EXPECT_EQ(rig.ecu.Ram().correction.toHex().toStdString(),
              ramAfterMove.correction.toHex().toStdString())
        << MoveName(GetParam());
    EXPECT_EQ(rig.ecu.Saved().correction.toHex().toStdString(),
              savedAfterMove.correction.toHex().toStdString());
}

// The move during the reply wait of a cancelled calibration's put-back: the first ECU's
// correction table is not sent again into the second.
TEST_P(CableMove, APutBackCutByTheMoveIsNotResentIntoTheOtherEcu) {
    rig.Feed("answer No");
    Do({"tab SstMain 2", "until CmdCalStart enabled 1 60000", "click CmdCalStart",
        "until CmdCalCancel enabled 1 60000"});
    ASSERT_NE(rig.context->TaraState, 0);
    rig.Feed("click CmdCalCancel");
    rig.Feed("click CmdCalCancel");
    MoveCable(OtherVehicle, sim::CMD_WRT_TBL_COR);
    ASSERT_TRUE(WaitFor([&] { return rig.context->TaraState == 0 && Settled(); }, 120s))
        << rig.trace.join('\n').toStdString();
    RunFor(5s);
    EXPECT_EQ(rig.ecu.Ram().correction.toHex().toStdString(),
              ramAfterMove.correction.toHex().toStdString())
        << MoveName(GetParam());
}

// A calibration left running over OFFLINE, the cable moved meanwhile, then the port chosen
// twice (the second break before the first one's check settles): the ECU answering stays
// unknown through both, so the run puts none of the first ECU's table into it, nor the lambda
// emulation it switched off, and says so.
TEST_P(CableMove, ACalibrationBackFromOffLineThroughTwoBreaksPutsNothingBack) {
    // The first ECU's lambda emulation on (as the installer had set it): the run switches it
    // off at its start.
    Do({"input \"KOLT5829\"", "key FrmLX735 Ctrl+Alt+Shift+X", "tab SstMain 4",
        "until CmbAbilEmula enabled 1 60000", "choose CmbAbilEmula 1"});
    ASSERT_TRUE(
        WaitFor([&] { return Settled() && (rig.ecu.Ram().zone2[sim::kZ2Flags] & 2); }, 120s));
    Do({"tab SstMain 2", "until CmdCalStart enabled 1 60000", "click CmdCalStart",
        "until CmdCalCancel enabled 1 60000"});
    ASSERT_NE(rig.context->TaraState, 0);
    ASSERT_TRUE(WaitFor([&] { return !(rig.ecu.Ram().zone2[sim::kZ2Flags] & 2); }, 120s));
    rig.Feed("answer No");
    Do({"click MnuOffLine", "until TxtStatusBar(1) text \"COM STOP\" 60000"});
    rig.Feed("click MnuDevCom(1)");
    MoveCable(OtherVehicle);
    const ecudata::BreakCheck& check = rig.context->Images.Break;
    ASSERT_TRUE(WaitFor(
        [&] { return check.checking && check.fromEcu[std::size_t(ecudata::EditBlock::Mem2)]; },
        120s));
    Do({"click MnuDevCom(1)", "click CmdCalCancel", "click CmdCalCancel"});
    ASSERT_TRUE(WaitFor([&] { return rig.context->TaraState == 0 && Settled(); }, 120s))
        << rig.trace.join('\n').toStdString();
    RunFor(5s);
    EXPECT_EQ(rig.ecu.Ram().correction.toHex().toStdString(),
              ramAfterMove.correction.toHex().toStdString())
        << MoveName(GetParam());
    const QStringList told = rig.trace.filter("may not be the one the calibration started on");
    ASSERT_EQ(told.size(), 1) << rig.trace.join('\n').toStdString();
    EXPECT_TRUE(told.front().contains("the lambda emulation the calibration switched off"));
}

// A calibration started on B while the check of the move is under way, then the cable moved
// back to A: what the run backs up is B's once B has been compared, and a put-back of it
// never goes into A.
TEST_P(CableMove, ACalibrationStartedWhileAMoveIsCheckedPutsNothingOfItIntoTheFirstEcu) {
    const sim::Memory first = rig.ecu.Ram();
    rig.Feed("answer No");
    Do({"tab SstMain 2", "until CmdCalStart enabled 1 60000"});
    MoveCable(OtherVehicle);
    const ecudata::BreakCheck& check = rig.context->Images.Break;
    ASSERT_TRUE(WaitFor([&] { return check.checking; }, 120s));
    rig.Feed("click CmdCalStart");
    // The run's start puts the ECU in slave mode once it has taken its backup.
    ASSERT_TRUE(WaitFor(
        [&] { return rig.ecu.CommandLog().mid(movedAt).contains(sim::CMD_SET_ECU_SLAVE); }, 120s))
        << rig.trace.join('\n').toStdString();
    MoveCable([&](sim::Memory& m) {
        m.zone3 = first.zone3;
        m.compGasTemp = first.compGasTemp;
        m.correction = first.correction;
    });
    Do({"click CmdCalCancel", "click CmdCalCancel"});
    ASSERT_TRUE(WaitFor([&] { return rig.context->TaraState == 0 && Settled(); }, 120s))
        << rig.trace.join('\n').toStdString();
    RunFor(5s);
    EXPECT_EQ(rig.ecu.Ram().correction.toHex().toStdString(),
              first.correction.toHex().toStdString())
        << MoveName(GetParam());
}

std::string MoveParamName(const ::testing::TestParamInfo<Move>& info) {
    return info.param == Move::PortVanishes ? "PortVanishes" : "SilenceOnce";
}

INSTANTIATE_TEST_SUITE_P(BothWays, CableMove,
                         ::testing::Values(Move::PortVanishes, Move::SilenceOnce), MoveParamName);
INSTANTIATE_TEST_SUITE_P(BothWays, CableMoveShippedTimings,
                         ::testing::Values(Move::PortVanishes, Move::SilenceOnce), MoveParamName);

} // namespace
