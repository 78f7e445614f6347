// The sample's answer to the pulse program, without noise: each line's
// magnetisation followed through the program by the Bloch equations, and
// what the receiver sums of it over the completed windows.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

#include "board.h"

namespace velkora_sim {

// What the first done_ns of an instruction does to one line (one part of
// it): a pulse turns it, as the Bloch equations say without relaxation;
// anything else lets it precess at the line's offset and relax.
Evolution instruction_map(const Run &run, const LineResponse &line,
                          const Instruction &instruction, double done_ns);

// Whether every pass of the segment starts from equilibrium: a loop
// without T1.
bool starts_over(const Run &run, const Segment &segment);

// Works out run.lines from the program, registers and sample of the run.
void prepare_line_responses(Run &run);

// For each line of the run, first + i second of the first sample of its
// signal summed over every completed window: passes[s] passes of segment s.
std::vector<std::complex<double>> summed_line_amplitudes(const Run &run,
                                                         const std::vector<std::int64_t> &passes);

// Works out run.ring_down, the probe's ring-down after each pulse, when
// the run's receiver has one.
void prepare_ring_down(Run &run);

// first + i second of the first sample of the ring-down summed over every
// completed window; 0 without one. It follows the transmit phase.
std::complex<double> summed_ring_down(const Run &run, const std::vector<std::int64_t> &passes);

// Each line's magnetisation elapsed_ns into the run (at its end, when the
// program is over by then), a pulse under way included.
std::vector<Magnetisation> magnetisation_at(const Run &run, double elapsed_ns);

}  // namespace velkora_sim
