/*
 * Gathers input waits into a histogram keyed by whole microseconds, with a running total and the
 * single worst wait together with its seed and line. Add records one line at a time, and
 * Percentile and Summary read the histogram in ascending order. Told writes the whole state as
 * text lines, and Take merges such lines into this object, adding their counts and keeping the
 * larger worst, so a parent can combine the results of many children.
 */
#include "explorer/InputDelays.h"

#include <cmath>

namespace explorer {

void InputDelays::Add(double usec, std::uint64_t seed, const QString& line) {
    // The histogram rounds to the nearest whole µs (1499.6 is counted at 1500), while the worst
    // keeps the exact value.
    ++counts_[std::llround(usec)];
    ++total_;
    // worstUsec_ starts at -1, so the first Add sets the worst even for a wait of 0. The
    // comparison is strict, so a tie keeps the earlier line.
    if (usec > worstUsec_) {
        worstUsec_ = usec;
        worstSeed_ = seed;
        worstLine_ = line;
    }
}

double InputDelays::Percentile(double fraction) const {
    // With 200 lines and fraction 0.99, rank is ceil(198.0) = 198, and the walk returns the first
    // µs at which the cumulative count reaches 198.
    const auto rank = std::uint64_t(std::ceil(fraction * double(total_)));
    std::uint64_t seen = 0;
    for (const auto& [usec, count] : counts_) {
        seen += count;
        if (seen >= rank) {
            return double(usec);
        }
    }
    return 0;
}

QString InputDelays::Summary() const {
    if (total_ == 0) {
        return QStringLiteral("no lines");
    }
    const auto ms = [](double usec) { return QString::number(usec / 1000, 'f', 1); };
    // Seed 0 marks a replayed plan.
    const QString seed = worstSeed_ > 0 ? "seed " + QString::number(worstSeed_) : "the plan";
    return QStringLiteral("%1 lines, median %2 ms, 99th percentile %3 ms, max %4 ms (%5: %6)")
        .arg(total_)
        .arg(ms(Percentile(0.5)), ms(Percentile(0.99)), ms(worstUsec_), seed, worstLine_);
}

QStringList InputDelays::Told(const QString& name) const {
    QStringList counts;
    for (const auto& [usec, count] : counts_) {
        counts << QStringLiteral("%1:%2").arg(usec).arg(count);
    }
    QStringList lines{QStringLiteral("delays %1 counts %2").arg(name, counts.join(' '))};
    // The worst line is written only when something was added, since worstUsec_ is still -1
    // otherwise.
    if (total_ > 0) {
        lines << QStringLiteral("delays %1 worst %2 %3 %4")
                     .arg(name)
                     .arg(worstUsec_, 0, 'f', 0)
                     .arg(worstSeed_)
                     .arg(worstLine_);
    }
    return lines;
}

bool InputDelays::Take(const QString& name, const QString& line) {
    const QString prefix = QStringLiteral("delays %1 ").arg(name);
    if (!line.startsWith(prefix)) {
        return false;
    }
    const QString rest = line.mid(prefix.size());
    if (rest.startsWith(QLatin1String("counts"))) {
        // mid(6) skips "counts", and each "usec:count" pair is added to what is already held, so
        // taking the same line twice doubles its counts.
        for (const QString& pair : rest.mid(6).split(' ', Qt::SkipEmptyParts)) {
            const std::uint64_t count = pair.section(':', 1, 1).toULongLong();
            counts_[pair.section(':', 0, 0).toLongLong()] += count;
            total_ += count;
        }
    } else if (rest.startsWith(QLatin1String("worst "))) {
        const double usec = rest.section(' ', 1, 1).toDouble();
        if (usec > worstUsec_) {
            worstUsec_ = usec;
            worstSeed_ = rest.section(' ', 2, 2).toULongLong();
            // section(' ', 3) keeps everything after the seed, so a worst line that contains
            // spaces comes back whole.
            worstLine_ = rest.section(' ', 3);
        }
    }
    return true;
}

} // namespace explorer
