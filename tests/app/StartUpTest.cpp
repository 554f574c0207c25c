// The program's start: the application folder, the order of the preparation, the load
// step's defaults, and the timers that start only once the load has ended.

#include "AppFixture.h"
#include "common/Wait.h"

#include "app/LinkLogRestart.h"
#include "support/Clock.h"
#include "support/UCtrlBar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::WaitFor;
using namespace std::chrono_literals;

namespace app_tests {
namespace {

// The last path component is dropped whatever it is: a space inside a name is kept, and "/BIN"
// leaves an empty string, not "/".
TEST(AppFolderTest, IsTheParentOfTheExecutablesFolder) {
    const struct {
        const char* executableDir;
        const char* appFolder;
    } cases[] = {
        {"/opt/lx735/BIN", "/opt/lx735"},
        {"/home/a b/X/BIN", "/home/a b/X"},
        {"/BIN", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::AppFolderFromExecutableDir(c.executableDir), c.appFolder) << c.executableDir;
    }
}

// The executable's path as the system gives it: a folder whose name is not valid in the
// file system's encoding, or with no application folder above it, cannot be used.
TEST(AppFolderTest, AFolderThatCannotBeNamedIsRefused) {
    testing_support::TempTree tree;
    // The root as raw bytes in the file system's encoding, so each case is a path as the system
    // would hand it over.
    const QByteArray root = QFile::encodeName(tree.Root());
    // Only root/BIN exists, so the first row alone maps to a folder. "none/BIN" fails because it
    // is not on disk, "/BIN" because nothing lies above BIN, and the relative and empty paths
    // because they name no folder.
    ASSERT_TRUE(QDir(tree.Root()).mkpath("BIN"));
    const struct {
        QByteArray executable;
        std::optional<QString> dir;
    } cases[] = {
        {root + "/BIN/lx735", tree.Path("BIN")},
        {root + "/caf\xE9/BIN/lx735", std::nullopt},
        {root + "/none/BIN/lx735", std::nullopt},
        {"/BIN/lx735", std::nullopt},
        {"lx735", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::ExecutableDirFromPath(c.executable), c.dir) << c.executable.toStdString();
    }
    // The message shows the byte it cannot name as the replacement character, and it names the
    // executable's folder, ending at BIN.
    EXPECT_TRUE(app::UnusableFolderMessage(root + "/caf\xE9/BIN/lx735")
                    .startsWith("The program's folder " + tree.Root() + "/caf\uFFFD/BIN "));
}

// Unpacked into a folder with a Latin-1 name, the program says so in one box and ends,
// reading and writing nothing.
TEST(AppFolderTest, TheProgramInAFolderItCannotNameEndsWithOneBox) {
    testing_support::TempTree tree;
    const QByteArray folder = QFile::encodeName(tree.Root()) + "/Impianti caf\xE9";
    // Made with mkdir on the raw bytes, since this name cannot be passed as a QString; where the
    // file system refuses it, the test is skipped.
    if (mkdir(folder.constData(), 0700) != 0 || mkdir((folder + "/BIN").constData(), 0700) != 0) {
        GTEST_SKIP() << "the file system refuses such names";
    }
    const QByteArray exe = folder + "/BIN/lx735";
    // The temporary tree cannot name the folder to remove it either.
    const std::shared_ptr<void> removeFolder(nullptr, [&](void*) {
        unlink(exe.constData());
        rmdir((folder + "/BIN").constData());
        rmdir(folder.constData());
    });
    {
        // The built program is copied with fopen onto the raw path and made executable, so it runs
        // from inside the unnamable folder.
        QFile from(LX735_EXECUTABLE);
        ASSERT_TRUE(from.open(QIODevice::ReadOnly));
        FILE* to = std::fopen(exe.constData(), "wb");
        ASSERT_NE(to, nullptr);
        const QByteArray bytes = from.readAll();
        EXPECT_EQ(std::fwrite(bytes.constData(), 1, bytes.size(), to), size_t(bytes.size()));
        std::fclose(to);
        ASSERT_EQ(chmod(exe.constData(), 0700), 0);
    }
    const QByteArray events = QFile::encodeName(tree.Path("events.txt"));
    // Forked and exec'd directly, so the child starts with that raw path. If exec fails,
    // _exit(127) gives a status that differs from the expected 1.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Offscreen lets it run without a display, and LX735_TEST_EVENTS points the program at the
        // file where its boxes are recorded as MSGBOX lines.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("LX735_TEST_EVENTS", events.constData(), 1);
        execl(exe.constData(), exe.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = -1;
    // Polled with WNOHANG for up to 60 s, so a hung program fails the test instead of blocking it.
    ASSERT_TRUE(WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, 60s));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const QByteArray boxes = tree.Read("events.txt");
    // Exactly one box is recorded, and it names the folder with the unnamable byte replaced.
    EXPECT_EQ(boxes.count("MSGBOX "), 1) << boxes.constData();
    EXPECT_TRUE(boxes.contains("Impianti caf\xEF\xBF\xBD/BIN cannot be used")) << boxes.constData();
    // None of these start-up files may exist in the folder afterwards. The tree root's own BIN and
    // LNG must also stay empty, so nothing was written one level up either.
    for (const char* file : {"/BIN/RxTx.TXT", "/LNG/M3.con", "/BIN/Handle.ini"}) {
        EXPECT_NE(access((folder + file).constData(), F_OK), 0) << file;
    }
    for (const char* below : {"BIN", "LNG"}) {
        EXPECT_TRUE(QDir(tree.Path(below)).isEmpty()) << below;
    }
}

TEST_F(AppFixture, PreparationReadsTheDictionaryBelowTheApplicationFolder) {
    // PrepareOnly stops before the load. The link is still searching with no port open, Cilindri
    // still holds 8, and DefaultParamPending 1 shows the default images are not yet stored; after
    // Start the load sets Cilindri to 4.
    PrepareOnly();
    EXPECT_EQ(context->AppFolder, tree.Root());
    EXPECT_EQ(context->ObjLingue.NomeLingua(0), "English");
    EXPECT_EQ(context->ObjLingue.NomeLingua(1), "Italiano");
    EXPECT_EQ(context->Comm().ComState(), app::COM_SEARCH);
    EXPECT_FALSE(context->Comm().IsOpen());
    EXPECT_EQ(context->Images.Mem3Data.Cilindri, 8);
    EXPECT_EQ(context->DefaultParamPending, 1);
}

// Each damaged start-up file is listed once with what stands in for it, in the window's
// language; English when the dictionary itself is what is damaged.
TEST_F(AppFixture, DamagedStartUpFilesAreListedInTheWindowsLanguage) {
    using app::DamagedFile;
    // The NUL rows give their length explicitly: QByteArray("0\0\r\n", 4) keeps all four bytes,
    // where a plain literal would stop at the NUL. An empty M3.diz counts as Dictionary, while one
    // cut by 2000 bytes counts as DictionaryCut.
    const struct {
        const char* what;
        QList<QPair<QString, QByteArray>> files; // a null content removes the file
        QList<DamagedFile> damaged;
        QStringList named;
        QString opening;
    } cases[] = {
        {"the shipped files", {}, {}, {}, ""},
        {"no configuration, a junk language",
         {{"LNG/ConfigScale.ini", QByteArray()}, {"LNG/M3.con", "junk\r\n"}},
         {DamagedFile::ConfigScale, DamagedFile::Language},
         {"LNG/ConfigScale.ini", "LNG/M3.con"},
         "Damaged start-up files"},
        {"junk port settings in Italian",
         {{"LNG/M3.con", "1\r\n"}, {"BIN/SetCom.ini", "junk\r\n"}},
         {DamagedFile::PortSettings},
         {"BIN/SetCom.ini"},
         "Sono stati trovati"},
        {"an empty dictionary with Italian chosen",
         {{"LNG/M3.con", "1\r\n"}, {"LNG/M3.diz", ""}},
         {DamagedFile::Dictionary},
         {"LNG/M3.diz"},
         "Damaged start-up files"},
        {"port settings cut short, empty port map and labels",
         {{"BIN/SetCom.ini", "[Setport]\r\n38400,N,8,1\r\n[Comport]\r\n2\r\n"},
          {"BIN/ComPorts.ini", ""},
          {"LNG/Lables.cfg", "[Sessione pagina Principale]\r\n[Name]\r\nLblSupVoltage\r\n"}},
         {DamagedFile::PortSettings, DamagedFile::Labels},
         {"BIN/SetCom.ini", "LNG/Lables.cfg"},
         "Damaged start-up files"},
        {"a junk port map and empty labels",
         {{"BIN/ComPorts.ini", "/dev/ttyUSB0\r\n"}, {"LNG/Lables.cfg", ""}},
         {DamagedFile::PortMap, DamagedFile::Labels},
         {"BIN/ComPorts.ini", "LNG/Lables.cfg"},
         "Damaged start-up files"},
        {"NUL bytes in a list and in the language",
         {{"LNG/ConfigScale.ini",
           ShippedFile("LNG/ConfigScale.ini")
               .replace("[Sens Temp]\r\n", QByteArray("[Sens Temp]\r\nA\0|B", 17))},
          {"LNG/M3.con", QByteArray("0\0\r\n", 4)},
          {"LNG/Lables.cfg", QByteArray("[Osci Scope]\r\nTrue\0\r\n", 21)}},
         {DamagedFile::ConfigScale, DamagedFile::Language, DamagedFile::Labels},
         {"LNG/ConfigScale.ini", "LNG/M3.con", "LNG/Lables.cfg"},
         "Damaged start-up files"},
        {"configuration and Italian cut short",
         {{"LNG/ConfigScale.ini",
           ShippedFile("LNG/ConfigScale.ini").split('\n').mid(0, 178).join('\n')},
          {"LNG/M3.diz", ShippedFile("LNG/M3.diz").chopped(2000)}},
         {DamagedFile::ConfigScale, DamagedFile::DictionaryCut},
         {"LNG/ConfigScale.ini", "LNG/M3.diz"},
         "Damaged start-up files"},
    };
    for (const auto& c : cases) {
        // Every pass starts from the shipped configuration and dictionary, with language 0 and
        // without the three other files. Because the first row expects nothing damaged, the
        // absence of those three is not damage.
        tree.Write("LNG/ConfigScale.ini", ShippedFile("LNG/ConfigScale.ini"));
        tree.Write("LNG/M3.diz", ShippedFile("LNG/M3.diz"));
        tree.Write("LNG/M3.con", "0\r\n");
        for (const char* file : {"BIN/SetCom.ini", "BIN/ComPorts.ini", "LNG/Lables.cfg"}) {
            QFile::remove(tree.Path(file));
        }
        for (const auto& [file, bytes] : c.files) {
            // QByteArray() is null, but "" gives an empty, non-null array, so {"LNG/M3.diz", ""}
            // writes an empty file rather than removing it.
            if (bytes.isNull()) {
                QFile::remove(tree.Path(file));
            } else {
                tree.Write(file, bytes);
            }
        }
        PrepareOnly();
        EXPECT_EQ(damaged, c.damaged) << c.what;
        const QString message = app::DamagedFilesMessage(*context, damaged);
        EXPECT_EQ(message.isEmpty(), c.opening.isEmpty()) << c.what;
        // A blank opening means no message at all; otherwise only the message's start is compared,
        // and the paths are checked below.
        EXPECT_EQ(message.left(c.opening.size()), c.opening) << c.what;
        // The tree root occurs once per named file and each full path occurs once, so no file is
        // listed twice and no undamaged file is listed.
        EXPECT_EQ(message.count(tree.Root()), c.named.size()) << c.what;
        for (const QString& file : c.named) {
            EXPECT_EQ(message.count(tree.Path(file)), 1) << c.what << ": " << file.toStdString();
        }
    }
}

// A folder in a start-up file's place is damaged, not missing: it is named and left.
TEST_F(AppFixture, AFolderInAStartUpFilesPlaceIsNamed) {
    using app::DamagedFile;
    tree.Write("LNG/ConfigScale.ini", ShippedFile("LNG/ConfigScale.ini"));
    for (const char* file :
         {"BIN/SetCom.ini", "LNG/M3.con", "BIN/ComPorts.ini", "LNG/Lables.cfg"}) {
        QFile::remove(tree.Path(file));
        // A folder is made at each file's path after the file is removed. ConfigScale.ini stays a
        // proper file and must not be listed.
        ASSERT_TRUE(QDir(tree.Root()).mkpath(file));
    }
    PrepareOnly();
    EXPECT_EQ(damaged, (QList<DamagedFile>{DamagedFile::Language, DamagedFile::PortSettings,
                                           DamagedFile::PortMap, DamagedFile::Labels}));
    // The folder is still there after the preparation: the damage is reported, but nothing is
    // removed.
    EXPECT_TRUE(QFileInfo(tree.Path("LNG/M3.con")).isDir());
}

TEST_F(AppFixture, LoadMakesEightBarsThenStoresTheDefaultImages) {
    // IstanzaInj gets Cilindri by reference during the load and sees 8. The bars are therefore
    // built for eight cylinders before the defaults set Cilindri to 4.
    int barsFor = -1;
    services.IstanzaInj = [&](int& cilindri) { barsFor = cilindri; };
    Start();

    EXPECT_EQ(barsFor, 8);
    // Sixteen bars are checked, an InjPetBar and an InjGasBar for each index from 0 to 7, each
    // with 21 shapes and a maximum of 21.
    for (int i = 0; i < 8; ++i) {
        for (const char* name : {"InjPetBar", "InjGasBar"}) {
            auto* bar = dynamic_cast<support::UCtrlBar*>(
                window->Control(QStringLiteral("%1(%2)").arg(name).arg(i)));
            ASSERT_NE(bar, nullptr) << name << i;
            EXPECT_EQ(bar->MaxVal(), 21);
            EXPECT_EQ(bar->ShpBar().size(), 21);
        }
    }
    const ecudata::Mem3Rec& m3 = context->Images.Mem3Data;
    EXPECT_EQ(m3.Cilindri, 4);
    EXPECT_EQ(m3.Bobine, 4);
    EXPECT_EQ(m3.SwitchTemp, 50.0);
    EXPECT_EQ(m3.InjTime, 3000.0);
    EXPECT_EQ(m3.InjPwm1, 28.0);
    EXPECT_EQ(m3.InjPwm2, 24.0);
    EXPECT_EQ(m3.Isteresi, 300);
    EXPECT_EQ(m3.Param156, 1200);
    EXPECT_EQ(m3.DelayPress, 0.1);
    EXPECT_EQ(m3.EmptyGas, 1);
    for (quint8 state : m3.CylState) {
        EXPECT_EQ(state, 1);
    }
    EXPECT_EQ(context->Images.Mem2Data.SwitchRpmPeriod, 75.0);
    EXPECT_EQ(context->Images.Mem3Write.Cilindri, -1) << "the to-write copy holds its markers";
    EXPECT_EQ(context->Tables.TblGasLevel.at(0).Thresholds[5], 1023);
    for (quint8 byte : context->Images.EmulaBlkData) {
        EXPECT_EQ(byte, 0);
    }

    const ecudata::EcuRequests& requests = context->Requests;
    // After the load every block is due to be read, and a first read and a refresh are pending, so
    // the link begins by reading the ECU.
    EXPECT_TRUE(requests.ReqReadMem1 && requests.ReqReadMem2 && requests.ReqReadMem3 &&
                requests.ReqReadEmus && requests.ReqReadTblCor && requests.ReqReadComp &&
                requests.ReqReadDcol);
    EXPECT_EQ(requests.PollCountdown, (std::array<qint32, 6>{3, 7, 17, 23, 53, 101}));
    EXPECT_TRUE(requests.FirstReadPending);
    EXPECT_TRUE(requests.RefreshPending);
    EXPECT_EQ(context->FirmwareFilePath, tree.Path("BIN/TarvencoInj468.frh"));
    EXPECT_EQ(window->LampBlinkPeriod, 200000.0);
    // A load with shipped files shows no message box.
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(AppFixture, NoTimerTicksBeforeTheLoadHasEnded) {
    int linkTicks = 0;
    int pollTicks = 0;
    services.Timer1Tick = [&] { ++linkTicks; };
    services.Timer2Tick = [&] { ++pollTicks; };
    // The load lets the event loop run here, longer than either period; the timers must
    // still be off.
    services.IstanzaInj = [](int&) { support::WaitUsec(40000); };
    Start();
    EXPECT_EQ(linkTicks, 0);
    EXPECT_EQ(pollTicks, 0);
    EXPECT_FALSE(window->Timer1().isActive());
    EXPECT_FALSE(window->Timer2().isActive());

    // Only EnableTimers starts the timers. Timer1 then runs every 1 ms as a precise timer and
    // Timer2 every 14 ms, and both must tick within the wait.
    window->EnableTimers();
    EXPECT_EQ(window->Timer1().interval(), 1);
    EXPECT_EQ(window->Timer1().timerType(), Qt::PreciseTimer);
    EXPECT_EQ(window->Timer2().interval(), 14);
    EXPECT_TRUE(support::WaitUntil([&] { return linkTicks > 0 && pollTicks > 0; }, 10e6))
        << linkTicks << " link ticks, " << pollTicks << " poll ticks";
}

TEST_F(AppFixture, LinkLogRestartsAndKeepsThePreviousOne) {
    // The old log's single line must reach RxTx_Last.TXT byte for byte. The new log holds just one
    // quoted header line ending in CRLF.
    tree.Write("BIN/RxTx.TXT", "\"old line\"\r\n");
    Start();
    EXPECT_EQ(tree.Read("BIN/RxTx_Last.TXT"), "\"old line\"\r\n");
    const QByteArray log = tree.Read("BIN/RxTx.TXT");
    EXPECT_TRUE(log.startsWith('"')) << log.constData();
    EXPECT_TRUE(log.endsWith("\"\r\n"));
    EXPECT_EQ(log.count("\r\n"), 1);
    EXPECT_TRUE(
        log.contains(" O Release  ver 01.12.82 - 14/04/2011 LX735 Sequential Gas Injection "));
}

TEST(LinkLogHeaderTest, ClockInWholeMillisecondsHalvesToEven) {
    const QDateTime when(QDate(2011, 4, 15), QTime(14, 5, 32));
    const struct {
        double usec;
        const char* start;
    } cases[] = {{2500, "2 O "}, {3500, "4 O "}, {1234567, "1235 O "}};
    for (const auto& c : cases) {
        EXPECT_TRUE(app::LinkLogHeader(c.usec, "T", when).startsWith(c.start)) << c.usec;
    }
    EXPECT_TRUE(
        app::LinkLogHeader(0, "T", when).contains(" O Release  ver 01.12.82 - 14/04/2011 T "));
}

// An unwritable log (here a folder in the file's place) is told once; the load goes on.
TEST_F(AppFixture, UnwritableLinkLogIsReportedOnceAndTheLoadGoesOn) {
    // A folder at the log's path means the log cannot be opened as a file.
    QDir(tree.Root()).mkpath("BIN/RxTx.TXT");
    Start();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].prompt.contains("RxTx.TXT"));
    // The blink period being set and the window being shown prove that the load ran to its end
    // after the box.
    EXPECT_EQ(window->LampBlinkPeriod, 200000.0);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(AppFixture, OldLogThatCannotBeKeptIsLeftAsItStands) {
    tree.Write("BIN/RxTx.TXT", "\"old line\"\r\n");
    // A folder at RxTx_Last.TXT means the old log cannot be kept. One box is shown, and the
    // current log keeps its old line instead of getting a new header.
    QDir(tree.Root()).mkpath("BIN/RxTx_Last.TXT");
    Start();
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(tree.Read("BIN/RxTx.TXT"), "\"old line\"\r\n");
}

// A log larger than the memory the program may use (a sparse 4 GiB file under a 1 GiB
// address-space limit) is kept whole as the last log, and the new one starts.
TEST(LinkLogRestartTest, ALogLargerThanMemoryIsKeptAsTheLastOne) {
    testing_support::TempTree tree;
    constexpr qint64 Huge = 4LL * 1024 * 1024 * 1024;
    {
        QFile old(tree.Path("BIN/RxTx.TXT"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The size is set with resize, so no 4 GiB of data is actually written.
        ASSERT_TRUE(old.resize(Huge));
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The 1 GiB address-space limit is set only in the child, so a restart that read the whole
        // log into memory would fail there and leave the test process untouched. The exit code
        // carries RestartLinkLog's result.
        const rlimit limit{1LL << 30, 1LL << 30};
        setrlimit(RLIMIT_AS, &limit);
        _exit(app::RestartLinkLog(tree.Root(), "T") ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A crash from running out of memory would end the child by a signal, and this reports which
    // one.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Compared by size alone, since reading the file back would need the full 4 GiB.
    EXPECT_EQ(QFileInfo(tree.Path("BIN/RxTx_Last.TXT")).size(), Huge);
    EXPECT_TRUE(tree.Read("BIN/RxTx.TXT").contains(" O Release "));
}

// The staged executable finds its data through its own folder.
TEST_F(AppFixture, StagedExecutableStartsFromItsTree) {
    const QString exe = tree.Path("BIN/lx735");
    // The executable runs from the tree's BIN, so its application folder is the tree root.
    ASSERT_TRUE(QFile::copy(LX735_EXECUTABLE, exe));
    tree.Write("BIN/RxTx.TXT", "\"previous\"\r\n");
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    // Started without arguments, so only the folder it runs from can lead it to the tree.
    program.start(exe, {});
    ASSERT_TRUE(program.waitForStarted(5000));
    // Ready once the old log has been renamed and a new one carries the header. Until the new file
    // exists the open fails, and the poll simply tries again.
    const auto restarted = [&] {
        QFile log(tree.Path("BIN/RxTx.TXT")); // missing for a moment after the rename
        return QFile::exists(tree.Path("BIN/RxTx_Last.TXT")) && log.open(QIODevice::ReadOnly) &&
               log.readAll().contains("LX735 Sequential Gas Injection");
    };
    // The poll's result is not checked; the expectations after it report a start that never got
    // that far.
    WaitFor(restarted, 60s);
    // The program keeps running on its own, so it is killed once the log has been restarted.
    program.kill();
    program.waitForFinished(5000);
    EXPECT_EQ(tree.Read("BIN/RxTx_Last.TXT"), "\"previous\"\r\n");
    EXPECT_TRUE(tree.Read("BIN/RxTx.TXT").contains("LX735 Sequential Gas Injection"));
}

} // namespace
} // namespace app_tests
