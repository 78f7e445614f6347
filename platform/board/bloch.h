// The magnetisation of one line of the sample, in units of its equilibrium
// value, in the frame turning at the transmit frequency, and what pulses,
// free precession and relaxation do to it. Every step is an affine map of
// (x, y, z), kept as a 4x4 matrix acting on (x, y, z, 1), so that a scan of
// any length composes to one map and n scans sum in closed form.
#pragma once

#include <complex>
#include <cstdint>
#include <optional>
#include <vector>

namespace velkora_sim {

// One line's magnetisation; the default is equilibrium.
struct Magnetisation {
    double x = 0.0, y = 0.0, z = 1.0;
};

class Evolution {
public:
    static Evolution identity();
    static Evolution zero();

    // Full recovery: equilibrium (0, 0, 1), whatever came before.
    static Evolution recovered();

    // m, whatever came before.
    static Evolution held_at(const Magnetisation &m);

    // Free precession for seconds at offset_hz (positive: +x turns towards
    // +y), transverse decay with t2_s and, when t1_s is given, z relaxing
    // towards 1 as 1 - (1 - z) e^(-t / T1). Without t1_s, z stays.
    static Evolution free_precession(double offset_hz, double t2_s, std::optional<double> t1_s,
                                     double seconds);

    // A pulse: the turn about the effective field in the transmitter's
    // frame, B1 along phase_turns with the nutation rates of each step
    // (turns per second, in equal steps of step_s) and the offset about z.
    // A hard pulse is one step.
    static Evolution pulse(const std::vector<double> &nutation_hz, double step_s,
                           double phase_turns, double offset_hz);

    Evolution operator*(const Evolution &earlier) const;  // this after earlier
    Evolution operator+(const Evolution &other) const;

    // The map applied to (x, y, z, w): w is 1 for one magnetisation, and
    // the number of terms for a sum of maps.
    void apply(const double (&in)[4], double (&out)[4]) const;
    Magnetisation applied_to(const Magnetisation &m) const;

    // The linear part alone on complex coefficients of (x, y, z): the map
    // of a term that varies over the sample (see dephasing.h).
    void apply_linear(const std::complex<double> (&in)[3], std::complex<double> (&out)[3]) const;
    // What the map adds whatever it starts from.
    Magnetisation translation() const { return {m_[0][3], m_[1][3], m_[2][3]}; }

    // The affine map whose linear part has the columns cx, cy, cz and which
    // adds t.
    static Evolution from_columns(const Magnetisation &cx, const Magnetisation &cy,
                                  const Magnetisation &cz, const Magnetisation &t);

    // Of the map P: P^n, and the sum of P^p for p from 0 to n - 1, by
    // doubling: the cost grows with the number of bits of n.
    static void power_and_series(const Evolution &map, std::int64_t n, Evolution &power,
                                 Evolution &series);

private:
    double m_[4][4] = {};
};

}  // namespace velkora_sim
