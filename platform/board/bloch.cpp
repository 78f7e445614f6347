/*
 * Builds the affine maps the board simulation uses to carry a magnetisation: each Evolution is a
 * 4x4 matrix acting on (x, y, z, 1), so relaxation toward a fixed value fits in its last column. A
 * pulse is composed step by step as quaternions and turned into a matrix only at the end.
 * operator* composes maps, with the later map on the left. power_and_series gives a map's n-th
 * power and the sum of its first n powers with a few matrix products per bit of n.
 */
#include "bloch.h"

#include <cmath>

#include "portable_math.h"

namespace velkora_sim {

namespace {

// A rotation as a unit quaternion (w; x, y, z): turning by angle about the
// unit axis n is (cos(angle/2); sin(angle/2) n).
struct Quaternion {
    double w = 1.0, x = 0.0, y = 0.0, z = 0.0;
};

Quaternion after(const Quaternion &later, const Quaternion &earlier)
{
    // Hamilton product a·b: the result turns first by earlier, then by later.
    const Quaternion &a = later, &b = earlier;
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// The turn for step_s about the field (bx, by, bz), in turns per second.
Quaternion turn_about(double bx, double by, double bz, double step_s)
{
    const double rate = std::sqrt(bx * bx + by * by + bz * bz);
    // A zero or NaN field gives the identity turn, which avoids 0/0 in the scale below.
    if (!(rate > 0.0)) {
        return {};
    }
    double half_sine = 0.0, half_cosine = 1.0;
    // For example, a 250 Hz field for 1 ms is a quarter turn, so half_cosine is cos 45°.
    sin_cos_turns(0.5 * rate * step_s, half_sine, half_cosine);
    // Dividing by rate scales the field to the unit axis n.
    const double scale = half_sine / rate;
    return {half_cosine, bx * scale, by * scale, bz * scale};
}

}  // namespace

Evolution Evolution::identity()
{
    Evolution e;
    for (int i = 0; i < 4; ++i) {
        e.m_[i][i] = 1.0;
    }
    return e;
}

Evolution Evolution::zero() { return Evolution{}; }

Evolution Evolution::recovered() { return held_at(Magnetisation{}); }

Evolution Evolution::held_at(const Magnetisation &m)
{
    Evolution e;
    e.m_[0][3] = m.x;
    e.m_[1][3] = m.y;
    e.m_[2][3] = m.z;
    // Rows 0 to 2 keep zeros in their first three columns, so the result is m whatever vector goes
    // in.
    e.m_[3][3] = 1.0;
    return e;
}

Evolution Evolution::free_precession(double offset_hz, double t2_s, std::optional<double> t1_s,
                                     double seconds)
{
    double sine = 0.0, cosine = 1.0;
    sin_cos_turns(offset_hz * seconds, sine, cosine);
    // For example, seconds equal to t2_s leaves about 0.368 of x and y.
    const double decay = exponential(-seconds / t2_s);
    Evolution e = identity();
    e.m_[0][0] = decay * cosine;
    e.m_[0][1] = -decay * sine;
    e.m_[1][0] = decay * sine;
    e.m_[1][1] = decay * cosine;
    if (t1_s) {
        const double left = exponential(-seconds / *t1_s);
        e.m_[2][2] = left;
        // This gives z' = left·z + (1 − left), so z relaxes toward 1. Without t1_s the identity
        // row keeps z unchanged.
        e.m_[2][3] = 1.0 - left;
    }
    return e;
}

Evolution Evolution::pulse(const std::vector<double> &nutation_hz, double step_s,
                           double phase_turns, double offset_hz)
{
    double along_y = 0.0, along_x = 1.0;
    // The phase sets the transverse field axis (cos, sin); a phase of 0.25 turns puts it along y.
    sin_cos_turns(phase_turns, along_y, along_x);
    Quaternion q;
    for (double rate : nutation_hz) {
        // Each nutation rate is one step of length step_s, applied after the steps before it, with
        // offset_hz as the z field.
        q = after(turn_about(rate * along_x, rate * along_y, offset_hz, step_s), q);
    }
    // The rotation matrix of q.
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    Evolution e = identity();
    e.m_[0][0] = 1.0 - 2.0 * (y * y + z * z);
    e.m_[0][1] = 2.0 * (x * y - w * z);
    e.m_[0][2] = 2.0 * (x * z + w * y);
    e.m_[1][0] = 2.0 * (x * y + w * z);
    e.m_[1][1] = 1.0 - 2.0 * (x * x + z * z);
    e.m_[1][2] = 2.0 * (y * z - w * x);
    e.m_[2][0] = 2.0 * (x * z - w * y);
    e.m_[2][1] = 2.0 * (y * z + w * x);
    e.m_[2][2] = 1.0 - 2.0 * (x * x + y * y);
    return e;
}

Evolution Evolution::operator*(const Evolution &earlier) const
{
    Evolution product;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += m_[i][k] * earlier.m_[k][j];
            }
            product.m_[i][j] = sum;
        }
    }
    return product;
}

Evolution Evolution::operator+(const Evolution &other) const
{
    Evolution sum;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            sum.m_[i][j] = m_[i][j] + other.m_[i][j];
        }
    }
    return sum;
}

void Evolution::apply(const double (&in)[4], double (&out)[4]) const
{
    for (int i = 0; i < 4; ++i) {
        out[i] = m_[i][0] * in[0] + m_[i][1] * in[1] + m_[i][2] * in[2] + m_[i][3] * in[3];
    }
}

Magnetisation Evolution::applied_to(const Magnetisation &m) const
{
    double out[4];
    apply({m.x, m.y, m.z, 1.0}, out);
    return {out[0], out[1], out[2]};
}

void Evolution::apply_linear(const std::complex<double> (&in)[3],
                             std::complex<double> (&out)[3]) const
{
    for (int i = 0; i < 3; ++i) {
        out[i] = m_[i][0] * in[0] + m_[i][1] * in[1] + m_[i][2] * in[2];
    }
}

Evolution Evolution::from_columns(const Magnetisation &cx, const Magnetisation &cy,
                                  const Magnetisation &cz, const Magnetisation &t)
{
    Evolution e;
    const Magnetisation *columns[4] = {&cx, &cy, &cz, &t};
    for (int j = 0; j < 4; ++j) {
        e.m_[0][j] = columns[j]->x;
        e.m_[1][j] = columns[j]->y;
        e.m_[2][j] = columns[j]->z;
    }
    e.m_[3][3] = 1.0;
    return e;
}

void Evolution::power_and_series(const Evolution &map, std::int64_t n, Evolution &power,
                                 Evolution &series)
{
    power = identity();
    series = zero();
    // For n = 0 no bit is found, the loop below is skipped, and the result is the identity power
    // with a zero series.
    int bit = 62;
    while (bit >= 0 && ((n >> bit) & 1) == 0) {
        --bit;
    }
    // From the highest bit down: (P^k, S_k) -> (P^2k, S_2k) -> (P^2k+1, S_2k+1)
    // with S_2k = S_k + P^k S_k and S_k+1 = S_k + P^k.
    for (; bit >= 0; --bit) {
        series = series + power * series;
        power = power * power;
        if ((n >> bit) & 1) {
            series = series + power;
            power = power * map;
        }
    }
}

}  // namespace velkora_sim
