/*
 * Judges one command call by its printed text, its error and the ordered list of driver functions
 * it called. It returns a description of the first rule broken, or an empty string.
 * contract_violation applies the output-slot and MATLAB-error rules to every command, hands
 * ExciteAcquire and RunSequence to their checkers, and compares the other commands' calls with
 * fixed lists.
 */
#include "call_contract.h"

#include <algorithm>
#include <map>

namespace {

using Calls = std::vector<std::string>;

std::size_t count(const Calls &calls, const char *name)
{
    // std::count compares each std::string with the C string by its characters.
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), name));
}

std::string check_experiment(const mexhost::CallResult &result, const Calls &calls)
{
    // Every path here follows a check that calls is not empty, so front() and back() are defined.
    if (calls.front() != "kx_init" || calls.back() != "kx_close") {
        return "driver sequence must open with kx_init and end with kx_close";
    }
    if (count(calls, "kx_init") != 1 || count(calls, "kx_close") != 1) {
        return "driver opened or closed more than once";
    }
    // An "Error: " anywhere in the printed text counts as a refusal.
    const bool refused = result.printed.find("Error: ") != std::string::npos;
    if (refused) {
        if (count(calls, "kx_start") != 0 || count(calls, "kx_inst_vorn_shape") != 0) {
            return "board programmed or started after a refusal";
        }
        // Only the receiver's answer and the window it gives are known
        // after the set-up; every other refusal leaves the board as it was.
        const bool after_set_up =
            result.printed.find("Error: receiver filter set-up failed\n") != std::string::npos ||
            result.printed.find("Error: acquisition time out of range\n") != std::string::npos;
        // For example, a pulse time of 0.06 us prints its Error line before the set-up, so the
        // journal must read exactly kx_init, kx_close.
        if (!after_set_up && calls != Calls{"kx_init", "kx_close"}) {
            return "board touched before a parameter refusal";
        }
        return "";
    }
    // The call before the final kx_close must be kx_start.
    if (calls.size() < 2 || calls[calls.size() - 2] != "kx_start") {
        return "accepted experiment did not end with kx_start, kx_close";
    }
    // run_experiment prints "\n\n" as its last step, after kx_close.
    if (result.printed.size() < 2 || result.printed.compare(result.printed.size() - 2, 2, "\n\n") != 0) {
        return "accepted experiment did not end its text with two newlines";
    }
    return "";
}

// RunSequence raises all its refusals before the driver is opened, but
// for the receiver's: its "Error: " line after the set-up, the driver
// closed again, then velkora:rejected.
std::string check_sequence(const mexhost::CallResult &result, const Calls &calls)
{
    const bool after_set_up =
        result.printed.find("Error: receiver filter set-up failed\n") != std::string::npos ||
        result.printed.find("Error: acquisition time out of range\n") != std::string::npos;
    if (result.error_id == "velkora:rejected") {
        if (!after_set_up) {
            return "velkora:rejected without the receiver's Error line";
        }
        if (count(calls, "kx_start") != 0 || count(calls, "kx_inst_vorn_shape") != 0 ||
            calls.front() != "kx_init" || calls.back() != "kx_close") {
            return "board programmed, started or left open after the receiver's refusal";
        }
        return "";
    }
    // Without velkora:rejected, an Error line here means a refusal was printed but never raised as
    // a MATLAB error.
    if (result.printed.find("Error: ") != std::string::npos) {
        return "an Error line without the MATLAB error that must follow it";
    }
    return check_experiment(result, calls);
}

}  // namespace

std::string contract_violation(const std::string &command, const mexhost::CallResult &result,
                               const std::vector<std::string> &calls)
{
    if (result.wrote_past_outputs) {
        return "wrote an output slot the host did not provide";
    }
    // x = HaltBoard and the like: the command ran whole, then the host
    // found the requested output unset.
    const bool outputs_unset =
        result.error && result.error->rfind("One or more output arguments not assigned", 0) == 0;
    // This is checked before the general error rule below, because it is the only MATLAB error
    // allowed after the driver was opened.
    if (command == "RunSequence" && result.error_id == "velkora:rejected") {
        return check_sequence(result, calls);
    }
    // Any other MATLAB error must come before any driver call and with nothing printed. An unset
    // output is judged like a normal return.
    if (result.error && !outputs_unset) {
        if (!calls.empty()) {
            return "MATLAB error raised after the driver was touched";
        }
        return result.printed.empty() ? "" : "printed before raising a MATLAB error";
    }
    if (calls.empty()) {
        return "normal return without touching the driver";
    }
    if (command == "ExciteAcquire") {
        return check_experiment(result, calls);
    }
    if (command == "RunSequence") {
        return check_sequence(result, calls);
    }
    static const std::map<std::string, Calls> fixed_sequences = {
        {"HaltBoard", {"kx_init", "kx_stop", "kx_close"}},
        {"BoardState", {"kx_init", "kx_read_status", "kx_scan_count", "kx_close"}},
        {"FetchSamples", {"kx_init", "kx_get_data", "kx_close"}},
        {"DriverTrace", {"kx_init", "kx_set_debug", "kx_close"}},
    };
    // at() throws std::out_of_range for a command name not in the table.
    if (calls != fixed_sequences.at(command)) {
        return "driver sequence differs from the command's";
    }
    return "";
}
