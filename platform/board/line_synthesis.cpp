#include "line_synthesis.h"

#include "portable_math.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velkora_sim {

LineSynthesis::LineSynthesis(std::complex<double> first_sample, double offset_hz, double t2_s,
                             double width_hz)
    : first_sample_(first_sample),
      turns_per_sample_(offset_hz / width_hz),
      decay_per_sample_(-1.0 / (t2_s * width_hz))
{
    double sine = 0.0, cosine = 1.0;
    sin_cos_turns(turns_per_sample_, sine, cosine);
    const double decay = exponential(decay_per_sample_);
    const double z_re = decay * cosine, z_im = decay * sine;
    double re = 1.0, im = 0.0;
    for (std::size_t r = 0; r < LANES; ++r) {
        lane_re_[r] = re;
        lane_im_[r] = im;
        const double next_re = re * z_re - im * z_im;
        im = re * z_im + im * z_re;
        re = next_re;
    }
    step_re_ = re;
    step_im_ = im;
}

void LineSynthesis::add_block(std::size_t first, std::size_t count, double *real, double *imag,
                              LoopPath path) const
{
    // a z^first, directly.
    const double k = static_cast<double>(first);
    double sine = 0.0, cosine = 1.0;
    sin_cos_turns(turns_per_sample_ * k, sine, cosine);
    const double decay = exponential(decay_per_sample_ * k);
    const double anchor_re = decay * (first_sample_.real() * cosine - first_sample_.imag() * sine);
    const double anchor_im = decay * (first_sample_.real() * sine + first_sample_.imag() * cosine);

    // LANES interleaved recurrences, each stepping by z^LANES: independent
    // chains the processor runs side by side.
    double re[LANES], im[LANES];
    for (std::size_t r = 0; r < LANES; ++r) {
        re[r] = anchor_re * lane_re_[r] - anchor_im * lane_im_[r];
        im[r] = anchor_re * lane_im_[r] + anchor_im * lane_re_[r];
    }
    std::size_t j = 0;
#if defined(__SSE2__)
    if (path == LoopPath::SSE2) {
        // The same operations on two lanes at a time.
        const __m128d step_re = _mm_set1_pd(step_re_), step_im = _mm_set1_pd(step_im_);
        __m128d vre[LANES / 2], vim[LANES / 2];
        for (std::size_t p = 0; p < LANES / 2; ++p) {
            vre[p] = _mm_loadu_pd(re + 2 * p);
            vim[p] = _mm_loadu_pd(im + 2 * p);
        }
        for (; j + LANES <= count; j += LANES) {
            for (std::size_t p = 0; p < LANES / 2; ++p) {
                double *out_re = real + j + 2 * p, *out_im = imag + j + 2 * p;
                _mm_storeu_pd(out_re, _mm_add_pd(_mm_loadu_pd(out_re), vre[p]));
                _mm_storeu_pd(out_im, _mm_add_pd(_mm_loadu_pd(out_im), vim[p]));
                const __m128d next_re =
                    _mm_sub_pd(_mm_mul_pd(vre[p], step_re), _mm_mul_pd(vim[p], step_im));
                vim[p] = _mm_add_pd(_mm_mul_pd(vre[p], step_im), _mm_mul_pd(vim[p], step_re));
                vre[p] = next_re;
            }
        }
        for (std::size_t p = 0; p < LANES / 2; ++p) {
            _mm_storeu_pd(re + 2 * p, vre[p]);
            _mm_storeu_pd(im + 2 * p, vim[p]);
        }
    }
#else
    static_cast<void>(path);  // the plain loop is the only one
#endif
    for (; j + LANES <= count; j += LANES) {
        for (std::size_t r = 0; r < LANES; ++r) {
            real[j + r] += re[r];
            imag[j + r] += im[r];
            const double next_re = re[r] * step_re_ - im[r] * step_im_;
            im[r] = re[r] * step_im_ + im[r] * step_re_;
            re[r] = next_re;
        }
    }
    for (std::size_t r = 0; j + r < count; ++r) {
        real[j + r] += re[r];
        imag[j + r] += im[r];
    }
}

}  // namespace velkora_sim
