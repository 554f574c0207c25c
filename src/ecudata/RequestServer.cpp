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
#include <limits>

namespace ecudata {

namespace {

// One line of the serving order: the flag, the read flag a write waits for (none for
// the others), the procedure that serves it, and whether it changes what the ECU holds
// (those wait while a break is unsettled; reads never do).
struct Served {
    bool EcuRequests::*flag;
    bool EcuRequests::*readFirst;
    std::function<support::Task<bool>()> serve;
    bool write = false;
};

// The installer's settings: a try that gets no reply is not sent again (the resend could
// reach another ECU).
support::Task<bool> WriteSettings(comm::ClsComm& link, quint8 zone, EcuModel& model) {
    const comm::NoResendScope scope(link);
    co_return co_await SendWriteZoneTask(link, zone, model);
}

support::Task<bool> ReadTestRecord(comm::ClsComm& link, EcuModel& model) {
    const bool read = co_await SendReadZoneTask(link, ZoneTestRec, model);
    if (!read) {
        co_return false;
    }
    model.images.Break.testRecordStale = false;
    co_return true;
}

// An act on the ECU: as the installer's settings, a try left unanswered is not sent again.
support::Task<bool> SendAct(comm::ClsComm& link, quint8 command) {
    const comm::NoResendScope scope(link);
    support::Task<bool> request = Request(link, command);
    const bool ok = co_await std::move(request);
    co_return ok;
}

support::Task<bool> ClearErrors(comm::ClsComm& link, EcuRequests& requests) {
    support::Task<bool> clear = SendAct(link, comm::CMD_CANC_ERR);
    const bool cleared = co_await std::move(clear);
    requests.ErrorButtonStale = requests.ErrorButtonStale || cleared;
    co_return cleared;
}

struct ActFlags {
    HeldAct act;
    bool EcuRequests::*flag;
    quint64 EcuRequests::*basis;
    quint64 EcuRequests::*check;
};

constexpr ActFlags Acts[] = {
    {ActCancSmplBnz, &EcuRequests::ReqCancSmplBnz, &EcuRequests::CancSmplBnzBasis,
     &EcuRequests::CancSmplBnzCheck},
    {ActCancSmplGas, &EcuRequests::ReqCancSmplGas, &EcuRequests::CancSmplGasBasis,
     &EcuRequests::CancSmplGasCheck},
    {ActCancErr, &EcuRequests::ReqCancErr, &EcuRequests::CancErrBasis, &EcuRequests::CancErrCheck},
};

// Once the ECU answering is identified and compared: an act made for another drops, and so
// does one made during a check that a further break overtook (what it was made on came from
// an ECU never identified). One made during the check just settled is now for a known ECU.
void DropActsForOtherEcu(EcuModel& model) {
    EcuRequests& r = model.requests;
    const BreakCheck& check = model.images.Break;
    for (const ActFlags& a : Acts) {
        const bool overtaken = r.*a.check != 0 && r.*a.check != check.serial;
        r.*a.check = 0;
        if (r.*a.flag && (check.OtherSince(r.*a.basis) || overtaken)) {
            r.*a.flag = false;
            r.ActsDropped |= a.act;
        }
    }
}

// A write's end as the block's refusal state records it.
bool Ended(comm::ClsComm& link, EcuImages& images, EditBlock block, bool ok) {
    images.Blocks.WriteEnded(block, ok, link.ExchangeRefused());
    return ok;
}

// The record goes out as shown: its edits stay pending while the write is on the wire
// (a close waits for it, a load can drop them) and its good reply clears those it carried,
// unless a file queued meanwhile dropped them: the same value chosen again after it is a
// new edit, to be written after the file.
support::Task<bool> WriteMem3(comm::ClsComm& link, EcuModel& model) {
    EcuImages& img = model.images;
    OffBeyondCount(img.Mem3Write, img.Mem3Data);
    const Mem3Rec carried = img.Mem3Write;
    const quint64 drops = img.FileDrops;
    Mem3Rec sent = img.Mem3Data;
    Mem3Rec edits = carried;
    const QByteArray payload = BuildMem3(sent, edits, model.scale, model.requests);
    img.Break.NoteSent(EditBlock::Mem3, payload); // as zone 2's below
    const bool ok = co_await Request(link, comm::CMD_WRT_MEM3, payload);
    if (!Ended(link, img, EditBlock::Mem3, ok)) {
        model.scale.K_gm = CalcRpmConst(img.Mem3Data); // the ECU's counts, not the edit's
        co_return false;
    }
    img.Mem3Data = sent;
    if (img.FileDrops == drops) {
        ClearCarriedMem3(img.Mem3Write, carried);
    }
    co_return true;
}

// The block as shown goes out; its good reply makes it the block as read and the edits
// it carried done.
support::Task<bool> WriteEmula(comm::ClsComm& link, EcuImages& img) {
    const auto carried = img.EmulaEdit;
    const quint64 drops = img.FileDrops;
    const EmulaBlk sent = ShownEmula(img);
    const QByteArray payload = ByteArrayToStr(sent);
    img.Break.NoteSent(EditBlock::Emula, payload); // as zone 2's below
    const bool ok = co_await Request(link, comm::CMD_WRIT_EMUS, payload);
    if (!Ended(link, img, EditBlock::Emula, ok)) {
        co_return false;
    }
    img.EmulaBlkData = sent;
    if (img.FileDrops == drops) {
        img.EmulaEdit.ClearCarried(carried);
    }
    co_return true;
}

} // namespace

support::Task<bool> WriteMem2Task(comm::ClsComm& link, EcuModel& model) {
    EcuImages& img = model.images;
    const Mem2Rec carried = img.Mem2Write;
    const quint64 drops = img.FileDrops;
    Mem2Rec sent = img.Mem2Data;
    Mem2Rec edits = carried;
    const QByteArray payload = BuildMem2(sent, edits);
    // The ECU may take it though its reply is lost, and the edit be dropped or turned back
    // before the next read: the check after a break counts it as the program's own.
    img.Break.NoteSent(EditBlock::Mem2, payload);
    const bool ok = co_await Request(link, comm::CMD_WRT_MEM2, payload);
    if (!Ended(link, img, EditBlock::Mem2, ok)) {
        co_return false;
    }
    img.Mem2Data = sent;
    if (img.FileDrops == drops) {
        ClearCarriedMem2(img.Mem2Write, carried);
    } else {
        // A file queued meanwhile keeps an hour reset (no setting a file holds): the one
        // carried is done, or it would stay pending with no write to come.
        ClearCarriedHours(img.Mem2Write, carried);
    }
    co_return true;
}

bool WriteMem2(comm::ClsComm& link, EcuModel& model) {
    return RunExchanges(WriteMem2Task(link, model));
}

support::Task<bool> WriteMem2OwnTask(comm::ClsComm& link, EcuImages& img, Mem2Rec fields) {
    Mem2Rec sent = img.Mem2Data;
    const QByteArray payload = BuildMem2(sent, fields);
    img.Break.NoteSent(EditBlock::Mem2, payload);
    const bool written = co_await Request(link, comm::CMD_WRT_MEM2, payload);
    if (!written) {
        co_return false;
    }
    img.Mem2Data = sent;
    co_return true;
}

bool WriteMem2Own(comm::ClsComm& link, EcuImages& img, Mem2Rec fields) {
    return RunExchanges(WriteMem2OwnTask(link, img, fields));
}

support::Task<bool> SendReadZoneTask(comm::ClsComm& link, quint8 zone, EcuModel& model) {
    switch (zone) {
    case ZoneLive:
        return ParsedRead(link, comm::CMD_READ_MEM1, model.images);
    case ZoneMem2:
        return ParsedRead(link, comm::CMD_READ_MEM2, model.images);
    case ZoneMem3:
        return ParsedRead(link, comm::CMD_READ_MEM3, model.images);
    case ZoneEmula:
        return ParsedRead(link, comm::CMD_READ_EMUS, model.images);
    case ZoneTestRec:
        return Request(link, comm::CMD_READ_DCOL_FL);
    default:
        return support::Ready(false);
    }
}

bool SendReadZone(comm::ClsComm& link, quint8 zone, EcuModel& model) {
    return RunExchanges(SendReadZoneTask(link, zone, model));
}

support::Task<bool> SendWriteZoneTask(comm::ClsComm& link, quint8 zone, EcuModel& model) {
    switch (zone) {
    case ZoneMem2:
        return WriteMem2Task(link, model);
    case ZoneMem3:
        return WriteMem3(link, model);
    case ZoneEmula:
        return WriteEmula(link, model.images);
    default:
        return support::Ready(false);
    }
}

bool SendWriteZone(comm::ClsComm& link, quint8 zone, EcuModel& model) {
    return RunExchanges(SendWriteZoneTask(link, zone, model));
}

support::Task<bool> SendSaveFlashTask(comm::ClsComm& link) {
    const comm::SlowReplyWait slow(link);
    co_return co_await Request(link, comm::CMD_SAVE_FLASH, QByteArray(1, '\0'));
}

bool SendSaveFlash(comm::ClsComm& link) {
    return RunExchanges(SendSaveFlashTask(link));
}

bool SendSaveFlashLater(comm::ClsComm& link, comm::LaterReply& save) {
    // The reply's deadline is set as the frame goes out.
    const comm::SlowReplyWait slow(link);
    return save.Send(link, comm::BuildMsg(comm::ReqHeader, comm::ReqByte2, comm::CMD_SAVE_FLASH,
                                          QByteArray(1, '\0')));
}

support::Task<bool> ToggleEcuModeTask(comm::ClsComm& link, const EcuImages& images) {
    switch (images.Mem2Data.EcuRunState) {
    case 0:
        return Request(link, comm::CMD_SET_ECU_SLAVE, QByteArray(1, '\0'));
    case 1:
        return Request(link, comm::CMD_SET_ECU_RUN, QByteArray(1, '\0'));
    default:
        return support::Ready(false);
    }
}

bool ToggleEcuMode(comm::ClsComm& link, const EcuImages& images) {
    return RunExchanges(ToggleEcuModeTask(link, images));
}

void RaiseAct(EcuModel& model, HeldAct act) {
    for (const ActFlags& a : Acts) {
        if (a.act == act) {
            model.requests.*a.flag = true;
            const BreakCheck& check = model.images.Break;
            model.requests.*a.basis = check.ActBasis();
            model.requests.*a.check = check.checking ? check.serial : 0;
        }
    }
}

void ServeEcuRequest(comm::ClsComm& link, EcuModel& model, bool fileQueued) {
    support::RunToEnd(ServeEcuRequestTask(link, model, fileQueued),
                      std::numeric_limits<double>::infinity());
}

support::Task<void> ServeEcuRequestTask(comm::ClsComm& link, EcuModel& model, bool fileQueued) {
    EcuRequests& req = model.requests;
    if (link.ComState() != comm::COM_READY || !req.FirmwareOk) {
        co_return;
    }
    using R = EcuRequests;
    const Served order[] = {
        {&R::ReqWriteMem3, &R::ReqReadMem3, [&] { return WriteSettings(link, ZoneMem3, model); },
         true},
        {&R::ReqWriteEmus, &R::ReqReadEmus, [&] { return WriteSettings(link, ZoneEmula, model); },
         true},
        {&R::ReqWriteMem2, &R::ReqReadMem2, [&] { return WriteSettings(link, ZoneMem2, model); },
         true},
        {&R::ReqSaveFlash, nullptr, [&] { return SendSaveFlashTask(link); }, true},
        {&R::ReqEcuMode, nullptr, [&] { return ToggleEcuModeTask(link, model.images); }, true},
        {&R::ReqReadTblCor, nullptr, [&] { return ReadTblCorTask(link, model); }},
        {&R::ReqReadEmus, nullptr, [&] { return SendReadZoneTask(link, ZoneEmula, model); }},
        {&R::ReqReadMem3, nullptr, [&] { return SendReadZoneTask(link, ZoneMem3, model); }},
        {&R::ReqReadDcol, nullptr, [&] { return ReadTestRecord(link, model); }},
        {&R::ReqReadMem2, nullptr, [&] { return SendReadZoneTask(link, ZoneMem2, model); }},
        {&R::ReqReadMem1, nullptr, [&] { return SendReadZoneTask(link, ZoneLive, model); }},
        {&R::ReqReadSmplBnz, nullptr, [&] { return ReadSmplBnzTask(link, model.images); }},
        {&R::ReqReadSmplGas, nullptr, [&] { return ReadSmplGasTask(link, model.images); }},
        {&R::ReqCancSmplBnz, nullptr, [&] { return SendAct(link, comm::CMD_CANC_SMPL_BNZ); }, true},
        {&R::ReqCancSmplGas, nullptr, [&] { return SendAct(link, comm::CMD_CANC_SMPL_GAS); }, true},
        {&R::ReqCancErr, nullptr, [&] { return ClearErrors(link, req); }, true},
        {&R::ReqReadComp, nullptr, [&] { return ReadCompTblsTask(link, model.images); }},
    };
    const bool held = WritesHeld(model);
    if (!held) {
        DropActsForOtherEcu(model);
    }
    for (const Served& s : order) {
        // Edits made after a file was chosen are written after it, never under it.
        const bool waits = s.write && (held || (fileQueued && s.readFirst));
        if (!(req.*s.flag) || (s.readFirst && req.*s.readFirst) || waits) {
            continue;
        }
        const quint64 breaks = model.images.Break.serial;
        const bool ok = co_await s.serve();
        // A break heard inside the exchange raised every read again: that stands.
        req.*s.flag = !ok || (req.*s.flag && model.images.Break.serial != breaks);
        if (s.readFirst) {
            req.*s.readFirst = true; // the read-back, whatever the write gave
        }
        co_return;
    }
}

} // namespace ecudata
