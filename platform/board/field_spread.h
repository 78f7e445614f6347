// A magnet and a probe that are not uniform over the sample. B1 is
// followed on a set of scales of the mean B1, each with its weight: nodes
// equally spaced over a Gaussian of the relative spread. The static field's
// spread acts through each coherence's net dephasing time k (see
// dephasing.h): averaged over a Gaussian of full width at half height
// FWHM, a coherence dephased for k keeps gaussian_spread_factor(FWHM, k).
#pragma once

#include <vector>

namespace velkora_sim {

struct B1Node {
    double scale = 1.0;   // of the mean B1
    double weight = 1.0;  // the part of the sample at that scale; all sum to 1
};

// The scales of B1 for a relative standard deviation spread, good for
// pulses that turn the mean magnetisation by up to turned_radians in all.
// One node of scale 1 and weight 1 without a spread. The nodes lie h
// standard deviations apart out to 6 either side, their weights the
// Gaussian's, summed to 1; a finite lattice answers as the Gaussian does
// up to a spread of turns of 2 pi / h radians, where it turns back into
// phase, so h is chosen to put that well beyond spread x turned_radians.
std::vector<B1Node> b1_nodes(double spread, double turned_radians);

// exp(-(pi FWHM k)^2 / (4 ln 2)): what a Gaussian spread of the static
// field of full width fwhm_hz leaves of a coherence dephased for k_s.
double gaussian_spread_factor(double fwhm_hz, double k_s);

// The c of exp(-c k^2) above, per second squared.
double gaussian_spread_rate(double fwhm_hz);

}  // namespace velkora_sim
