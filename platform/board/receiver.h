// What kx_get_data reads: the receiver's sums of the completed acquisition
// windows, noise added, as saturated 32-bit samples.
#pragma once

#include <cstddef>
#include <cstdint>

#include "loop_path.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velkora_sim {

// Fills count samples of each channel. The sums of n identical windows are
// formed in closed form, so the cost does not grow with the scans done.
void acquired_data(std::int32_t count, std::int32_t *first, std::int32_t *second);

// The nearest 32-bit sample: clamped at the ends of the range, 0 for NaN.
// Ties go to even, as the default rounding mode does: adding and taking
// away 1.5 * 2^52 leaves a whole number, exactly, for any |value| < 2^51.
// Written without branches, so that a loop of it runs at memory speed.
inline std::int32_t saturated_sample(double value)
{
    double v = value == value ? value : 0.0;
    v = v < -2147483648.0 ? -2147483648.0 : v;
    v = v > 2147483647.0 ? 2147483647.0 : v;
    const double whole = (v + 6755399441055744.0) - 6755399441055744.0;
    return static_cast<std::int32_t>(whole);
}

#if defined(__SSE2__)
// saturated_sample of two values at once: the same clamping, and a
// conversion that rounds to nearest even as the default rounding mode does.
// The two samples are the low 64 bits.
inline __m128i saturated_two(__m128d values)
{
    __m128d v = _mm_and_pd(values, _mm_cmpeq_pd(values, values));  // NaN reads as 0
    v = _mm_min_pd(_mm_max_pd(v, _mm_set1_pd(-2147483648.0)), _mm_set1_pd(2147483647.0));
    return _mm_cvtpd_epi32(v);
}
#endif

// saturated_sample of count values.
void write_saturated(const double *values, std::size_t count, std::int32_t *samples,
                     LoopPath path = FASTEST_LOOPS);

}  // namespace velkora_sim
