#ifndef EXPERIMENT_PULSE_PROGRAM_H
#define EXPERIMENT_PULSE_PROGRAM_H

#include <stdint.h>

#include "scan_parameters.h"

/* Flow codes of an instruction: go on, last instruction, open a loop of
 * flow_data passes, close the loop back to the address in flow_data. */
enum { FLOW_CONTINUE = 0, FLOW_END = 1, FLOW_LOOP = 2, FLOW_END_LOOP = 3 };

/* The instructions the experiments are made of, each written into the
 * open pulse-program bank with the arguments the board expects of its
 * kind; each returns the address the driver gives the instruction. */
int32_t write_lead_in(void);
/* sinc 1 shapes the pulse with the shape memory, 0 plays it hard. */
int32_t write_pulse(double duration_ns, int32_t sinc, int32_t flow, int32_t flow_data);
int32_t write_wait(double duration_ns);
int32_t write_acquisition(double duration_ns);
/* Closes the scan loop opened at loop_start. */
int32_t write_repetition_wait(double duration_ns, int32_t loop_start);
/* The lead-out and the program's end. */
void write_closing(void);

/* 1 for the sinc shape names, 0 for the hard ones. */
int32_t is_sinc(const char *shape);

/* Writes the seven instructions of the experiment into the pulse-program
 * bank: lead-in, the scan loop (excitation pulse, transient wait,
 * acquisition of acq_time_ms, repetition wait) and two closing ones. */
void write_pulse_program(const ScanParameters *params, double acq_time_ms);

#endif
