#!/usr/bin/env python3
"""Prints the first normal values of the board's noise stream for a few keys,
computed here in Python (libm exp, log and sqrt) independently of the C++
code: splitmix64 from the key; per draw the low 7 bits pick a layer of a
128-layer ziggurat of exp(-x^2/2) (Doornik 2005), the high 53 bits give u on
[-1, 1); outside the layer's sure part a second draw gives a height within
the layer, kept when under the curve; Marsaglia's method for the tail beyond
3.442619855899."""
import math

MASK = (1 << 64) - 1
LAYERS = 128
R = 3.442619855899
V = 9.91256303526217e-3


class Stream:
    def __init__(self, key):
        self.state = key

    def bits(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def uniform_above_zero(self):
        return ((self.bits() >> 11) + 1) * 2.0**-53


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


def normal(stream):
    while True:
        draw = stream.bits()
        i = draw & (LAYERS - 1)
        u = (draw >> 11) * 2.0**-52 - 1.0
        if abs(u) < X[i + 1] / X[i]:
            return u * X[i]
        if i == 0:
            while True:
                x = math.log(stream.uniform_above_zero()) / R
                y = math.log(stream.uniform_above_zero())
                if -2.0 * y >= x * x:
                    break
            return x - R if u < 0 else R - x
        x = u * X[i]
        height = F[i] + stream.uniform_above_zero() * (F[i + 1] - F[i])
        if height < math.exp(-0.5 * x * x):
            return x


if __name__ == "__main__":
    for key in (0, 1, 12345):
        s = Stream(key)
        print(key, [repr(normal(s)) for _ in range(4)])
    # A long stream, through the wedges and the tail: its sum, its sum of
    # squares, how many values lie beyond the tail's start, the largest.
    s = Stream(7)
    values = [normal(s) for _ in range(100000)]
    print(repr(sum(values)), repr(sum(v * v for v in values)),
          sum(abs(v) > R for v in values), repr(max(values, key=abs)))
