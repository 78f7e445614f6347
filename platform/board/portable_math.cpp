#include "portable_math.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace velkora_sim {

namespace {

const double TWO_PI = 6.28318530717958647692;

// Taylor series by Horner's rule on |x| <= pi/4 (and |r| <= ln2 / 2 for
// the exponential), where the terms left out fall below the last place.
// The coefficients are rounded once, by the compiler, alike everywhere.
constexpr int TERMS = 19;

struct InverseFactorials {
    double of[TERMS];
    constexpr InverseFactorials() : of()
    {
        of[0] = 1.0;
        for (int n = 1; n < TERMS; ++n) {
            of[n] = of[n - 1] / n;
        }
    }
};

constexpr InverseFactorials INVERSE_FACTORIAL;

double sine_near_zero(double x)
{
    const double x2 = x * x;
    double series = 0.0;
    for (int n = 17; n >= 3; n -= 2) {
        series = x2 * ((n % 4 == 3 ? -1.0 : 1.0) * INVERSE_FACTORIAL.of[n] + series);
    }
    return x + x * series;
}

double cosine_near_zero(double x)
{
    const double x2 = x * x;
    double series = 0.0;
    for (int n = 18; n >= 2; n -= 2) {
        series = x2 * ((n % 4 == 2 ? -1.0 : 1.0) * INVERSE_FACTORIAL.of[n] + series);
    }
    return 1.0 + series;
}

}  // namespace

void sin_cos_turns(double turns, double &sine, double &cosine)
{
    if (!std::isfinite(turns)) {
        sine = cosine = turns - turns;  // NaN
        return;
    }
    if (std::fabs(turns) >= 0x1p60) {
        sine = 0.0;  // a whole number of turns, and turns * 4 might overflow
        cosine = 1.0;
        return;
    }
    // turns = quarter / 4 + rest, |rest| <= 1/8: for |turns| below 2^50 both
    // steps are exact; beyond, rest is 0 and the angle a whole quarter.
    const double quarters = std::nearbyint(turns * 4.0);
    const double rest = turns - quarters * 0.25;
    const double x = rest * TWO_PI;
    const double s = sine_near_zero(x), c = cosine_near_zero(x);
    const double wrapped = quarters - 4.0 * std::floor(quarters * 0.25);
    switch (static_cast<int>(wrapped)) {
    case 0: sine = s; cosine = c; break;
    case 1: sine = c; cosine = -s; break;
    case 2: sine = -s; cosine = -c; break;
    default: sine = -c; cosine = s; break;
    }
}

double exponential(double x)
{
    if (!(x > -708.0)) {
        return x != x ? x : 0.0;
    }
    if (x > 709.0) {
        return HUGE_VAL;
    }
    // x = k ln 2 + r with |r| <= ln2 / 2; the high part of ln 2 has trailing
    // zeros, so k times it is exact.
    const double ln2_high = 0x1.62e42fefa3800p-1;
    const double ln2_low = 0x1.ef35793c76730p-45;
    const double k = std::nearbyint(x * 1.44269504088896340736);
    const double r = (x - k * ln2_high) - k * ln2_low;
    double series = 0.0;
    for (int n = 14; n >= 1; --n) {
        series = r * (INVERSE_FACTORIAL.of[n] + series);
    }
    // 2^k built from its bits: k lies in the normal range, so the product
    // is exact.
    const std::uint64_t power_bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(k) + 1023)
                                     << 52;
    double power = 0.0;
    std::memcpy(&power, &power_bits, sizeof power);
    return (1.0 + series) * power;
}

}  // namespace velkora_sim
