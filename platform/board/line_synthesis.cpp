/*
 * Makes one line's receiver samples a z^k with a complex rotation recurrence instead of a sine,
 * cosine and exponential per sample. The constructor works out z^0 to z^(LANES-1) and z^LANES from
 * the offset, T2 and sample width. add_block anchors each block at a directly computed a z^first,
 * then steps LANES interleaved chains by z^LANES; its SSE2 form runs the same arithmetic two lanes
 * at a time. With a spread rate set, add_block hands off to add_spread_block, which keeps only the
 * samples where the Gaussian envelope matters and re-anchors every SPREAD_ANCHOR samples.
 */
#include "line_synthesis.h"

#include <cmath>

#include "portable_math.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velkora_sim {

// Example: a 1000 Hz offset at a 10000 Hz width gives 0.1 turn per sample, and a T2 of 0.1 s gives
// a decay exponent of -1/(0.1 x 10000) = -0.001 per sample.
LineSynthesis::LineSynthesis(std::complex<double> first_sample, double offset_hz, double t2_s,
                             double width_hz)
    : first_sample_(first_sample),
      width_hz_(width_hz),
      turns_per_sample_(offset_hz / width_hz),
      decay_per_sample_(-1.0 / (t2_s * width_hz))
{
    double sine = 0.0, cosine = 1.0;
    sin_cos_turns(turns_per_sample_, sine, cosine);
    const double decay = exponential(decay_per_sample_);
    const double z_re = decay * cosine, z_im = decay * sine;
    double re = 1.0, im = 0.0;
    // Repeated multiplication by z fills the lane tables with z^0 to z^(LANES-1); after the loop,
    // re and im hold z^LANES, the step every lane advances by.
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

LineSynthesis::LineSynthesis(std::complex<double> first_sample, double offset_hz, double t2_s,
                             double width_hz, double spread_rate, double k_s)
    : LineSynthesis(first_sample, offset_hz, t2_s, width_hz)
{
    // A positive spread_rate_ is what sends add_block down the spread path.
    spread_rate_ = spread_rate;
    k_s_ = k_s;
}

std::complex<double> LineSynthesis::spread_value(std::size_t n, double &envelope) const
{
    const double k = static_cast<double>(n);
    double sine = 0.0, cosine = 1.0;
    sin_cos_turns(turns_per_sample_ * k, sine, cosine);
    // u is the sample's time in seconds counted from k_s, which is the quantity the Gaussian
    // squares.
    const double u = k_s_ + k / width_hz_;
    envelope = exponential(-spread_rate_ * u * u);
    const double decay = exponential(decay_per_sample_ * k);
    return {decay * (first_sample_.real() * cosine - first_sample_.imag() * sine),
            decay * (first_sample_.real() * sine + first_sample_.imag() * cosine)};
}

void LineSynthesis::add_spread_block(std::size_t first, std::size_t count, double *real,
                                     double *imag) const
{
    // Only where the envelope is above e^-700: |k + n / width| < reach.
    const double reach = std::sqrt(700.0 / spread_rate_);
    const double lowest = (-reach - k_s_) * width_hz_, highest = (reach - k_s_) * width_hz_;
    const double end = static_cast<double>(first + count);
    // Returns when the envelope's span misses the block entirely; the negated comparisons also
    // return when a bound is NaN.
    if (!(lowest < end) || !(highest >= static_cast<double>(first))) {
        return;
    }
    std::size_t from = first, to = first + count;
    // Example: with first 0, count 256, lowest 10.3 and highest 100.2, from becomes 11 and to
    // becomes 101.
    if (lowest > static_cast<double>(first)) {
        from = static_cast<std::size_t>(std::ceil(lowest));
    }
    if (highest + 1.0 < end) {
        to = static_cast<std::size_t>(std::floor(highest)) + 1;
    }
    // lane_re_[1] and lane_im_[1] hold z itself, because the spread loop steps one sample at a
    // time instead of LANES.
    const double z_re = lane_re_[1], z_im = lane_im_[1];
    const double per_sample_s = 1.0 / width_hz_;
    // The envelope's ratio from sample n to n + 1 is
    // exp(-rate (2 u_n / width + 1 / width^2)), itself changing by
    // exp(-2 rate / width^2) a sample.
    const double ratio_step = exponential(-2.0 * spread_rate_ * per_sample_s * per_sample_s);
    for (std::size_t anchor = from; anchor < to; anchor += SPREAD_ANCHOR) {
        const std::size_t stop = anchor + SPREAD_ANCHOR < to ? anchor + SPREAD_ANCHOR : to;
        double envelope = 0.0;
        std::complex<double> value = spread_value(anchor, envelope);
        const double u = k_s_ + static_cast<double>(anchor) * per_sample_s;
        const double ratio_exponent =
            -spread_rate_ * (2.0 * u * per_sample_s + per_sample_s * per_sample_s);
        // Outside these bounds the exponential of the ratio would overflow or underflow, so the
        // recurrence is not used.
        if (!(ratio_exponent > -300.0 && ratio_exponent < 300.0)) {
            // An envelope so narrow that it changes by more than e^300 a
            // sample: each sample directly.
            for (std::size_t n = anchor; n < stop; ++n) {
                value = spread_value(n, envelope);
                real[n - first] += value.real() * envelope;
                imag[n - first] += value.imag() * envelope;
            }
            continue;
        }
        double ratio = exponential(ratio_exponent);
        double re = value.real(), im = value.imag();
        for (std::size_t n = anchor; n < stop; ++n) {
            real[n - first] += re * envelope;
            imag[n - first] += im * envelope;
            const double next_re = re * z_re - im * z_im;
            im = re * z_im + im * z_re;
            re = next_re;
            // The envelope is a Gaussian, so its ratio from one sample to the next changes by the
            // fixed factor ratio_step. Two multiplications per sample then replace an exponential.
            envelope *= ratio;
            ratio *= ratio_step;
        }
    }
}

// real[0] and imag[0] receive sample first, so the arrays hold count entries relative to the block
// and not to the window.
void LineSynthesis::add_block(std::size_t first, std::size_t count, double *real, double *imag,
                              LoopPath path) const
{
    if (spread_rate_ > 0.0) {
        add_spread_block(first, count, real, imag);
        return;
    }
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
    // Lane r starts at a z^(first + r); stepping by z^LANES keeps each lane on its own residue
    // class of sample indices.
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
        // Only whole groups of LANES samples take this path; the lanes are stored back afterwards
        // so that the plain loops go on from the same j and values.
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
    // Without the SSE2 path this loop does every whole group; after that path, j is already past
    // the last whole group, so only the tail below is left.
    for (; j + LANES <= count; j += LANES) {
        for (std::size_t r = 0; r < LANES; ++r) {
            real[j + r] += re[r];
            imag[j + r] += im[r];
            const double next_re = re[r] * step_re_ - im[r] * step_im_;
            im[r] = re[r] * step_im_ + im[r] * step_re_;
            re[r] = next_re;
        }
    }
    // The last count mod LANES samples; the lanes are not stepped again because nothing reads them
    // after this.
    for (std::size_t r = 0; j + r < count; ++r) {
        real[j + r] += re[r];
        imag[j + r] += im[r];
    }
}

}  // namespace velkora_sim
