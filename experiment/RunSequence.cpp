/*
 * RunSequence - program the board for a pulse sequence and start it.
 *
 *   RunSequence(num_points, SF, SW, repetition_delay, num_scans, tx_phase,
 *               bypass_fir, adc_freq, amplitude, events)
 *
 * The inputs are ExciteAcquire's, with events, an N-by-3 double matrix of
 * rows [code duration_us phase], in place of its pulse time, transient
 * time and shape:
 *
 *   [1 t 0]  a hard pulse of t us       [0 t 0]  a wait of t us
 *   [2 t 0]  a sinc pulse of t us       [3 0 0]  the acquisition window
 *
 * The first event is a pulse, the window is the one and last event, and a
 * wait comes right before it. Every refusal is a MATLAB error with an
 * identifier, raised before the driver library is opened; the one-pulse
 * table [k pulse_time 0; 0 trans_time 0; 3 0 0] makes the same driver
 * calls as ExciteAcquire.
 */
#include <stdint.h>

#include "../gateway/mex_api.h"
#include "../gateway/mex_convert.h"
#include "../gateway/mex_inputs.h"
#include "event_table.h"
#include "limits.h"
#include "sequence.h"

enum { NUM_INPUTS = 10, EVENTS_INPUT = 9, EVENT_COLUMNS = 3 };

static const char BAD_PARAMETER[] = "velkora:badParameter";
static const char BAD_EVENTS[] = "velkora:badEvents";

/* The refusal of each numeric input that holds no number, by position. */
static const char *const NOT_A_NUMBER_MESSAGES[NUM_INPUTS - 1] = {
    "Input 1 (num_points) must be a number",
    "Input 2 (SF) must be a number",
    "Input 3 (SW) must be a number",
    "Input 4 (repetition_delay) must be a number",
    "Input 5 (num_scans) must be a number",
    "Input 6 (tx_phase) must be a number",
    "Input 7 (bypass_fir) must be a number",
    "Input 8 (adc_freq) must be a number",
    "Input 9 (amplitude) must be a number",
};

/* The parameters ExciteAcquire checks on the board's side, in input order. */
static void check_parameters(const ScanParameters *p)
{
    if (!points_in_range(p->num_points)) {
        mexErrMsgIdAndTxt(BAD_PARAMETER, "num_points must be 1 to %d", (int)MAX_POINTS);
    }
    if (!repetition_delay_in_range(p->repetition_delay)) {
        mexErrMsgIdAndTxt(BAD_PARAMETER,
                          "repetition_delay must be 0 s or more, and short enough for the "
                          "board to time");
    }
    if (!scans_in_range(p->num_scans)) {
        mexErrMsgIdAndTxt(BAD_PARAMETER, "num_scans must be 1 to 2147483647");
    }
    if (!adc_clock_in_range(p->adc_freq)) {
        mexErrMsgIdAndTxt(BAD_PARAMETER, "adc_freq must be a finite clock above 0 MHz");
    }
    if (!amplitude_in_range(p->amplitude)) {
        mexErrMsgIdAndTxt(BAD_PARAMETER, "amplitude must be 0 to 1");
    }
}

/* Input 10 as a table of events, refused unless the board can play it. */
static EventTable read_events(const mxArray *input)
{
    if (!mxIsDouble(input)) {
        mexErrMsgIdAndTxt(BAD_EVENTS, "events must be a matrix of doubles, one row "
                                      "[code duration_us phase] per event");
    }
    if (mxIsComplex(input)) {
        mexErrMsgIdAndTxt(BAD_EVENTS, "events must be real");
    }
    const size_t rows = mxGetM(input);
    const size_t columns = mxGetN(input);
    if (rows == 0 || columns == 0) {
        mexErrMsgIdAndTxt(BAD_EVENTS, "events is empty: give one row [code duration_us phase] "
                                      "per event");
    }
    if (columns != EVENT_COLUMNS) {
        mexErrMsgIdAndTxt(BAD_EVENTS, "events must have 3 columns, [code duration_us phase], "
                                      "one row per event");
    }
    if (rows > (size_t)INT32_MAX) {
        mexErrMsgIdAndTxt(BAD_EVENTS, "events has more rows than a pulse program can hold");
    }
    EventTable table;
    table.values = mxGetPr(input);
    table.rows = (int32_t)rows;
    const EventFault fault = first_event_fault(&table);
    if (fault.format != nullptr) {
        mexErrMsgIdAndTxt(BAD_EVENTS, fault.format, (int)fault.row, (int)fault.other_row);
    }
    return table;
}

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
    (void)nlhs;
    (void)plhs;
    if (nrhs < NUM_INPUTS) {
        mexErrMsgIdAndTxt(BAD_PARAMETER, "RunSequence needs 10 inputs");
    }
    for (int k = 0; k < NUM_INPUTS - 1; ++k) {
        if (!holds_number(prhs[k])) {
            mexErrMsgIdAndTxt(BAD_PARAMETER, "%s", NOT_A_NUMBER_MESSAGES[k]);
        }
    }

    ScanParameters params;
    params.num_points = truncate_to_int32(mxGetScalar(prhs[0]));
    params.SF = mxGetScalar(prhs[1]);
    params.SW = mxGetScalar(prhs[2]);
    params.repetition_delay = mxGetScalar(prhs[3]);
    params.num_scans = truncate_to_int32(mxGetScalar(prhs[4]));
    params.tx_phase = mxGetScalar(prhs[5]);
    params.bypass_fir = truncate_to_int32(mxGetScalar(prhs[6]));
    params.adc_freq = mxGetScalar(prhs[7]);
    params.amplitude = (float)mxGetScalar(prhs[8]);
    check_parameters(&params);

    const EventTable events = read_events(prhs[EVENTS_INPUT]);
    /* The first pulse and the transient wait before the window, as the
     * one-pulse experiment would name them. */
    params.pulse_time = event_duration_us(&events, 0);
    params.trans_time = event_duration_us(&events, events.rows - 2);
    params.shape = event_code(&events, 0) == EVENT_SINC_PULSE ? "sinc" : "hard";

    if (run_sequence(&params, &events) != 0) {
        mexErrMsgIdAndTxt("velkora:rejected",
                          "the board was not started: its receiver set-up left no acquisition "
                          "window (see the Error line above)");
    }
}
