/*
 * Keeps BIN/UpdateUnfinished.ini, a CP1252 text file of records of firmware updates that did not
 * finish, each naming a backup file inside the program's folder. ReadEntries splits the file into
 * records at each "[Ecu]" line, and EntryOf parses each one, keeping its raw lines so that
 * WriteEntries writes every record back as it was read. Adding a record appends it, rewrites the
 * whole file and reads it back to check it. Clearing removes the records whose cleaned backup path
 * matches. A file that exists but cannot be read makes ReadEntries return nothing, and then every
 * writer stops without touching it.
 */
#include "ecudata/UnfinishedUpdate.h"

#include "support/Codepage.h"
#include "support/FileRoutines.h"
#include "support/FileWriter.h"
#include "support/Lingue.h"
#include "support/MessageBox.h"
#include "support/OwnTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace ecudata {

namespace {

// Each record is these key lines, each followed by its value line, in LinesOf's order; EntryOf
// finds a key by an exact whole-line match and takes the line after it.
const QString RecordEcu = QStringLiteral("[Ecu]");
const QString RecordEcuProject = QStringLiteral("[EcuProject]");
const QString RecordEcuVersion = QStringLiteral("[EcuVersion]");
const QString RecordImage = QStringLiteral("[Image]");
const QString RecordBackup = QStringLiteral("[Backup]");
const QString RecordTestRecord = QStringLiteral("[TestRecord]");
const QString RecordDate = QStringLiteral("[Date]");
const QString CrLf = QStringLiteral("\r\n");
// FreeBackupName tries FirstBackup, then NumberedBackup with 2, 3, and so on. With
// UpdateBackup.var and UpdateBackup2.var taken, it returns BIN/UpdateBackup3.var.
const QString FirstBackup = QStringLiteral("BIN/UpdateBackup.var");
const QString NumberedBackup = QStringLiteral("BIN/UpdateBackup%1.var");
const QString UnreadableRecords = QStringLiteral("the file there cannot be read");
constexpr qsizetype TestRecordSize = 16;
// A record is a few hundred bytes; a file past this is not the program's.
constexpr qint64 MaxRecordFileBytes = 1024 * 1024;

// UpdateTextOf picks a text by the UpdateText value as an index, so this list's order must match
// that enum's. The language's section under the same marker can replace these texts.
const support::OwnSection UpdateOwn{
    QStringLiteral("[FirmwareUpdate]"),
    {
        QStringLiteral("The installation's parameters are in %1. To send them to the ECU: "
                       "File > Load, choose that file."),
        QStringLiteral("A firmware update did not write the installation's parameters back to the "
                       "ECU."),
        QStringLiteral("The test record could not be restored: %1 does not hold it."),
        QStringLiteral("The ECU's firmware is erased. Recorded before the erase: %1. Image: %2. "
                       "Program the ECU with this image?"),
        QStringLiteral("unknown"),
        QStringLiteral("The parameters of an update that did not finish stay in %1; this update's "
                       "read-back is saved in %2."),
        QStringLiteral("ECU %1, test record %2, saved %3: %4"),
        QStringLiteral("To send an installation to its ECU: File > Load, choose its file."),
        QStringLiteral("%1 holds %2 damaged record(s), naming no backup in the program's folder: "
                       "they are not used."),
        QStringLiteral(
            "A firmware update that did not finish kept an installation in %1, saved %2, "
            "read from the ECU %3 with the test record %4. This ECU reads the test record "
            "%5: %6. Many ECUs share a firmware, and a test record can repeat: neither "
            "tells which ECU the installation came from. Write that installation "
            "into this ECU? No keeps the file and its record."),
        QStringLiteral("the same one"),
        QStringLiteral("another one"),
        QStringLiteral("the record holds none to compare"),
        QStringLiteral("The record of this update could not be written to %1: %2. The update stops "
                       "before the erase: nothing was changed in the ECU."),
        QStringLiteral("The firmware image %1 is damaged or does not fit the flash map %2. Nothing "
                       "was sent to the ECU."),
        QStringLiteral("Erasing the flash: %1 s waited, at most %2 s."),
        QStringLiteral("%1 could not be updated: %2. It still lists %3, whose installation is back "
                       "in its ECU."),
        QStringLiteral(
            "The ECU answering after the link broke off is not the one this update began on: "
            "it is another vehicle. Nothing was sent to it, and the update stops. Connect the"
            " vehicle the update began on and start the program again."),
        QStringLiteral(
            "The link broke off during the update. The ECU answering now runs the image's "
            "firmware %1: it may be the ECU this update is for, or another vehicle already "
            "updated. The update's record %2 keeps the installation of the ECU it is for in "
            "%3. Is this that ECU? Yes goes on and writes that installation into it; No stops"
            " the update and sends it nothing."),
    }};
const QString& UpdateSection = UpdateOwn.Marker();
const QStringList& UpdateTexts = UpdateOwn.English();

// One record as the file holds it: its lines, and what they give when it can be used.
struct Entry {
    // Kept as read, so a damaged record is written back unchanged when another record is added or
    // cleared.
    QStringList lines;
    // Present exactly when the backup line passes InsideBackup; no other field decides it.
    std::optional<UnfinishedUpdate> record;
    QString backup; // as written, even in a damaged record
};

// A backup path that stays inside the program's folder: relative, and no ".." that climbs
// out of it once cleaned (either slash taken as a separator).
std::optional<QString> InsideBackup(const QString& text) {
    // Backslashes become slashes first, so both separators are checked alike. Any colon is
    // refused, which also covers drive-letter forms.
    const QString slashes = text.trimmed().replace(u'\\', u'/');
    if (slashes.isEmpty() || QDir::isAbsolutePath(slashes) || slashes.contains(u':')) {
        return std::nullopt;
    }
    // cleanPath folds "." and ".." segments. "BIN/../x.var" becomes "x.var" and is kept;
    // "BIN/../../x" becomes "../x" and is refused.
    const QString clean = QDir::cleanPath(slashes);
    if (clean == QLatin1String(".") || clean == QLatin1String("..") ||
        clean.startsWith(QLatin1String("../"))) {
        return std::nullopt;
    }
    return clean;
}

std::optional<QByteArray> TestRecordOf(const QString& hex) {
    // fromHex skips characters that are not hex, so the bytes are encoded again and compared with
    // the text. Only exactly 32 hex digits, in either case, pass; anything else leaves the
    // record's test record empty.
    const QByteArray bytes = QByteArray::fromHex(hex.trimmed().toLatin1());
    if (bytes.size() != TestRecordSize || bytes.toHex().toUpper() != hex.trimmed().toUpper()) {
        return std::nullopt;
    }
    return bytes;
}

Entry EntryOf(const QStringList& lines) {
    // A missing key, or a key on the run's last line, gives an empty value. If a key repeats, its
    // first occurrence is used.
    const auto value = [&](const QString& name) {
        const qsizetype at = lines.indexOf(name);
        return at < 0 ? QString() : lines.value(at + 1);
    };
    Entry entry{lines, std::nullopt, value(RecordBackup).trimmed()};
    const std::optional<QString> backup = InsideBackup(entry.backup);
    // Other fields are not checked. A bad version reads as 0 through toInt, and a bad test record
    // reads as empty.
    if (!backup) {
        return entry;
    }
    UnfinishedUpdate record;
    record.ecu = value(RecordEcu);
    record.ecuProject = value(RecordEcuProject).trimmed();
    record.ecuVersion = value(RecordEcuVersion).toInt();
    record.image = value(RecordImage);
    record.backup = *backup;
    record.testRecord = TestRecordOf(value(RecordTestRecord)).value_or(QByteArray());
    record.date = value(RecordDate).trimmed();
    entry.record = record;
    return entry;
}

// Every record of the file, each from its "[Ecu]" line to the next; lines before the
// first are a (damaged) record of their own. Nothing when the file is there but cannot
// be read: then it must not be replaced.
std::optional<QList<Entry>> ReadEntries(const QString& appFolder) {
    const QString path = UnfinishedUpdatePath(appFolder);
    // A missing file is an empty list rather than a failure, so the first record can still be
    // added.
    if (!QFileInfo::exists(path)) {
        return QList<Entry>();
    }
    // A read that fails gives nothing, and callers then leave the file as it is.
    const std::optional<QByteArray> bytes = support::ReadFileBytes(path, MaxRecordFileBytes);
    if (!bytes) {
        return std::nullopt;
    }
    // Lines are split at CR LF only. A line ending in a lone LF carries it, so an "[Ecu]" line
    // written that way does not start a record.
    QStringList all = support::DecodeCp1252(*bytes).split(CrLf);
    if (!all.isEmpty() && all.last().isEmpty()) {
        all.removeLast(); // after the last line's CR LF
    }
    QList<QStringList> runs;
    for (const QString& line : all) {
        // A run starts at each exact "[Ecu]" line. Before the first one, the first non-blank line
        // starts a run, so leading blank lines are dropped and other leading text becomes an entry
        // parsed like the rest.
        if (line == RecordEcu || (runs.isEmpty() && !line.trimmed().isEmpty())) {
            runs.append(QStringList());
        }
        if (!runs.isEmpty()) {
            runs.last().append(line);
        }
    }
    QList<Entry> entries;
    for (const QStringList& run : runs) {
        entries.append(EntryOf(run));
    }
    return entries;
}

QStringList LinesOf(const UnfinishedUpdate& record) {
    // The order EntryOf reads; an empty test record writes an empty value line.
    return {RecordEcu,        record.ecu,
            RecordEcuProject, record.ecuProject,
            RecordEcuVersion, QString::number(record.ecuVersion),
            RecordImage,      record.image,
            RecordBackup,     record.backup,
            RecordTestRecord, QString::fromLatin1(record.testRecord.toHex().toUpper()),
            RecordDate,       record.date};
}

// The file whole with these records; removed when none is left.
bool WriteEntries(const QString& appFolder, const QList<Entry>& entries, QString* why) {
    const QString path = UnfinishedUpdatePath(appFolder);
    if (entries.isEmpty()) {
        // A failed remove still counts as done when the file is gone.
        if (QFile::remove(path) || !QFileInfo::exists(path)) {
            return true;
        }
        if (why) {
            *why = QFile(path).errorString();
        }
        return false;
    }
    QStringList lines;
    for (const Entry& entry : entries) {
        lines += entry.lines;
    }
    // Records are joined with CR LF and end with one more, which ReadEntries drops on reading.
    return support::WriteWholeFile(path, support::EncodeCp1252(lines.join(CrLf) + CrLf), why);
}

QString CleanPath(const QString& path) {
    // Made absolute and cleaned, so paths that differ only by "./" or ".." segments compare equal.
    // The comparison is a plain string comparison.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString Native(const QString& appFolder, const QString& relative) {
    // Used only for paths shown to the installer.
    return QDir::toNativeSeparators(QDir::cleanPath(appFolder + u'/' + relative));
}

} // namespace

