// What makes the simulated receiver as imperfect as a real one: a phase of
// its own, a DC offset, a quadrature imbalance and the probe's ring-down
// after each pulse. Each is off unless its VELKORA_SIM_ variable sets it,
// and one that is off leaves every sample as it was, to the last bit.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "loop_path.h"

namespace velkora_sim {

struct QuadratureImbalance {
    double gain = 1.0;       // of the second channel against the first
    double phase_deg = 0.0;  // the second channel's phase error
};

struct RingDown {
    double counts = 0.0;  // per scan at the end of a hard pulse at amplitude 1
    double tau_us = 0.0;  // decay time constant
};

struct ReceiverFaults {
    std::optional<double> phase_deg;                // VELKORA_SIM_RX_PHASE_DEG
    std::optional<std::complex<double>> dc_counts;  // VELKORA_SIM_DC_COUNTS, per window
    std::optional<QuadratureImbalance> imbalance;   // VELKORA_SIM_IQ_IMBALANCE
    std::optional<RingDown> ring_down;              // VELKORA_SIM_RINGDOWN
};

// What the receiver's mixers and converters do to the sum of the windows
// (lines and ring-down turned by its phase, noise come in with them): the
// second channel mixed with the first by the imbalance, then the DC offset
// of the windows summed; nothing when neither is set.
class ReceiverStage {
public:
    ReceiverStage(const ReceiverFaults &faults, double windows);

    bool active() const { return mixes_ || adds_; }

    // The stage on count values of each channel, rounded and saturated to
    // 32 bits as saturated_sample does, into first and second: one pass
    // over the values, the rounding's own.
    void write(std::size_t count, const double *real, const double *imag, std::int32_t *first,
               std::int32_t *second, LoopPath path = FASTEST_LOOPS) const;

private:
    bool mixes_ = false;  // the imbalance is set
    bool adds_ = false;   // the DC offset is set
    // The second channel becomes from_first * first + from_second * second.
    double from_first_ = 0.0, from_second_ = 1.0;
    double dc_re_ = 0.0, dc_im_ = 0.0;  // of all the windows summed; 0 when unset
};

}  // namespace velkora_sim
