#pragma once

// What the state procedures of the calibration run share across TaraRun*.cpp: the texts'
// line break, the supply modes they switch between, the bar's step and their pauses.

#include "support/Clock.h"
#include "support/Conversions.h"
#include "support/Task.h"

#include <QString>
#include <QtGlobal>

namespace calibration::tara_run {

inline const QString CrLf = QStringLiteral("\r\n");
inline constexpr quint8 SupplyPetrol = 0;
inline constexpr quint8 SupplyGas = 3;
inline constexpr int ProgressStep = 30; // the bar's step per sample and pause tick

// A pause of the run's own (a settle, a hold), awaited by its procedure: shortened by the
// test time scale.
inline support::Sleep Pause(double usec) {
    return support::Sleep(usec * support::TestTimeScale());
}

inline QString Fixed(double value, int decimals, int width, const QString& sep) {
    return support::FormatFixed(value, decimals, width, sep);
}

} // namespace calibration::tara_run
