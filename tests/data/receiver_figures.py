#!/usr/bin/env python3
"""Prints the figures of the receiver's imperfections that
platform/board/README.md (the simulated board's manual) quotes, computed
here in Python independently of the C++ code: what a quadrature imbalance
makes of a line, what is left of the probe's ring-down when the window
opens, and what phase cycling leaves of a line, its image and a DC offset
when each run is turned back by its transmit phase and the runs summed.

The receiver is modelled as the manual says, without noise: the ideal
reading s (first + i second) turned by the receiver's phase theta to u,
the first channel read as Re(u), the second as g Im(e^(i phi) u), then n
times the DC offset d added. Run from anywhere: it reads no file."""
import cmath
import math


def receiver(s, theta_deg, gain, phi_deg, dc):
    """What the imperfect receiver reads of the ideal complex reading s."""
    turned = s * cmath.exp(1j * math.radians(theta_deg))
    first = turned.real
    second = gain * (cmath.exp(1j * math.radians(phi_deg)) * turned).imag
    return complex(first, second) + dc


def line_and_image(gain, phi_deg):
    """Reading of e^(i w) as alpha e^(i w) + beta e^(-i w): the line's and
    the image's factors, found by reading two phases of a unit signal."""
    a = receiver(1.0, 0.0, gain, phi_deg, 0.0)    # alpha + beta
    b = receiver(1j, 0.0, gain, phi_deg, 0.0)     # i alpha - i beta
    alpha = (a - 1j * b) / 2
    beta = (a + 1j * b) / 2
    return alpha, beta


g, phi = 1.1, 6.0
alpha, beta = line_and_image(g, phi)
e = cmath.exp(1j * math.radians(phi))
print(f"IQ imbalance {g},{phi}:")
print(f"  image / line, read off the model: {abs(beta) / abs(alpha):.4f}")
print(f"  |1 - g e^(i phi)| / |1 + g e^(i phi)|: {abs(1 - g * e) / abs(1 + g * e):.4f}")
print(f"  line read at {abs(alpha):.4f} of its size, turned by "
      f"{math.degrees(cmath.phase(alpha)):.2f} degrees")

counts, tau_us = 2e6, 15.0
print(f"ring-down {counts:g} counts, tau {tau_us:g} us, left when the window opens:")
for gap_us in (10.0, 30.0, 45.0, 100.0, 150.0, 300.0):
    print(f"  after {gap_us:5.0f} us: {counts * math.exp(-gap_us / tau_us):.4g} counts per scan")

# Phase cycling: one line s0 = 1 (its phase follows the transmitter's), a
# ring-down r0 that follows it too, an imbalance and a DC offset of d per
# scan; each run's reading turned back by its phase, the runs summed.
s0, r0, d = 1.0 + 0.0j, 0.3 + 0.0j, 500.0 - 200.0j
theta = 30.0
alpha, beta = line_and_image(g, phi)
for steps in ((0, 180), (0, 90, 180, 270)):
    line = image = dc = ring = 0j
    for psi in steps:
        back = cmath.exp(-1j * math.radians(psi))
        turn = cmath.exp(1j * math.radians(psi))
        # The line and the ring-down, then the image of each, then DC, each
        # through the model on its own (the model is linear over the reals).
        line += back * alpha * cmath.exp(1j * math.radians(theta)) * turn * s0
        image += back * (receiver(turn * s0, theta, g, phi, 0.0)
                         - alpha * cmath.exp(1j * math.radians(theta)) * turn * s0)
        ring += back * receiver(turn * r0, theta, g, phi, 0.0)
        dc += back * receiver(0.0, theta, g, phi, d)
    n = len(steps)
    print(f"cycle {steps}: line {abs(line) / n:.4f}, image {abs(image) / n:.4f}, "
          f"ring-down {abs(ring) / n:.4f}, DC {abs(dc) / n:.4g} (per run, line 1, "
          f"ring-down 0.3, DC {abs(d):.4g})")
