#pragma once

// The records of firmware updates that erased an ECU and have not yet written the
// installation's parameters back: each is written before its erase, so that neither a cut
// update nor a failed write-back can leave the only copy of an installation unmentioned,
// or let a later update replace it. Each record names a backup file of its own; a record
// stands until that backup is back in its ECU.
//
// BIN/UpdateUnfinished.ini holds them one after another, each a run of line pairs (a
// "[Name]" line, then its value) that begins with "[Ecu]". A record lacking the test
// record or the date (as older updates wrote them) is still read.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace support {
class ClsLingue;
}

namespace ecudata {

struct UnfinishedUpdate {
    QString ecu;           // the ECU before the erase, "version - date - project"
    QString ecuProject;    // its project code
    int ecuVersion = 0;    // its version number (139 for 01.39)
    QString image;         // the image being written, as ecu
    QString backup;        // the parameter file holding the set, relative to the program's folder
    QByteArray testRecord; // the ECU's 16-byte test record read before the erase; empty: unknown
    QString date;          // when the backup was saved; empty: unknown

    bool operator==(const UnfinishedUpdate&) const = default;
};

// What the record file holds: the records that can be used, in file order, and how many
// were refused as damaged (no backup named, or one outside the program's folder). A
// damaged record is kept in the file as it stands.
struct UnfinishedUpdates {
    QList<UnfinishedUpdate> standing;
    int damaged = 0;
};

QString UnfinishedUpdatePath(const QString& appFolder);
UnfinishedUpdates ReadUnfinishedUpdates(const QString& appFolder);

// A backup name that no record of the file names: "BIN/UpdateBackup.var", else the first
// free of "BIN/UpdateBackup2.var", "BIN/UpdateBackup3.var", ... Nothing when the file is
// there but cannot be read: then no name is known to be free.
std::optional<QString> FreeBackupName(const QString& appFolder);

// Adds the record after those standing, writes the file whole and reads it back: True only
// when the file then holds it. False with why set when it could not be written (the file
// as it was) or does not read back as written.
bool AddUnfinishedUpdate(const QString& appFolder, const UnfinishedUpdate& record, QString* why);

// Removes the record of the backup (relative to the program's folder, as recorded); the
// file goes with its last record. False, with why set, when the file could not be read or
// rewritten (it stays as it was).
bool ClearUnfinishedUpdate(const QString& appFolder, const QString& backup, QString* why = nullptr);

// A parameter file sent whole and saved to the ECU's flash: the record whose backup it is
// goes, the others stay.
void ClearUnfinishedUpdateIfSent(const QString& appFolder, const QString& sentPath);

// A test record as the installer reads it: its text in quotes when every byte is a
// printable character, else its bytes as hex digits.
QString ShownTestRecord(const QByteArray& testRecord);

// What the installer is told about unfinished updates, from the dictionary's
// [FirmwareUpdate] section (English when it lacks an entry).
enum class UpdateText {
    ParamsAreIn, // %1: where the installation's parameters are, and how to send them
    EarlierUnfinished,
    TestRecordLost, // %1: the backup file
    ErasedEcuAsk,   // %1: the recorded identity, %2: the image's
    Unknown,
    BackupsKept,       // %1: the earlier backups, %2: this update's read-back
    StandingRecord,    // %1: the ECU, %2: its test record, %3: the date, %4: the backup
    HowToSend,         // how a backup goes back into its ECU
    DamagedRecord,     // %1: the record file, %2: how many
    EarlierBackupAsk,  // %1 backup, %2 date, %3 ECU, %4 its test record, %5 this ECU's, %6 same?
    SameTestRecord,    // %6 of EarlierBackupAsk
    OtherTestRecord,   // %6 of EarlierBackupAsk
    NoTestRecordToSee, // %6 of EarlierBackupAsk: the record holds none
    RecordNotWritten,  // %1: the record file, %2: why
    ImageDamaged,      // %1: the image, %2: the flash map
    EraseWaiting,      // %1: seconds waited, %2: the longest wait in seconds
    RecordNotCleared,  // %1: the record file, %2: why, %3: the backup back in its ECU
    OtherEcu,          // the update stops: another vehicle answers
    ImageEcuAsk,       // %1: the image's identity, %2: the record file, %3: the backup
};
QString UpdateTextOf(const support::ClsLingue& lingue, UpdateText text);

// The start's box while any record stands or is damaged: every record, with its ECU, test
// record, date and backup; nothing shown without one.
void TellUnfinishedUpdates(const QString& appFolder, const support::ClsLingue& lingue);

} // namespace ecudata
