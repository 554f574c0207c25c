#pragma once

// Two small procedures that change the ECU's operating state for the poll timer: the
// switch between petrol and gas that the live page's logo asks for, and one step of
// the injector set-up and test of the injector dialog.

#include "support/Task.h"

namespace comm {
class ClsComm;
}

namespace ecudata {

struct EcuImages;
struct EcuModel;
struct EcuRequests;

// Switches the ECU between petrol and gas: reads zones 2 and 3, puts a running ECU into
// slave mode, writes the new mode byte and waits (up to 8 polls of 250 ms) for the ECU
// to follow, then puts it back into run mode. An ECU found in slave mode is left in it,
// without polling. Any failed exchange ends the switch; an ECU this procedure put into
// slave mode is then sent back to run mode if the link allows. ReqSwitchFuelMode is 0
// at the end.
void SwitchFuelMode(comm::ClsComm& link, EcuModel& model);
support::Task<void> SwitchFuelModeTask(comm::ClsComm& link, EcuModel& model);

// The installer's switch between petrol and gas (the live page's logo), asked for the ECU
// whose values are shown: ReqSwitchFuelMode 1 with its basis (BreakCheck::ActBasis).
void AskFuelSwitch(EcuModel& model);
// The switch asked is to run now. It is held like a write until the ECU answering after a
// break is identified and compared; asked for another ECU than the one answering, it is
// dropped unsent (ActSwitchFuel marked in ActsDropped).
bool FuelSwitchDue(EcuModel& model);

// Advances the per-cylinder states of zone 3 one step towards InjSetState through
// Mem3Write, arming the zone-3 write (Mem3WriteCountdown 1.0) and finishing the step
// (InjSetMode 0, InjSetState -1) as the states reached call for. A cylinder index or
// count beyond the eight cylinders finishes the step without a change. No cylinder is
// switched on at or beyond the count the ECU holds once the pending write is made: a step
// of several cylinders stops at it, one of a cylinder beyond it finishes unmade.
void StepInjSet(EcuImages& images, EcuRequests& requests);

} // namespace ecudata
