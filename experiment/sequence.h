#ifndef EXPERIMENT_SEQUENCE_H
#define EXPERIMENT_SEQUENCE_H

#include <stdint.h>

#include "event_table.h"
#include "scan_parameters.h"

/* Programs the board for a pulse sequence and starts it: the board set up
 * as for the one-pulse experiment, then the program of the events. The
 * parameters and the table must have passed their checks; pulse_time,
 * trans_time and shape are those of the first pulse and of the wait
 * before the window. Prints the report with the table of events, or an
 * "Error: " line when the receiver leaves no acquisition window. Returns
 * 0 when the board was started, -1 otherwise; the driver library is
 * closed again either way. */
int32_t run_sequence(const ScanParameters *params, const EventTable *events);

/* Writes the program of the events into the pulse-program bank: lead-in,
 * the scan loop (the events, the first of them opening it, then the
 * repetition wait closing it) and the two closing instructions. */
void write_sequence_program(const ScanParameters *params, const EventTable *events,
                            double acq_time_ms);

#endif
