// What the sample keeps from one run to the next. A run ends when its last
// instruction is done, at kx_stop, or when a new kx_start or kx_set_defaults
// replaces it; from then on each line's magnetisation evolves freely, as
// between scans, until the next run starts. Without T1 a run starts from
// equilibrium whatever came before.
#pragma once

#include <vector>

#include "board.h"

namespace velkora_sim {

// Keeps each line's magnetisation at the end of run, which ends at the
// latest at moment_s on the host's clock.
void remember_sample(const Run &run, double moment_s);

// The board's time at a run started at started_s on the host's clock at
// speedup: that at the end of the last run, and the pause since at the new
// run's speed-up; 0 for the first run after loading.
double board_time_at_start(double started_s, double speedup);

// Each line's magnetisation at the start of run: what the sample kept,
// evolved through the gap since with the run's T1, the line's T2 and its
// offset; equilibrium without T1, for a line the last run did not have,
// and for the first run after loading.
std::vector<Magnetisation> starting_magnetisation(const Run &run);

}  // namespace velkora_sim
