// Sine, cosine and exponential from the four arithmetic operations alone,
// so that the simulated sample answers to the last bit alike on every
// platform, whatever C runtime the library is linked against.
#pragma once

namespace velkora_sim {

// Sine and cosine of an angle given in turns (1 turn = 360°). The reduction
// to the nearest quarter turn is exact, so large angles lose nothing to it.
void sin_cos_turns(double turns, double &sine, double &cosine);

// e^x, to within a few units in the last place; 0 below -708.
double exponential(double x);

}  // namespace velkora_sim
