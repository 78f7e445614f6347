/*
 * Writes the one-pulse experiment into the pulse-program bank as kx_inst_vorn_shape instructions,
 * between kx_start_programming and kx_stop_programming. The writers differ only in their flag
 * arguments, flow code, flow data and duration. The address the driver returns for the excitation
 * pulse is carried to the repetition wait, so the loop closes back onto it.
 */
#include "pulse_program.h"

#include <string.h>

#include "../driver/velkora.h"
#include "durations.h"

/* Lead-in and closing instructions last one microsecond. */
static const double FIXED_DURATION_NS = 1000.0;

int32_t is_sinc(const char *shape)
{
    // Only the exact spellings "Sinc" and "sinc" count, so "SINC" or "sinc " is played hard.
    // strcmp needs shape to be a null-terminated string.
    return (strcmp(shape, "Sinc") == 0 || strcmp(shape, "sinc") == 0) ? 1 : 0;
}

int32_t write_lead_in(void)
{
    return kx_inst_vorn_shape(0, 1, 0, 0, 0, 1, 0, 0, 0, 0, FLOW_CONTINUE, 0, FIXED_DURATION_NS);
}

int32_t write_pulse(double duration_ns, int32_t sinc, int32_t flow, int32_t flow_data)
{
    return kx_inst_vorn_shape(0, 1, 0, 0, 1, 0, 0, sinc, 0, 1, flow, flow_data, duration_ns);
}

int32_t write_wait(double duration_ns)
{
    return kx_inst_vorn_shape(0, 1, 0, 0, 0, 0, 0, 0, 0, 0, FLOW_CONTINUE, 0, duration_ns);
}

int32_t write_acquisition(double duration_ns)
{
    return kx_inst_vorn_shape(0, 1, 0, 0, 0, 0, 1, 0, 0, 2, FLOW_CONTINUE, 0, duration_ns);
}

int32_t write_repetition_wait(double duration_ns, int32_t loop_start)
{
    return kx_inst_vorn_shape(0, 1, 0, 0, 0, 1, 1, 0, 0, 0, FLOW_END_LOOP, loop_start, duration_ns);
}

void write_closing(void)
{
    /* lead_out */
    kx_inst_vorn_shape(0, 1, 0, 0, 0, 0, 0, 0, 0, 0, FLOW_CONTINUE, 0, FIXED_DURATION_NS);
    /* program_end */
    kx_inst_vorn_shape(0, 1, 0, 0, 0, 0, 0, 0, 0, 0, FLOW_END, 0, FIXED_DURATION_NS);
}

void write_pulse_program(const ScanParameters *params, double acq_time_ms)
{
    kx_start_programming(KX_BANK_PULSE_PROGRAM);
    write_lead_in();
    /* The excitation pulse opens the scan loop. */
    const int32_t loop_start =
        write_pulse(pulse_ns(params), is_sinc(params->shape), FLOW_LOOP, params->num_scans);
    write_wait(transient_ns(params));
    write_acquisition(acquisition_ns(acq_time_ms));
    // The pulse's address is the flow data here, so each pass of the scan loop ends by jumping
    // back to the excitation pulse.
    write_repetition_wait(repetition_ns(params), loop_start);
    write_closing();
    kx_stop_programming();
}
