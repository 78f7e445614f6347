/* The durations of the pulse program in the nanoseconds the board is
 * handed, each multiplied up from its user unit in a fixed grouping: a
 * single factor of 1e9 for the repetition delay would differ in the last
 * bit. The checks and the program use the same values. */
#ifndef EXPERIMENT_DURATIONS_H
#define EXPERIMENT_DURATIONS_H

#include "scan_parameters.h"

static inline double microseconds_to_ns(double microseconds)
{
    return microseconds * 1000.0;
}

static inline double pulse_ns(const ScanParameters *params)
{
    return microseconds_to_ns(params->pulse_time);
}

static inline double transient_ns(const ScanParameters *params)
{
    return microseconds_to_ns(params->trans_time);
}

static inline double seconds_to_ns(double seconds)
{
    return (seconds * 1000.0) * 1000000.0;
}

static inline double repetition_ns(const ScanParameters *params)
{
    return seconds_to_ns(params->repetition_delay);
}

static inline double acquisition_ns(double acq_time_ms)
{
    return acq_time_ms * 1000000.0;
}

#endif
