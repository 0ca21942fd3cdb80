// Progress of a build, reported to whoever shows it. Reports come every few thousand units of
// work, never per unit, so that an observer costs next to nothing; with no observer the hot
// loops do not report at all. An implementation may throw from any method to abandon the
// build (e.g. when its window is closed); pointAnnulation() exists for that alone.
#pragma once

#include <cstddef>

namespace pelvaro {

class ObservateurProgression {
public:
    virtual ~ObservateurProgression() = default;
    // Scan: the share of the text examined; grouping: 0 at the start, then the share of the
    // occurrences grouped, before each report of rows.
    virtual void pourcentage(double /*valeur*/) {}
    // Scan: the number of occurrences found so far.
    virtual void occurrencesTrouvees(std::size_t /*nombre*/) {}
    // Grouping: the number of rows appended so far.
    virtual void lignesAjoutees(std::size_t /*nombre*/) {}
    // Called every few thousand items of every phase (scan, grouping order, rows, sorts).
    virtual void pointAnnulation() {}
};

}  // namespace pelvaro
