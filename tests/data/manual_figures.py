#!/usr/bin/env python3
"""Prints the figures that platform/board/README.md (the simulated board's
manual) quotes, computed here in Python independently of the C++ code:
what a hard and a sinc pulse excite off resonance, from equilibrium,
following the Bloch equations in the rotating frame without relaxation
(each step a 3x3 rotation about the effective field, by Rodrigues'
formula); the mean of the sinc shape; the scans to the 32-bit limit.
Run from tests/data (it reads sinc_table.txt)."""
import math
import struct

B1_90_S = 10e-6  # VELKORA_SIM_B1_90_US default

with open("sinc_table.txt") as table:
    SHAPE = [float.fromhex(line) for line in table]


def single(x):
    """x as the float the board's amplitude register holds."""
    return struct.unpack("f", struct.pack("f", x))[0]


def rotate(m, axis, angle):
    c, s = math.cos(angle), math.sin(angle)
    nx, ny, nz = axis
    dot = nx * m[0] + ny * m[1] + nz * m[2]
    cross = (ny * m[2] - nz * m[1], nz * m[0] - nx * m[2], nx * m[1] - ny * m[0])
    return [m[i] * c + cross[i] * s + axis[i] * dot * (1 - c) for i in range(3)]


def transverse_after(steps, step_s, offset_hz):
    """|Mxy| after B1 along x at the nutation rates of steps (Hz), from z."""
    m = [0.0, 0.0, 1.0]
    for nutation_hz in steps:
        rate = math.hypot(nutation_hz, offset_hz)
        if rate > 0.0:
            m = rotate(m, (nutation_hz / rate, 0.0, offset_hz / rate), 2 * math.pi * rate * step_s)
    return math.hypot(m[0], m[1])


def hard(pulse_s, amplitude, offset_hz):
    return transverse_after([single(amplitude) / (4 * B1_90_S)], pulse_s, offset_hz)


def sinc(pulse_s, amplitude, offset_hz):
    full = single(amplitude) / (4 * B1_90_S)
    return transverse_after([full * v for v in SHAPE], pulse_s / len(SHAPE), offset_hz)


mean = sum(SHAPE) / len(SHAPE)
print(f"sinc shape: mean {mean:.4f}; 90 degrees at amplitude 1 takes "
      f"{B1_90_S / mean * 1e6:.1f} us")

print("hard 10 us at amplitude 1 (90 degrees):")
for f in (0, 5000, 10000, 20000, 30000, 40000):
    print(f"  {f / 1000:5.1f} kHz  {hard(10e-6, 1.0, f):.3f}")
print("hard 100 us at amplitude 0.1 (90 degrees):")
for f in (0, 1000, 2000, 5000, 10000):
    print(f"  {f / 1000:5.1f} kHz  {hard(100e-6, 0.1, f):.3f}")

print("sinc 1 ms at amplitude 0.056:")
for f in (0, 250, 500, 750, 1000, 1250, 1500, 1750, 2000, 2500, 2750, 3000, 3250, 3500, 4000):
    print(f"  {f / 1000:5.2f} kHz  {sinc(1e-3, 0.056, f):.3f}  {sinc(1e-3, 0.056, -f):.3f}")
inside = [f * 10 for f in range(0, 201)]
low = min(inside, key=lambda f: sinc(1e-3, 0.056, f))
print(f"  least within 2 kHz: {sinc(1e-3, 0.056, low):.3f} at {low} Hz")
# Where the response falls through one half: the band's edge.
f = 2500.0
while sinc(1e-3, 0.056, f) > 0.5:
    f += 10.0
print(f"  half at about {f / 1000:.2f} kHz")
beyond = [3500 + 25 * k for k in range(0, 861)]  # 3.5 to 25 kHz
high = max(beyond, key=lambda f: sinc(1e-3, 0.056, f))
print(f"  most from 3.5 to 25 kHz: {sinc(1e-3, 0.056, high):.3f} at {high} Hz")

print(f"32-bit limit: {(2**31 - 1) / 100000:.1f} scans of 100000 counts")
