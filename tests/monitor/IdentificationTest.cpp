// The identification at every connection against the simulated ECU, with firmware
// image variants made by the generator.

#include "MonitorRig.h"
#include "common/Wait.h"

#include "app/QuitGuard.h"
#include "ecudata/Edits.h"
#include "link/Frames.h"
#include "sim/Faults.h"
#include "sim/Memory.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using testing_support::RunFor;
using testing_support::WaitFor;
using namespace std::chrono_literals;

namespace monitor_test {
namespace {

// The identity the simulated ECU reports unless a case gives its own; the table below varies the
// image's version, date and project code against it.
const QString EcuIdentity = "01.12 14/04/2011 LX735 SEQGAS T468";

// True once identification has ended either way: firmware accepted or quit requested. Tests wait
// on it rather than on FirmwareOk alone, because a refused image never sets that flag.
bool Decided(const MonitorRig& rig) {
    return rig.ctx.Requests.FirmwareOk || rig.ctx.QuitRequest;
}

// One row of the image-against-ECU table: what the generator writes into the image, what the ECU
// answers, whether the image is accepted, and the windows expected in rig.events.
struct ImageCase {
    const char* name;
    QString version, date, project; // of the image
    QString ecu;                    // the ECU's identity
    bool accepted;
    QStringList events;
};

TEST(Identification, ImageVariantsAgainstTheEcu) {
    // Only a higher image version ("01.13" against "01.12") is refused; a later date only adds the
    // About window, an earlier date changes nothing, and an empty project code or one differing
    // only in case still matches.
    const ImageCase cases[] = {
        {"same version and date", "01.12", "14/04/2011", "T468", EcuIdentity, true, {}},
        {"image dated later: the About box offers the update",
         "01.12",
         "15/04/2011",
         "T468",
         EcuIdentity,
         true,
         {"About"}},
        {"image dated earlier", "01.12", "13/04/2011", "T468", EcuIdentity, true, {}},
        {"image without a project code",
         "01.12",
         "14/04/2011",
         "",
         "01.12 14/04/2011 LX735 SEQGAS X999",
         true,
         {}},
        {"codes differing in case only",
         "01.12",
         "14/04/2011",
         "T468",
         "01.12 14/04/2011 LX735 SEQGAS t468",
         true,
         {}},
        {"newer image: the update window, then the end",
         "01.13",
         "14/04/2011",
         "T468",
         EcuIdentity,
         false,
         {"FrmUpdate"}},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig per case, so no identity, image or window from one case carries into the
        // next.
        MonitorRig rig(MonitorRig::WithIdentity(c.ecu));
        rig.WriteImage(c.version, c.date, c.project);
        // Snapshot of the port settings before identification, so the check below can show
        // identification on a fixed port leaves the file untouched.
        const QByteArray setCom = rig.tree.Read("BIN/SetCom.ini");
        ASSERT_TRUE(WaitFor([&rig] { return Decided(rig); }, 60s));
        EXPECT_EQ(rig.ctx.Requests.FirmwareOk, c.accepted);
        // Acceptance and quit are exclusive in every row: the refused image is the only one that
        // requests the quit.
        EXPECT_EQ(rig.ctx.QuitRequest, !c.accepted);
        EXPECT_EQ(rig.events, c.events);
        // No message box in any row; the refused image shows up as the FrmUpdate event instead.
        EXPECT_TRUE(rig.boxes.boxes.empty());
        EXPECT_EQ(rig.tree.Read("BIN/SetCom.ini"), setCom) << "a fixed port stays as it is";
        EXPECT_TRUE(rig.timer2Running);
    }
}

// The About window opens by itself at the identification of a connection: after the start
// and after a link restart, not after a live read whose reply was lost and came on its
// resend (a break too, after which the ECU is identified again).
TEST(Identification, TheAboutWindowOpensAtAConnectionNotAtAResentRead) {
    MonitorRig rig;
    // An image dated a day after the ECU's firmware, so each identification adds one About to
    // events. Counting Abouts is how the cases tell a new identification from none.
    rig.WriteImage("01.12", "15/04/2011");
    ASSERT_TRUE(WaitFor([&rig] { return rig.ctx.Requests.FirmwareOk; }, 60s));
    ASSERT_EQ(rig.events, QStringList{"About"});
    // Silence loses a reply to a memory-1 read, which is answered on its resend. HangUp ends the
    // link, which restarts and identifies again. Both raise Break.serial, but only the restart
    // adds an About.
    const struct {
        const char* name;
        sim::FaultKind kind;
        QStringList events;
    } cases[] = {
        {"a live read answered on its resend", sim::FaultKind::Silence, {"About"}},
        {"a link restart", sim::FaultKind::HangUp, {"About", "About"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Recorded before the fault so the wait below can tell this case's break from earlier
        // ones.
        const quint64 breaks = rig.ctx.Images.Break.serial;
        sim::Fault fault;
        fault.kind = c.kind;
        fault.command = comm::CMD_READ_MEM1;
        rig.ecu.AddFault(fault);
        // Waits for a new break and for FirmwareOk together, since a restart clears FirmwareOk
        // until the ECU is identified again; 120 s leaves room for the restart.
        ASSERT_TRUE(WaitFor(
            [&rig, breaks] {
                return rig.ctx.Images.Break.serial > breaks && rig.ctx.Requests.FirmwareOk;
            },
            120s));
        // events accumulates across cases: the resend leaves the start's single About, and the
        // restart then brings it to two.
        EXPECT_EQ(rig.events, c.events);
    }
}

TEST(Identification, OlderImageStopsTheProgramWithBothIdentities) {
    MonitorRig rig;
    // One version below the ECU's 01.12: refused, with the program stopped and a box in place of
    // the update window.
    rig.WriteImage("01.11", "01/02/2010", "T468");
    ASSERT_TRUE(WaitFor([&rig] { return Decided(rig); }, 60s));
    EXPECT_TRUE(rig.ctx.QuitRequest);
    EXPECT_FALSE(rig.ctx.Requests.FirmwareOk);
    ASSERT_EQ(rig.boxes.boxes.size(), 1u);
    EXPECT_EQ(rig.boxes.boxes[0].title, " Firmware ");
    // The box shows three entries, each followed by a blank line: the release, the ECU firmware,
    // and the file's version and date.
    EXPECT_EQ(rig.boxes.boxes[0].prompt,
              "MsgLive02\r\n\r\nRelease  ver 01.12.82 - 14/04/2011\r\n\r\n"
              "Firmware Ecu  ver 01.12 - 14/04/2011 - SEQGAS\r\n\r\n"
              "Firmware File ver 01.11 - 01/02/2010 - SEQGAS\r\n");
}

TEST(Identification, MissingImageStopsTheProgramEvenOffLine) {
    MonitorRig rig;
    // Timer1 stopped, so no link runs at all; the check comes only from the Tick2 called by hand.
    rig.timer1Running = false; // no link at all
    ASSERT_TRUE(QFile::remove(rig.ctx.FirmwareFilePath));
    // One Tick2 is enough: a missing image stops the program without any ECU answer.
    rig.Tick2();
    EXPECT_TRUE(rig.ctx.QuitRequest);
    ASSERT_EQ(rig.boxes.boxes.size(), 1u);
    // The prompt is the image path, then " \r\n", then MsgLive01.
    EXPECT_EQ(rig.boxes.boxes[0].prompt, rig.ctx.FirmwareFilePath + " \r\nMsgLive01");
    EXPECT_EQ(rig.boxes.boxes[0].style, support::vbCritical);
}

// Off-line the image is looked for once a second, not at every tick: an image that
// goes away meanwhile still stops the program within that second.
TEST(Identification, ImageRemovedWhileOffLineStopsTheProgramWithinASecond) {
    MonitorRig rig;
    rig.timer1Running = false;
    // With the image still present, this first off-line tick must leave the program running.
    rig.Tick2();
    ASSERT_FALSE(rig.ctx.QuitRequest);
    ASSERT_TRUE(QFile::remove(rig.ctx.FirmwareFilePath));
    const double removedAt = rig.time.NowUsec();
    ASSERT_TRUE(WaitFor([&rig] { return rig.ctx.QuitRequest; }, 2s));
    // NowUsec counts microseconds, so 1.1e6 is the one-second period plus 0.1 s of slack for tick
    // spacing.
    EXPECT_LE(rig.time.NowUsec() - removedAt, 1.1e6);
    ASSERT_EQ(rig.boxes.boxes.size(), 1u);
    EXPECT_EQ(rig.boxes.boxes[0].prompt, rig.ctx.FirmwareFilePath + " \r\nMsgLive01");
}

TEST(Identification, AskedUpdateThatCompletesKeepsTheProgramWithTimer2Paused) {
    MonitorRig rig;
    // Set before any tick, this makes identification open the update window even though the image
    // matches the ECU.
    rig.ctx.UpdateRequest = true;
    bool pausedDuringUpdate = false;
    // The hook replaces the update window. It records whether Timer2 was stopped while the window
    // was open, and sets FirmwareOk as a completed update would.
    rig.monitor.hooks.ShowFrmUpdate = [&rig, &pausedDuringUpdate] {
        pausedDuringUpdate = !rig.timer2Running;
        rig.ctx.Requests.FirmwareOk = true; // the update completed
    };
    ASSERT_TRUE(WaitFor([&rig] { return Decided(rig); }, 60s));
    EXPECT_TRUE(pausedDuringUpdate);
    // Timer2 runs again after the window, and the request has been consumed.
    EXPECT_TRUE(rig.timer2Running);
    EXPECT_FALSE(rig.ctx.UpdateRequest);
    EXPECT_FALSE(rig.ctx.QuitRequest);
}

// Leaving the update window ends the program, and the update carries the ECU's set
// over: an update asked for while a choice waits for its write opens once the ECU holds it.
TEST(Identification, AskedUpdateOpensOnceTheEcuHoldsThePendingEdit) {
    MonitorRig rig;
    ASSERT_TRUE(
        WaitFor([&rig] { return rig.ctx.Images.Blocks.Read(ecudata::EditBlock::Mem3); }, 60s));
    const quint8 before = quint8(rig.ecu.Ram().zone3[sim::kZ3SwitchTemp]);
    ecudata::EcuModel model = rig.ctx.Model();
    // Ten above the shown value, so the byte the ECU stores must differ from before once the write
    // lands.
    const double chosen = rig.ctx.Images.Mem3Data.SwitchTemp + 10.0;
    ASSERT_TRUE(ecudata::EditMem3(model, &ecudata::Mem3Rec::SwitchTemp, chosen));
    // Asked for with the ECU to identify again (a restart on the way).
    rig.ctx.UpdateRequest = true;
    // Clearing FirmwareOk makes the monitor identify again; the asked-for update waits on that
    // too.
    rig.ctx.Requests.FirmwareOk = false;
    std::optional<quint8> atOpen;
    bool pendingAtOpen = true;
    rig.monitor.hooks.ShowFrmUpdate = [&] {
        atOpen = quint8(rig.ecu.Ram().zone3[sim::kZ3SwitchTemp]);
        // Both are taken at the moment the window opens: the ECU's byte, and whether any write was
        // still outstanding.
        pendingAtOpen = app::WritesPending(rig.ctx);
    };
    // atOpen is set only inside the hook, so its presence shows the window opened.
    ASSERT_TRUE(WaitFor([&atOpen] { return atOpen.has_value(); }, 60s));
    EXPECT_NE(*atOpen, before) << "the choice reached the ECU before the window opened";
    EXPECT_FALSE(pendingAtOpen);
}

// An update left unfinished erased the ECU's identity: it is no foreign ECU, it needs
// the update finished.
TEST(Identification, ErasedEcuGetsTheUpdateWindow) {
    MonitorRig rig;
    // Both identity fields are filled with 0xFF bytes, as erased memory reads.
    rig.ecu.SetIdentity({QByteArray(6, '\xFF'), QByteArray(32, '\xFF')});
    ASSERT_TRUE(WaitFor([&rig] { return Decided(rig); }, 60s));
    EXPECT_EQ(rig.events, QStringList{"FrmUpdate"});
    // No foreign-ECU box: an erased identity is not reported as a mismatch.
    EXPECT_TRUE(rig.boxes.boxes.empty());
    EXPECT_TRUE(rig.ctx.QuitRequest) << "the update (a stand-in here) did not complete";
}

TEST(Identification, ForeignEcuOnAFixedPortIsReportedAtThe22ndMismatch) {
    // Project code X999 against the image's T468 makes this ECU foreign.
    MonitorRig rig(MonitorRig::WithIdentity("01.12 14/04/2011 LX735 SEQGAS X999"));
    const QByteArray setCom = rig.tree.Read("BIN/SetCom.ini");
    ASSERT_TRUE(WaitFor([&rig] { return !rig.boxes.boxes.empty(); }, 120s));
    // Exactly 22 identity reads happen before the first report.
    EXPECT_EQ(rig.Received(comm::CMD_READ_FIRMWARE), 22);
    EXPECT_EQ(rig.boxes.boxes[0].prompt,
              "MsgLive03\r\n\r\nRelease  ver 01.12.82 - 14/04/2011\r\n\r\n"
              "Firmware Ecu 01.12 14/04/2011 - 01.12 14/04/2011\r\n");
    // NoSearch: the monitor retries on the configured port instead of starting a port search.
    EXPECT_EQ(rig.ctx.Comm().FlagRicercaCom(), comm::NoSearch) << "retried on the same port";
    EXPECT_FALSE(rig.ctx.Requests.FirmwareOk);
    // Unlike an older image, a foreign ECU never ends the program.
    EXPECT_FALSE(rig.ctx.QuitRequest);
    EXPECT_EQ(rig.tree.Read("BIN/SetCom.ini"), setCom);

    // The count starts again: the next message at the 44th mismatch.
    ASSERT_TRUE(WaitFor([&rig] { return rig.boxes.boxes.size() == 2; }, 120s));
    // The mismatch count restarts after each report, so the second box comes 22 reads later: 44 in
    // all.
    EXPECT_EQ(rig.Received(comm::CMD_READ_FIRMWARE), 44);
}

TEST(Identification, ForeignEcuDuringASearchMovesTheSearchOn) {
    // The second argument builds the rig with a port search under way.
    MonitorRig rig(MonitorRig::WithIdentity("01.12 14/04/2011 LX735 SEQGAS X999"), true);
    ASSERT_TRUE(WaitFor([&rig] { return rig.Received(comm::CMD_READ_FIRMWARE) > 0; }, 60s));
    // The identity's reply is taken by the tick's procedure once it has come.
    EXPECT_TRUE(WaitFor([&rig] { return rig.ctx.Comm().FlagRicercaCom() == 2; }, 60s))
        << "COM2 next";
    EXPECT_FALSE(rig.ctx.Requests.FirmwareOk);
    EXPECT_TRUE(rig.boxes.boxes.empty());
}

TEST(Identification, SearchEndsAtThePortOfTheAcceptedEcu) {
    MonitorRig rig(MonitorRig::Quiet(), true);
    ASSERT_TRUE(WaitFor([&rig] { return Decided(rig); }, 60s));
    EXPECT_TRUE(rig.ctx.Requests.FirmwareOk);
    EXPECT_EQ(rig.ctx.Comm().FlagRicercaCom(), comm::NoSearch);
    const QByteArray setCom = rig.tree.Read("BIN/SetCom.ini");
    // On acceptance the settings file is rewritten: the SearchCom section holds 255, and the
    // Comport section holds 1, the port where the ECU was accepted.
    EXPECT_TRUE(setCom.contains("[SearchCom]\r\n 255 \r\n")) << setCom.toStdString();
    EXPECT_TRUE(setCom.contains("[Comport]\r\n1\r\n"));
}

TEST(Identification, UnreadableImageIsReportedOnceAndTheLinkStays) {
    MonitorRig rig;
    // With Flash.ini gone the image cannot be read, while the ECU itself still answers.
    ASSERT_TRUE(QFile::remove(rig.tree.Path("BIN/Flash.ini")));
    RunFor(3s);
    ASSERT_EQ(rig.boxes.boxes.size(), 1u);
    EXPECT_TRUE(rig.boxes.boxes[0].prompt.contains("cannot be read"));
    EXPECT_FALSE(rig.ctx.QuitRequest);
    EXPECT_FALSE(rig.ctx.Requests.FirmwareOk);
    // More than ten firmware reads in 3 s show identification keeps retrying after the single
    // report.
    EXPECT_GT(rig.Received(comm::CMD_READ_FIRMWARE), 10) << "still trying";
}

// A damaged image names no version: it is "cannot be read" (once), never older than
// the ECU's firmware, and the program stays.
TEST(Identification, DamagedImagesCannotBeReadAndAreNeverOlder) {
    const struct {
        const char* name;
        // Each function takes the generated image's bytes and returns the altered file content.
        std::function<QByteArray(QByteArray)> damage;
    } cases[] = {
        {"empty", [](QByteArray) { return QByteArray(); }},
        {"cut in a record", [](QByteArray b) { return b.left(b.size() / 2 + 7); }},
        {"line feeds only", [](QByteArray b) { return b.replace("\r\n", "\n"); }},
        {"one wrong checksum",
         [](QByteArray b) {
             // The first CRLF at or after the middle ends some record; the character just before
             // it is that record's last checksum digit.
             const qsizetype end = b.indexOf("\r\n", b.size() / 2);
             // Flips that digit between '0' and '1' (an 'A' also becomes '0'), so exactly one
             // record fails its checksum.
             b[end - 1] = b[end - 1] == '0' ? '1' : '0';
             return b;
         }},
        {"identity not covered",
         [](QByteArray b) {
             // Splitting on '\n' keeps each '\r', so join('\n') restores the CRLF endings.
             QList<QByteArray> lines = b.split('\n');
             // Drops each line whose four characters from index 4 read FFE0, which leaves the
             // image's identity uncovered.
             lines.removeIf([](const QByteArray& l) { return l.mid(4, 4) == "FFE0"; });
             return lines.join('\n');
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MonitorRig rig;
        rig.WriteImage("01.12", "14/04/2011", "T468");
        QFile image(rig.ctx.FirmwareFilePath);
        ASSERT_TRUE(image.open(QIODevice::ReadOnly));
        const QByteArray damaged = c.damage(image.readAll());
        image.close();
        // The damaged bytes overwrite the image file the monitor reads.
        rig.tree.Write("BIN/TarvencoInj468.frh", damaged);
        RunFor(3s);
        ASSERT_FALSE(rig.boxes.boxes.empty());
        EXPECT_TRUE(rig.boxes.boxes[0].prompt.contains("cannot be read"))
            << rig.boxes.boxes[0].prompt.toStdString();
        // Exactly one box: the repeated attempts over 3 s must not report again.
        EXPECT_EQ(rig.boxes.boxes.size(), 1u) << rig.boxes.boxes.back().prompt.toStdString();
        EXPECT_FALSE(rig.ctx.QuitRequest);
        EXPECT_FALSE(rig.ctx.Requests.FirmwareOk);
        // No FrmUpdate or About event: a damaged image is never taken as older or newer than the
        // ECU.
        EXPECT_TRUE(rig.events.isEmpty()) << "no update window";
    }
}

} // namespace
} // namespace monitor_test
