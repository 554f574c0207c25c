// Every writer of a whole file in the program, on a full disk: it reports the failure,
// with the reason where it gives one, and leaves the file there before byte for byte
// with nothing beside it.

#include "app/LablesFile.h"
#include "app/LinkLogRestart.h"
#include "calibration/OperatingMap.h"
#include "common/FileFaults.h"
#include "common/MsgBoxCapture.h"
#include "common/TempTree.h"
#include "ecudata/ConfigScale.h"
#include "ecudata/EcuImages.h"
#include "ecudata/EcuModel.h"
#include "ecudata/EcuRequests.h"
#include "ecudata/ParamFile.h"
#include "ecudata/PointLog.h"
#include "ecudata/UnfinishedUpdate.h"
#include "link/ClsComm.h"
#include "link/RxTxLog.h"
#include "platform/FtdiFake.h"
#include "platform/SerialPosix.h"
#include "support/Lingue.h"
#include "viewer/FormattedLog.h"
#include "viewer/ViewerLog.h"

#include <QLabel>
#include <QWidget>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// One row of the table the test walks: the old bytes go to target before the call, and the writer
// is then run with the file size limit in force.
struct Writer {
    const char* name;
    QString target; // the file written, below the tree
    // Where the old bytes must be afterwards: the target, unless the writer moves the old
    // file aside first.
    QString kept;
    // Placed at target before the call; afterwards they must read back unchanged from kept.
    QByteArray old;
    // Writes the target, and sets why when it gives a reason.
    std::function<bool(const TempTree& tree, QString* why)> write;
    // When false, the row's why must not contain the file-too-large text, and the writer's reason
    // parameter is ignored.
    bool givesWhy = true;
};

// The parameter file writer tells the installer itself.
bool SaveParamFileTelling(const QString& path, QString* why) {
    ecudata::ConfigScale scale;
    scale.K_Time_Pwm_us = 0.008;
    ecudata::EcuImages images;
    ecudata::EcuRequests requests;
    ecudata::EcuModel model{images, requests, scale};
    // Catches the boxes shown while it lives, so the save's own message can serve as the reason
    // this row has no parameter for.
    MsgBoxCapture boxes;
    const bool saved = ecudata::SaveParamFile(path, model, {"r", "t", "d"}, ",");
    // Taken as the reason only when exactly one box appeared and it names the path; otherwise why
    // stays empty and the row's reason check does not hold.
    if (boxes.boxes.size() == 1 && boxes.boxes[0].prompt.contains(path)) {
        *why = boxes.boxes[0].prompt;
    }
    return saved;
}

