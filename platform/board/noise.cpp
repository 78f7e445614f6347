#include "noise.h"

#include <cmath>

#include "portable_math.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velkora_sim {

namespace {

// The ziggurat of exp(-x^2 / 2) in LAYERS layers of equal area: layer i
// is x[i] wide, and a point inside x[i + 1] is under the curve for sure.
// Layer 0 is the base, which holds the tail beyond TAIL_START.
constexpr unsigned LAYERS = NormalStream::LAYERS;
constexpr double TAIL_START = 3.6541528853610088;
constexpr double LAYER_AREA = 0.00492867323399;

struct Ziggurat {
    double x[LAYERS + 1];
    double inner[LAYERS];       // x[i + 1] / x[i]
    double height[LAYERS + 1];  // exp(-x[i]^2 / 2): layer i spans height i to i + 1
    alignas(16) double inner_and_width[LAYERS][2];  // the two of a layer in one load
};

Ziggurat build_ziggurat()
{
    Ziggurat z;
    double f = exponential(-0.5 * TAIL_START * TAIL_START);
    z.x[0] = LAYER_AREA / f;
    z.x[1] = TAIL_START;
    z.x[LAYERS] = 0.0;
    for (unsigned i = 2; i < LAYERS; ++i) {
        z.x[i] = std::sqrt(-2.0 * natural_log(LAYER_AREA / z.x[i - 1] + f));
        f = exponential(-0.5 * z.x[i] * z.x[i]);
    }
    for (unsigned i = 0; i < LAYERS; ++i) {
        z.inner[i] = z.x[i + 1] / z.x[i];
    }
    for (unsigned i = 0; i <= LAYERS; ++i) {
        z.height[i] = exponential(-0.5 * z.x[i] * z.x[i]);
    }
    for (unsigned i = 0; i < LAYERS; ++i) {
        z.inner_and_width[i][0] = z.inner[i];
        z.inner_and_width[i][1] = z.x[i];
    }
    return z;
}

const Ziggurat &ziggurat()
{
    static const Ziggurat table = build_ziggurat();
    return table;
}

}  // namespace

std::uint64_t mix_keys(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t state = a;
    state = splitmix64(state) ^ b;
    return splitmix64(state);
}

NormalStream::NormalStream(std::uint64_t key)
    : state_(key),
      spare_state_(mix_keys(key, 1)),
      width_(ziggurat().x),
      inner_(ziggurat().inner),
      height_(ziggurat().height)
{
}

