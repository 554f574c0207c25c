#include "ecudata/BreakCheck.h"

#include "ecudata/EcuImages.h"
#include "ecudata/EcuModel.h"
#include "ecudata/EcuRequests.h"
#include "ecudata/Edits.h"
#include "ecudata/ParamFile.h"

#include <algorithm>
#include <vector>

namespace ecudata {

namespace {

constexpr std::size_t Block(EditBlock b) {
    return std::size_t(b);
}

// A record's wire bytes, with the edits of copy merged in (none: as read). Each record
// is encoded with its own clock constant.
QByteArray Mem2Bytes(Mem2Rec record, const Mem2Rec* edits) {
    Mem2Rec copy;
    ResetMem2Write(copy);
    if (edits) {
        copy = *edits;
    }
    return BuildMem2(record, copy);
}

QByteArray Mem3Bytes(Mem3Rec record, const Mem3Rec* edits, ConfigScale scale,
                     EcuRequests requests) {
    Mem3Rec copy;
    ResetMem3Write(copy);
    if (edits) {
        copy = *edits;
    }
    scale.K_gm = CalcRpmConst(record);
    return BuildMem3(record, copy, scale, requests);
}

QByteArray CompBytes(CompTbl table, int id) {
    return CompTblToBytes(table, CompTables[std::size_t(id - 1)].form);
}

// Zone 2's byte 0, the fuel asked of the ECU: it is held in RAM only, and an ECU comes
// back from a restart asking its own fuel, whatever the program (a calibration's petrol,
// the installer's choice) asked before. It tells nothing of which ECU answers.
constexpr qsizetype Mem2FuelAskedByte = 0;

bool Compared(int block, qsizetype byte) {
    return block != int(Block(EditBlock::Mem2)) || byte != Mem2FuelAskedByte;
}

// Each byte of fresh holds the same setting as the earlier read's or one of the others'.
bool SameBlock(int block, const QByteArray& fresh, const std::vector<QByteArray>& known) {
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        if (!Compared(block, i)) {
            continue;
        }
        const bool same = std::any_of(known.begin(), known.end(), [&](const QByteArray& k) {
            return k.size() == fresh.size() &&
                   SameSetting(block, int(i), quint8(fresh[i]), quint8(k[i]));
        });
        if (!same) {
            return false;
        }
    }
    return !known.empty() && known.front().size() == fresh.size();
}

// The wire bytes of block b as this ECU gave them now, and those a break may have left it
// holding: the earlier read, the pending edits merged onto it, a file's block that went out.
struct BlockForms {
    QByteArray fresh;
    std::vector<QByteArray> known;
};

BlockForms HeldForms(const EcuModel& m, const EarlierRead& e, EditBlock b) {
    const EcuImages& img = m.images;
    const std::optional<ParamFileData>& file = e.fileSent[Block(b)];
    const EcuRequests& r = m.requests;
    switch (b) {
    case EditBlock::Mem2: {
        BlockForms f{Mem2Bytes(img.Mem2Data, nullptr),
                     {Mem2Bytes(e.mem2, nullptr), Mem2Bytes(e.mem2, &img.Mem2Write)}};
        if (file) {
            f.known.push_back(file->mem2);
        }
        return f;
    }
    case EditBlock::Mem3: {
        BlockForms f{Mem3Bytes(img.Mem3Data, nullptr, m.scale, r),
                     {Mem3Bytes(e.mem3, nullptr, m.scale, r),
                      Mem3Bytes(e.mem3, &img.Mem3Write, m.scale, r)}};
        if (file) {
            f.known.push_back(file->mem3);
        }
        return f;
    }
    case EditBlock::Emula: {
        BlockForms f{ByteArrayToStr(img.EmulaBlkData),
                     {ByteArrayToStr(e.emula), ByteArrayToStr(img.EmulaEdit.Merge(e.emula))}};
        if (file && !file->emula.isEmpty()) {
            f.known.push_back(file->emula);
        }
        return f;
    }
    case EditBlock::Correction: {
        BlockForms f{TblCorWire(img.TblCorRead, m.scale),
                     {TblCorWire(e.cor, m.scale), TblCorWire(e.corSent, m.scale)}};
        if (file) {
            f.known.push_back(TblCorWire(file->cor, m.scale));
        }
        return f;
    }
    default: {
        const int id = int(b) - int(EditBlock::CompGasTemp) + 1;
        const std::size_t t = std::size_t(id - 1);
        BlockForms f{CompBytes(CompTable(img, id), id),
                     {CompBytes(e.comp[t], id), CompBytes(img.CompEdit[t].Merge(e.comp[t]), id)}};
        if (file && !file->comp[t].isEmpty()) {
            f.known.push_back(file->comp[t]);
        }
        return f;
    }
    }
}

BlockForms Forms(const EcuModel& m, const EarlierRead& e, EditBlock b) {
    BlockForms f = HeldForms(m, e, b);
    const std::vector<QByteArray>& sent = m.images.Break.sent[Block(b)];
    f.known.insert(f.known.end(), sent.begin(), sent.end());
    return f;
}

int PendingCount(const EcuModel& m, bool file) {
    const EcuImages& img = m.images;
    int count = Mem2EditCount(img.Mem2Write) + Mem3EditCount(img.Mem3Write);
    const auto edited = [](const auto& edits) {
        return int(std::count(edits.edited.begin(), edits.edited.end(), true));
    };
    count += edited(img.EmulaEdit);
    for (const auto& table : img.CompEdit) {
        count += edited(table);
    }
    count += int(m.requests.ModWriteCountdown > 0);
    return count + int(file);
}

// An injector set-up step under way was armed for the ECU read before (its count, its
// cylinders' states): with nothing pending to ask about, it ends unmade in this one.
void EndInjSetStep(EcuRequests& r) {
    r.InjSetMode = 0;
    r.InjSetIndex = 0;
    r.InjSetState = -1;
}

void RaiseEveryRead(EcuRequests& r) {
    r.ReqReadMem2 = r.ReqReadMem3 = r.ReqReadEmus = true;
    r.ReqReadTblCor = r.ReqReadComp = r.ReqReadDcol = true;
    r.RefreshPending = true;
}

void BeginCheck(EcuModel& m) {
    BreakCheck& b = m.images.Break;
    b.checking = true;
    ++b.serial;
    b.stale.fill(true);
    b.testRecordStale = true;
    // A question standing or queued is void: the newest read is compared and asked about.
    b.asking = false;
    b.askQueued = false;
    RaiseEveryRead(m.requests);
}

// The block as the images hold it becomes the earlier read.
void TakeEarlier(EarlierRead& e, const EcuImages& img, EditBlock block) {
    switch (block) {
    case EditBlock::Mem2:
        e.mem2 = img.Break.mem2Read.value_or(img.Mem2Data);
        break;
    case EditBlock::Mem3:
        e.mem3 = img.Break.mem3Read.value_or(img.Mem3Data);
        break;
    case EditBlock::Emula:
        e.emula = img.EmulaBlkData;
        break;
    case EditBlock::Correction:
        e.cor = img.TblCorRead;
        e.corSent = img.TblCorEdit;
        break;
    default: {
        const int id = int(block) - int(EditBlock::CompGasTemp) + 1;
        e.comp[std::size_t(id - 1)] = CompTable(img, id);
        break;
    }
    }
    e.read[Block(block)] = true;
}

} // namespace

