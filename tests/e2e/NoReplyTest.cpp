// An ECU that stops answering with the cable in, against lx735-sim: the status bar says
// so at the first unanswered try, and the live values (the General page's, the level
// dialog's) are emptied until it answers again; OFFLINE empties them too.

#include "StagedProgram.h"
#include "common/Wait.h"

#include <QColor>
#include <gtest/gtest.h>

using testing_support::WaitFor;
using namespace std::chrono_literals;

namespace e2e {
namespace {

constexpr int LongMs = 90000; // the lost link is searched for again after its resends

// The live values that a silent ECU must not leave on screen.
const char* const LiveBoxes[] = {"TxtRpm(0)",    "TxtRpm(1)",    "TxtTmpVap(0)",
                                 "TxtTmpGas(0)", "TxtLambda(0)", "TxtSupply"};

class EndToEndNoReply : public ::testing::Test {
protected:
    // The program's own reply wait and resends, or the quick ones of the other tests.
    virtual bool ShippedTimings() const { return false; }

    void SetUp() override {
        ASSERT_TRUE(staged.Valid());
        staged.WriteSetCom(1, false, ShippedTimings());
        staged.MapCom(1, staged.StartSim("com1"));
        ASSERT_TRUE(staged.SimControl("com1", "set key 1\nset rpm 2500\nset supply 13.6"));
        ASSERT_TRUE(staged.StartProgram());
        ASSERT_TRUE(ShowsLive());
    }

    QString Field(const QString& name, const QString& field) {
        const auto fields = staged.ReadControl(name);
        return fields ? fields->value(field) : QString("<not read>");
    }
    bool Shows(const QString& name, const QString& text) {
        return WaitFor([&] { return Field(name, "text") == text; }, LongMs * 1ms);
    }
    bool ShowsLive() {
        return WaitFor(
            [&] {
                return !Field("TxtRpm(0)", "text").trimmed().isEmpty() &&
                       Field("TxtStatusBar(1)", "text").startsWith("COM OK");
            },
            LongMs * 1ms);
    }
    // The live boxes that show a value, with it; "" when all are empty.
    QString LiveShown() {
        QString shown;
        for (const char* live : LiveBoxes) {
            const QString text = Field(live, "text");
            shown += text.isEmpty() ? QString() : QString(" %1=\"%2\"").arg(live, text);
        }
        return shown;
    }
    // Every live box empty under "NO REPLY"; otherwise what still shows.
    QString StillShown() {
        const QString shown = LiveShown();
        const QString status = Field("TxtStatusBar(1)", "text");
        return status == "NO REPLY" ? shown : shown + " status=" + status;
    }

    StagedProgram staged;
};

TEST_F(EndToEndNoReply, ASilentEcuShowsNoReplyAndNoLiveValueUntilItAnswersAgain) {
    ASSERT_TRUE(staged.SimControl("com1", "silence count=forever"));
    ASSERT_TRUE(Shows("TxtStatusBar(1)", "NO REPLY"))
        << Field("TxtStatusBar(1)", "text").toStdString();
    const auto cell = staged.ReadControl("TxtStatusBar(1)");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->value("back"), "#ff0000");
    EXPECT_GT(QColor(cell->value("fore")).green(), 200) << "white ink, as drawn over red";
    for (const char* live : {"TxtRpm(0)", "TxtRpm(1)", "TxtSupply"}) {
        EXPECT_TRUE(Shows(live, "")) << live << " shows " << Field(live, "text").toStdString();
    }

    ASSERT_TRUE(staged.SimControl("com1", "clear"));
    EXPECT_TRUE(ShowsLive()) << Field("TxtStatusBar(1)", "text").toStdString() << " / "
                             << Field("TxtRpm(0)", "text").toStdString();
}

// The level dialog's readings go with the first unanswered try as well, and come back.
TEST_F(EndToEndNoReply, TheLevelDialogReadsNothingWhileTheEcuIsSilent) {
    const QStringList readings = {"FrmLevelSetting.LblSensVal",
                                  "FrmLevelSetting.LblSensValNoFiltro"};
    const auto all = [&](bool shown) {
        for (const QString& reading : readings) {
            if (Field(reading, "text").isEmpty() == shown) {
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(staged.Run(
        {"tab SstMain 1", "click CmdTpyGLS", "until FrmLevelSetting.LblSensVal exists 1 60000"}));
    ASSERT_TRUE(WaitFor([&] { return all(true); }, LongMs * 1ms));

    ASSERT_TRUE(staged.SimControl("com1", "silence count=forever"));
    EXPECT_TRUE(WaitFor([&] { return all(false); }, LongMs * 1ms))
        << Field(readings[0], "text").toStdString() << " while the ECU is silent";
    ASSERT_TRUE(staged.SimControl("com1", "clear"));
    EXPECT_TRUE(WaitFor([&] { return all(true); }, LongMs * 1ms));
}

// OFFLINE: no live record comes, and the General page shows none.
TEST_F(EndToEndNoReply, OffLineTheLiveValuesAreEmpty) {
    ASSERT_TRUE(staged.Run({"click MnuOffLine"}));
    QString shown;
    EXPECT_TRUE(WaitFor([&] { return (shown = LiveShown()).isEmpty(); }, LongMs * 1ms))
        << "still shown off-line:" << shown.toStdString();
}

class EndToEndNoReplyShipped : public EndToEndNoReply {
protected:
    bool ShippedTimings() const override { return true; }
};

// With a 4 s reply wait and ten resends the lost link is given up only after some 44 s;
// the values go with the first try left unanswered, long before the first resend ends.
TEST_F(EndToEndNoReplyShipped, TheLiveValuesGoAtTheFirstUnansweredTryAndComeBack) {
    for (const char* live : LiveBoxes) {
        ASSERT_TRUE(WaitFor([&] { return !Field(live, "text").isEmpty(); }, LongMs * 1ms))
            << live << " shows nothing before the ECU falls silent";
    }
    constexpr auto replyWait = 4s;
    QString shown;
    ASSERT_TRUE(staged.SimControl("com1", "silence count=forever"));
    EXPECT_TRUE(WaitFor([&] { return (shown = StillShown()).isEmpty(); }, 2 * replyWait))
        << "still shown when the first resend ended:" << shown.toStdString();

    ASSERT_TRUE(staged.SimControl("com1", "clear"));
    for (const char* live : LiveBoxes) {
        EXPECT_TRUE(WaitFor([&] { return !Field(live, "text").isEmpty(); }, LongMs * 1ms))
            << live << " stays empty once the ECU answers again";
    }
}

} // namespace
} // namespace e2e
