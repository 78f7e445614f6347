// Sine, cosine, exponential and logarithm from the four arithmetic
// operations and the square root alone, so that the simulated sample and
// its noise come out to the last bit alike on every platform, whatever C
// runtime the library is linked against.
#pragma once

namespace velkora_sim {

// Sine and cosine of an angle given in turns (1 turn = 360°), to within a
// few units in the last place. The reduction to the nearest quarter turn
// is exact for every finite angle, so large angles lose nothing to it; from
// 2^52 turns on every double is a whole number of turns (sine 0, cosine 1).
// NaN for an infinite or NaN angle.
void sin_cos_turns(double turns, double &sine, double &cosine);

// e^x, to within a few units in the last place, for -708 < x <= 709. At
// -708 and below it returns 0 (where e^x is still a normal double down to
// -708.4 and a subnormal one down to -745.1); above 709 it returns +Inf
// (e^x overflows only above 709.78). NaN gives NaN.
double exponential(double x);

// Natural logarithm of a positive finite x, subnormal ones included, to
// within a few units in the last place. Not for 0, negative, infinite or
// NaN x: those give meaningless values.
double natural_log(double x);

}  // namespace velkora_sim
