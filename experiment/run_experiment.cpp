#include "scan_parameters.h"

#include "../driver/velkora.h"
#include "../gateway/mex_api.h"
#include "board_setup.h"
#include "limits.h"
#include "parameter_report.h"
#include "pulse_program.h"

/* Returns the message for the first parameter outside the board's limits,
 * or a null pointer when all are inside. A NaN time, amplitude or delay is
 * no value the board can use, so it fails its check too. */
static const char *first_rejected_parameter(const ScanParameters *p)
{
    if (!points_in_range(p->num_points)) {
        return "Error: Maximum number of points is %d\n";
    }
    if (!scans_in_range(p->num_scans)) {
        return "Error: there must be at least one scan\n";
    }
    if (!duration_long_enough(p->pulse_time)) {
        return "Error: pulse time is too small to work with board\n";
    }
    if (!duration_long_enough(p->trans_time)) {
        return "Error: transient time is too small to work with board\n";
    }
    if (!amplitude_in_range(p->amplitude)) {
        return "Error: amplitude value out of range\n";
    }
    /* Durations the board cannot time, checked in the nanoseconds it is
     * handed: an endless pulse or wait, or a repetition delay that is
     * negative or no number (zero and -0 are waits of no length). */
    if (!duration_finite_in_ns(p->pulse_time)) {
        return "Error: pulse time is too large to work with board\n";
    }
    if (!duration_finite_in_ns(p->trans_time)) {
        return "Error: transient time is too large to work with board\n";
    }
    if (!repetition_delay_in_range(p->repetition_delay)) {
        return "Error: repetition delay out of range\n";
    }
    /* Checked before the set-up, which discards the previous run and its
     * data: a clock the receiver cannot run on leaves the board as it was. */
    if (!adc_clock_in_range(p->adc_freq)) {
        return "Error: ADC clock frequency out of range\n";
    }
    return nullptr;
}

static void print_report(const ScanParameters *p)
{
    print_leading_parameters(p);
    mexPrintf("pulse_time= %f us\n", p->pulse_time);
    mexPrintf("trans_time= %f us\n", p->trans_time);
    print_trailing_parameters(p);
}

int32_t run_experiment(const ScanParameters *params)
{
    kx_init();

    const char *rejection = first_rejected_parameter(params);
    if (rejection != nullptr) {
        mexPrintf(rejection, (int)MAX_POINTS);
        kx_close();
        return -1;
    }

    print_report(params);
    print_library_version();

    double acq_time_ms = 0.0;
    if (set_up_board(params, &acq_time_ms) != 0) {
        kx_close();
        return -1;
    }
    write_pulse_program(params, acq_time_ms);
    kx_start();
    kx_close();
    mexPrintf("\n\n");
    return 0;
}
