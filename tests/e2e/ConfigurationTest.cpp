// The Configuration page of the real program against lx735-sim, driven by its controls:
// the record's values shown after the first read, choices written into the ECU's zones
// and kept after the read-back, a refused injector type writing nothing, the injector
// rows following the cylinder count, and off-line choices in a saved parameter file.

#include "StagedProgram.h"
#include "common/Wait.h"

#include <QFile>
#include <gtest/gtest.h>

using testing_support::WaitFor;
using namespace std::chrono_literals;

namespace e2e {
namespace {

// Two minutes, the bound on each wait here; times 1ms it becomes the duration WaitFor takes.
constexpr int LongMs = 120000;

// Each test gets a new sim on com1, mapped to COM1, and the program already started on it.
class EndToEndConfiguration : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(staged.Valid());
        // The mapping comes before StartProgram, so the program's COM1 leads to the sim from the
        // start.
        staged.MapCom(1, staged.StartSim("com1", {"--fast"}));
        ASSERT_TRUE(staged.StartProgram());
    }

    // The Configuration tab, once the first read is shown on it.
    void OpenShown() {
        // The sim holds 35 as the change-over temperature, so the box showing 35 means the first
        // read has reached the page.
        ASSERT_TRUE(staged.Run({"tab SstMain 1", "until CmbSwtchTemp text 35 60000"}));
    }
    QString Text(const QString& control) {
        const auto fields = staged.ReadControl(control);
        // A readable "<refused>" rather than an empty optional, so a failed read shows up in the
        // expectation's message.
        return fields ? fields->value("text") : "<refused>";
    }
    // The items an "items" line records for the combo.
    QString Items(const QString& combo) {
        // Only the records added after this count are searched, so an older items record for the
        // same combo is not returned.
        const qsizetype before = staged.Events().size();
        if (!staged.Run({"items " + combo})) {
            return "<refused>";
        }
        for (const ProgramEvent& e : staged.Events().mid(before)) {
            if (e.text.startsWith("items: " + combo + " ")) {
                // Drops "items:" and the combo's name: "items: CmbInj \"Inj_1\" \"Inj_2\"" gives
                // "\"Inj_1\" \"Inj_2\"".
                return e.text.section(' ', 2);
            }
        }
        return "<none>";
    }
    QString Zone(const QString& image, int offset, int count) {
        const std::optional<SimDump> dump = staged.SimState("com1");
        return dump ? dump->Hex(image, offset, count) : "<no dump>";
    }
    int Writes() { return int(staged.Requests("CMD_WRT_MEM3").size()); }

    StagedProgram staged;
};

TEST_F(EndToEndConfiguration, ChoicesReachTheEcuAndStay) {
    OpenShown();
    EXPECT_EQ(Text("CmbSwtchRpm"), "1600") << "the first entry not below 1500 rpm";
    // "answer Yes" is queued ahead of the injector type choice, whose question it answers.
    ASSERT_TRUE(staged.Run({"choose CmbSwtchRpm \"2000\"", "choose CmbSwtchTemp \"45\"",
                            "choose CmbSwtchDelay \"12\"", "choose CmbSwtchBar 5",
                            "choose CmbEmptyGas 0", "answer Yes", "choose CmbTpyInj 2"}));
    ASSERT_TRUE(WaitFor(
        [&] {
            // 2D 00 is 45 in two little-endian bytes; 4C 1D lands both in zone 3 at offset 4 and
            // in zone 2 at offset 12, and CmbEmptyGas 0 leaves 00 at offset 67.
            return Zone("zone3", 2, 5) == "2D 00 4C 1D 02" && Zone("zone3", 67, 1) == "00" &&
                   Zone("zone2", 12, 2) == "4C 1D";
        },
        LongMs * 1ms))
        << Zone("zone3", 0, 74).toStdString();
    EXPECT_EQ(Zone("zone3", 8, 6), "F4 01 1E 00 24 00");
    EXPECT_EQ(Zone("zone3", 55, 2), "E0 01");
    EXPECT_EQ(Zone("zone3", 62, 2), "58 02");
    EXPECT_EQ(Zone("zone2", 12, 2), "4C 1D");

    // Read back: the controls keep the choices.
    const int reads = int(staged.Requests("CMD_READ_MEM3").size());
    // Two reads beyond this count, so the controls below show the read-back, not just what was
    // chosen.
    ASSERT_TRUE(WaitFor([&] { return staged.Requests("CMD_READ_MEM3").size() >= reads + 2; },
                        LongMs * 1ms));
    EXPECT_EQ(Text("CmbSwtchRpm"), "2000");
    EXPECT_EQ(Text("CmbSwtchTemp"), "45");
    EXPECT_EQ(Text("CmbSwtchDelay"), "12");
    EXPECT_EQ(Text("CmbTpyInj"), "High flow 1 Ohm");
    EXPECT_EQ(staged.ReadControl("CmbSwtchBar")->value("enabled"), "0");
}

TEST_F(EndToEndConfiguration, ARefusedInjectorTypeWritesNothing) {
    OpenShown();
    // Counted before the refusal; a No must leave the count unchanged.
    const int writes = Writes();
    // The No answers the question that type 2 raises; "- - -" afterwards must raise no second box.
    ASSERT_TRUE(staged.Run({"answer No", "choose CmbTpyInj 2", "choose CmbTpyInj \"- - -\""}));
    const int reads = int(staged.Requests("CMD_READ_MEM3").size());
    // Three more reads give any queued write time to show up before the count is compared.
    ASSERT_TRUE(WaitFor([&] { return staged.Requests("CMD_READ_MEM3").size() >= reads + 3; },
                        LongMs * 1ms));
    EXPECT_EQ(Writes(), writes);
    // After the refusal the box falls back to the type the ECU holds.
    EXPECT_EQ(Text("CmbTpyInj"), "Fast 2 Ohm");
    EXPECT_EQ(staged.MessageBoxes().size(), 1) << "one question for one choice";
}

