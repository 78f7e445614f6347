/* The board's limits on an experiment's parameters, shared by the commands
 * that program it. A NaN fails every limit: it is no value the board can
 * use. Durations are judged in the nanoseconds the board is handed. */
#ifndef EXPERIMENT_LIMITS_H
#define EXPERIMENT_LIMITS_H

#include <math.h>
#include <stdint.h>

#include "durations.h"
#include "scan_parameters.h"

/* 65 ns: the shortest pulse or wait the board can time. */
static const double MIN_DURATION_US = 0.065;

static inline bool points_in_range(int32_t num_points)
{
    return num_points >= 1 && num_points <= MAX_POINTS;
}

static inline bool scans_in_range(int32_t num_scans)
{
    return num_scans > 0;
}

/* At least 65 ns (NaN and -Inf are not). */
static inline bool duration_long_enough(double microseconds)
{
    return microseconds >= MIN_DURATION_US;
}

/* Its nanoseconds are a number the board can time: not endless. */
static inline bool duration_finite_in_ns(double microseconds)
{
    return isfinite(microseconds_to_ns(microseconds));
}

static inline bool amplitude_in_range(float amplitude)
{
    return amplitude >= 0.0f && amplitude <= 1.0f;
}

/* Zero and -0 are waits of no length; a negative or endless delay is none. */
static inline bool repetition_delay_in_range(double seconds)
{
    return seconds >= 0.0 && isfinite(seconds_to_ns(seconds));
}

/* A clock the receiver can run on. */
static inline bool adc_clock_in_range(double megahertz)
{
    return megahertz > 0.0 && isfinite(megahertz);
}

#endif