QString UnfinishedUpdatePath(const QString& appFolder) {
    return appFolder + QStringLiteral("/BIN/UpdateUnfinished.ini");
}

UnfinishedUpdates ReadUnfinishedUpdates(const QString& appFolder) {
    UnfinishedUpdates found;
    const std::optional<QList<Entry>> entries = ReadEntries(appFolder);
    if (!entries) {
        // One damaged record stands for the whole unreadable file.
        found.damaged = 1; // there, but unreadable: told, and never replaced
        return found;
    }
    for (const Entry& entry : *entries) {
        if (entry.record) {
            found.standing.append(*entry.record);
        } else {
            ++found.damaged;
        }
    }
    return found;
}

std::optional<QString> FreeBackupName(const QString& appFolder) {
    const std::optional<QList<Entry>> entries = ReadEntries(appFolder);
    if (!entries) {
        return std::nullopt;
    }
    QStringList taken;
    for (const Entry& entry : *entries) {
        // The backups of damaged records count as taken too, so a new backup never takes a name
        // such a record gives.
        const QString backup = entry.record ? entry.record->backup : entry.backup;
        taken.append(CleanPath(appFolder + u'/' + backup));
    }
    QString name = FirstBackup;
    for (int n = 2; taken.contains(CleanPath(appFolder + u'/' + name)); ++n) {
        name = NumberedBackup.arg(n);
    }
    return name;
}

