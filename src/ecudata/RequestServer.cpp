#include "ecudata/RequestServer.h"

#include "ecudata/BreakCheck.h"
#include "ecudata/CompTables.h"
#include "ecudata/ConfigScale.h"
#include "ecudata/CorrectionTable.h"
#include "ecudata/EcuImages.h"
#include "ecudata/EcuModel.h"
#include "ecudata/EcuRequests.h"
#include "ecudata/MapSamples.h"
#include "ecudata/ZoneExchange.h"
#include "link/ClsComm.h"
#include "link/Frames.h"
#include "link/LinkStateMachine.h"

#include <functional>

namespace ecudata {

namespace {

// One line of the serving order: the flag, the read flag a write waits for (none for
// the others), the procedure that serves it, and whether it changes what the ECU holds
// (those wait while a break is unsettled; reads never do).
struct Served {
    bool EcuRequests::*flag;
    bool EcuRequests::*readFirst;
    std::function<bool()> serve;
    bool write = false;
};

// The installer's settings: a try that gets no reply is not sent again (the resend could
// reach another ECU).
bool WriteSettings(comm::ClsComm& link, quint8 zone, EcuModel& model) {
    const comm::NoResendScope scope(link);
    return SendWriteZone(link, zone, model);
}

bool ReadTestRecord(comm::ClsComm& link, EcuModel& model) {
    if (!SendReadZone(link, ZoneTestRec, model)) {
        return false;
    }
    model.images.Break.testRecordStale = false;
    return true;
}

// A write's end as the block's refusal state records it.
bool Ended(comm::ClsComm& link, EcuImages& images, EditBlock block, bool ok) {
    images.Blocks.WriteEnded(block, ok, link.ExchangeRefused());
    return ok;
}

// The record goes out as shown: its edits stay pending while the write is on the wire
// (a close waits for it, a load can drop them) and its good reply clears those it carried.
bool WriteMem3(comm::ClsComm& link, EcuModel& model) {
    EcuImages& img = model.images;
    const Mem3Rec carried = img.Mem3Write;
    Mem3Rec sent = img.Mem3Data;
    Mem3Rec edits = carried;
    const QByteArray payload = BuildMem3(sent, edits, model.scale, model.requests);
    img.Break.NoteSent(EditBlock::Mem3, payload); // as zone 2's below
    if (!Ended(link, img, EditBlock::Mem3, SendRequest(link, comm::CMD_WRT_MEM3, payload))) {
        model.scale.K_gm = CalcRpmConst(img.Mem3Data); // the ECU's counts, not the edit's
        return false;
    }
    img.Mem3Data = sent;
    ClearCarriedMem3(img.Mem3Write, carried);
    return true;
}

// The block as shown goes out; its good reply makes it the block as read and the edits
// it carried done.
bool WriteEmula(comm::ClsComm& link, EcuImages& img) {
    const auto carried = img.EmulaEdit;
    const EmulaBlk sent = ShownEmula(img);
    const QByteArray payload = ByteArrayToStr(sent);
    img.Break.NoteSent(EditBlock::Emula, payload); // as zone 2's below
    if (!Ended(link, img, EditBlock::Emula, SendRequest(link, comm::CMD_WRIT_EMUS, payload))) {
        return false;
    }
    img.EmulaBlkData = sent;
    img.EmulaEdit.ClearCarried(carried);
    return true;
}

} // namespace

bool WriteMem2(comm::ClsComm& link, EcuModel& model) {
    EcuImages& img = model.images;
    const Mem2Rec carried = img.Mem2Write;
    Mem2Rec sent = img.Mem2Data;
    Mem2Rec edits = carried;
    const QByteArray payload = BuildMem2(sent, edits);
    // The ECU may take it though its reply is lost, and the edit be dropped or turned back
    // before the next read: the check after a break counts it as the program's own.
    img.Break.NoteSent(EditBlock::Mem2, payload);
    if (!Ended(link, img, EditBlock::Mem2, SendRequest(link, comm::CMD_WRT_MEM2, payload))) {
        return false;
    }
    img.Mem2Data = sent;
    ClearCarriedMem2(img.Mem2Write, carried);
    return true;
}

bool WriteMem2Own(comm::ClsComm& link, EcuImages& img, Mem2Rec fields) {
    Mem2Rec sent = img.Mem2Data;
    const QByteArray payload = BuildMem2(sent, fields);
    img.Break.NoteSent(EditBlock::Mem2, payload);
    if (!SendRequest(link, comm::CMD_WRT_MEM2, payload)) {
        return false;
    }
    img.Mem2Data = sent;
    return true;
}

bool SendReadZone(comm::ClsComm& link, quint8 zone, EcuModel& model) {
    switch (zone) {
    case ZoneLive:
        return SendParsedRead(link, comm::CMD_READ_MEM1, model.images);
    case ZoneMem2:
        return SendParsedRead(link, comm::CMD_READ_MEM2, model.images);
    case ZoneMem3:
        return SendParsedRead(link, comm::CMD_READ_MEM3, model.images);
    case ZoneEmula:
        return SendParsedRead(link, comm::CMD_READ_EMUS, model.images);
    case ZoneTestRec:
        return SendRequest(link, comm::CMD_READ_DCOL_FL);
    default:
        return false;
    }
}

bool SendWriteZone(comm::ClsComm& link, quint8 zone, EcuModel& model) {
    switch (zone) {
    case ZoneMem2:
        return WriteMem2(link, model);
    case ZoneMem3:
        return WriteMem3(link, model);
    case ZoneEmula:
        return WriteEmula(link, model.images);
    default:
        return false;
    }
}

bool SendSaveFlash(comm::ClsComm& link) {
    link.AttesaGlobale_usec(link.MolAttesaGlobale() * link.AttesaGlobale_usec());
    const bool ok = SendRequest(link, comm::CMD_SAVE_FLASH, QByteArray(1, '\0'));
    link.AttesaGlobale_usec_Default();
    return ok;
}

bool SendSaveFlashLater(comm::ClsComm& link, comm::LaterReply& save) {
    link.AttesaGlobale_usec(link.MolAttesaGlobale() * link.AttesaGlobale_usec());
    const bool sent = save.Send(link, comm::BuildMsg(comm::ReqHeader, comm::ReqByte2,
                                                     comm::CMD_SAVE_FLASH, QByteArray(1, '\0')));
    link.AttesaGlobale_usec_Default(); // the reply's deadline was set as the frame went out
    return sent;
}

bool ToggleEcuMode(comm::ClsComm& link, const EcuImages& images) {
    switch (images.Mem2Data.EcuRunState) {
    case 0:
        return SendRequest(link, comm::CMD_SET_ECU_SLAVE, QByteArray(1, '\0'));
    case 1:
        return SendRequest(link, comm::CMD_SET_ECU_RUN, QByteArray(1, '\0'));
    default:
        return false;
    }
}

void ServeEcuRequest(comm::ClsComm& link, EcuModel& model, bool fileQueued) {
    EcuRequests& req = model.requests;
    if (link.ComState() != comm::COM_READY || !req.FirmwareOk) {
        return;
    }
    using R = EcuRequests;
    const Served order[] = {
        {&R::ReqWriteMem3, &R::ReqReadMem3, [&] { return WriteSettings(link, ZoneMem3, model); },
         true},
        {&R::ReqWriteEmus, &R::ReqReadEmus, [&] { return WriteSettings(link, ZoneEmula, model); },
         true},
        {&R::ReqWriteMem2, &R::ReqReadMem2, [&] { return WriteSettings(link, ZoneMem2, model); },
         true},
        {&R::ReqSaveFlash, nullptr, [&] { return SendSaveFlash(link); }, true},
        {&R::ReqEcuMode, nullptr, [&] { return ToggleEcuMode(link, model.images); }, true},
        {&R::ReqReadTblCor, nullptr, [&] { return ReadTblCor(link, model); }},
        {&R::ReqReadEmus, nullptr, [&] { return SendReadZone(link, ZoneEmula, model); }},
        {&R::ReqReadMem3, nullptr, [&] { return SendReadZone(link, ZoneMem3, model); }},
        {&R::ReqReadDcol, nullptr, [&] { return ReadTestRecord(link, model); }},
        {&R::ReqReadMem2, nullptr, [&] { return SendReadZone(link, ZoneMem2, model); }},
        {&R::ReqReadMem1, nullptr, [&] { return SendReadZone(link, ZoneLive, model); }},
        {&R::ReqReadSmplBnz, nullptr, [&] { return ReadSmplBnz(link, model.images); }},
        {&R::ReqReadSmplGas, nullptr, [&] { return ReadSmplGas(link, model.images); }},
        {&R::ReqCancSmplBnz, nullptr, [&] { return CancSmplBnz(link); }},
        {&R::ReqCancSmplGas, nullptr, [&] { return CancSmplGas(link); }},
        {&R::ReqReadComp, nullptr, [&] { return ReadCompTbls(link, model.images); }},
    };
    const bool held = WritesHeld(model);
    for (const Served& s : order) {
        // Edits made after a file was chosen are written after it, never under it.
        const bool waits = s.write && (held || (fileQueued && s.readFirst));
        if (!(req.*s.flag) || (s.readFirst && req.*s.readFirst) || waits) {
            continue;
        }
        const quint64 breaks = model.images.Break.serial;
        const bool ok = s.serve();
        // A break heard inside the exchange raised every read again: that stands.
        req.*s.flag = !ok || (req.*s.flag && model.images.Break.serial != breaks);
        if (s.readFirst) {
            req.*s.readFirst = true; // the read-back, whatever the write gave
        }
        return;
    }
}

} // namespace ecudata
