/*
 * Runs a pulse sequence by printing the parameter report with one line per event between its two
 * halves, setting up the board, writing the event program and starting it. The driver is closed
 * after a failed set-up as well as after a start.
 */
#include "sequence.h"

#include "../driver/velkora.h"
#include "../gateway/mex_api.h"
#include "board_setup.h"
#include "parameter_report.h"

/* The label of event n ("event 3=") takes its value to column 13, as the
 * other lines of the report, for up to 999 events. */
static const char *padding_after_label(int32_t number)
{
    // The label and its padding always take 12 characters: "event 7=" gets four spaces and "event
    // 42=" gets three, so the value starts in column 13.
    if (number < 10) {
        return "    ";
    }
    if (number < 100) {
        return "   ";
    }
    if (number < 1000) {
        return "  ";
    }
    return " ";
}

static void print_events(const EventTable *events)
{
    mexPrintf("events=     %d\n", events->rows);
    for (int32_t row = 0; row < events->rows; ++row) {
        const int32_t number = row + 1;
        const double code = event_code(events, row);
        const char *padding = padding_after_label(number);
        if (code == EVENT_WINDOW) {
            mexPrintf("event %d=%sacquisition window\n", number, padding);
        } else {
            // Any code other than the window, wait and hard-pulse codes is labelled a sinc pulse.
            const char *kind = code == EVENT_WAIT         ? "wait"
                               : code == EVENT_HARD_PULSE ? "hard pulse"
                                                          : "sinc pulse";
            mexPrintf("event %d=%s%s %f us\n", number, padding, kind,
                      event_duration_us(events, row));
        }
    }
}

int32_t run_sequence(const ScanParameters *params, const EventTable *events)
{
    kx_init();
    print_leading_parameters(params);
    print_events(events);
    print_trailing_parameters(params);
    print_library_version();

    double acq_time_ms = 0.0;
    // set_up_board returns the acquisition time in milliseconds through acq_time_ms. When it
    // fails, the driver is closed before anything is programmed or started.
    if (set_up_board(params, &acq_time_ms) != 0) {
        kx_close();
        return -1;
    }
    write_sequence_program(params, events, acq_time_ms);
    kx_start();
    kx_close();
    mexPrintf("\n\n");
    return 0;
}
