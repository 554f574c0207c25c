// The acts that change the ECU beyond its settings, across a move of the cable from A to B:
// the error list's clear, the Map page's sample cancels and a calibration's put-back. Made
// for A, none reaches B: B keeps its errors, samples, fuel request and mode, and the
// installer is told what was not done.

#include "CableMove.h"

#include "ecudata/EcuErrorTexts.h"
#include "sim/Ecu.h"

#include <QTableWidget>

#include <algorithm>
#include <string>

namespace {

using namespace cable_move;

// B's own errors (5 and 7, the first set) and map samples.
const QList<sim::Sample> BPetrolSamples{{400, 300}, {500, 450}};
const QList<sim::Sample> BGasSamples{{420, 300}};

std::string Text(const QList<sim::Sample>& samples) {
    std::string text;
    for (const sim::Sample& s : samples) {
        text += std::to_string(s.time) + "/" + std::to_string(s.pressure) + " ";
    }
    return text;
}

class ActsAcrossMove : public CableMove {
protected:
    static QByteArray BErrors() {
        QByteArray errors(sim::kErrorBytes, '\0');
        errors[5] = 1;
        errors[7] = 2;
        return errors;
    }

    // Vehicle B with errors and map samples of its own.
    std::function<void(sim::Memory&)> OtherVehicleWithHistory() {
        return [this](sim::Memory& m) {
            OtherVehicle(m);
            rig.ecu.ErrorBytes() = BErrors();
            rig.ecu.Samples(sim::Fuel::Petrol) = BPetrolSamples;
            rig.ecu.Samples(sim::Fuel::Gas) = BGasSamples;
        };
    }

    // A's error "injector 4 short circuit" read and shown in the error list.
    void ShowAErrors() {
        rig.ecu.ErrorBytes()[3] = 1;
        ASSERT_TRUE(WaitFor([&] { return rig.context->Comm().ErrInj(3) == 1; }, 120s));
        Do({"click CmdErrInj", "until FrmErrEcu visible 1 60000"});
    }

    // The first set's state the error list shows in the row (code) given.
    QString ErrorShown(int row) {
        const QWidget* list = rig.Window().findChild<QWidget*>("FrmErrEcu");
        const QTableWidget* grid = list ? list->findChild<QTableWidget*>("MSFlexGrid1") : nullptr;
        const QTableWidgetItem* item = grid ? grid->item(row, 1) : nullptr;
        return item ? item->text() : QString();
    }

    // How the list shows the code's first-set state.
    QString State(int code, int state) const {
        return ecudata::GetErrEcuSubText(rig.context->Texts.EcuErrorTexts, code, quint8(state));
    }

    // B as it was when the cable reached it, in RAM and flash, errors and samples.
    void ExpectBUntouched() {
        EXPECT_EQ(Differs(rig.ecu.Ram(), ramAfterMove), "") << MoveName(GetParam());
        EXPECT_EQ(Differs(rig.ecu.Saved(), savedAfterMove), "");
        EXPECT_EQ(rig.ecu.ErrorBytes().toHex().toStdString(), BErrors().toHex().toStdString());
        EXPECT_EQ(Text(rig.ecu.Samples(sim::Fuel::Petrol)), Text(BPetrolSamples));
        EXPECT_EQ(Text(rig.ecu.Samples(sim::Fuel::Gas)), Text(BGasSamples));
    }

