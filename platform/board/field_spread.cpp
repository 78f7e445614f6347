#include "field_spread.h"

#include <cmath>

#include "portable_math.h"

namespace velkora_sim {

namespace {

// How far out the nodes reach, in standard deviations: beyond it lies
// 2e-9 of the sample.
const double NODES_REACH = 6.0;
// The widest spacing used, and how far beyond the pulses' spread of turns
// the lattice's return into phase is kept: its error there is about
// exp(-margin^2 / 2), 1.5e-8 of the signal for 6.
const double WIDEST_SPACING = 1.0;
// And the narrowest, which keeps the nodes to about 200 however far the
// pulses turn: a spread of turns beyond 2 pi / 0.06 = 105 radians comes
// back into phase.
const double NARROWEST_SPACING = 0.06;
const double RETURN_MARGIN = 6.0;
const double PI = 3.14159265358979323846;
const double LN_2 = 0.69314718055994530942;

}  // namespace

std::vector<B1Node> b1_nodes(double spread, double turned_radians)
{
    if (!(spread > 0.0)) {
        return {B1Node{}};
    }
    double spacing = 2.0 * PI / (spread * turned_radians + RETURN_MARGIN);
    spacing = spacing < WIDEST_SPACING ? spacing : WIDEST_SPACING;
    spacing = spacing > NARROWEST_SPACING ? spacing : NARROWEST_SPACING;
    const int reach = static_cast<int>(std::ceil(NODES_REACH / spacing));
    std::vector<B1Node> nodes;
    double total = 0.0;
    for (int j = -reach; j <= reach; ++j) {
        const double x = spacing * j;
        const double weight = exponential(-0.5 * x * x);
        nodes.push_back({1.0 + spread * x, weight});
        total += weight;
    }
    for (B1Node &node : nodes) {
        node.weight /= total;
    }
    return nodes;
}

double gaussian_spread_rate(double fwhm_hz)
{
    const double width = PI * fwhm_hz;
    return width * width / (4.0 * LN_2);
}

double gaussian_spread_factor(double fwhm_hz, double k_s)
{
    return exponential(-gaussian_spread_rate(fwhm_hz) * k_s * k_s);
}

}  // namespace velkora_sim
