#include "receiver_faults.h"

#include "portable_math.h"

namespace velkora_sim {

ReceiverStage::ReceiverStage(const ReceiverFaults &faults, double windows)
{
    if (faults.imbalance) {
        // The second channel's mixer runs at gain g and phase error phi
        // against the first: of a signal s it reads g Im(e^(i phi) s).
        double sine = 0.0, cosine = 1.0;
        sin_cos_turns(faults.imbalance->phase_deg / 360.0, sine, cosine);
        mixes_ = true;
        from_first_ = faults.imbalance->gain * sine;
        from_second_ = faults.imbalance->gain * cosine;
    }
    if (faults.dc_counts) {
        adds_ = true;
        dc_re_ = faults.dc_counts->real() * windows;
        dc_im_ = faults.dc_counts->imag() * windows;
    }
}

void ReceiverStage::apply(std::size_t count, double *real, double *imag) const
{
    // Plain loops of the same operations on every element: what a compiler
    // makes of them, two at a time or one, gives the same bits.
    if (mixes_) {
        for (std::size_t k = 0; k < count; ++k) {
            imag[k] = from_first_ * real[k] + from_second_ * imag[k];
        }
    }
    if (adds_) {
        for (std::size_t k = 0; k < count; ++k) {
            real[k] += dc_re_;
            imag[k] += dc_im_;
        }
    }
}

}  // namespace velkora_sim
