// What makes the simulated receiver as imperfect as a real one: a phase of
// its own, a DC offset, a quadrature imbalance and the probe's ring-down
// after each pulse. Each is off unless its VELKORA_SIM_ variable sets it,
// and one that is off leaves every sample as it was, to the last bit.
#pragma once

#include <complex>
#include <cstddef>
#include <optional>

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

// What the receiver does to the sum of the lines (and the ring-down) after
// its phase has turned them: the second channel mixed with the first by
// the imbalance, then the DC offset of the windows summed. Applied before
// the noise; does nothing when neither is set.
class ReceiverStage {
public:
    ReceiverStage(const ReceiverFaults &faults, double windows);

    bool active() const { return mixes_ || adds_; }

    // On count samples of the two channels, in place.
    void apply(std::size_t count, double *real, double *imag) const;

private:
    bool mixes_ = false;  // the imbalance is set
    bool adds_ = false;   // the DC offset is set
    // The second channel becomes from_first * first + from_second * second.
    double from_first_ = 0.0, from_second_ = 1.0;
    double dc_re_ = 0.0, dc_im_ = 0.0;  // of all the windows summed
};

}  // namespace velkora_sim
