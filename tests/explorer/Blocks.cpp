/*
 * Builds per-block byte images of the ECU data for the explorer, in a fixed order of eight: zone
 * 2, zone 3, emulation, the four compensation tables, and the correction table. ProgramBlocks
 * encodes what the program currently shows, MemoryBlocks takes the simulated ECU's memory, and
 * FileBlocks reads a parameter file. EditedBytes gives a parallel mask of 1s for the bytes the
 * pending edits set. The correction table always passes through CorrectionBytes, which gives an
 * empty array when the table does not fit the wire form.
 */
#include "explorer/Blocks.h"

#include "app/ProgramContext.h"
#include "ecudata/CompTables.h"
#include "ecudata/CorrectionTable.h"
#include "ecudata/EmulaBlock.h"
#include "ecudata/ParamFile.h"
#include "ecudata/ParamRecords.h"
#include "sim/Ecu.h"
#include "sim/Frame.h"

#include <algorithm>

namespace explorer {

namespace {

// Index of the correction table in Blocks; the compensation tables take indices 2 + id.
constexpr int Correction = 7;

// Copies the block's bytes as they are, in array order.
QByteArray EmulaBytes(const ecudata::EmulaBlk& block) {
    return QByteArray(reinterpret_cast<const char*>(block.data()), int(block.size()));
}

QByteArray CorrectionBytes(const ecudata::TblCor& table, const ecudata::ConfigScale& scale) {
    // A table outside the wire form gives an empty array rather than a partial one.
    if (!ecudata::TblCorFitsWire(table, scale)) {
        return {};
    }
    QString hex;
    // Each block is encoded as hex by EncodeTblCorBlock; the pieces are joined and then decoded
    // into the raw bytes.
    for (int block = 0; block < ecudata::TblCorBlocks; ++block) {
        hex += ecudata::EncodeTblCorBlock(table, block, scale);
    }
    return QByteArray::fromHex(hex.toLatin1());
}

// The zone records encoded on a base record: the edits' bytes are those the edits change,
// and those that come out the same on the read and on three bases that differ from it in
// every byte (a field whose reading is not one to one, a flag kept as 0 or 1, a count
// taken as 4 when out of range, the change-over rpm's period whose 0 and FFFF both mean
// none, comes out the same on one of them without an edit, never on all three).
QByteArray Zone2(ecudata::Mem2Rec record, ecudata::Mem2Rec copy) {
    return ecudata::BuildMem2(record, copy);
}
QByteArray Zone3(ecudata::Mem3Rec record, ecudata::Mem3Rec copy, ecudata::ConfigScale scale,
                 ecudata::EcuRequests requests) {
    return ecudata::BuildMem3(record, copy, scale, requests);
}

// Flips every bit, so each byte differs from the read.
QByteArray Inverted(const QByteArray& bytes) {
    QByteArray out = bytes;
    for (char& c : out) {
        c = char(~c);
    }
    return out;
}

// Adds 1 with wrap-around, so 0xFF becomes 0x00 and each byte still differs from the read.
QByteArray Incremented(const QByteArray& bytes) {
    QByteArray out = bytes;
    for (char& c : out) {
        c = char(c + 1);
    }
    return out;
}

// XOR with 0x55 flips alternate bits, a third base that differs from the read in every byte.
QByteArray Alternated(const QByteArray& bytes) {
    QByteArray out = bytes;
    for (char& c : out) {
        c = char(c ^ 0x55);
    }
    return out;
}

// The edited record encoded on the read and on the three other bases.
template <class Encode> std::array<QByteArray, 4> OnBases(const QByteArray& read, Encode encode) {
    return {encode(read), encode(Inverted(read)), encode(Incremented(read)),
            encode(Alternated(read))};
}

// 1 where the edited record is the same on every base or differs from the unedited one.
QByteArray EditMask(const std::array<QByteArray, 4>& edited, const QByteArray& unedited) {
    QByteArray mask(edited[0].size(), 0);
    for (qsizetype i = 0; i < mask.size(); ++i) {
        // Bytes beyond the unedited encoding's length are never counted as the same, and a base
        // whose encoding is shorter also rules the byte out.
        bool same = i < unedited.size();
        for (const QByteArray& other : edited) {
            same = same && i < other.size() && other[i] == edited[0][i];
        }
        mask[i] = same || (i < unedited.size() && edited[0][i] != unedited[i]) ? 1 : 0;
    }
    return mask;
}

} // namespace

// The index follows the Blocks order used throughout, with 0 for zone2 and 7 for correction; there
// is one name for each of the eight entries.
const char* BlockName(int block) {
    static const char* const names[] = {"zone2",        "zone3",      "emulation", "comp-gastemp",
                                        "comp-ridtemp", "comp-press", "comp-smag", "correction"};
    return names[block];
}

bool ChangedByEcu(int block, int byte) {
    return ecudata::ChangedByEcu(block, byte);
}

std::vector<int> WorkedOutWith(int block, int byte) {
    // Both bytes of the zone 2 change-over period are paired with the zone 2 flags byte, and both
    // bytes of the zone 3 change-over rpm with the coil and cylinder bytes; any other byte returns
    // an empty list.
    if (block == 0 && (byte == sim::kZ2SwitchPeriod || byte == sim::kZ2SwitchPeriod + 1)) {
        return {sim::kZ2Flags};
    }
    if (block == 1 && (byte == sim::kZ3SwitchRpm || byte == sim::kZ3SwitchRpm + 1)) {
        return {sim::kZ3Bobine, sim::kZ3Cilindri};
    }
    return {};
}

bool RpmEdited(const app::ProgramContext& ctx, int block) {
    const ecudata::EcuImages& images = ctx.Images;
    // A write copy field greater than -1 counts as an edit; -1 is the unedited value.
    return block == 0 ? images.Mem2Write.SwitchRpmPeriod > -1.0 : images.Mem3Write.SwitchRpm > -1.0;
}

Blocks ProgramBlocks(const app::ProgramContext& ctx) {
    const ecudata::EcuImages& images = ctx.Images;
    const auto read = [&](ecudata::EditBlock b) { return images.Blocks.Read(b); };
    Blocks out;
    // Only blocks already read get an image; the others stay empty.
    if (read(ecudata::EditBlock::Mem2)) {
        out[0] = Zone2(images.Mem2Data, images.Mem2Write);
    }
    if (read(ecudata::EditBlock::Mem3)) {
        out[1] = Zone3(images.Mem3Data, images.Mem3Write, ctx.Scale, ctx.Requests);
    }
    if (read(ecudata::EditBlock::Emula)) {
        // The emulation block shown is the read with the pending edits applied, not the raw read.
        out[2] = EmulaBytes(ecudata::ShownEmula(images));
    }
    for (const ecudata::CompTblInfo& info : ecudata::CompTables) {
        if (read(ecudata::CompBlock(info.id))) {
            ecudata::CompTbl table = ecudata::ShownCompTable(images, info.id);
            out[2 + info.id] = ecudata::CompTblToBytes(table, info.form);
        }
    }
    if (read(ecudata::EditBlock::Correction)) {
        out[Correction] = CorrectionBytes(images.TblCorEdit, ctx.Scale);
    }
    return out;
}

Blocks EditedBytes(const app::ProgramContext& ctx) {
    const ecudata::EcuImages& images = ctx.Images;
    Blocks out;
    if (images.Blocks.Read(ecudata::EditBlock::Mem2) &&
        ecudata::Mem2EditsPending(images.Mem2Write)) {
        // A write copy reset to hold no edits gives the encoding of the read alone, which is the
        // unedited reference for the mask.
        ecudata::Mem2Rec none;
        ecudata::ResetMem2Write(none);
        const QByteArray read = Zone2(images.Mem2Data, none);
        // Each base is wrapped as a read reply and parsed into fresh images, then encoded with the
        // real write copy. Scale is copied because ctx is const and the parse takes a modifiable
        // scale.
        const auto edited = [&](const QByteArray& base) {
            ecudata::EcuImages other;
            ecudata::ConfigScale scale = ctx.Scale;
            ecudata::ParseMem2(sim::BuildReply(sim::CMD_READ_MEM2, 0, base), other, scale);
            return Zone2(other.Mem2Data, images.Mem2Write);
        };
        out[0] = EditMask(OnBases(read, edited), read);
        // The option flags are chosen bit by bit: a bit chosen back to the read's value is
        // still an edit, though the byte then looks unchanged on the read.
        if (images.Mem2Write.FlagsMask != 0 && out[0].size() > sim::kZ2Flags) {
            out[0][sim::kZ2Flags] = 1;
        }
    }
    if (images.Blocks.Read(ecudata::EditBlock::Mem3) &&
        ecudata::Mem3EditsPending(images.Mem3Write)) {
        ecudata::Mem3Rec none;
        ecudata::ResetMem3Write(none);
        const QByteArray read = Zone3(images.Mem3Data, none, ctx.Scale, ctx.Requests);
        const auto edited = [&](const QByteArray& base) {
            ecudata::EcuImages other;
            ecudata::EcuRequests requests = ctx.Requests;
            ecudata::ConfigScale scale = ctx.Scale;
            ecudata::ParseMem3(sim::BuildReply(sim::CMD_READ_MEM3, 0, base), other, requests,
                               scale);
            return Zone3(other.Mem3Data, images.Mem3Write, ctx.Scale, ctx.Requests);
        };
        out[1] = EditMask(OnBases(read, edited), read);
    }
    // The emulation edits are tracked per byte, so the mask copies those flags directly.
    if (images.EmulaEdit.Any()) {
        out[2] = QByteArray(ecudata::EmulaBlkSize, 0);
        for (int i = 0; i < ecudata::EmulaBlkSize; ++i) {
            out[2][i] = images.EmulaEdit.edited[std::size_t(i)] ? 1 : 0;
        }
    }
    for (const ecudata::CompTblInfo& info : ecudata::CompTables) {
        const auto& edits = images.CompEdit[std::size_t(info.id - 1)];
        if (!edits.Any()) {
            continue;
        }
        // Word tables take two bytes for each of their 32 entries, and both bytes of an edited
        // entry are marked.
        const int width = info.form == ecudata::CompForm::Bytes ? 1 : 2;
        QByteArray& mask = out[2 + info.id];
        mask = QByteArray(32 * width, 0);
        for (int k = 0; k < 32; ++k) {
            for (int w = 0; w < width; ++w) {
                mask[k * width + w] = edits.edited[std::size_t(k)] ? 1 : 0;
            }
        }
    }
    return out;
}

QByteArray ModelTableBytes(const app::ProgramContext& ctx) {
    // The model table exists only while a model write is pending; otherwise, or when CalcTblCor
    // fails, the result is empty.
    if (ctx.Requests.ModWriteCountdown <= 0) {
        return {};
    }
    ecudata::TblCor table = ctx.Images.TblCorEdit;
    if (!ecudata::CalcTblCor(table, ctx.Images.ModPoints, ctx.Scale)) {
        return {};
    }
    return CorrectionBytes(table, ctx.Scale);
}

QByteArray ConsistentCorrectionBytes(const app::ProgramContext& ctx) {
    // Fresh images hold only the correction table, so FixTblCor works on that table alone.
    ecudata::EcuImages consistent;
    consistent.TblCorEdit = ctx.Images.TblCorEdit;
    if (ctx.Requests.ModWriteCountdown > 0) { // the model as the page shows it
        // CalcTblCor's result is not checked here, and FixTblCor runs either way.
        ecudata::CalcTblCor(consistent.TblCorEdit, ctx.Images.ModPoints, ctx.Scale);
    }
    ecudata::FixTblCor(consistent);
    return CorrectionBytes(consistent.TblCorEdit, ctx.Scale);
}

Blocks MemoryBlocks(const sim::Memory& memory) {
    return {memory.zone2,       memory.zone3,     memory.emulation, memory.compGasTemp,
            memory.compRidTemp, memory.compPress, memory.compSmag,  memory.correction};
}

Blocks FileBlocks(const QString& path, const app::ProgramContext& ctx, bool correctionOnly) {
    QString error;
    const std::optional<ecudata::ParamFileData> data =
        ecudata::ReadParamFile(path, ctx.Scale, error);
    Blocks out;
    // If the file cannot be read, every entry stays empty.
    if (!data) {
        return out;
    }
    ecudata::EcuImages consistent;
    // The file's correction table goes through FixTblCor like the program's, so the two are
    // compared on the same terms.
    consistent.TblCorEdit = data->cor;
    ecudata::FixTblCor(consistent);
    out[Correction] = CorrectionBytes(consistent.TblCorEdit, ctx.Scale);
    if (correctionOnly) {
        return out;
    }
    out[0] = data->mem2;
    out[1] = data->mem3;
    out[2] = data->emula;
    // The file's compensation tables are in CompTables order and are placed at index 2 + id, the
    // same slots ProgramBlocks uses.
    for (std::size_t t = 0; t < ecudata::CompTables.size(); ++t) {
        out[std::size_t(2 + ecudata::CompTables[t].id)] = data->comp[t];
    }
    return out;
}

} // namespace explorer
