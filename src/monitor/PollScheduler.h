#pragma once

// The poll scheduler: Timer2's tick after the window's re-entry guard (the window
// carries out the quit request at the end of the tick). Until the ECU is identified it
// only runs the identification. Afterwards six countdowns of 4, 8, 18, 24, 54 and 504
// ticks serve the pending requests one at a time, raise the periodic reads, turn the
// deferred-write countdowns into write requests, refresh the live displays of the
// visible page, refresh the parameter pages after a complete read and read the ECU's
// error flags.

#include "support/Task.h"

namespace ecudata {
struct EcuModel;
} // namespace ecudata

namespace monitor {

struct Monitor;

// Starts the tick's procedure (nothing while the last one is under way) and returns: it
// waits for no exchange.
void PollSchedulerTick(Monitor& monitor);

// The live record is not current: its displays are emptied, the calibration's message
// drops its reading, and the live marker of the tab shown hides itself. The settings
// dialogs and the compensation window empty theirs at their next refresh.
void BlankLive(Monitor& monitor);

// After a complete read: injectors beyond the cylinder count are switched off and
// injector 1 on, as zone-3 edits with their deferred write (none before zone 3 is read).
void FixInjectorEnables(ecudata::EcuModel& model);

// Reads the ECU's error flags into the link object (on failure they keep their last
// values), then lets the error button show them.
support::Task<void> CaricaErroriEcu(Monitor& monitor);

} // namespace monitor
