// A VELKORA_SIM_ variable that the host sets after velkora64.dll is loaded
// takes effect at the next kx_init, as when a MATLAB user calls setenv
// between two commands. MATLAB's setenv reaches the process environment
// (SetEnvironmentVariable), not the copy our C runtime took at start-up.
//
// The forced status word shows it: 2 (reset) at power-up, the forced word
// while the variable is set, 2 again once it is removed; and the version
// text follows VELKORA_SIM_VERSION, empty text included.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "velkora.h"

namespace {

const char VARIABLE[] = "VELKORA_SIM_STATUS";

// Reads the status word at a fresh kx_init; reports a mismatch.
bool status_as_expected(const char *setting, std::int32_t expected)
{
    kx_init();
    const std::int32_t status = kx_read_status();
    kx_close();
    if (status != expected) {
        std::printf("%s=%s: kx_read_status gave %ld, expected %ld\n", VARIABLE, setting,
                    static_cast<long>(status), static_cast<long>(expected));
    }
    return status == expected;
}

}  // namespace

int main()
{
    struct Step {
        const char *value;  // null: removed
        std::int32_t status;
    };
    const Step steps[] = {
        {"0x80000004", INT32_MIN + 4},
        {"17", 17},
        {"", 2},  // empty counts as unset
        {"-3", -3},
        {nullptr, 2},
    };
    bool passed = status_as_expected("(unset at start)", 2);
    for (const Step &step : steps) {
        SetEnvironmentVariableA(VARIABLE, step.value);
        passed &= status_as_expected(step.value != nullptr ? step.value : "(removed)", step.status);
    }
    // A text variable, whose empty text is a value of its own.
    const char *const versions[] = {"set after load", ""};
    for (const char *version : versions) {
        SetEnvironmentVariableA("VELKORA_SIM_VERSION", version);
        kx_init();
        const char *reported = kx_get_version();
        kx_close();
        if (reported == nullptr || std::strcmp(reported, version) != 0) {
            std::printf("VELKORA_SIM_VERSION=\"%s\": kx_get_version gave \"%s\"\n", version,
                        reported != nullptr ? reported : "(null)");
            passed = false;
        }
    }
    if (passed) {
        std::printf("%s and VELKORA_SIM_VERSION set and removed after load took effect at each "
                    "kx_init\n", VARIABLE);
    }
    return passed ? 0 : 1;
}
