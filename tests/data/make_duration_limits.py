#!/usr/bin/env python3
"""Prints the boundaries of the durations ExciteAcquire hands to the board in
nanoseconds: for each, the largest input whose nanoseconds are finite and the
next double above it, whose nanoseconds overflow. Worked out here with
Python's IEEE doubles, in the grouping the pulse program uses, by bisection
over the doubles' bit patterns, independently of the C++ code.

For the acquisition window, the ADC clock in MHz with 1024 points and a
decimation of 1500: the smallest clock whose window is finite in
nanoseconds, and the double below it."""
import math
import struct


def bits(x):
    return struct.unpack("<q", struct.pack("<d", x))[0]


def double(b):
    return struct.unpack("<d", struct.pack("<q", b))[0]


def largest_finite(nanoseconds):
    """The largest positive double x with nanoseconds(x) finite."""
    low, high = bits(1.0), bits(math.inf)
    while high - low > 1:
        middle = (low + high) // 2
        if math.isfinite(nanoseconds(double(middle))):
            low = middle
        else:
            high = middle
    return double(low)


def smallest_finite(nanoseconds):
    """The smallest positive double x with nanoseconds(x) finite and above 0."""
    low, high = bits(5e-324), bits(1.0)
    while high - low > 1:
        middle = (low + high) // 2
        value = nanoseconds(double(middle))
        if math.isfinite(value) and value > 0:
            high = middle
        else:
            low = middle
    return double(high)


def acquisition_ns(adc_freq):
    actual_sw_hz = (adc_freq * 1000000.0) / 1500.0
    return ((1024.0 * 1000.0) / actual_sw_hz) * 1000000.0


for name, nanoseconds in [
    ("pulse_time, trans_time (us)", lambda us: us * 1000.0),
    ("repetition_delay (s)", lambda s: (s * 1000.0) * 1000000.0),
]:
    x = largest_finite(nanoseconds)
    print(f"{name}: accepted {x.hex()} ({x!r}), refused {math.nextafter(x, math.inf).hex()}")

x = smallest_finite(acquisition_ns)
print(f"adc_freq (MHz): accepted {x.hex()} ({x!r}), refused {math.nextafter(x, 0.0).hex()}")