bool BreakVerdict::Any() const {
    return testRecord || std::any_of(differs.begin(), differs.end(), [](bool d) { return d; });
}

void BreakCheck::NoteSent(EditBlock block, const QByteArray& bytes) {
    std::vector<QByteArray>& notes = sent[Block(block)];
    if (std::find(notes.begin(), notes.end(), bytes) == notes.end()) {
        notes.push_back(bytes);
    }
}

bool BreakCheck::AnyStale() const {
    return testRecordStale || std::any_of(stale.begin(), stale.end(), [](bool s) { return s; });
}

namespace {

// The earlier read (the first break's, while a check is unsettled) and whether there is one
// to compare with.
void KeepEarlier(EcuModel& m, const QByteArray& testRecord) {
    BreakCheck& b = m.images.Break;
    EarlierRead& e = b.earlier;
    if (!b.checking) {
        e = EarlierRead{};
        e.testRecord = testRecord;
        e.fileSent = b.fileSent;
    }
    // Kept through an unsettled check: what the pages show and the edits apply to. A block
    // with none (after OFFLINE) takes the read made since the last break.
    for (std::size_t i = 0; i < EditBlockCount; ++i) {
        const bool readSince = !b.checking || !b.stale[i];
        if (!e.read[i] && b.fromEcu[i] && readSince) {
            TakeEarlier(e, m.images, EditBlock(i));
        }
    }
    if (e.testRecord.isEmpty() && b.checking && !b.testRecordStale) {
        e.testRecord = testRecord;
    }
    b.compare = std::any_of(e.read.begin(), e.read.end(), [](bool r) { return r; });
    b.unknown = (b.checking && b.unknown) || !b.compare;
}

// The images with the read-back in the place of the fresh read.
void PutReadBack(EcuImages& img, const EarlierRead& r) {
    img.Mem2Data = r.mem2;
    img.Mem3Data = r.mem3;
    img.EmulaBlkData = r.emula;
    img.TblCorRead = r.cor;
    for (int id = 1; id <= int(r.comp.size()); ++id) {
        CompTable(img, id) = r.comp[std::size_t(id - 1)];
    }
    img.Blocks.read = r.read;
}

void CompareBlocks(const EcuModel& m, const QByteArray& testRecord, BreakVerdict& v) {
    const BreakCheck& b = m.images.Break;
    for (std::size_t i = 0; i < EditBlockCount; ++i) {
        if (!b.earlier.read[i] || !m.images.Blocks.read[i]) {
            continue;
        }
        const BlockForms f = Forms(m, b.earlier, EditBlock(i));
        v.differs[i] = !SameBlock(int(i), f.fresh, f.known);
    }
    v.testRecord = !b.earlier.testRecord.isEmpty() && testRecord != b.earlier.testRecord;
}

// After an update window its read-back is compared; with none the ECU counts as another.
void CompareReadBack(const EcuModel& m, BreakVerdict& v) {
    const BreakCheck& b = m.images.Break;
    if (!b.readBack) {
        v.differs = b.earlier.read;
        v.testRecord = !b.earlier.testRecord.isEmpty();
        return;
    }
    EcuImages images = m.images;
    PutReadBack(images, *b.readBack);
    const EcuModel view{images, m.requests, m.scale};
    CompareBlocks(view, b.readBack->testRecord, v);
}

} // namespace

