#include "explorer/Blocks.h"

#include "app/ProgramContext.h"
#include "ecudata/CompTables.h"
#include "ecudata/CorrectionTable.h"
#include "ecudata/EmulaBlock.h"
#include "ecudata/ParamRecords.h"
#include "sim/Ecu.h"
#include "sim/Frame.h"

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

// The zone records encoded on a base record: bytes that come out the same on the read and
// on a base that differs from it in every byte are the edits'.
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

QByteArray Same(const QByteArray& a, const QByteArray& b) {
    QByteArray mask(a.size(), 0);
    for (int i = 0; i < a.size() && i < b.size(); ++i) {
        mask[i] = a[i] == b[i] ? 1 : 0;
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
    if (block == 0) {
        return byte >= sim::kZ2FuelState && byte < sim::kZ2Flags; // fuel, run state, hours
    }
    return block == 1 && byte >= sim::kZ3CylState && byte < sim::kZ3CylState + 8;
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
        ecudata::EcuImages other;
        ecudata::ConfigScale scale = ctx.Scale;
        ecudata::ParseMem2(sim::BuildReply(sim::CMD_READ_MEM2, 0, Inverted(read)), other, scale);
        out[0] =
            Same(Zone2(images.Mem2Data, images.Mem2Write), Zone2(other.Mem2Data, images.Mem2Write));
    }
    if (images.Blocks.Read(ecudata::EditBlock::Mem3) &&
        ecudata::Mem3EditsPending(images.Mem3Write)) {
        ecudata::Mem3Rec none;
        ecudata::ResetMem3Write(none);
        const QByteArray read = Zone3(images.Mem3Data, none, ctx.Scale, ctx.Requests);
        ecudata::EcuImages other;
        ecudata::EcuRequests requests = ctx.Requests;
        ecudata::ConfigScale scale = ctx.Scale;
        ecudata::ParseMem3(sim::BuildReply(sim::CMD_READ_MEM3, 0, Inverted(read)), other, requests,
                           scale);
        out[1] = Same(Zone3(images.Mem3Data, images.Mem3Write, ctx.Scale, ctx.Requests),
                      Zone3(other.Mem3Data, images.Mem3Write, ctx.Scale, ctx.Requests));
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
