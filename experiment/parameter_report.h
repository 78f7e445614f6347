#ifndef EXPERIMENT_PARAMETER_REPORT_H
#define EXPERIMENT_PARAMETER_REPORT_H

#include "scan_parameters.h"

/* The report an experiment prints before it sets the board up, one line
 * per parameter, each value from column 13 (column 20 for the repetition
 * delay and the amplitude). The commands print what times their pulses
 * between the two parts. */
void print_leading_parameters(const ScanParameters *params);  /* num_points, SF, SW */
void print_trailing_parameters(const ScanParameters *params); /* repetition_delay to amplitude */

/* "Using velkora library version ..." with the driver's text; a null text
 * prints as empty. */
void print_library_version(void);

#endif
