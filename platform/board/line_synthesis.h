// One line's samples as the receiver sums them, a * z^k with
// z = e^((2 pi i f - 1/T2) / width), made at memory speed: a complex
// rotation recurrence instead of a sine, cosine and exponential per sample.
#pragma once

#include <complex>
#include <cstddef>

#include "loop_path.h"

namespace velkora_sim {

class LineSynthesis {
public:
    // Samples are made in blocks of at most BLOCK; each block starts afresh
    // from a directly computed a * z^first, so rounding cannot build up
    // beyond BLOCK / LANES steps of the recurrence.
    static constexpr std::size_t BLOCK = 256;
    static constexpr std::size_t LANES = 8;

    LineSynthesis(std::complex<double> first_sample, double offset_hz, double t2_s,
                  double width_hz);

    // The same under a Gaussian envelope exp(-spread_rate (k + t)^2), t the
    // time from the first sample: a term of a line dephased for k_s over a
    // static field spread (field_spread.h) when the window opens. The plain
    // loop alone, started afresh every SPREAD_ANCHOR samples.
    LineSynthesis(std::complex<double> first_sample, double offset_hz, double t2_s,
                  double width_hz, double spread_rate, double k_s);
    static constexpr std::size_t SPREAD_ANCHOR = 64;

    // Adds samples first to first + count - 1 (count <= BLOCK) to real[0..]
    // and imag[0..].
    void add_block(std::size_t first, std::size_t count, double *real, double *imag,
                   LoopPath path = FASTEST_LOOPS) const;

private:
    void add_spread_block(std::size_t first, std::size_t count, double *real,
                          double *imag) const;
    // a z^n exp(-spread_rate (k + n / width)^2), directly.
    std::complex<double> spread_value(std::size_t n, double &envelope) const;

    std::complex<double> first_sample_;
    double width_hz_;
    double spread_rate_ = 0.0;  // 0: no envelope
    double k_s_ = 0.0;
    double turns_per_sample_;
    double decay_per_sample_;              // the exponent of the decay, negative
    double lane_re_[LANES], lane_im_[LANES];  // z^r
    double step_re_, step_im_;               // z^LANES
};

}  // namespace velkora_sim