bool AddUnfinishedUpdate(const QString& appFolder, const UnfinishedUpdate& record, QString* why) {
    const auto fail = [&](const QString& reason) {
        if (why) {
            *why = reason;
        }
        return false;
    };
    std::optional<QList<Entry>> entries = ReadEntries(appFolder);
    if (!entries) {
        return fail(UnreadableRecords);
    }
    // The record goes through EntryOf's own parsing, so what is appended is what a later read
    // makes of it. A backup outside the folder is refused before anything is written.
    const Entry added = EntryOf(LinesOf(record));
    if (!added.record) {
        return fail(QStringLiteral("its backup is not in the program's folder"));
    }
    entries->append(added);
    if (!WriteEntries(appFolder, *entries, why)) {
        return false;
    }
    const UnfinishedUpdates back = ReadUnfinishedUpdates(appFolder);
    // The added record must come back as the last standing record, equal field by field. A damaged
    // record added after it would also fail this check.
    if (back.standing.isEmpty() || !(back.standing.last() == *added.record)) {
        return fail(QStringLiteral("the file does not read back as written"));
    }
    return true;
}

bool ClearUnfinishedUpdate(const QString& appFolder, const QString& backup, QString* why) {
    std::optional<QList<Entry>> entries = ReadEntries(appFolder);
    if (!entries) {
        if (why) {
            *why = UnreadableRecords;
        }
        return false;
    }
    const QString target = CleanPath(appFolder + u'/' + backup);
    const qsizetype before = entries->size();
    // Only parsed records can match; a damaged entry stays even when its raw backup line names the
    // target.
    entries->removeIf([&](const Entry& e) {
        return e.record && CleanPath(appFolder + u'/' + e.record->backup) == target;
    });
    // When nothing was removed, the file is not written and the call succeeds.
    return entries->size() == before || WriteEntries(appFolder, *entries, why);
}

