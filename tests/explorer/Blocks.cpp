#include "explorer/Blocks.h"

#include "app/ProgramContext.h"
#include "ecudata/CompTables.h"
#include "ecudata/CorrectionTable.h"
#include "ecudata/EmulaBlock.h"
#include "ecudata/ParamRecords.h"
#include "sim/Ecu.h"
#include "sim/Frame.h"

#include <algorithm>

namespace explorer {

namespace {

constexpr int Correction = 7;

QByteArray EmulaBytes(const ecudata::EmulaBlk& block) {
    return QByteArray(reinterpret_cast<const char*>(block.data()), int(block.size()));
}

QByteArray CorrectionBytes(const ecudata::TblCor& table, const ecudata::ConfigScale& scale) {
    if (!ecudata::TblCorFitsWire(table, scale)) {
        return {};
    }
    QString hex;
    for (int block = 0; block < ecudata::TblCorBlocks; ++block) {
        hex += ecudata::EncodeTblCorBlock(table, block, scale);
    }
    return QByteArray::fromHex(hex.toLatin1());
}

// The zone records encoded on a base record: the edits' bytes are those the edits change,
// and those that come out the same on the read and on two bases that differ from it in
// every byte (a field whose reading is not one to one, a flag kept as 0 or 1, a count
// taken as 4 when out of range, comes out the same on one of them without an edit).
QByteArray Zone2(ecudata::Mem2Rec record, ecudata::Mem2Rec copy) {
    return ecudata::BuildMem2(record, copy);
}
QByteArray Zone3(ecudata::Mem3Rec record, ecudata::Mem3Rec copy, ecudata::ConfigScale scale,
                 ecudata::EcuRequests requests) {
    return ecudata::BuildMem3(record, copy, scale, requests);
}

QByteArray Inverted(const QByteArray& bytes) {
    QByteArray out = bytes;
    for (char& c : out) {
        c = char(~c);
    }
    return out;
}

QByteArray Incremented(const QByteArray& bytes) {
    QByteArray out = bytes;
    for (char& c : out) {
        c = char(c + 1);
    }
    return out;
}

// 1 where the edited record equals both others or differs from the unedited one.
QByteArray EditMask(const QByteArray& edited, const QByteArray& unedited, const QByteArray& otherA,
                    const QByteArray& otherB) {
    QByteArray mask(edited.size(), 0);
    const qsizetype size = std::min({unedited.size(), otherA.size(), otherB.size()});
    for (qsizetype i = 0; i < edited.size() && i < size; ++i) {
        const bool same = edited[i] == otherA[i] && edited[i] == otherB[i];
        mask[i] = same || edited[i] != unedited[i] ? 1 : 0;
    }
    return mask;
}

} // namespace

const char* BlockName(int block) {
    static const char* const names[] = {"zone2",        "zone3",      "emulation", "comp-gastemp",
                                        "comp-ridtemp", "comp-press", "comp-smag", "correction"};
    return names[block];
}

bool ChangedByEcu(int block, int byte) {
    return ecudata::ChangedByEcu(block, byte);
}

Blocks ProgramBlocks(const app::ProgramContext& ctx) {
    const ecudata::EcuImages& images = ctx.Images;
    const auto read = [&](ecudata::EditBlock b) { return images.Blocks.Read(b); };
    Blocks out;
    if (read(ecudata::EditBlock::Mem2)) {
        out[0] = Zone2(images.Mem2Data, images.Mem2Write);
    }
    if (read(ecudata::EditBlock::Mem3)) {
        out[1] = Zone3(images.Mem3Data, images.Mem3Write, ctx.Scale, ctx.Requests);
    }
    if (read(ecudata::EditBlock::Emula)) {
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
        ecudata::Mem2Rec none;
        ecudata::ResetMem2Write(none);
        const QByteArray read = Zone2(images.Mem2Data, none);
        const auto edited = [&](const QByteArray& base) {
            ecudata::EcuImages other;
            ecudata::ConfigScale scale = ctx.Scale;
            ecudata::ParseMem2(sim::BuildReply(sim::CMD_READ_MEM2, 0, base), other, scale);
            return Zone2(other.Mem2Data, images.Mem2Write);
        };
        out[0] = EditMask(edited(read), read, edited(Inverted(read)), edited(Incremented(read)));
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
        out[1] = EditMask(edited(read), read, edited(Inverted(read)), edited(Incremented(read)));
    }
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

Blocks MemoryBlocks(const sim::Memory& memory) {
    return {memory.zone2,       memory.zone3,     memory.emulation, memory.compGasTemp,
            memory.compRidTemp, memory.compPress, memory.compSmag,  memory.correction};
}

} // namespace explorer