void HearBreak(EcuModel& m, const QByteArray& testRecord) {
    BreakCheck& b = m.images.Break;
    if (b.updating) {
        return;
    }
    KeepEarlier(m, testRecord);
    // An ECU with no leaning table to read may have lost the one written to it (its RAM
    // back from flash): once it is known the same, the table shown goes to it again.
    m.images.SmagUnsure = m.images.SmagUnsure || m.images.SmagWritten.has_value();
    m.requests.FirmwareOk = false;
    BeginCheck(m);
}

void BeginUpdateWindow(EcuModel& m, const QByteArray& testRecord) {
    BreakCheck& b = m.images.Break;
    KeepEarlier(m, testRecord);
    const bool unknown = b.unknown;
    EndBreakCheck(b);
    b.unknown = unknown;
    b.updating = true;
}

void NoteUpdateReadBack(EcuImages& img, const QByteArray& testRecord, bool compRead) {
    EarlierRead r;
    for (std::size_t i = 0; i < EditBlockCount; ++i) {
        const auto block = EditBlock(i);
        const bool comp = block >= EditBlock::CompGasTemp && block <= EditBlock::CompSmag;
        if (compRead || !comp) {
            TakeEarlier(r, img, block);
        }
    }
    r.testRecord = testRecord;
    img.Break.readBack = r;
}

