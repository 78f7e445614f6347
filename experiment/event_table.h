/* The events of a pulse sequence as RunSequence receives them: an N-by-3
 * table of doubles in MATLAB's column-major order, one row per event,
 * [code duration_us phase], in the order the board plays them. */
#ifndef EXPERIMENT_EVENT_TABLE_H
#define EXPERIMENT_EVENT_TABLE_H

#include <stddef.h>
#include <stdint.h>

/* Event codes, column 1. */
enum { EVENT_WAIT = 0, EVENT_HARD_PULSE = 1, EVENT_SINC_PULSE = 2, EVENT_WINDOW = 3 };

typedef struct EventTable {
    const double *values; /* rows values of column 1, then of 2, then of 3 */
    int32_t rows;
} EventTable;

static inline double event_code(const EventTable *table, int32_t row)
{
    return table->values[row];
}

static inline double event_duration_us(const EventTable *table, int32_t row)
{
    return table->values[(size_t)table->rows + (size_t)row];
}

static inline double event_phase(const EventTable *table, int32_t row)
{
    return table->values[2 * (size_t)table->rows + (size_t)row];
}

static inline bool is_pulse_code(double code)
{
    return code == EVENT_HARD_PULSE || code == EVENT_SINC_PULSE;
}

/* What is wrong with a table: a printf format naming the row (1-based) and
 * what is wrong, with up to two row numbers for it; format is null for a
 * table the board can play. */
typedef struct EventFault {
    const char *format;
    int32_t row;
    int32_t other_row;
} EventFault;

/* The first fault of the table, row by row (code, duration, phase), then
 * the order of its events: a pulse first, exactly one window, last, with a
 * wait right before it. */
EventFault first_event_fault(const EventTable *table);

#endif
