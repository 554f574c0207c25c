/*
 * Passes each zone reply the link hands its host to the image parsers of model_, and marks a block
 * fresh in the break check only when its parser stored the reply, so a refused frame leaves that
 * block's state as it was.
 */
#include "ecudata/EcuLinkHost.h"

#include "ecudata/BreakCheck.h"
#include "ecudata/EcuImages.h"
#include "ecudata/EcuRequests.h"
#include "link/ClsComm.h"

namespace ecudata {

void EcuLinkHost::ParseMem1(const QByteArray& frame) {
    // The parse runs first, so a frame it refuses is never logged; a stored record reaches
    // OnLogPoint only while the link's point-log switch is on and a callback is set.
    if (ecudata::ParseMem1(frame, model_.images, model_.scale) && link_.FlagLogPoint() &&
        OnLogPoint) {
        OnLogPoint(model_.images.Mem1Data);
    }
}

void EcuLinkHost::ParseMem2(const QByteArray& frame) {
    if (ecudata::ParseMem2(frame, model_.images, model_.scale)) {
        model_.images.Break.Fresh(EditBlock::Mem2);
    }
}

void EcuLinkHost::ParseMem3(const QByteArray& frame) {
    if (ecudata::ParseMem3(frame, model_.images, model_.requests, model_.scale)) {
        model_.images.Break.Fresh(EditBlock::Mem3);
    }
}

void EcuLinkHost::BreakHeard() {
    HearBreak(model_, link_.MemoDataCollaudo());
    // The errors shown may be another ECU's: none until read from the one answering.
    link_.ErrInjClr();
    link_.ErrInjRead(false);
    // The error flags were changed here, so the error button is to be shown afresh.
    model_.requests.ErrorButtonStale = true;
}

void EcuLinkHost::ParseSmplBnz(const QByteArray& frame, int part) {
    ecudata::ParseSmplBnz(frame, static_cast<quint8>(part), model_.images, model_.scale);
}

void EcuLinkHost::ParseSmplGas(const QByteArray& frame, int part) {
    ecudata::ParseSmplGas(frame, static_cast<quint8>(part), model_.images, model_.scale);
}

void EcuLinkHost::ClearSmplBnz() {
    ecudata::ClearSmplBnz(model_.images);
}

void EcuLinkHost::ClearSmplGas() {
    ecudata::ClearSmplGas(model_.images);
}

void EcuLinkHost::StoreEmulaBlock(const QByteArray& frame) {
    if (StoreEmulaReply(frame, model_.images)) {
        model_.images.Break.Fresh(EditBlock::Emula);
    }
}

} // namespace ecudata
