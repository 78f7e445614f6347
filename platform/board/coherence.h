// One line's magnetisation over a sample whose static field is not
// uniform, as coherences of the parts' own offsets. The part at extra
// offset d holds m(d) = sum over k of v_k e^(2 pi i d k): v_k is a complex
// (x, y, z) and k the net time the term has dephased for, so that a
// refocusing pulse, which turns +k into -k, brings it back to 0. Averaged
// over the sample's spread each term keeps its Gaussian factor of k.
#pragma once

#include <complex>
#include <vector>

#include "bloch.h"

namespace velkora_sim {

struct Coherence {
    double k = 0.0;  // net dephasing time, seconds
    std::complex<double> x, y, z;
};

// Sorted by k, one term per k.
using Coherences = std::vector<Coherence>;

// What a window reads of a term dephased for k at its opening: -y + i x,
// in units of the line's equilibrium magnetisation.
struct Echo {
    double k = 0.0;
    std::complex<double> reading;
};

using Echoes = std::vector<Echo>;

// One segment of the program, worked out once at kx_start for one part of
// a line: what its passes start from and the windows they sum.
struct DephasedSegment {
    bool alike = false;  // every pass starts from equilibrium (a loop without T1)
    // The coherences at the start of pass j and the windows of passes 0 to
    // j - 1 summed, for j from 0 to the passes followed one by one.
    std::vector<Coherences> starts;
    std::vector<Echoes> summed;
    // Beyond them the undephased term alone goes on (see dephasing.h): the
    // map of one pass of it, and the windows of a pass started from a term
    // (1, 0, 0), (0, 1, 0), (0, 0, 1) or from nothing, relaxation's own.
    Evolution pass;
    Echoes from_x, from_y, from_z, from_none;
};

}  // namespace velkora_sim
