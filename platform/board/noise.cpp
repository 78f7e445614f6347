#include "noise.h"

#include <cmath>

#include "portable_math.h"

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

void NormalStream::add_pairs(double spread, std::size_t count, double *first, double *second)
{
    // The sequence's state in a local of its own, which the rare calls out
    // never see: it stays in a register.
    std::uint64_t state = state_;
    for (std::size_t k = 0; k < count; ++k) {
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

double natural_log(double x)
{
    // x = m * 2^e with m in [sqrt(1/2), sqrt(2)); log m = 2 atanh(f) with
    // f = (m - 1) / (m + 1), |f| < 0.172, whose odd series has converged
    // below the last place after eleven terms.
    int exponent = 0;
    double m = std::frexp(x, &exponent);
    if (m < 0.70710678118654752) {
        m *= 2.0;
        exponent -= 1;
    }
    const double f = (m - 1.0) / (m + 1.0);
    const double f2 = f * f;
    double series = 1.0 / 23.0;
    for (int k = 10; k >= 0; --k) {
        series = 1.0 / (2 * k + 1) + f2 * series;
    }
    const double ln2_high = 0x1.62e42fefa3800p-1;  // exact times any exponent
    const double ln2_low = 0x1.ef35793c76730p-45;
    const double e = static_cast<double>(exponent);
    return e * ln2_high + (2.0 * f * series + e * ln2_low);
}

}  // namespace velkora_sim
