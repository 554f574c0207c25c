// The installer's clicks while the ECU has fallen silent, on the shipped link timings (a
// 4 s reply wait, ten resends: some 44 s before the link is given up), against lx735-sim:
// each is carried out, and shows, at once, not once the resends are over.
//
// The program stamps its records on the steady clock this test reads, so a line's delay
// is the time from the test putting it in place to the program's "command:" record of it.

#include "StagedProgram.h"
#include "common/Wait.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using testing_support::WaitFor;
using namespace std::chrono_literals;

namespace e2e {
namespace {

constexpr int LongMs = 90000;     // the start-up and its first reads
constexpr qint64 AtOnceMs = 2000; // a click carried out, and shown, within this
constexpr qint64 EndsMs = 5000;   // the program gone after a close with nothing owed
// How long a test looks for a held click to be carried out at last: past the 2 s it only
// tells how late it came.
constexpr int LateMs = 50000;
constexpr qint64 ReplyWaitMs = 4000;

const QString ClosingText = "Writing the last changes to the ECU before closing";
const QString AskWithoutWriting = "Some changes are not yet written to the ECU";

qint64 NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class EndToEndSilentEcuInput : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(staged.Valid());
        staged.WriteSetCom(1, false, true);
        staged.MapCom(1, staged.StartSim("com1", {"--fast"}));
        ASSERT_TRUE(staged.SimControl("com1", "set key 1\nset rpm 2500\nset supply 13.6"));
        ASSERT_TRUE(staged.StartProgram());
        ASSERT_TRUE(WaitFor(
            [&] {
                return !Field("TxtRpm(0)", "text").trimmed().isEmpty() &&
                       Field("TxtStatusBar(1)", "text").startsWith("COM OK");
            },
            LongMs * 1ms))
            << Field("TxtStatusBar(1)", "text").toStdString();
    }

    QString Field(const QString& name, const QString& field) {
        const auto fields = staged.ReadControl(name);
        return fields ? fields->value(field) : QString("<not read>");
    }

    // The ECU answers nothing from now on; when it fell silent.
    qint64 FallSilent() {
        const bool taken = staged.SimControl("com1", "silence count=forever");
        EXPECT_TRUE(taken);
        return NowMs();
    }
    // Waits until the silence has lasted intoMs as the program meets it, from its first
    // request left unanswered, with "NO REPLY" shown once the first reply wait is over.
    bool WaitIntoSilence(qint64 silentMs, qint64 intoMs) {
        qint64 firstMs = -1;
        return WaitFor(
            [&] {
                for (const LoggedRequest& request : staged.Requests()) {
                    if (firstMs < 0 && request.ms > silentMs) {
                        firstMs = request.ms;
                    }
                }
                return firstMs >= 0 && NowMs() >= firstMs + intoMs &&
                       (intoMs <= ReplyWaitMs || Field("TxtStatusBar(1)", "text") == "NO REPLY");
            },
            (intoMs + 30000) * 1ms);
    }

    // Puts the script in place and waits for its last line to be carried out: the time
    // from then to the program's record of it; nothing when it was not within LateMs (a
    // refusal fails the test).
    std::optional<qint64> DelayOf(const QStringList& script) {
        const QString line = script.last();
        const qint64 fedMs = NowMs();
        if (!staged.SendScript(script)) {
            ADD_FAILURE() << "the script was not taken";
            return std::nullopt;
        }
        qint64 carriedMs = -1;
        WaitFor(
            [&] {
                carriedMs = staged.CommandMs(line);
                return carriedMs >= fedMs || !staged.Refusals().isEmpty();
            },
            LateMs * 1ms);
        EXPECT_TRUE(staged.Refusals().isEmpty()) << staged.Refusals().join('\n').toStdString();
        fedMs_ = fedMs;
        return carriedMs >= fedMs ? std::optional<qint64>(carriedMs - fedMs) : std::nullopt;
    }
    // The time from the last line fed to the condition seen; nothing when not within LateMs.
    std::optional<qint64> SeenAfterFed(const std::function<bool()>& condition) {
        if (!WaitFor(condition, LateMs * 1ms)) {
            return std::nullopt;
        }
        return NowMs() - fedMs_;
    }

