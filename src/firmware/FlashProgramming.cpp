/*
 * Carries out the ECU flash re-programming steps: programming mode, the image check against the
 * flash map, the erase, the block-by-block writes and the end of the write. Every exchange first
 * waits for LinkAlive, and the retry helpers separate a link that never came back from an ECU that
 * refused. WriteFlashBlocks drives WriteBlock, which drives WriteMemoryToTab, and reports back
 * through a BlockLoopView. All calls share the ClsComm state, mainly EcuState, ComState, BFlash
 * and LargFlash. The expected order is SetEcuPrg, the erase, WriteFlashBlocks, then WriteFlashEnd.
 */
#include "firmware/FlashProgramming.h"

#include "ecudata/FirmwareImage.h"
#include "ecudata/ZoneExchange.h"
#include "firmware/FlashBlocks.h"
#include "link/ClsComm.h"
#include "link/Frames.h"
#include "link/LinkStateMachine.h"
#include "support/Clock.h"
#include "support/MessageBox.h"

#include <QList>
#include <QStringList>
#include <utility>

namespace firmware {

namespace {

constexpr double LinkWaitUsec = 15e6;
constexpr double FlashEndPauseUsec = 4e6;
constexpr int BFlashRows = 14;
const QString ComErrorText = QStringLiteral("COMUNICATION ERROR, SEND MESSAGE");
const QString NotLoadedText = QStringLiteral("Il Programma non è stato Caricato Correttamente !");
const QString ContinueText = QStringLiteral("YES TO CONTINUE!");
const QString QuestionTitle = FrmUpdateTitle + " - ScaricaFirmwareDefaultParametri ";
const QString Ok = QStringLiteral("%OK");
const QString Ko = QStringLiteral("%KO");
const QByteArray NoArea(1, '\0');

// At least one address of the image lies in a row of the flash map.
bool AnyAddressInMap(const comm::ClsComm& link, const QStringList& addresses) {
    for (const QString& text : addresses) {
        bool ok = false;
        const qint64 a = text.toLongLong(&ok, 16);
        for (int row = 0; ok && row < BFlashRows; ++row) {
            if (*link.BFlash(row, 0) <= a && a <= *link.BFlash(row, 1)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool LinkAlive(const comm::ClsComm& link) {
    return link.ComState() == comm::COM_READY && !link.WDogPresente();
}

bool WaitForLink(comm::ClsComm& link) {
    return support::WaitUntil([&] { return LinkAlive(link); }, LinkWaitUsec);
}

// A wait that fails before any try ends the loop at once with LinkDown, even when earlier tries
// reached the ECU and failed.
TryOutcome TryExchange(comm::ClsComm& link, const std::function<bool()>& exchange, int tries) {
    for (int i = 0; i < tries; ++i) {
        if (!WaitForLink(link)) {
            return TryOutcome::LinkDown;
        }
        if (exchange()) {
            return TryOutcome::Done;
        }
    }
    return TryOutcome::Failed;
}

bool Retry(comm::ClsComm& link, const std::function<bool()>& exchange, int tries) {
    return TryExchange(link, exchange, tries) == TryOutcome::Done;
}

bool SetEcuPrg(comm::ClsComm& link) {
    // No request is sent here, so an ECU already taking blocks is never asked again.
    if (link.EcuState() == comm::ECU_FLASH_WRT) {
        return true;
    }
    bool ok = false;
    {
        const comm::SlowReplyWait slow(link);
        // The wait's result is not checked; a link that stays down makes SendRequest fail instead.
        WaitForLink(link);
        // A reply alone is not enough: a link that began restarting during the exchange counts as
        // a failure.
        ok = ecudata::SendRequest(link, comm::CMD_SET_ECU_PRG, NoArea) &&
             link.ComState() != comm::COM_RESTART;
    }
    if (!ok) {
        support::MsgBox(ComErrorText, support::vbCritical, FrmUpdateTitle);
    }
    return ok;
}

bool ImageFitsFlash(comm::ClsComm& link, const QStringList& addresses) {
    // Any empty entry makes the whole image count as not loaded, just as an empty list or a flash
    // map of zero or negative width does.
    if (addresses.isEmpty() || addresses.contains(QString()) || link.LargFlash() <= 0) {
        support::MsgBox(NotLoadedText, support::vbExclamation, FrmUpdateTitle);
        return false;
    }
    return AnyAddressInMap(link, addresses);
}

bool EraseAllFlash(comm::ClsComm& link, const QString& imagePath) {
    return ImageFitsFlash(link, ecudata::ReadFirmwareAddresses(imagePath, link)) &&
           EraseFlash(link);
}

double EraseWaitBoundUsec(comm::ClsComm& link) {
    // The bound is taken under the same lengthened reply wait and for the same frame as EraseFlash
    // sends, so the figure shown matches that real wait.
    const comm::SlowReplyWait slow(link);
    return comm::WaitBoundUsec(
        link, comm::BuildMsg(comm::ReqHeader, comm::ReqByte2, comm::CMD_ERASE_FLASH, NoArea));
}

bool EraseFlash(comm::ClsComm& link) {
    bool erased = false;
    {
        const comm::SlowReplyWait slow(link);
        WaitForLink(link);
        erased = ecudata::SendRequest(link, comm::CMD_ERASE_FLASH, NoArea);
    }
    // The state is read after the slow-reply scope ends; an erase that got a reply but left the
    // ECU out of ECU_FLASH_WRT still gives false.
    return erased && link.EcuState() == comm::ECU_FLASH_WRT;
}

QString WriteMemoryToTab(comm::ClsComm& link, qint32 address) {
    // The image data is indexed by the offset from the flash base, so address BFlash(0,0) reads
    // offset 0.
    const QByteArray data = FlashBlockData(link, address - *link.BFlash(0, 0));
    if (IsBlankBlock(data)) {
        return Ok;
    }
    // A send that got its reply still counts as "%KO" when the watchdog flag is set.
    const bool sent =
        comm::SendMsgAndWait(link, BuildFlashBlockFrame(address, data)) && !link.WDogPresente();
    return sent ? Ok : Ko;
}

namespace {

enum class BlockEnd { Written, Skipped, Abandoned };

bool GoOnAsked() {
    return support::MsgBox(ComErrorText + "\r\n\r\n" + ContinueText, support::vbYesNo,
                           QuestionTitle) == support::vbYes;
}

// Shows the link down until it is alive again; False when the installer gave up first.
bool WaitForLinkBack(comm::ClsComm& link, const BlockLoopView& view) {
    view.linkDown(true);
    const auto over = [&] { return LinkAlive(link) || view.givenUp(); };
    while (!over()) {
        support::WaitUntil(over, LinkWaitUsec);
    }
    view.linkDown(false);
    return !view.givenUp();
}

// The block's tries. The question comes once in the loop (asked): answering it again
// cannot help while the link is down, so a block that failed with the link down is
// written again once the link is back, and one the live ECU did not take stays unwritten.
BlockEnd WriteBlock(comm::ClsComm& link, const BlockLoopView& view, qint32 address, bool& asked) {
    // When sameEcu refuses, the try fails without sending anything, and TryExchange moves on to
    // its next try.
    const auto write = [&] { return view.sameEcu() && WriteMemoryToTab(link, address) == Ok; };
    for (TryOutcome outcome = TryExchange(link, write); outcome != TryOutcome::Done;
         outcome = TryExchange(link, write)) {
        if (view.givenUp()) {
            return BlockEnd::Abandoned;
        }
        // std::exchange sets asked for the whole loop, so only the first failing block shows the
        // question; later failures follow without it.
        if (!std::exchange(asked, true) && !GoOnAsked()) {
            return BlockEnd::Abandoned;
        }
        if (outcome == TryOutcome::Failed) {
            return BlockEnd::Skipped;
        }
        if (!WaitForLinkBack(link, view)) {
            return BlockEnd::Abandoned;
        }
    }
    return BlockEnd::Written;
}

} // namespace

BlockLoopResult WriteFlashBlocks(comm::ClsComm& link, const BlockLoopView& view) {
    const qint32 limit = link.LargFlash();
    const qint32 base = *link.BFlash(0, 0);
    // The total counts blocks with data only, so notWritten also counts blocks that were never
    // reached after an early break.
    const qsizetype withData = NonBlankBlockOffsets(link, limit).size();
    BlockLoopResult result;
    int written = 0;
    bool asked = false;
    // The bound is inclusive, so the block that starts exactly at LargFlash is also visited.
    for (qint64 offset = 0; offset <= limit; offset += FlashBlockSize) {
        // A blank block sends nothing, so it never waits for the link either.
        if (!IsBlankBlock(FlashBlockData(link, offset))) {
            const BlockEnd end = WriteBlock(link, view, static_cast<qint32>(base + offset), asked);
            if (end == BlockEnd::Abandoned) {
                result.abandoned = true;
                break;
            }
            written += end == BlockEnd::Written ? 1 : 0;
        }
        // Checked after blank blocks too; a link that restarted after a skipped block leaves this
        // state, which ends the loop.
        if (link.EcuState() != comm::ECU_FLASH_WRT) {
            break;
        }
        view.progress(offset);
    }
    // For example, with 10 blocks holding data, 6 written, and the loop ending after a skip,
    // notWritten is 4.
    result.notWritten = static_cast<int>(withData) - written;
    return result;
}

bool WriteFlashEnd(comm::ClsComm& link) {
    WaitForLink(link);
    if (!ecudata::SendRequest(link, comm::CMD_WRT_FLASH_END)) {
        return false;
    }
    // The pause comes only after a successful request; a failed one returns at once.
    support::PauseUsec(FlashEndPauseUsec);
    return true;
}

} // namespace firmware
