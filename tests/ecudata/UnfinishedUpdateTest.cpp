// The records of unfinished firmware updates: several stand side by side, each with a
// backup of its own; a damaged or escaping record is refused but kept; a record that
// cannot be written leaves the file as it was.

#include "ecudata/UnfinishedUpdate.h"
#include "common/FileFaults.h"
#include "common/MsgBoxCapture.h"
#include "common/TempTree.h"
#include "support/Lingue.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace ecudata;
using testing_support::TempTree;

namespace {

const QString RecordFile = "BIN/UpdateUnfinished.ini";

UnfinishedUpdate Record(const QString& backup, const QByteArray& testRecord) {
    UnfinishedUpdate r;
    r.ecu = "01.39 - 14/04/2010 - T468";
    r.ecuProject = "T468";
    r.ecuVersion = 139;
    r.image = "01.40 - 14/04/2010 - T468";
    r.backup = backup;
    r.testRecord = testRecord;
    r.date = "12/12/2026 10:22:05";
    return r;
}

// Adds the record under the first free backup name; that name.
QString AddRecord(const TempTree& tree, const QByteArray& testRecord) {
    const QString name = FreeBackupName(tree.Root()).value_or("none");
    QString why;
    EXPECT_TRUE(AddUnfinishedUpdate(tree.Root(), Record(name, testRecord), &why))
        << why.toStdString();
    return name;
}

// The record today's program wrote before it kept a test record and a date.
const QByteArray EarlierForm = "[Ecu]\r\n01.38 - 14/04/2010 - T468\r\n[EcuProject]\r\nT468\r\n"
                               "[EcuVersion]\r\n138\r\n[Image]\r\n01.40 - 14/04/2010 - T468\r\n"
                               "[Backup]\r\nBIN/UpdateBackup.var\r\n";

} // namespace

TEST(UnfinishedUpdates, EachUpdateKeepsARecordAndABackupOfItsOwnUntilItIsCleared) {
    TempTree tree;
    EXPECT_TRUE(ReadUnfinishedUpdates(tree.Root()).standing.isEmpty());
    const QString a = AddRecord(tree, "CAR A TEST 00001");
    const QString b = AddRecord(tree, QByteArray::fromHex("00FF0102030405060708090A0B0C0D0E"));
    const QString c = AddRecord(tree, "CAR A TEST 00001");
    EXPECT_EQ(QStringList({a, b, c}), QStringList({"BIN/UpdateBackup.var", "BIN/UpdateBackup2.var",
                                                   "BIN/UpdateBackup3.var"}));
    UnfinishedUpdates found = ReadUnfinishedUpdates(tree.Root());
    ASSERT_EQ(found.standing.size(), 3);
    EXPECT_EQ(found.standing[1],
              Record(b, QByteArray::fromHex("00FF0102030405060708090A0B0C0D0E")));
    EXPECT_EQ(found.damaged, 0);

    // The file sent whole clears its own record only; a freed name is taken again.
    ClearUnfinishedUpdateIfSent(tree.Root(), tree.Path("BIN/../BIN/UpdateBackup.var"));
    found = ReadUnfinishedUpdates(tree.Root());
    ASSERT_EQ(found.standing.size(), 2);
    EXPECT_EQ(found.standing[0].backup, b);
    EXPECT_EQ(FreeBackupName(tree.Root()), std::optional<QString>("BIN/UpdateBackup.var"));

    EXPECT_TRUE(ClearUnfinishedUpdate(tree.Root(), b));
    EXPECT_TRUE(ClearUnfinishedUpdate(tree.Root(), c));
    EXPECT_FALSE(QFile::exists(tree.Path(RecordFile))) << "the file goes with its last record";
}

TEST(UnfinishedUpdates, ARecordOfTheEarlierFormIsReadAndKeptBesideNewOnes) {
    TempTree tree;
    tree.Write(RecordFile, QByteArray(EarlierForm).replace("BIN/", "BIN\\"));
    EXPECT_EQ(FreeBackupName(tree.Root()), std::optional<QString>("BIN/UpdateBackup2.var"))
        << "either slash";
    tree.Write(RecordFile, EarlierForm);
    AddRecord(tree, "CAR B TEST 00002");
    const UnfinishedUpdates found = ReadUnfinishedUpdates(tree.Root());
    ASSERT_EQ(found.standing.size(), 2);
    const UnfinishedUpdate& earlier = found.standing[0];
    EXPECT_EQ(earlier.ecu, "01.38 - 14/04/2010 - T468");
    EXPECT_EQ(earlier.ecuVersion, 138);
    EXPECT_EQ(earlier.backup, "BIN/UpdateBackup.var");
    EXPECT_TRUE(earlier.testRecord.isEmpty());
    EXPECT_TRUE(earlier.date.isEmpty());
    EXPECT_TRUE(tree.Read(RecordFile).startsWith(EarlierForm)) << "kept as it stood";
}