    StagedProgram staged;

private:
    qint64 fedMs_ = 0;
};

class EndToEndSilentEcuTab : public EndToEndSilentEcuInput,
                             public testing::WithParamInterface<qint64> {};

// General to Calibration: a page whose showing asks the ECU nothing.
TEST_P(EndToEndSilentEcuTab, ATabChangeIsCarriedOutAndShownAtOnce) {
    ASSERT_EQ(Field("SstMain", "index"), "0");
    const qint64 silentMs = FallSilent();
    ASSERT_TRUE(WaitIntoSilence(silentMs, GetParam()))
        << Field("TxtStatusBar(1)", "text").toStdString();

    const std::optional<qint64> carried = DelayOf({"tab SstMain 2"});
    ASSERT_TRUE(carried) << "the tab change was not carried out within " << LateMs << " ms";
    EXPECT_LE(*carried, AtOnceMs);
    const std::optional<qint64> shown = SeenAfterFed([&] {
        return Field("SstMain", "index") == "2" && Field("SstMainTab(2)", "visible") == "1";
    });
    ASSERT_TRUE(shown) << "the Calibration page is not shown";
    EXPECT_LE(*shown, AtOnceMs);
}

INSTANTIATE_TEST_SUITE_P(IntoTheSilence, EndToEndSilentEcuTab,
                         testing::Values(qint64{1000}, qint64{5000}, qint64{20000}),
                         [](const testing::TestParamInfo<qint64>& info) {
                             return "After" + std::to_string(info.param / 1000) + "s";
                         });

TEST_F(EndToEndSilentEcuInput, OffLineStopsTheLinkAtOnce) {
    const qint64 silentMs = FallSilent();
    ASSERT_TRUE(WaitIntoSilence(silentMs, 3000));

    const std::optional<qint64> carried = DelayOf({"click MnuOffLine"});
    ASSERT_TRUE(carried) << "OFFLINE was not carried out within " << LateMs << " ms";
    EXPECT_LE(*carried, AtOnceMs);
    const std::optional<qint64> shown =
        SeenAfterFed([&] { return Field("TxtStatusBar(1)", "text") == "COM STOP"; });
    ASSERT_TRUE(shown) << Field("TxtStatusBar(1)", "text").toStdString();
    EXPECT_LE(*shown, AtOnceMs);
}

TEST_F(EndToEndSilentEcuInput, FileEscWithNothingPendingEndsTheProgramWithinSeconds) {
    const qint64 silentMs = FallSilent();
    ASSERT_TRUE(WaitIntoSilence(silentMs, 3000));

    const std::optional<qint64> carried = DelayOf({"click MnuFileEsc"});
    ASSERT_TRUE(carried) << "Esc was not carried out within " << LateMs << " ms";
    EXPECT_LE(*carried, AtOnceMs);
    const std::optional<qint64> ended = SeenAfterFed([&] { return !staged.ProgramRunning(); });
    ASSERT_TRUE(ended) << "the program still runs";
    EXPECT_LE(*ended, EndsMs);
    EXPECT_TRUE(staged.MessageBoxes().isEmpty()) << staged.MessageBoxes().join('\n').toStdString();
}

