/*
 * Turns each row of the event table into one pulse-program instruction. The first row's pulse
 * opens the scan loop, and the repetition wait closes back onto that pulse's address.
 */
#include "sequence.h"

#include "../driver/velkora.h"
#include "durations.h"
#include "pulse_program.h"

void write_sequence_program(const ScanParameters *params, const EventTable *events,
                            double acq_time_ms)
{
    kx_start_programming(KX_BANK_PULSE_PROGRAM);
    write_lead_in();
    // Only row 0 sets loop_start; the repetition wait written after the loop uses it as its flow
    // data.
    int32_t loop_start = 0;
    for (int32_t row = 0; row < events->rows; ++row) {
        const double code = event_code(events, row);
        const double duration_ns = microseconds_to_ns(event_duration_us(events, row));
        if (is_pulse_code(code)) {
            const int32_t sinc = code == EVENT_SINC_PULSE ? 1 : 0;
            if (row == 0) {
                /* The first event, always a pulse, opens the scan loop. */
                loop_start = write_pulse(duration_ns, sinc, FLOW_LOOP, params->num_scans);
            } else {
                write_pulse(duration_ns, sinc, FLOW_CONTINUE, 0);
            }
        } else if (code == EVENT_WAIT) {
            write_wait(duration_ns);
        } else {
            // A window takes the acquisition time reported by the board set-up, not a duration
            // from its own row.
            write_acquisition(acquisition_ns(acq_time_ms));
        }
    }
    write_repetition_wait(repetition_ns(params), loop_start);
    write_closing();
    kx_stop_programming();
}
