// A line in a static field spread over the sample, followed as coherences
// of the parts' own offsets (coherence.h): exact through a pass of the
// program whatever its pulses, waits and windows, so that a refocusing
// pulse refocuses the spread and an echo's top decays with T2 alone.
//
// A loop's passes are followed one by one while they differ, up to
// PASSES_FOLLOWED of them; a loop without T1, whose every pass starts from
// equilibrium, needs one. Beyond that only the undephased term (k = 0)
// carries from one pass to the next, in closed form as the uniform sample
// does: whatever is still dephased when a pass ends is taken as lost, as
// if spoiled: at most e^(-TR / T2) of the signal for a repetition time TR.
#pragma once

#include <cstdint>
#include <vector>

#include "board.h"

namespace velkora_sim {

// A loop's passes followed one by one at most.
constexpr std::int64_t PASSES_FOLLOWED = 32;

// Works out the dephased segments of every line of the run (of each of its
// parts) from their start, when the run's static field is spread.
void prepare_dephasing(Run &run);

// For each line of the run (each part): the echoes of every completed
// window summed, passes[s] passes of segment s, in counts: the reading of
// each term at the windows' opening, times the line's counts.
std::vector<Echoes> summed_echoes(const Run &run, const std::vector<std::int64_t> &passes);

// Each line's (each part's) magnetisation elapsed_ns into the run,
// averaged over the sample.
std::vector<Magnetisation> dephased_magnetisation_at(const Run &run, double elapsed_ns);

// The echoes of several sums as one list, one term per k, the terms no
// window can hear left out.
Echoes merged_echoes(Echoes echoes, const Run &run);

}  // namespace velkora_sim
