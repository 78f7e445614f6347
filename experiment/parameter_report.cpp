/*
 * Prints the experiment report through mexPrintf in two halves, so a caller can print its own
 * pulse lines between them, and prints the driver library's version text.
 */
#include "parameter_report.h"

#include "../driver/velkora.h"
#include "../gateway/mex_api.h"

void print_leading_parameters(const ScanParameters *p)
{
    mexPrintf("num_points  %d\n", p->num_points);
    mexPrintf("SF=         %f MHz\n", p->SF);
    mexPrintf("SW=         %f kHz\n", p->SW);
}

void print_trailing_parameters(const ScanParameters *p)
{
    mexPrintf("repetition_delay = %f s\n", p->repetition_delay);
    mexPrintf("num_scans=  %d\n", p->num_scans);
    mexPrintf("tx phase=   %f degrees\n", p->tx_phase);
    mexPrintf("bypass fir= %d\n", p->bypass_fir);
    mexPrintf("adc_freq=   %f MHz\n", p->adc_freq);
    mexPrintf("amplitude value=   %f\n", (double)p->amplitude);
}

void print_library_version(void)
{
    const char *version = kx_get_version();
    // A null from kx_get_version is replaced by an empty string, since handing a null pointer to
    // %s is undefined in C.
    mexPrintf("Using velkora library version %s\n", version != nullptr ? version : "");
}