// The edit stays owed with the poll going on: the ECU refuses its write and the installer
// keeps it when told (a lost write would break the poll off into a check of the ECU). Then
// the whole ECU falls silent, and Esc says at once that the edit is owed (the text while it
// writes, or the question).
TEST_F(EndToEndSilentEcuInput, FileEscWithAnEditPendingSaysSoAtOnce) {
    ASSERT_TRUE(staged.Run({"tab SstMain 1", "until CmbSwtchTemp text 35 60000"}));
    ASSERT_TRUE(staged.SimControl("com1", "status cmd=17 count=forever"));
    const qsizetype boxes = staged.MessageBoxes().size();
    ASSERT_TRUE(staged.Run({"answer No", "choose CmbSwtchTemp \"45\""}));
    ASSERT_TRUE(WaitFor([&] { return staged.MessageBoxes().size() > boxes; }, LongMs * 1ms))
        << "the refused write was not told";
    const qint64 silentMs = FallSilent();
    ASSERT_TRUE(WaitIntoSilence(silentMs, 3000));

    const std::optional<qint64> carried = DelayOf({"answer No", "click MnuFileEsc"});
    ASSERT_TRUE(carried) << "Esc was not carried out within " << LateMs << " ms";
    EXPECT_LE(*carried, AtOnceMs);
    QString said;
    const std::optional<qint64> shown = SeenAfterFed([&] {
        for (const QString& box : staged.MessageBoxes()) {
            said = box.contains(AskWithoutWriting) ? box : said;
        }
        const QString status = Field("TxtStatusBar(0)", "text");
        said = status.startsWith(ClosingText) ? status : said;
        return !said.isEmpty();
    });
    ASSERT_TRUE(shown) << "neither the closing text nor the question was shown";
    EXPECT_LE(*shown, AtOnceMs) << said.toStdString();
    EXPECT_TRUE(staged.ProgramRunning()) << "the program ended with the edit owed";
}

// The viewer recording when the ECU falls silent: Stop and the close box are each carried
// out, and have their effect, at once, not once the record's resends are over.
class EndToEndSilentEcuRecording : public EndToEndSilentEcuInput {
protected:
    void SetUp() override {
        EndToEndSilentEcuInput::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The viewer button is shown with the developer's hot key, as an installer shows it.
        ASSERT_TRUE(staged.Run({"input \"KOLT5829\"", "key FrmLX735 Ctrl+Alt+Shift+W",
                                "click CmdView", "until FrmView visible 1 60000"}));
        ASSERT_TRUE(
            WaitFor([&] { return staged.Requests("CMD_READ_MEM1").size() >= 20; }, LongMs * 1ms))
            << "the recording does not run";
        // Into the silence past the first reply wait: the record's request is being sent again.
        const qint64 silentMs = FallSilent();
        ASSERT_TRUE(WaitIntoSilence(silentMs, 5000))
            << Field("TxtStatusBar(1)", "text").toStdString();
    }

    bool SaveAsked() { return staged.MessageBoxes().contains("View|DO YOU WANT SAVE LAST DATA?"); }
};

TEST_F(EndToEndSilentEcuRecording, StopIsCarriedOutAtOnce) {
    const std::optional<qint64> carried = DelayOf({"answer No", "click FrmView.OptRun(1)"});
    ASSERT_TRUE(carried) << "Stop was not carried out within " << LateMs << " ms";
    EXPECT_LE(*carried, AtOnceMs);
    const std::optional<qint64> stopped =
        SeenAfterFed([&] { return SaveAsked() && Field("FrmView.CmdOpen", "enabled") == "1"; });
    ASSERT_TRUE(stopped) << "the recording did not stop";
    EXPECT_LE(*stopped, AtOnceMs);
}

TEST_F(EndToEndSilentEcuRecording, TheCloseIsCarriedOutAtOnce) {
    const std::optional<qint64> carried = DelayOf({"answer No", "close FrmView"});
    ASSERT_TRUE(carried) << "the close was not carried out within " << LateMs << " ms";
    EXPECT_LE(*carried, AtOnceMs);
    const std::optional<qint64> closed =
        SeenAfterFed([&] { return SaveAsked() && !staged.ReadControl("FrmView"); });
    ASSERT_TRUE(closed) << "the viewer did not close";
    EXPECT_LE(*closed, AtOnceMs);
    EXPECT_TRUE(staged.ProgramRunning());
}

} // namespace
} // namespace e2e