    QStringList Told(const QString& text) const { return rig.trace.filter(text); }
};

// The clear meets the move: its resend would reach B. It is not sent again; once B is known
// to be another ECU the clear is dropped and the installer told.
TEST_P(ActsAcrossMove, TheErrorClearCutByTheMoveDoesNotReachTheOtherEcu) {
    ShowAErrors();
    rig.Feed("click FrmErrEcu.CmdErrInjCanc");
    MoveCable(OtherVehicleWithHistory(), sim::CMD_CANC_ERR);
    RunUntilSettled();
    RunFor(10s); // an error read
    ExpectBUntouched();
    EXPECT_EQ(Told("Clear of the ECU's errors").size(), 1) << rig.trace.join('\n').toStdString();
}

// Clear pressed after B began answering: the list shows nothing of A's by then, nothing of
// B is cleared, and B's errors show once read from B.
TEST_P(ActsAcrossMove, TheErrorListShowsNothingOfTheFirstEcuAndItsClearKeepsTheOther) {
    ShowAErrors();
    MoveCable(OtherVehicleWithHistory());
    ASSERT_TRUE(WaitFor([&] { return rig.context->Images.Break.checking; }, 120s));
    RunFor(3s);
    EXPECT_EQ(ErrorShown(3), State(3, 0)) << MoveName(GetParam());
    Do({"click FrmErrEcu.CmdErrInjCanc"});
    RunUntilSettled();
    ASSERT_TRUE(WaitFor(
        [&] { return rig.context->Comm().ErrInj(5) == 1 && rig.context->Comm().ErrInj(7) == 2; },
        120s));
    ExpectBUntouched();
    ASSERT_TRUE(WaitFor([&] { return ErrorShown(5) == State(5, 1); }, 120s)) << "B's, once read";
    EXPECT_EQ(ErrorShown(3), State(3, 0));
}

// A band change made for A: the installer's No drops the band and the sample cancels.
TEST_P(ActsAcrossMove, ABandChangeAnsweredNoKeepsTheOtherEcusSamples) {
    rig.Feed("answer No");
    Do({"input \"KOLT5829\"", "key FrmLX735 Ctrl+Alt+Shift+X", "until CmbShoRpm exists 1 60000",
        "tab SstMain 5", "until CmbShoRpm enabled 1 60000"});
    // The move meets the first request after the choice (the page waits a while after it).
    rig.Feed("choose CmbShoRpm 2");
    MoveCable(OtherVehicleWithHistory());
    RunUntilSettled();
    EXPECT_EQ(Questions(), 1) << rig.trace.join('\n').toStdString();
    ExpectBUntouched();
    const QStringList told = Told("Not sent to the ECU answering");
    ASSERT_EQ(told.size(), 1) << rig.trace.join('\n').toStdString();
    EXPECT_TRUE(told.front().contains("petrol map samples"));
    EXPECT_TRUE(told.front().contains("gas map samples"));
}

// "Clear petrol samples" meets the move: no question (nothing pending), nothing cleared in B.
TEST_P(ActsAcrossMove, ClearPetrolSamplesCutByTheMoveKeepsTheOtherEcusSamples) {
    Do({"tab SstMain 5"});
    rig.Feed("click CmdMapClrPet");
    MoveCable(OtherVehicleWithHistory(), sim::CMD_CANC_SMPL_BNZ);
    RunUntilSettled();
    EXPECT_EQ(Questions(), 0);
    ExpectBUntouched();
    const QStringList told = Told("Not sent to the ECU answering");
    ASSERT_EQ(told.size(), 1) << rig.trace.join('\n').toStdString();
    EXPECT_TRUE(told.front().contains("petrol map samples"));
    EXPECT_FALSE(told.front().contains("gas map samples"));
}

// A calibration cut by the move: B on gas in run mode is put in no mode and keeps its fuel
// request; the box names all that was not put back.
TEST_P(ActsAcrossMove, ACalibrationCutByTheMoveLeavesTheOtherEcusFuelAndMode) {
    rig.Feed("answer No");
    Do({"tab SstMain 2", "until CmdCalStart enabled 1 60000", "click CmdCalStart",
        "until CmdCalCancel enabled 1 60000"});
    ASSERT_TRUE(WaitFor([&] { return rig.ecu.Mode() == sim::EcuMode::Slave; }, 120s));
    MoveCable([&](sim::Memory& m) {
        OtherVehicle(m);
        m.zone2[sim::kZ2ModeReq] = char(sim::kFuelGas);
        m.zone2[sim::kZ2FuelState] = char(sim::kFuelGas);
        rig.ecu.SetMode(sim::EcuMode::Run);
    });
    Do({"click CmdCalCancel", "click CmdCalCancel"});
    ASSERT_TRUE(WaitFor([&] { return rig.context->TaraState == 0 && Settled(); }, 120s))
        << rig.trace.join('\n').toStdString();
    RunFor(5s);
    EXPECT_EQ(Differs(rig.ecu.Ram(), ramAfterMove), "") << MoveName(GetParam());
    EXPECT_EQ(Differs(rig.ecu.Saved(), savedAfterMove), "");
    EXPECT_EQ(rig.ecu.Ram().zone2[sim::kZ2ModeReq], char(sim::kFuelGas));
    EXPECT_EQ(rig.ecu.Mode(), sim::EcuMode::Run);
    const QList<quint8> since = rig.ecu.CommandLog().mid(movedAt);
    EXPECT_FALSE(since.contains(sim::CMD_SET_ECU_SLAVE));
    EXPECT_FALSE(since.contains(sim::CMD_SET_ECU_RUN));
    EXPECT_FALSE(std::any_of(since.begin(), since.end(), IsWrite));
    const QStringList told = Told("may not be the one the calibration started on");
    ASSERT_EQ(told.size(), 1) << rig.trace.join('\n').toStdString();
    for (const char* named : {"correction table", "fuel requested", "run mode"}) {
        EXPECT_TRUE(told.front().contains(named)) << named;
    }
}

// The fuel switch asked on the General page as the cable moves: held as a write, then dropped
// for B (on gas, it stays so) and told.
TEST_P(ActsAcrossMove, AFuelSwitchAskedForTheFirstEcuIsNotMadeInTheOther) {
    sim::EngineState& engine = rig.ecu.Engine();
    engine.key = true;
    engine.rpm = 800;
    engine.reducerTempC = 50;
    ASSERT_TRUE(WaitFor([&] { return rig.context->Images.Mem1Data.StatusKey == 1; }, 120s));
    ArmMove([&](sim::Memory& m) {
        OtherVehicleWithHistory()(m);
        m.zone2[sim::kZ2ModeReq] = char(sim::kFuelGas);
        m.zone2[sim::kZ2FuelState] = char(sim::kFuelGas);
    });
    Do({"tab SstMain 0", "click ImgLogo"});
    ASSERT_TRUE(WaitFor([&] { return moved; }, 120s));
    RunUntilSettled();
    RunFor(10s); // the fuel switch's tick
    ExpectBUntouched();
    EXPECT_EQ(rig.ecu.Ram().zone2[sim::kZ2ModeReq], char(sim::kFuelGas)) << MoveName(GetParam());
    EXPECT_EQ(rig.ecu.FuelState(), sim::kFuelGas);
    const QList<quint8> since = rig.ecu.CommandLog().mid(movedAt);
    EXPECT_FALSE(since.contains(sim::CMD_SET_ECU_SLAVE));
    EXPECT_FALSE(std::any_of(since.begin(), since.end(), IsWrite));
    const QStringList told = Told("Not sent to the ECU answering");
    ASSERT_EQ(told.size(), 1) << rig.trace.join('\n').toStdString();
    EXPECT_TRUE(told.front().contains("Switch between petrol and gas"));
}

INSTANTIATE_TEST_SUITE_P(BothWays, ActsAcrossMove,
                         ::testing::Values(Move::PortVanishes, Move::SilenceOnce),
                         [](const auto& info) {
                             return info.param == Move::PortVanishes ? "PortVanishes"
                                                                     : "SilenceOnce";
                         });

} // namespace
