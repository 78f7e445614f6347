#include "portable_math.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace velkora_sim {

namespace {

const double TWO_PI = 6.28318530717958647692;

// ln 2 in two parts: the high part has trailing zeros, so that k times it
// is exact for every whole k of up to 11 bits (|k| < 2048, every exponent
// of a double).
const double LN2_HIGH = 0x1.62e42fefa3800p-1;
const double LN2_LOW = 0x1.ef35793c76730p-45;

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
    if (std::fabs(turns) >= 0x1p52) {
        sine = 0.0;  // a whole number of turns; turns * 4 might overflow
        cosine = 1.0;
        return;
    }
    // turns = quarters / 4 + rest, |rest| <= 1/8. Both steps are exact:
    // scaling by 4 is, and turns and quarters / 4 lie within a factor of 2
    // of each other unless quarters is 0 (Sterbenz).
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
    // x = k ln 2 + r with |r| <= ln2 / 2.
    const double k = std::nearbyint(x * 1.44269504088896340736);
    const double r = (x - k * LN2_HIGH) - k * LN2_LOW;
    double series = 0.0;
    for (int n = 14; n >= 1; --n) {
        series = r * (INVERSE_FACTORIAL.of[n] + series);
    }
    // 2^k built from its bits: k lies in -1021 to 1023, the normal range,
    // and so does the product.
    const std::uint64_t power_bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(k) + 1023)
                                     << 52;
    double power = 0.0;
    std::memcpy(&power, &power_bits, sizeof power);
    return (1.0 + series) * power;
}

double natural_log(double x)
{
    // x = m * 2^e with m in [sqrt(1/2), sqrt(2)); log m = 2 atanh(f) with
    // f = (m - 1) / (m + 1), |f| <= 0.1716. The odd series of atanh to the
    // term f^23 / 23 leaves out less than f^24 / 25 < 2^-60 of its sum.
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
    const double e = static_cast<double>(exponent);
    return e * LN2_HIGH + (2.0 * f * series + e * LN2_LOW);
}

}  // namespace velkora_sim
