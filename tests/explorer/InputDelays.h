#pragma once

// How long the installer's keys and clicks waited to be carried out, over many runs: the
// distribution and the worst line, and the form a child process tells them to its parent in.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>

namespace explorer {

class InputDelays {
public:
    // seed: the run's, 0 for a plan replayed.
    void Add(double usec, std::uint64_t seed, const QString& line);
    // "N lines, median, 99th percentile, max (seed: line)", in ms.
    QString Summary() const;
    std::uint64_t Count() const { return total_; }
    // The nearest rank: the smallest wait with at least that fraction of the lines at or
    // below it, in whole µs.
    double Percentile(double fraction) const;
    double MaxUsec() const { return total_ > 0 ? worstUsec_ : 0; }
    const QString& WorstLine() const { return worstLine_; }

    // The lines that carry it to a parent, each starting with "delays NAME ".
    QStringList Told(const QString& name) const;
    // Takes one such line of a child's, if it is one of this name.
    bool Take(const QString& name, const QString& line);

private:
    std::map<std::int64_t, std::uint64_t> counts_; // by whole µs
    std::uint64_t total_ = 0;
    double worstUsec_ = -1;
    std::uint64_t worstSeed_ = 0;
    QString worstLine_;
};

} // namespace explorer