TEST_F(EndToEndConfiguration, TheInjectorRowsFollowTheCylinders) {
    OpenShown();
    // Before the change the list ends at Inj_4, following the cylinder count read from the ECU.
    EXPECT_EQ(Items("CmbInj"), "\"Inj_##\" \"Inj_1\" \"Inj_2\" \"Inj_3\" \"Inj_4\"");
    ASSERT_TRUE(staged.Run({"choose CmbSwtchCilindri \"6\""}));
    // Zone 3 offset 1 holds the cylinder count; the list is checked only once the count is
    // written.
    ASSERT_TRUE(WaitFor([&] { return Zone("zone3", 1, 1) == "06"; }, LongMs * 1ms));
    ASSERT_TRUE(
        WaitFor([&] { return Items("CmbInj").endsWith("\"Inj_5\" \"Inj_6\""); }, LongMs * 1ms))
        << Items("CmbInj").toStdString();
}

TEST_F(EndToEndConfiguration, OffLineChoicesGoIntoASavedFile) {
    OpenShown();
    const QString path = staged.Path("offline.var");
    // With "COM STOP" showing, the link is stopped, so the choices go only into the local images
    // and then into the saved file.
    ASSERT_TRUE(
        staged.Run({"click MnuOffLine", "until TxtStatusBar(1) text \"COM STOP\" 60000",
                    "choose CmbSwtchTemp \"45\"", "choose CmbSwtchCilindri \"6\"",
                    "choose CmbEmptyGas 0", "file \"" + path + "\"", "click MnuFileSaveConf"}));
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(path); }, LongMs * 1ms));
    QByteArray zone3;
    // A zone-3 record line starts with the text B3; the hex after it is the 74-byte zone, and the
    // last such line wins.
    for (const QByteArray& line : staged.Read("offline.var").split('\n')) {
        if (line.startsWith("B3")) {
            zone3 = QByteArray::fromHex(line.mid(2).trimmed());
        }
    }
    ASSERT_EQ(zone3.size(), 74);
    // Offset 1 is the cylinder count 06; offsets 2 and 3 hold 45 as 2D 00.
    EXPECT_EQ(zone3.mid(1, 3).toHex(' ').toUpper(), "06 2D 00");
    EXPECT_EQ(zone3[67], 0);
}

// The end-of-gas delay the ECU holds (zone 3, counts of 25 ms) shows as its own entry from
// the first read.
TEST(EndToEndConfigurationLists, TheEndOfGasDelayShowsWhatTheEcuHolds) {
    // Two little-endian bytes of 25 ms counts: 0C00 is 12 × 25 = 300 ms, shown as 0.3; 1800 is 24
    // → 0.6; 1C00 is 28 → 0.7.
    const std::pair<const char*, const char*> cases[] = {
        {"0C00", "0.3"}, {"1800", "0.6"}, {"1C00", "0.7"}};
    for (const auto& [counts, shown] : cases) {
        SCOPED_TRACE(shown);
        // A new sim and program for each case, since the value must be in zone 3 before the first
        // read.
        StagedProgram staged;
        ASSERT_TRUE(staged.Valid());
        staged.MapCom(1, staged.StartSim("com1", {"--fast"}));
        ASSERT_TRUE(staged.SimControl("com1", QString("zone3 64 ") + counts));
        ASSERT_TRUE(staged.StartProgram());
        ASSERT_TRUE(staged.Run({"tab SstMain 1", "until CmbSwtchTemp text 35 60000"}));
        const auto fields = staged.ReadControl("CmbSwtchDelayPress");
        // value_or gives an empty map, so a refused read compares as "" instead of dereferencing
        // nothing.
        EXPECT_EQ(fields.value_or(QMap<QString, QString>()).value("text").toStdString(), shown);
    }
}

// The picture shows the page as drawn: each control where it stands, in its colours, and
// a choice changes the picture where its box stands.
TEST_F(EndToEndConfiguration, AScreenshotShowsThePageAsDrawn) {
    OpenShown();
    const std::optional<QImage> before = Grab(staged, staged.Path("config-start.png"));
    ASSERT_TRUE(before);
    const auto window = staged.ReadControl("FrmLX735");
    ASSERT_TRUE(window);
    // The grab covers exactly the window's rectangle.
    EXPECT_EQ(before->size(), RectOf(*window).size());
    for (const char* control : {"CmbSwtchTemp", "CmbSwtchRpm", "CmbTpyInj", "TxtStatusBar(1)"}) {
        const auto fields = staged.ReadControl(control);
        ASSERT_TRUE(fields) << control;
        EXPECT_EQ(PictureMisses(*before, *fields).toStdString(), "") << control;
    }

    // The wait for 45 makes sure the second grab shows the new choice.
    ASSERT_TRUE(staged.Run({"choose CmbSwtchTemp \"45\"", "until CmbSwtchTemp text 45 60000"}));
    const std::optional<QImage> after = Grab(staged, staged.Path("config-45.png"));
    ASSERT_TRUE(after);
    const QRect box = RectOf(*staged.ReadControl("CmbSwtchTemp"));
    // Only the box's rectangle is compared, since other parts of the page may change between the
    // grabs.
    EXPECT_NE(before->copy(box), after->copy(box)) << "the box shows its new choice";
}

} // namespace
} // namespace e2e
