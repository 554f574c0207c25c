/*
 * Stores a whole emulation reply as read, marks the block read and counts the reply by command
 * byte; the shown block merges the pending edits over it.
 */
#include "ecudata/EmulaBlock.h"

#include "ecudata/EcuImages.h"
#include "ecudata/ZoneCodec.h"

#include <algorithm>

namespace ecudata {

bool StoreEmulaReply(const QByteArray& reply, EcuImages& images) {
    const QByteArray data = ReplyData(reply);
    if (data.size() != EmulaBlkSize) {
        return false;
    }
    std::copy(data.begin(), data.end(), images.EmulaBlkData.begin());
    images.Blocks.SetRead(EditBlock::Emula);
    // Counted only after storing, so a requester sees this reply as accepted.
    ++images.AcceptedReplies[ReplyCmd(reply)];
    return true;
}

EmulaBlk ShownEmula(const EcuImages& images) {
    return images.EmulaEdit.Merge(images.EmulaBlkData);
}

QByteArray ByteArrayToStr(const EmulaBlk& block) {
    return QByteArray(reinterpret_cast<const char*>(block.data()),
                      static_cast<qsizetype>(block.size()));
}

} // namespace ecudata