void NormalStream::add_pairs(double spread, std::size_t count, double *first, double *second,
                             LoopPath path)
{
    // The sequence's state in a local of its own, which the rare calls out
    // never see: it stays in a register.
    std::uint64_t state = state_;
    std::size_t k = 0;
#if defined(__SSE2__)
    if (path == LoopPath::SSE2) {
        // Two draws at a time, their low halves for first[k], first[k + 1] and
        // their high halves for second: the same operations as from_half, on
        // two values at once. When any of the four falls outside its layer's
        // rectangle, the two pairs are drawn again one by one, as the loop
        // below does.
        const double(*const inner_and_width)[2] = ziggurat().inner_and_width;
        const __m128i low_halves = _mm_set1_epi64x(0xffffffffLL);
        const __m128d step = _mm_set1_pd(0x1p-23), one = _mm_set1_pd(1.0);
        const __m128d sign = _mm_set1_pd(-0.0), spreads = _mm_set1_pd(spread);
        for (; k + 2 <= count; k += 2) {
            const std::uint64_t before = state;
            const std::uint64_t d0 = splitmix64(state), d1 = splitmix64(state);
            const __m128i draws =
                _mm_set_epi64x(static_cast<long long>(d1), static_cast<long long>(d0));
            const __m128i lows = _mm_srli_epi64(_mm_and_si128(draws, low_halves), 8);
            const __m128i highs = _mm_srli_epi64(draws, 40);
            const __m128d u_first = _mm_sub_pd(
                _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(lows, _MM_SHUFFLE(3, 1, 2, 0))),
                           step),
                one);
            const __m128d u_second = _mm_sub_pd(
                _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(highs, _MM_SHUFFLE(3, 1, 2, 0))),
                           step),
                one);
            const __m128d a0 = _mm_load_pd(inner_and_width[d0 & (LAYERS - 1)]);
            const __m128d a1 = _mm_load_pd(inner_and_width[d1 & (LAYERS - 1)]);
            const __m128d b0 = _mm_load_pd(inner_and_width[(d0 >> 32) & (LAYERS - 1)]);
            const __m128d b1 = _mm_load_pd(inner_and_width[(d1 >> 32) & (LAYERS - 1)]);
            const __m128d inner_first = _mm_unpacklo_pd(a0, a1);
            const __m128d inner_second = _mm_unpacklo_pd(b0, b1);
            const int inside =
                _mm_movemask_pd(_mm_cmplt_pd(_mm_andnot_pd(sign, u_first), inner_first)) &
                _mm_movemask_pd(_mm_cmplt_pd(_mm_andnot_pd(sign, u_second), inner_second));
            if (inside != 3) {
                state = before;
                for (std::size_t j = k; j < k + 2; ++j) {
                    const std::uint64_t draw = splitmix64(state);
                    const double a = from_half(static_cast<std::uint32_t>(draw));
                    const double b = from_half(static_cast<std::uint32_t>(draw >> 32));
                    first[j] += spread * a;
                    second[j] += spread * b;
                }
                continue;
            }
            const __m128d v_first = _mm_mul_pd(u_first, _mm_unpackhi_pd(a0, a1));
            const __m128d v_second = _mm_mul_pd(u_second, _mm_unpackhi_pd(b0, b1));
            _mm_storeu_pd(first + k,
                          _mm_add_pd(_mm_loadu_pd(first + k), _mm_mul_pd(spreads, v_first)));
            _mm_storeu_pd(second + k,
                          _mm_add_pd(_mm_loadu_pd(second + k), _mm_mul_pd(spreads, v_second)));
        }
    }
#else
    static_cast<void>(path);  // the plain loop is the only one
#endif
    for (; k < count; ++k) {
        const std::uint64_t draw = splitmix64(state);
        const double a = from_half(static_cast<std::uint32_t>(draw));
        const double b = from_half(static_cast<std::uint32_t>(draw >> 32));
        first[k] += spread * a;
        second[k] += spread * b;
    }
    state_ = state;
}

double NormalStream::uniform_above_zero()
{
    return static_cast<double>((splitmix64(spare_state_) >> 11) + 1) * 0x1p-53;
}

double NormalStream::outside_rectangle(unsigned layer, double u)
{
    for (;;) {
        if (layer == 0) {
            return tail(u < 0.0);
        }
        // Beside the part of the layer that lies under the curve for sure:
        // a height within the layer, kept when it is under the curve.
        const double x = u * width_[layer];
        const double height =
            height_[layer] + uniform_above_zero() * (height_[layer + 1] - height_[layer]);
        if (height < exponential(-0.5 * x * x)) {
            return x;
        }
        // Rejected: a new point from the low half of a new draw.
        const std::uint32_t half = static_cast<std::uint32_t>(splitmix64(spare_state_));
        layer = half & (LAYERS - 1);
        u = static_cast<double>(half >> 8) * 0x1p-23 - 1.0;
        if (u < inner_[layer] && -u < inner_[layer]) {
            return u * width_[layer];
        }
    }
}

double NormalStream::tail(bool negative)
{
    double x = 0.0, y = 0.0;
    do {
        x = natural_log(uniform_above_zero()) / TAIL_START;
        y = natural_log(uniform_above_zero());
    } while (-2.0 * y < x * x);
    return negative ? x - TAIL_START : TAIL_START - x;
}

}  // namespace velkora_sim