void ClearUnfinishedUpdateIfSent(const QString& appFolder, const QString& sentPath) {
    for (const UnfinishedUpdate& record : ReadUnfinishedUpdates(appFolder).standing) {
        // Both sides are made absolute, so a sent path given in any form, relative or absolute,
        // matches the record's relative backup.
        if (CleanPath(appFolder + u'/' + record.backup) == CleanPath(sentPath)) {
            // The result is ignored; a record that could not be cleared stays standing and is told
            // again at the next start.
            ClearUnfinishedUpdate(appFolder, record.backup);
        }
    }
}

QString ShownTestRecord(const QByteArray& testRecord) {
    // Bytes from 0x20 to 0x7E show as quoted text; any other byte makes the whole record show as
    // uppercase hex. For example, bytes 41 42 00 show as "414200".
    const bool printable = std::all_of(testRecord.begin(), testRecord.end(),
                                       [](char c) { return c >= 0x20 && c <= 0x7E; });
    return printable ? u'"' + QString::fromLatin1(testRecord) + u'"'
                     : QString::fromLatin1(testRecord.toHex().toUpper());
}

QString UpdateTextOf(const support::ClsLingue& lingue, UpdateText text) {
    // An index past the texts' end gives an empty string through value().
    return support::SectionTexts(lingue, UpdateSection, UpdateTexts).value(static_cast<int>(text));
}

void TellUnfinishedUpdates(const QString& appFolder, const support::ClsLingue& lingue) {
    const UnfinishedUpdates found = ReadUnfinishedUpdates(appFolder);
    // Nothing is shown when there are no standing and no damaged records.
    if (found.standing.isEmpty() && found.damaged == 0) {
        return;
    }
    const QString unknown = UpdateTextOf(lingue, UpdateText::Unknown);
    QStringList lines{UpdateTextOf(lingue, UpdateText::EarlierUnfinished), QString()};
    for (const UnfinishedUpdate& r : found.standing) {
        lines << UpdateTextOf(lingue, UpdateText::StandingRecord)
                     .arg(r.ecu, r.testRecord.isEmpty() ? unknown : ShownTestRecord(r.testRecord),
                          r.date.isEmpty() ? unknown : r.date, Native(appFolder, r.backup));
    }
    if (!found.standing.isEmpty()) {
        lines << QString() << UpdateTextOf(lingue, UpdateText::HowToSend);
    }
    // The damaged count fills the second placeholder after the file's native path. An unreadable
    // file reports a count of one.
    if (found.damaged > 0) {
        lines << QString()
              << UpdateTextOf(lingue, UpdateText::DamagedRecord)
                     .arg(QDir::toNativeSeparators(UnfinishedUpdatePath(appFolder)))
                     .arg(found.damaged);
    }
    support::MsgBox(lines.join(CrLf), support::vbExclamation, QStringLiteral("FrmUpdate"));
}

} // namespace ecudata
