// What one line of the sample gives the receiver, worked out once at
// kx_start from the program and the registers: per segment of the program,
// the map of one pass and the maps to the openings of its acquisition
// windows. A fetch then needs only closed-form sums of these.
#pragma once

#include <cstddef>
#include <vector>

#include "bloch.h"
#include "coherence.h"

namespace velkora_sim {

struct SegmentResponse {
    Evolution pass;     // from the start of a pass to the start of the next
    Evolution windows;  // summed over the pass's windows: from its start to their openings
};

struct LineResponse {
    std::size_t line = 0;          // the sample's line this is a part of
    double b1_scale = 1.0;         // the part's B1 against the mean (a spread B1)
    double weight = 1.0;           // the part's share of the line
    // SIGNAL x relative amplitude x passband gain x the part's weight; 0 unheard
    double counts = 0.0;
    double offset_hz = 0.0;        // from the transmit frequency
    double heard_offset_hz = 0.0;  // the offset as the receiver's samples show it
    double t2_s = 0.0;
    std::vector<SegmentResponse> segments;  // as the run's schedule
    // With the static field spread over the sample, the same as coherences
    // of each part's own offset; empty otherwise.
    std::vector<DephasedSegment> dephased;
};

}  // namespace velkora_sim