// Builds a fresh table on each call; every lambda writes into the tree it is handed, so each row
// can run against its own tree.
std::vector<Writer> Writers() {
    const QByteArray old = "old\r\n";
    const QByteArray log = "\"1 T 41\"\r\n\"2 T 41\"\r\n"; // the cleaning drops a line
    return {
        {"parameter file", "keep.var", "", old,
         [](const TempTree& t, QString* why) {
             return SaveParamFileTelling(t.Path("keep.var"), why);
         }},
        {"map", "keep.map", "", old,
         [](const TempTree& t, QString* why) {
             return calibration::SaveMapFile(t.Path("keep.map"), {}, ",", why);
         }},
        {"developer point list", "BIN/Map.txt", "", old,
         [](const TempTree& t, QString*) {
             // This call takes no reason, so the row sets givesWhy false.
             return calibration::WriteMapList(t.Path("BIN/Map.txt"), {}, {}, ",");
         },
         false},
        {"correction table export", "BIN/TEMPI4.TXT", "", old,
         [](const TempTree& t, QString*) {
             return ecudata::WriteTempi4(t.Path("BIN/TEMPI4.TXT"), {}, ",");
         },
         false},
        {"current language", "LNG/M3.con", "", old,
         [](const TempTree& t, QString* why) {
             support::ClsLingue lingue;
             lingue.PathAttualeLingua(t.Path("LNG/M3.con"));
             return lingue.IdLingua(1, why);
         }},
        {"dictionary", "LNG/M3.diz", "", "###\r\n#English\r\nOne\r\n",
         [](const TempTree& t, QString* why) {
             support::ClsLingue lingue;
             lingue.PathDizionario(t.Path("LNG/M3.diz"));
             lingue.PathAttualeLingua(t.Path("LNG/M3.con"));
             // The save writes back what this load read from the old dictionary bytes, so it has
             // real content to write when the limit stops it.
             lingue.LoadDizionario();
             return lingue.SaveDizionario(why);
         }},
        {"unfinished-update record", "BIN/UpdateUnfinished.ini", "", old,
         [](const TempTree& t, QString* why) {
             ecudata::UnfinishedUpdate record;
             record.backup = "BIN/UpdateBackup.var";
             // The record is written below the root it is given, at the row's target
             // BIN/UpdateUnfinished.ini.
             return ecudata::AddUnfinishedUpdate(t.Root(), record, why);
         }},
        {"port settings", "BIN/SetCom.ini", "", old,
         [](const TempTree& t, QString* why) {
             platform::PosixSerialPort serial;
             platform::FakeFtdiDriver ftdi;
             comm::ClsComm link(t.Root(), serial, ftdi);
             // The path is given relative to the root the link was built on; it names the row's
             // target file.
             return link.WriteSetCom("/BIN/SetCom.ini", why);
         }},
        {"port handle", "BIN/Handle.ini", "", old,
         [](const TempTree& t, QString*) { return comm::WriteHandleFile(t.Root(), 17); }, false},
        {"port handle cleared", "BIN/Handle.ini", "", "17\r\n",
         [](const TempTree& t, QString*) { return comm::ClearHandleFile(t.Root()); }, false},
        {"label layout", "LNG/Lables.cfg", "", old,
         [](const TempTree& t, QString* why) {
             QWidget window;
             QLabel label(&window);
             label.setObjectName("LblSupVoltage");
             return app::ApplyLablesIndexed(window, t.Path("LNG/Lables.cfg"), why);
         }},
        {"link log restarted", "BIN/RxTx.TXT", "BIN/RxTx_Last.TXT", log,
         [](const TempTree& t, QString* why) { return app::RestartLinkLog(t.Root(), "t", why); }},
        {"point log started", "BIN/LogPoint.TXT", "", old,
         [](const TempTree& t, QString* why) {
             ecudata::PointLog points;
             return ecudata::StartLogPoint(t.Root(), points, 0, "header", "copy.txt", why);
         }},
        {"recording log", "BIN/RxTx.TXT", "", log,
         [](const TempTree& t, QString* why) {
             return viewer::WriteRecordingLog(t.Path("BIN/RxTx.TXT"), "header", 1, ",", why);
         }},
        {"cleaned recording", "SAMPLES/rec.txt", "", log,
         [](const TempTree& t, QString* why) {
             // This writer and the next take the reason by reference, hence the dereference.
             return viewer::CleanLogRxTx(t.Path("SAMPLES/rec.txt"), *why);
         }},
        {"viewer export", "SAMPLES/export.txt", "", old,
         [](const TempTree& t, QString* why) {
             return viewer::WriteTextFile(t.Path("SAMPLES/export.txt"), "a new text", *why);
         }},
    };
}

} // namespace

TEST(FileWriters, OnAFullDiskEachKeepsTheOldFileAndFails) {
    // The text strerror gives for EFBIG, the error for a write past the file size limit; a row
    // that gives a reason must include it.
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    for (const Writer& w : Writers()) {
        // A new tree per row, so one writer's leftovers never meet the next.
        TempTree tree;
        tree.Write(w.target, w.old);
        // Listed after the old file was written, so the old file is part of what may stay.
        const QStringList before = FilesBelow(tree.Root());
        // For the link log restart kept is BIN/RxTx_Last.TXT, where the old log is moved; every
        // other row keeps the old bytes at its target.
        const QString kept = w.kept.isEmpty() ? w.target : w.kept;
        QString why;
        bool written = true;
        {
            // The limit holds only inside this block, so the checks that read and list the tree
            // after it are not held back.
            const FileSizeLimit full(1); // the old files are there already
            written = w.write(tree, &why);
        }
        EXPECT_FALSE(written) << w.name;
        // Reading through the tree compares every byte, so a truncated or half-written file fails
        // here.
        EXPECT_EQ(tree.Read(kept), w.old) << w.name;
        // Any new file, such as a temporary copy left behind, fails unless it is the kept one.
        for (const QString& file : FilesBelow(tree.Root())) {
            EXPECT_TRUE(before.contains(file) || file == kept)
                << w.name << ": " << file.toStdString();
        }
        // Checked both ways: a reason-giving row must name the size error, and a row without one
        // must leave it out.
        EXPECT_EQ(why.contains(tooLarge), w.givesWhy) << w.name << ": " << why.toStdString();
    }
}
