/* The durations of the pulse program in the nanoseconds the board is
 * handed, each multiplied up from its user unit in a fixed grouping: a
 * single factor of 1e9 for the repetition delay would differ in the last
 * bit. The checks and the program use the same values. */
#ifndef EXPERIMENT_DURATIONS_H
#define EXPERIMENT_DURATIONS_H

#include "scan_parameters.h"

static inline double pulse_ns(const ScanParameters *params)
{
    return params->pulse_time * 1000.0;
}

static inline double transient_ns(const ScanParameters *params)
{
    return params->trans_time * 1000.0;
}

static inline double repetition_ns(const ScanParameters *params)
{
    return (params->repetition_delay * 1000.0) * 1000000.0;
}

static inline double acquisition_ns(double acq_time_ms)
{
    return acq_time_ms * 1000000.0;
}

#endif
