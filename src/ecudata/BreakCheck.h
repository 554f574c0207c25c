#pragma once

// A break in the ECU's replies (a try left unanswered, a restart of the link) may hide a
// move of the cable to another vehicle, or an ECU that lost what it was given. After one
// the program trusts nothing it holds: the blocks as they stood are kept as the earlier
// read, the ECU is identified again and every block the installer edits is read again,
// and no write goes out until the fresh read has been compared with the earlier one. A
// byte counts as the same when it equals the earlier read, or what a write of this
// program may have carried since (the pending edits merged onto the earlier read, what
// its writes sent, the blocks a file's send carried), or is one the ECU
// changes by itself (ChangedByEcu); zone 2's fuel asked, which an ECU forgets on a restart,
// is not compared.
//
// Where something differs and edits or a file wait, the installer is asked whether to
// write them into this ECU; where nothing waits, the pages show this ECU's values.

#include "ecudata/BlockEdits.h"
#include "ecudata/CompTables.h"
#include "ecudata/ConfigScale.h"
#include "ecudata/CorrectionTable.h"
#include "ecudata/EmulaBlock.h"
#include "ecudata/ParamFile.h"
#include "ecudata/ParamRecords.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace ecudata {

struct EcuImages;
struct EcuModel;

// The blocks as the program held them when a break was heard.
struct EarlierRead {
    std::array<bool, EditBlockCount> read{};
    Mem2Rec mem2;
    Mem3Rec mem3;
    EmulaBlk emula{};
    std::array<CompTbl, 4> comp{};
    TblCor cor{};
    // The table a write would have sent when cor was taken (a model or table write cut by
    // the break): the working table itself may since have been replaced by a fresh read.
    TblCor corSent{};
    QByteArray testRecord; // the CMD_READ_DCOL_FL reply; empty: not read
    // Blocks a parameter file's send went out with and the read did not follow: the ECU
    // may hold the file's block, queued still or not.
    std::array<std::optional<ParamFileData>, EditBlockCount> fileSent{};
};

// What the comparison found differing, and what waits to be written.
struct BreakVerdict {
    std::array<bool, EditBlockCount> differs{};
    bool testRecord = false;
    int pending = 0; // settings edited, a model, a queued file
    QString file;    // the queued file, if any

    bool Any() const;
};

struct BreakCheck {
    // A break heard and not yet settled: writes wait.
    bool checking = false;
    // No earlier read to compare with (none before the break or the update window): the
    // fresh read is all.
    bool compare = false;
    // A break of this check had nothing to compare with (after OFFLINE): whatever a later
    // break of it compares, the ECU answering is not known to be the one before it.
    bool unknown = false;
    quint64 serial = 0; // breaks heard; a question asked for an older one is void
    EarlierRead earlier;
    std::array<bool, EditBlockCount> stale{};
    bool testRecordStale = false;
    // Set while the firmware update window holds the link: its own breaks are its own.
    bool updating = false;
    // The check follows an update window: the window's read-back, taken before its erase,
    // stands for the fresh read (the read after the update holds the write-back's fix-ups).
    // With none, nothing tells that the ECU updated is the one read before.
    bool afterUpdate = false;
    std::optional<EarlierRead> readBack;

    // The question to ask, once, after the tick that found the difference.
    bool asking = false;
    bool askQueued = false;
    BreakVerdict question;
    // Something differed with nothing pending: the title drops the file name.
    bool otherEcuShown = false;
    // The last break whose comparison found other settings, or whose check had nothing to
    // compare with at one of its breaks (0: none): what a procedure backed up before it
    // may be another ECU's.
    quint64 otherEcuSerial = 0;

    // The blocks read from an ECU (a file loaded off-line is no earlier read).
    std::array<bool, EditBlockCount> fromEcu{};

    // An act on the ECU made now (a clear of its errors or samples) is made for the ECU whose
    // values are shown: while a check is unsettled, the one before its breaks.
    quint64 ActBasis() const { return checking ? serial - 1 : serial; }
    // A check settled since the act's basis found another ECU, or none to compare with.
    bool OtherSince(quint64 basis) const { return otherEcuSerial > basis; }

    bool AnyStale() const;
    // A parameter file's block went out (the file it came from), not yet read back.
    std::array<std::optional<ParamFileData>, EditBlockCount> fileSent{};
    // Each block as the program's writes (the installer's edits, a procedure's own fields)
    // sent it since it was last read outside a check, in the comparison's form: a write whose
    // reply was lost may have left the ECU holding it, whatever became of the edit since. Not
    // compared with the earlier read, it would call the ECU that took the write another one.
    std::array<std::vector<QByteArray>, EditBlockCount> sent{};
    // Zones 2 and 3 as the ECU was last read to hold, while the images hold a parameter
    // file's records it may not have taken (a send cut part-way, or never carrying them).
    std::optional<Mem2Rec> mem2Read;
    std::optional<Mem3Rec> mem3Read;

    // A good read of the block from the ECU.
    void Fresh(EditBlock block) {
        stale[std::size_t(block)] = false;
        fromEcu[std::size_t(block)] = true;
        fileSent[std::size_t(block)].reset();
        if (!checking) {
            sent[std::size_t(block)].clear();
        }
        if (block == EditBlock::Mem2) {
            mem2Read.reset();
        }
        if (block == EditBlock::Mem3) {
            mem3Read.reset();
        }
    }
    // A write of the block is going out, carrying bytes (in the comparison's form).
    void NoteSent(EditBlock block, const QByteArray& bytes);
};

// The first reply after a break is about to be dispatched: the images become the earlier
// read (the first break's, while one is unsettled), every block and the test record are
// to be read again, and the ECU to be identified again.
void HearBreak(EcuModel& model, const QByteArray& testRecord);

// The update window opens: the read the pending edits were made on is kept (the blocks as
// they stand, or the earlier read of a check under way), and the window's breaks are its own.
void BeginUpdateWindow(EcuModel& model, const QByteArray& testRecord);
// The window's read-back of the ECU it updates, before the erase, as the images hold it
// (the compensation tables only where compRead: else they came from the default file).
void NoteUpdateReadBack(EcuImages& images, const QByteArray& testRecord, bool compRead);
// After the window: every block is read again and its read-back compared with the kept read.
void ReadAllAfterUpdate(EcuModel& model);

// Writes of edits, models, tables and files wait: the ECU is not identified, or a break
// is unsettled.
bool WritesHeld(const EcuModel& model);

// The fresh read against the earlier one; file names a queued parameter file (counted and
// named; what its send carried is in the earlier read).
BreakVerdict CompareAfterBreak(const EcuModel& model, const QByteArray& testRecord,
                               const QString& file);

// Once every block is read again: the fresh read against the earlier one. The same, or
// different with nothing pending (the pages show this ECU, otherEcuShown, and an injector
// set-up step under way ends): settled. Different with edits or a file pending: the
// question is set, to be asked after the tick. True when the fresh read differs: another
// ECU answers.
bool SettleAfterBreak(EcuModel& model, const QByteArray& testRecord, const QString& file);

// Settles the check: writes go on.
void EndBreakCheck(BreakCheck& check);

// The installer's Yes: the pending edits go onto this ECU's values (a pending model onto
// its correction table, the model points the installer changed taking their values).
void AcceptAfterBreak(EcuModel& model);

} // namespace ecudata
