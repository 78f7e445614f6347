#include "passband.h"

#include <cmath>

#include "portable_math.h"

namespace velkora_sim {

namespace {

const double PASS_EDGE = 0.4;  // of the spectral width
const double STOP_EDGE = 0.6;

}  // namespace

double passband_gain(double offset_hz, double width_hz)
{
    const double fraction = std::fabs(offset_hz / width_hz);
    if (fraction <= PASS_EDGE) {
        return 1.0;
    }
    if (!(fraction < STOP_EDGE)) {
        return 0.0;
    }
    // Half a turn of the cosine across the transition band.
    double sine = 0.0, cosine = 1.0;
    sin_cos_turns(0.5 * (fraction - PASS_EDGE) / (STOP_EDGE - PASS_EDGE), sine, cosine);
    return 0.5 + 0.5 * cosine;
}

double heard_offset(double offset_hz, double width_hz)
{
    return offset_hz - width_hz * std::nearbyint(offset_hz / width_hz);
}

}  // namespace velkora_sim
