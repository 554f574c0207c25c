// The reset to a default set: the fuel dialog's answer queues the set, which reaches the
// ECU with its errors cleared and its flash saved, in place of what was chosen before it
// and before what is chosen after it; any other way out queues nothing.

#include "SettingsRig.h"
#include "common/Wait.h"

#include "common/BuildTools.h"
#include "ecudata/ParamFile.h"
#include "settings/FrmResetParam.h"
#include "sim/Frame.h"
#include "sim/Memory.h"
#include "ui/Controls.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

using testing_support::WaitFor;
using namespace std::chrono_literals;

namespace settings_test {
namespace {

class ResetTest : public SettingsRig {
protected:
    void StageCngSet() {
        tree.Write(
            "LNG/DefaultCng.Xar",
            testing_support::ReadFixture(testing_support::StagedRootPath("LNG/DefaultCng.Xar")));
    }
    // CNG answered, and then at the next pump (well inside the button's wait) the choice.
    void ResetToCng(const std::function<void()>& then = nullptr) {
        Reset([this, then](settings::FrmResetParam& dialog) {
            dialog.findChild<QPushButton*>("CmdTipoALim(1)")->click();
            if (then) {
                AtNextPump(then);
            }
        });
    }
    // The set sent and saved, and every edit left written and read back.
    void SetSentAndEditsWritten() {
        ASSERT_TRUE(WaitFor([this] { return context->ParamFilePending.isEmpty(); }, 60s));
        ASSERT_TRUE(
            WaitFor([this] { return ecu.CommandLog().contains(sim::CMD_SAVE_FLASH); }, 60s));
        ASSERT_TRUE(WrittenAndReadBack());
    }

