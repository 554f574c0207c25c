// The identification at connection with firmware image variants against the
// simulated ECU (whose identity is "01.12 14/04/2011 LX735 SEQGAS T468").

#include "StagedProgram.h"
#include "common/Wait.h"

#include <algorithm>
#include <gtest/gtest.h>

using testing_support::WaitFor;
using namespace std::chrono_literals;

namespace e2e {
namespace {

// Two minutes, used both as a millisecond limit and, multiplied by 1ms, as a WaitFor duration.
constexpr int LongMs = 120000;
// Differs from the simulated ECU's identity only in its last word, X999 against T468.
const QString Foreign = "01.12 14/04/2011 LX735 SEQGAS X999";

// Counts the memory reads logged strictly after afterMs and takes five or more as steady polling;
// with the default of 0, every logged read counts.
bool Polling(const StagedProgram& staged, qint64 afterMs = 0) {
    int n = 0;
    for (const LoggedRequest& r : staged.Requests("CMD_READ_MEM1")) {
        n += r.ms > afterMs;
    }
    return n >= 5;
}

// No events at all means the program showed neither a notice nor a box.
TEST(EndToEndIdentification, SameVersionAndDateIsAcceptedQuietly) {
    StagedProgram staged;
    ASSERT_TRUE(staged.Valid());
    staged.MapCom(1, staged.StartSim("com1"));
    ASSERT_TRUE(staged.StartProgram());
    ASSERT_TRUE(WaitFor([&] { return Polling(staged); }, LongMs * 1ms));
    EXPECT_TRUE(staged.Events().isEmpty());
}

// The image is dated a day after the ECU's firmware, with the same version and code, so the
// program opens the About notice instead of ending.
TEST(EndToEndIdentification, LaterImageDateOffersTheUpdateAndPollingGoesOn) {
    StagedProgram staged;
    ASSERT_TRUE(staged.Valid());
    ASSERT_TRUE(staged.WriteImage("01.12", "15/04/2011", "T468"));
    staged.MapCom(1, staged.StartSim("com1"));
    ASSERT_TRUE(staged.StartProgram());
    ASSERT_TRUE(WaitFor([&] { return !staged.Events().isEmpty(); }, LongMs * 1ms));
    const ProgramEvent about = staged.Events().first();
    EXPECT_EQ(about.kind, "EVENT");
    EXPECT_EQ(about.text, "MnuInfoAbout_Click");
    // Reads are counted only after the notice's time, so polling must resume after it rather than
    // being satisfied by reads from before it.
    EXPECT_TRUE(WaitFor([&] { return Polling(staged, about.ms); }, LongMs * 1ms));
    EXPECT_TRUE(staged.ProgramRunning());
    // Nothing else, and the notice at an identification alone: once, unless a reply lost
    // on a busy machine had the program identify the ECU again.
    const QList<LoggedExchange> identities = GoodExchangesAfter(staged, "CMD_READ_FIRMWARE", 0);
    // Each notice needs a good identity read strictly between the previous event and itself;
    // starting at 0, two notices need two identifications.
    qint64 previous = 0;
    for (const ProgramEvent& event : staged.Events()) {
        EXPECT_EQ(event.kind + " " + event.text, "EVENT MnuInfoAbout_Click");
        EXPECT_TRUE(std::any_of(
            identities.begin(), identities.end(),
            [&](const LoggedExchange& e) { return e.ms > previous && e.ms < event.ms; }))
            << "a notice without an identification before it, at " << event.ms;
        previous = event.ms;
    }
}

// One staged image that should make the program show a single box and exit.
struct EndingCase {
    const char* name;
    QString version;       // "" leaves the image out
    QStringList fragments; // of the box's text
};

// Each case restages the tree, so removing or rewriting the image does not carry over into the
// next case.
TEST(EndToEndIdentification, ImagesThatEndTheProgram) {
    const EndingCase cases[] = {
        {"older image",
         "01.11",
         {" Firmware |", "older", "Release  ver 01.12.82 - 14/04/2011",
          "Firmware Ecu  ver 01.12 - 14/04/2011 - SEQGAS\\r\\n\\r\\n"
          "Firmware File ver 01.11 - 14/04/2011 - SEQGAS"}},
        {"missing image", "", {" Firmware |", "TarvencoInj468.frh \\r\\n", "missing"}},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.name);
        StagedProgram staged;
        ASSERT_TRUE(staged.Valid());
        // An empty version deletes the shipped image; any other version rewrites it with the ECU's
        // date and code.
        if (c.version.isEmpty()) {
            ASSERT_TRUE(QFile::remove(staged.Path("BIN/TarvencoInj468.frh")));
        } else {
            ASSERT_TRUE(staged.WriteImage(c.version, "14/04/2011", "T468"));
        }
        staged.MapCom(1, staged.StartSim("com1"));
        ASSERT_TRUE(staged.StartProgram());
        // An empty optional means the program was still running when the wait ran out, which fails
        // the test.
        const std::optional<int> exitCode = staged.WaitForProgramEnd(LongMs);
        ASSERT_TRUE(exitCode.has_value()) << "the program ends";
        EXPECT_EQ(*exitCode, 0);
        const QList<ProgramEvent> events = staged.Events();
        QStringList told;
        for (const ProgramEvent& event : events) {
            told << event.kind + " " + event.text;
        }
        // Every event is printed on failure, so an extra notice is visible next to the expected
        // box.
        ASSERT_EQ(events.size(), 1) << told.join("\n").toStdString();
        EXPECT_EQ(events[0].kind, "MSGBOX");
        for (const QString& fragment : c.fragments) {
            EXPECT_TRUE(events[0].text.contains(fragment))
                << fragment.toStdString() << " in " << events[0].text.toStdString();
        }
        EXPECT_TRUE(staged.Requests("CMD_READ_MEM1").isEmpty()) << "never polled";
    }
}

// COM1 answers with the foreign identity and COM2 with the expected one, so the search must pass
// COM1 and settle on COM2, which is then written to SetCom.ini.
TEST(EndToEndIdentification, ForeignEcuDuringASearchMovesTheSearchToTheNextPort) {
    StagedProgram staged;
    ASSERT_TRUE(staged.Valid());
    staged.WriteSetCom(1, true);
    staged.MapCom(1, staged.StartSim("com1", {"--fast", "--identity", Foreign}));
    staged.MapCom(2, staged.StartSim("com2", {"--fast"}));
    ASSERT_TRUE(staged.StartProgram());
    ASSERT_TRUE(WaitFor([&] { return Polling(staged); }, LongMs * 1ms));
    const QByteArray setCom = staged.Read("BIN/SetCom.ini");
    EXPECT_TRUE(setCom.contains("[Comport]\r\n2\r\n")) << setCom.toStdString();
    EXPECT_TRUE(setCom.contains("[SearchCom]\r\n 255 \r\n")) << "the found port is kept";
    EXPECT_TRUE(staged.Events().isEmpty());
}

TEST(EndToEndIdentification, ForeignEcuOnAFixedPortIsReportedAtThe22ndMismatch) {
    StagedProgram staged;
    ASSERT_TRUE(staged.Valid());
    staged.MapCom(1, staged.StartSim("com1", {"--fast", "--identity", Foreign}));
    // Taken before the start, so the final comparison shows the program never rewrote the file.
    const QByteArray setCom = staged.Read("BIN/SetCom.ini");
    ASSERT_TRUE(staged.StartProgram());
    // The limit is 100 s rather than LongMs.
    ASSERT_TRUE(WaitFor([&] { return !staged.Events().isEmpty(); }, 100s))
        << staged.Requests("CMD_READ_FIRMWARE").size() << " identity reads";
    const ProgramEvent box = staged.Events().first();
    EXPECT_EQ(box.kind, "MSGBOX");
    EXPECT_TRUE(box.text.contains("Firmware Ecu 01.12 14/04/2011 - 01.12 14/04/2011"))
        << box.text.toStdString();
    // The identities the ECU gave: a read sent again after a lost reply counts once.
    int before = 0;
    for (const LoggedExchange& e : staged.Exchanges()) {
        // A bool adds 0 or 1; only good replies up to and including the box's time are counted, so
        // a resent read whose reply was lost is not counted twice.
        before += e.name == "CMD_READ_FIRMWARE" && e.Good() && e.ms <= box.ms;
    }
    EXPECT_EQ(before, 22);
    EXPECT_TRUE(staged.Requests("CMD_READ_MEM1").isEmpty());
    EXPECT_EQ(staged.Read("BIN/SetCom.ini"), setCom) << "a fixed port stays as it is";
    EXPECT_TRUE(staged.ProgramRunning()) << "and the link restarts on it";
}

} // namespace
} // namespace e2e
