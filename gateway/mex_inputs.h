/* What the gateways ask of an input before they read it as a number. */
#ifndef GATEWAY_MEX_INPUTS_H
#define GATEWAY_MEX_INPUTS_H

#include "mex_api.h"

/* mxGetScalar has a value only for a non-empty numeric, logical or char
 * array; for an empty array, a cell, a struct, a function handle or an
 * object MATLAB leaves its result undefined (Octave raises an error). The
 * sizes are compared one by one, as their product can wrap. */
static inline bool holds_number(const mxArray *input)
{
    if (!(mxIsNumeric(input) || mxIsLogical(input) || mxIsChar(input))) {
        return false;
    }
    return mxGetM(input) != 0 && mxGetN(input) != 0;
}

#endif
