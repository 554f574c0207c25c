#pragma once

// The server of pending requests. Pages raise request flags (EcuRequests); the poll
// timer calls ServeEcuRequest, which serves the first raised flag in a fixed order with
// one exchange, while the link is idle and the ECU has been accepted. Writes come
// first, each only after its zone has been read afresh, and each is followed by a
// read-back. A request whose exchange fails stays raised and is served again.

#include "support/Task.h"

#include <QByteArray>
#include <QtGlobal>

namespace comm {
class ClsComm;
class LaterReply;
} // namespace comm

namespace ecudata {

struct EcuImages;
struct EcuModel;
struct Mem2Rec;

enum ZoneId : quint8 {
    ZoneLive = 1,    // live data, read only
    ZoneMem2 = 2,    // parameter record 2
    ZoneMem3 = 3,    // parameter record 3
    ZoneEmula = 4,   // lambda-emulation block
    ZoneTestRec = 6, // test-record data, read only
};

// The acts that change the ECU beyond its settings, as bits of EcuRequests::ActsDropped.
enum HeldAct : quint8 {
    ActCancSmplBnz = 1,
    ActCancSmplGas = 2,
    ActCancErr = 4,
    ActSwitchFuel = 8, // the fuel switch of the live page's logo (FuelMode.h)
};

// Raises the act's flag for the ECU whose values are shown. Served as a write: held after a
// break until the ECU answering is identified and compared, never sent again after a try
// left unanswered, and dropped (marked in ActsDropped) when another ECU answers since.
void RaiseAct(EcuModel& model, HeldAct act);

// Serves at most one raised flag. While a parameter file is queued (fileQueued) the zone
// writes wait for it: edits made after choosing a file are written after it.
// The ...Task forms are what the poll's procedure awaits; the plain forms run them to their
// end in the caller's own wait.
void ServeEcuRequest(comm::ClsComm& link, EcuModel& model, bool fileQueued = false);
support::Task<void> ServeEcuRequestTask(comm::ClsComm& link, EcuModel& model, bool fileQueued);

// Reads a zone; False without sending for a zone without a read command.
bool SendReadZone(comm::ClsComm& link, quint8 zone, EcuModel& model);
support::Task<bool> SendReadZoneTask(comm::ClsComm& link, quint8 zone, EcuModel& model);

// Writes zone 2, 3 or 4 as shown: its pending edits merged into the image as read;
// False without sending for any other zone. A write that fails keeps its pending edits
// for the retry, and one the ECU refused on every try is marked for the installer to be
// told.
bool SendWriteZone(comm::ClsComm& link, quint8 zone, EcuModel& model);
support::Task<bool> SendWriteZoneTask(comm::ClsComm& link, quint8 zone, EcuModel& model);

// CMD_SAVE_FLASH with the lengthened reply wait; the configured wait is restored
// whatever the outcome.
bool SendSaveFlash(comm::ClsComm& link);
support::Task<bool> SendSaveFlashTask(comm::ClsComm& link);
// The same frame with the same reply wait, its reply taken later through save: False when
// it could not go out.
bool SendSaveFlashLater(comm::ClsComm& link, comm::LaterReply& save);

// CMD_SET_ECU_SLAVE when the ECU runs, CMD_SET_ECU_RUN when it is in slave mode (by the
// last zone-2 read); False without sending for any other state.
bool ToggleEcuMode(comm::ClsComm& link, const EcuImages& images);
support::Task<bool> ToggleEcuModeTask(comm::ClsComm& link, const EcuImages& images);

// Writes Mem2Write merged into Mem2Data. The edits stay pending until the good reply,
// which clears those the write carried (wanted flag states are safe to send again
// whether or not they landed).
bool WriteMem2(comm::ClsComm& link, EcuModel& model);
support::Task<bool> WriteMem2Task(comm::ClsComm& link, EcuModel& model);

// Writes a procedure's own zone-2 fields (fields: a to-write copy that holds only them)
// over the record as read. The installer's pending edits keep their own write: those made
// after choosing a parameter file go after its send, not with a step that comes before it.
bool WriteMem2Own(comm::ClsComm& link, EcuImages& img, Mem2Rec fields);
support::Task<bool> WriteMem2OwnTask(comm::ClsComm& link, EcuImages& img, Mem2Rec fields);

} // namespace ecudata
