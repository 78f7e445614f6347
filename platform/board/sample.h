// The sample in the simulated probe and the receiver's noise, as set by the
// VELKORA_SIM_* variables; the defaults give a clean free induction decay
// 5 kHz off the transmit frequency of the usual 21.3 MHz experiment.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velkora_sim {

// One resonance of the sample: each is excited and relaxes on its own.
struct Line {
    double resonance_mhz = 21.305;
    double amplitude = 1.0;  // relative to one line of SIGNAL counts
    double t2_ms = 20.0;
};

struct Sample {
    std::vector<Line> lines = {Line{}};  // VELKORA_SIM_RESONANCE_MHZ
    double t2_ms = 20.0;                 // VELKORA_SIM_T2_MS, lines that name none
    std::optional<double> t1_ms;         // VELKORA_SIM_T1_MS; none: full recovery each scan
    double b1_90_us = 10.0;              // VELKORA_SIM_B1_90_US, hard 90° pulse at amplitude 1
    double signal_counts = 100000.0;     // VELKORA_SIM_SIGNAL, one 90° scan
    double noise_counts = 1000.0;        // VELKORA_SIM_NOISE, per scan and channel
    // The magnet and the probe are not uniform over the sample: the static
    // field spreads as a Gaussian of this full width at half height, the
    // same for every line, and B1 as a Gaussian of this relative standard
    // deviation. 0 for both: a uniform field and probe.
    double shim_fwhm_hz = 0.0;           // VELKORA_SIM_SHIM_HZ
    double b1_spread = 0.0;              // VELKORA_SIM_B1_SPREAD
    // Every line moves at this rate through the board's time.
    double drift_hz_per_min = 0.0;       // VELKORA_SIM_DRIFT_HZ_PER_MIN
};

// The largest relative spread of B1 taken: beyond it a Gaussian of B1
// would put a noticeable part of the sample at a B1 of the opposite sign.
constexpr double MAX_B1_SPREAD = 0.25;

// The most lines VELKORA_SIM_RESONANCE_MHZ may list: each costs a pass over
// the points at every fetch.
constexpr std::size_t MAX_LINES = 64;

// Lines from "MHz[:relative amplitude[:T2 ms]],...": amplitude 1 and
// default_t2_ms where left out; blanks, tabs, CR and LF allowed around
// the numbers. None, with the reason in why, when any entry is malformed,
// has a frequency or amplitude that is not finite or a T2 not above 0, or
// there are more than MAX_LINES.
std::optional<std::vector<Line>> parse_lines(const char *text, double default_t2_ms,
                                             std::string &why);

}  // namespace velkora_sim
