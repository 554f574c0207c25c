#pragma once

// The identification at every connection: before the program polls an ECU it makes
// sure that the ECU is one this program serves (its project code matches the firmware
// image's) and that its firmware matches the image. The ECU is accepted, or the port is
// rejected and the search moves on, or the update window opens, or the program is told
// to quit (image missing or older than the ECU's firmware).

#include "support/Task.h"

namespace monitor {

struct Monitor;

// Run by the poll scheduler at every tick until the ECU is accepted; it does its work
// only once the link is ready.
support::Task<void> CompareEcuFirmware(Monitor& monitor);

// An update asked for from the About box carries the ECU's parameters over, and leaving
// its window ends the program: it opens once the ECU holds every edit and no calibration
// is under way (a run, or its return of the ECU to run mode), so that what the ECU holds
// then is what the installer chose, not a calibration's working settings.
bool AskedUpdateMayOpen(Monitor& monitor);

} // namespace monitor
