// Progress of a build, reported to whoever shows it. Every method may be called millions of
// times; implementations should only store the value and let the display throttle itself.
// An implementation may throw to abandon the build (e.g. when its window is closed).
#pragma once

#include <cstddef>

namespace pelvaro {

class ObservateurProgression {
public:
    virtual ~ObservateurProgression() = default;
    // Scan: before each unit; grouping: 0 at the start, then before each occurrence from the 2nd.
    virtual void pourcentage(double /*valeur*/) {}
    // Scan: after each occurrence found, the number found so far.
    virtual void occurrencesTrouvees(std::size_t /*nombre*/) {}
    // Grouping: after each row appended, the number of rows so far.
    virtual void lignesAjoutees(std::size_t /*nombre*/) {}
};

}  // namespace pelvaro