// A record naming no backup, or one outside the program's folder, is never used: it is
// told as damaged, its lines stay in the file, and records added later stand beside it.
TEST(UnfinishedUpdates, ARecordWhoseBackupLeavesTheFolderIsRefusedButKept) {
    const char* backups[] = {"../../../../etc/passwd", "/etc/passwd", "..\\..\\etc\\passwd",
                             "BIN/../../x.var",        "C:/x.var",    ""};
    for (const char* backup : backups) {
        SCOPED_TRACE(backup);
        TempTree tree;
        const QByteArray damaged =
            "[Ecu]\r\n01.39 - 14/04/2010 - T468\r\n[Backup]\r\n" + QByteArray(backup) + "\r\n";
        tree.Write(RecordFile, damaged);
        UnfinishedUpdates found = ReadUnfinishedUpdates(tree.Root());
        EXPECT_TRUE(found.standing.isEmpty());
        EXPECT_EQ(found.damaged, 1);

        AddRecord(tree, "CAR B TEST 00002");
        found = ReadUnfinishedUpdates(tree.Root());
        EXPECT_EQ(found.standing.size(), 1);
        EXPECT_EQ(found.damaged, 1);
        EXPECT_TRUE(tree.Read(RecordFile).startsWith(damaged));

        testing_support::MsgBoxCapture boxes;
        TellUnfinishedUpdates(tree.Root(), support::ClsLingue());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(boxes.boxes[0].prompt.contains("1 damaged record(s)"));
        if (*backup != '\0') {
            EXPECT_FALSE(boxes.boxes[0].prompt.contains("passwd")) << "never named as a backup";
        }
    }
}

TEST(UnfinishedUpdates, TheStartBoxListsEveryRecordWithItsTestRecordDateAndFile) {
    TempTree tree;
    tree.Write(RecordFile, EarlierForm);
    AddRecord(tree, "CAR B TEST 00002");
    AddRecord(tree, QByteArray::fromHex("00FF0102030405060708090A0B0C0D0E"));
    testing_support::MsgBoxCapture boxes;
    TellUnfinishedUpdates(tree.Root(), support::ClsLingue());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const QString native = QDir::toNativeSeparators(tree.Root() + "/BIN/");
    EXPECT_EQ(boxes.boxes[0].prompt,
              "A firmware update did not write the installation's parameters back to the ECU.\r\n"
              "\r\nECU 01.38 - 14/04/2010 - T468, test record unknown, saved unknown: " +
                  native +
                  "UpdateBackup.var\r\nECU 01.39 - 14/04/2010 - T468, test record \"CAR B "
                  "TEST 00002\", saved 12/12/2026 10:22:05: " +
                  native +
                  "UpdateBackup2.var\r\nECU 01.39 - 14/04/2010 - T468, test record "
                  "00FF0102030405060708090A0B0C0D0E, saved 12/12/2026 10:22:05: " +
                  native +
                  "UpdateBackup3.var\r\n\r\nTo send an installation to its ECU: File > Load, "
                  "choose its file.");
}

// A record that cannot be written leaves the file and the records in it as they were, and
// says why; so does a folder standing where the file goes.
TEST(UnfinishedUpdates, ARecordThatCannotBeWrittenIsReportedAndChangesNothing) {
    TempTree tree;
    AddRecord(tree, "CAR A TEST 00001");
    AddRecord(tree, "CAR B TEST 00002");
    const QByteArray before = tree.Read(RecordFile);
    {
        const testing_support::FailWritesBelow failing(tree.Path(RecordFile));
        QString why;
        EXPECT_FALSE(AddUnfinishedUpdate(tree.Root(), Record("BIN/UpdateBackup3.var", {}), &why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_FALSE(ClearUnfinishedUpdate(tree.Root(), "BIN/UpdateBackup.var"));
    }
    EXPECT_EQ(tree.Read(RecordFile), before);

    TempTree folder;
    ASSERT_TRUE(QDir().mkpath(folder.Path(RecordFile)));
    QString why;
    EXPECT_FALSE(AddUnfinishedUpdate(folder.Root(), Record("BIN/UpdateBackup.var", {}), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(ReadUnfinishedUpdates(folder.Root()).damaged, 1);
    EXPECT_FALSE(FreeBackupName(folder.Root())) << "no name is known to be free";
}
