/*
 * Converts the expert-flags threshold both ways: a list item in ms into flag bits, and stored flag
 * bits back into a list item.
 */
#include "settings/ExpertFlags.h"

#include "settings/ConfigLists.h"
#include "support/Conversions.h"

#include <algorithm>
#include <cmath>

namespace settings {

qint16 ThresholdBits(double itemMs) {
    // For example, 1.0 ms gives t 1000, and 1000 / 128 floors to 7; AND 254 then leaves 6.
    const double t = support::RoundHalfEven(itemMs * 1000);
    const double units = std::clamp(std::floor(t / 128), 0.0, 254.0);
    return qint16(int(units) & 254);
}

int ThresholdSelection(const QStringList& itemsUs, qint16 expertFlags, const QString& sep) {
    const double th = (expertFlags & 254) * 128.0;
    return th > 0 ? FirstNotBelow(itemsUs, th, ListScale{}, sep) : -1;
}

} // namespace settings
