#include "receiver_faults.h"

#include "portable_math.h"
#include "receiver.h"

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

void ReceiverStage::write(std::size_t count, const double *real, const double *imag,
                          std::int32_t *first, std::int32_t *second, LoopPath path) const
{
    // Without the imbalance the second channel is left as it is, so that
    // an infinite first one cannot make it NaN; a DC of 0 changes no
    // sample.
    std::size_t k = 0;
#if defined(__SSE2__)
    // The same operations in the same order, two samples at a time.
    if (path == LoopPath::SSE2) {
        const __m128d from_first = _mm_set1_pd(from_first_);
        const __m128d from_second = _mm_set1_pd(from_second_);
        const __m128d dc_re = _mm_set1_pd(dc_re_), dc_im = _mm_set1_pd(dc_im_);
        for (; k + 2 <= count; k += 2) {
            const __m128d re = _mm_loadu_pd(real + k);
            __m128d im = _mm_loadu_pd(imag + k);
            if (mixes_) {
                im = _mm_add_pd(_mm_mul_pd(from_first, re), _mm_mul_pd(from_second, im));
            }
            _mm_storel_epi64(reinterpret_cast<__m128i *>(first + k),
                             saturated_two(_mm_add_pd(re, dc_re)));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(second + k),
                             saturated_two(_mm_add_pd(im, dc_im)));
        }
    }
#else
    static_cast<void>(path);  // the plain loop is the only one
#endif
    for (; k < count; ++k) {
        const double im = mixes_ ? from_first_ * real[k] + from_second_ * imag[k] : imag[k];
        first[k] = saturated_sample(real[k] + dc_re_);
        second[k] = saturated_sample(im + dc_im_);
    }
}

}  // namespace velkora_sim
