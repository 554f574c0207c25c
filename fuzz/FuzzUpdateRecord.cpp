// The records of unfinished firmware updates, BIN/UpdateUnfinished.ini: any bytes are read
// without harm, no record that is used names a backup outside the program's folder, a new
// backup name is never one a record names, and a record added stands after those there,
// the damaged ones kept.

#include "FuzzSupport.h"

#include "ecudata/UnfinishedUpdate.h"

#include <QDir>

namespace {

const QString RecordFile = QStringLiteral("/BIN/UpdateUnfinished.ini");

bool Inside(const QString& backup) {
    const QString clean = QDir::cleanPath(backup);
    return !QDir::isAbsolutePath(clean) && clean != QLatin1String("..") &&
           !clean.startsWith(QLatin1String("../"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteInput(RecordFile, data, size);
    const QString root = fuzz::Root();
    const ecudata::UnfinishedUpdates before = ecudata::ReadUnfinishedUpdates(root);
    for (const ecudata::UnfinishedUpdate& record : before.standing) {
        FUZZ_CHECK(Inside(record.backup));
        FUZZ_CHECK(record.testRecord.isEmpty() || record.testRecord.size() == 16);
    }
    const QString name = ecudata::FreeBackupName(root).value_or(QStringLiteral("BIN/x.var"));
    for (const ecudata::UnfinishedUpdate& record : before.standing) {
        FUZZ_CHECK(QDir::cleanPath(record.backup) != name);
    }

    ecudata::UnfinishedUpdate added;
    added.ecu = QStringLiteral("01.39 - 14/04/2010 - T468");
    added.backup = name;
    added.testRecord = QByteArray(16, 'A');
    QString why;
    if (ecudata::AddUnfinishedUpdate(root, added, &why)) {
        const ecudata::UnfinishedUpdates after = ecudata::ReadUnfinishedUpdates(root);
        FUZZ_CHECK(after.standing.size() == before.standing.size() + 1);
        FUZZ_CHECK(after.damaged == before.damaged);
        FUZZ_CHECK(after.standing.last().backup == name);
    } else {
        FUZZ_CHECK(!why.isEmpty());
    }
    return 0;
}
