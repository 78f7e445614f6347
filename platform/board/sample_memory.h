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

// The board's time at the start of run: that at the end of the last run,
// and the pause since (pause_since_last_run); 0 for the first run after
// loading.
double board_time_at_start(const Run &run);

// The pause between the end of the last run and the start of run, in the
// board's seconds: the host's time between them at the new run's
// speed-up, or VELKORA_SIM_PAUSE_S after a run that ran to its end, so
// that a session repeats to the bit however fast the host is.
double pause_since_last_run(const SampleMemory &memory, const Run &run);

// Each line's magnetisation at the start of run: what the sample kept,
// evolved through the gap since with the run's T1, the line's T2 and its
// offset; equilibrium without T1, for a line the last run did not have,
// and for the first run after loading.
std::vector<Magnetisation> starting_magnetisation(const Run &run);

}  // namespace velkora_sim