void ReadAllAfterUpdate(EcuModel& m) {
    BreakCheck& b = m.images.Break;
    b.updating = false;
    // The window's writes were its own: what it wrote back is no write of the installer's.
    for (auto& notes : b.sent) {
        notes.clear();
    }
    BeginCheck(m);
    b.afterUpdate = true;
}

bool WritesHeld(const EcuModel& m) {
    return !m.requests.FirmwareOk || m.images.Break.checking;
}

BreakVerdict CompareAfterBreak(const EcuModel& m, const QByteArray& testRecord,
                               const QString& file) {
    BreakVerdict v;
    v.file = file;
    v.pending = PendingCount(m, !file.isEmpty());
    const BreakCheck& b = m.images.Break;
    if (!b.compare) {
        return v;
    }
    if (b.afterUpdate) {
        CompareReadBack(m, v);
    } else {
        CompareBlocks(m, testRecord, v);
    }
    return v;
}

bool SettleAfterBreak(EcuModel& m, const QByteArray& testRecord, const QString& file) {
    BreakCheck& check = m.images.Break;
    if (!check.checking || check.asking || check.AnyStale() || !m.requests.FirmwareOk) {
        return false;
    }
    const BreakVerdict verdict = CompareAfterBreak(m, testRecord, file);
    const bool unknown = !check.compare || check.unknown;
    if (verdict.Any() || unknown) {
        check.otherEcuSerial = check.serial;
    }
    if (unknown && !verdict.Any()) {
        // Nothing to tell this ECU by (after OFFLINE): a leaning table unsure since is not
        // written into what may be another vehicle.
        m.images.SmagUnsure = false;
    }
    if (!verdict.Any() || verdict.pending == 0) {
        if (verdict.Any()) {
            EndInjSetStep(m.requests);
        }
        check.otherEcuShown = verdict.Any();
        EndBreakCheck(check);
        return verdict.Any();
    }
    check.question = verdict;
    check.asking = true;
    return true;
}

void EndBreakCheck(BreakCheck& check) {
    // The fresh read holds whatever the program's own writes left: none goes out in a check.
    for (auto& notes : check.sent) {
        notes.clear();
    }
    check.checking = false;
    check.unknown = false;
    check.afterUpdate = false;
    check.readBack.reset();
    check.asking = false;
    check.askQueued = false;
}

void AcceptAfterBreak(EcuModel& m) {
    EcuImages& img = m.images;
    if (m.requests.ModWriteCountdown > 0) {
        // The points the installer moved, against the model of the earlier table.
        const ModRec held = img.ModPoints;
        EcuImages earlier;
        earlier.TblCorEdit = img.Break.earlier.cor;
        FixTblCor(earlier);
        img.TblCorEdit = img.TblCorRead;
        FixTblCor(img);
        ModRec& now = img.ModPoints;
        const auto take = [](auto& to, const auto& was, const auto& want) {
            for (std::size_t i = 0; i < to.size(); ++i) {
                if (want[i] != was[i]) {
                    to[i] = want[i];
                }
            }
        };
        const ModRec& was = earlier.ModPoints;
        take(now.X, was.X, held.X);
        take(now.Y, was.Y, held.Y);
        take(now.BaseX, was.BaseX, held.BaseX);
        take(now.dX, was.dX, held.dX);
        take(now.dY, was.dY, held.dY);
        now.Alfa = held.Alfa != was.Alfa ? held.Alfa : now.Alfa;
        now.Offset = held.Offset != was.Offset ? held.Offset : now.Offset;
    }
    EndBreakCheck(img.Break);
}

} // namespace ecudata
