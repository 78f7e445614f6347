#!/usr/bin/env python3
"""Prints the excitation profile of the ExciteAcquire sinc pulse, computed
here in Python independently of the C++ code: the shape table of
sinc_table.txt, 1 ms long at amplitude 0.0625 with a 90 degree hard pulse of
11.11 us at amplitude 1; each of the 1024 samples held for 1/1024 ms turns
the magnetisation about the effective field (B1 along x, the offset along
z) by a 3x3 rotation matrix (Rodrigues). Prints, per offset, the transverse
magnetisation after the pulse, starting from equilibrium along z."""
import math

AMPLITUDE = 0.0625
B1_90_S = 11.11e-6
PULSE_S = 1e-3

with open("sinc_table.txt") as table:
    shape = [float.fromhex(line) for line in table]


def rotate(m, axis, angle):
    c, s = math.cos(angle), math.sin(angle)
    nx, ny, nz = axis
    dot = nx * m[0] + ny * m[1] + nz * m[2]
    cross = (ny * m[2] - nz * m[1], nz * m[0] - nx * m[2], nx * m[1] - ny * m[0])
    return [m[i] * c + cross[i] * s + axis[i] * dot * (1 - c) for i in range(3)]


def transverse_after_pulse(offset_hz):
    m = [0.0, 0.0, 1.0]
    step = PULSE_S / len(shape)
    for value in shape:
        nutation_hz = AMPLITUDE * value / (4 * B1_90_S)
        rate = math.hypot(nutation_hz, offset_hz)
        if rate == 0.0:
            continue
        m = rotate(m, (nutation_hz / rate, 0.0, offset_hz / rate), 2 * math.pi * rate * step)
    return math.hypot(m[0], m[1])


for offset in (0, 1000, -1500, 2000, 2500, 3500, 4000, 6000):
    print(f"{{{offset}, {transverse_after_pulse(offset)!r}}},")
