#!/usr/bin/env python3
"""Prints the first normal values of the board's noise stream for a few keys,
computed here in Python (libm exp, log and sqrt) independently of the C++
code: splitmix64 from the key; each 64-bit draw gives two values, its low
32 bits the first. In a half the low 8 bits pick a layer of a 256-layer
ziggurat of exp(-x^2/2) (Doornik 2005), the high 24 bits give u on [-1, 1).
Outside the layer's sure part a draw gives a height within the layer, kept
when under the curve, else the low half of another draw starts again; the
tail beyond R by Marsaglia's method. These further draws come from a second
sequence, keyed by mix_keys(key, 1)."""
import math

MASK = (1 << 64) - 1
LAYERS = 256
R = 3.6541528853610088
V = 0.00492867323399


class Stream:
    def __init__(self, key):
        self.state = key
        self.spare = None

    def bits(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def uniform_above_zero(self):
        return ((self.bits() >> 11) + 1) * 2.0**-53


def mix_keys(a, b):
    s = Stream(a)
    s.state = s.bits() ^ b
    return s.bits()


def normal_stream(key):
    """The main sequence from key; rejections draw from a spare one."""
    stream = Stream(key)
    stream.spare = Stream(mix_keys(key, 1))
    return stream


def table():
    f = math.exp(-0.5 * R * R)
    x = [0.0] * (LAYERS + 1)
    x[0] = V / f
    x[1] = R
    for i in range(2, LAYERS):
        x[i] = math.sqrt(-2.0 * math.log(V / x[i - 1] + f))
        f = math.exp(-0.5 * x[i] * x[i])
    return x


X = table()
F = [math.exp(-0.5 * x * x) for x in X]


def from_half(stream, half):
    i = half & (LAYERS - 1)
    u = (half >> 8) * 2.0**-23 - 1.0
    while True:
        if abs(u) < X[i + 1] / X[i]:
            return u * X[i]
        if i == 0:
            while True:
                x = math.log(stream.spare.uniform_above_zero()) / R
                y = math.log(stream.spare.uniform_above_zero())
                if -2.0 * y >= x * x:
                    break
            return x - R if u < 0 else R - x
        x = u * X[i]
        height = F[i] + stream.spare.uniform_above_zero() * (F[i + 1] - F[i])
        if height < math.exp(-0.5 * x * x):
            return x
        half = stream.spare.bits() & 0xFFFFFFFF
        i = half & (LAYERS - 1)
        u = (half >> 8) * 2.0**-23 - 1.0


def pair(stream):
    draw = stream.bits()
    first = from_half(stream, draw & 0xFFFFFFFF)
    return first, from_half(stream, draw >> 32)


def normals(stream, count):
    values = []
    while len(values) < count:
        values.extend(pair(stream))
    return values


if __name__ == "__main__":
    for key in (0, 1, 12345):
        print(key, [repr(v) for v in normals(normal_stream(key), 4)])
    # A long stream, through the wedges and the tail: its sum, its sum of
    # squares, how many values lie beyond the tail's start R, the largest.
    values = normals(normal_stream(7), 100000)
    print(repr(sum(values)), repr(sum(v * v for v in values)),
          sum(abs(v) > R for v in values), repr(max(values, key=abs)))