    settings::FrmResetParam* Dialog() {
        return window->findChild<settings::FrmResetParam*>("FrmResetParam");
    }
    // Clicks the reset button; the dialog, once shown, gets the answer.
    void Reset(const std::function<void(settings::FrmResetParam&)>& answer) {
        AtNextPump([this, answer] {
            ASSERT_TRUE(Dialog());
            answer(*Dialog());
        });
        page->CmdReserVar_Click();
    }
};

TEST_F(ResetTest, TheCngSetReachesTheEcu) {
    StageCngSet();
    ecu.ErrorBytes()[3] = 1;
    const QByteArray hours = ecu.Ram().zone2.mid(3, 8);
    Connect();
    // The ECU goes on gas by itself once warm: the program has read it so before the reset.
    ASSERT_TRUE(
        WaitFor([this] { return context->Images.Mem2Data.FuelState == sim::kFuelGas; }, 60s));
    Reset([](settings::FrmResetParam& dialog) {
        EXPECT_EQ(ui::Caption(dialog.findChild<QPushButton*>("CmdTipoALim(2)")), "Esc");
        dialog.findChild<QPushButton*>("CmdTipoALim(1)")->click();
    });
    EXPECT_EQ(context->ParamFilePending, ecudata::DefaultCngXarPath(context->AppFolder));
    ASSERT_TRUE(WaitFor([this] { return context->ParamFilePending.isEmpty(); }, 60s));
    ASSERT_TRUE(WaitFor([this] { return ecu.CommandLog().contains(sim::CMD_SAVE_FLASH); }, 60s));
    EXPECT_EQ(Hex(ecu.Ram().zone3, 7, 1), "01");
    EXPECT_TRUE(ecu.CommandLog().contains(sim::CMD_CANC_ERR));
    EXPECT_EQ(ecu.ErrorBytes().count('\0'), ecu.ErrorBytes().size()) << "no error left";
    // The ECU had gone on gas before the set was sent: the send put it on petrol and, after
    // the save, back on gas. That mode request is in RAM only; the flash keeps the set's.
    EXPECT_EQ(ecu.Saved().zone2[sim::kZ2ModeReq], 0);
    EXPECT_EQ(ecu.Ram().zone2[sim::kZ2ModeReq], char(sim::kFuelGas));
    // Else saved as the ECU holds it, but for what the ECU changes by itself on gas: the
    // fuel in use, the run state and the cylinders' gas state.
    const auto ownFieldsLeftOut = [](sim::Memory memory) {
        memory.zone2.replace(sim::kZ2ModeReq, 3, QByteArray(3, '\0'));
        memory.zone3.replace(sim::kZ3CylState, 8, QByteArray(8, '\0'));
        return memory;
    };
    EXPECT_TRUE(ownFieldsLeftOut(ecu.Saved()) == ownFieldsLeftOut(ecu.Ram()));
    EXPECT_EQ(ecu.Ram().zone2.mid(3, 8), hours);
    EXPECT_TRUE(window->windowTitle().endsWith("/LNG/DefaultCng.Xar]"));
}

// Eight cylinders chosen on gas, then the CNG set (four): the set-up step the choice armed
// goes with the choice, and no cylinder beyond the set's count is switched on after it.
TEST_F(ResetTest, TheSetReplacesACylinderSetUpChosenBeforeIt) {
    StageCngSet();
    Connect();
    ASSERT_TRUE(
        WaitFor([this] { return context->Images.Mem2Data.FuelState == sim::kFuelGas; }, 60s));
    Choose("CmbSwtchCilindri", "8");
    ResetToCng();
    SetSentAndEditsWritten();
    const QByteArray& zone3 = ecu.Ram().zone3;
    const int count = zone3[sim::kZ3Cilindri];
    EXPECT_EQ(count, 4) << "the set's count";
    for (int cyl = count; cyl < 8; ++cyl) {
        EXPECT_EQ(int(zone3[sim::kZ3CylState + 7 - cyl]), 0) << "cylinder " << cyl << " is on";
    }
}

// A choice made right after the answer, before the button's wait has ended, comes after
// the set: it is written after it.
TEST_F(ResetTest, AChoiceRightAfterTheAnswerIsWrittenAfterTheSet) {
    StageCngSet();
    Connect();
    QString error;
    const auto set = ecudata::ReadParamFile(ecudata::DefaultCngXarPath(context->AppFolder),
                                            context->Scale, error);
    ASSERT_TRUE(set) << error.toStdString();
    ASSERT_NE(Hex(set->mem3, sim::kZ3SwitchTemp, 2), "2D 00") << "the set holds another";
    ResetToCng([this] {
        EXPECT_FALSE(context->ParamFilePending.isEmpty()) << "queued at the click";
        Choose("CmbSwtchTemp", "45");
    });
    SetSentAndEditsWritten();
    EXPECT_EQ(Hex(ecu.Ram().zone3, sim::kZ3SwitchTemp, 2), "2D 00");
}

TEST_F(ResetTest, EveryOtherWayOutQueuesNothing) {
    Connect();
    const std::pair<const char*, std::function<void(settings::FrmResetParam&)>> ways[] = {
        {"Esc button",
         [](settings::FrmResetParam& d) { d.findChild<QPushButton*>("CmdTipoALim(2)")->click(); }},
        {"close box", [](settings::FrmResetParam& d) { d.close(); }},
        {"Esc key",
         [](settings::FrmResetParam& d) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&d, &esc);
         }},
        {"gone", [](settings::FrmResetParam& d) { delete &d; }},
    };
    for (const auto& [way, answer] : ways) {
        Reset(answer);
        EXPECT_TRUE(context->ParamFilePending.isEmpty()) << way;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(Dialog()) << way;
    }
}

TEST_F(ResetTest, TheButtonWaitsForAPendingFile) {
    Connect();
    window->Timer2().stop();
    context->ParamFilePending = "queued.var";
    bool shown = false;
    AtNextPump([&] { shown = Dialog() != nullptr; });
    page->CmdReserVar_Click();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(Dialog());
    EXPECT_EQ(context->ParamFilePending, "queued.var");
}

} // namespace
} // namespace settings_test
