// HaltBoard, BoardState, FetchSamples and DriverTrace, loaded as MATLAB
// loads them, against the simulated board.
#include <algorithm>
#include <cmath>
#include <limits>

#include "support/command_session.h"
#include "support/odd_inputs.h"

namespace {

using Lines = std::vector<std::string>;

// Adds nothing to CommandSession, so each test here runs with that fixture's set-up alone.
class UtilityCommandTest : public CommandSession {};

// Both outputs present, each a real int32 array of the given size.
void expect_int32_outputs(const mexhost::CallResult &result, std::size_t rows)
{
    // Checks whichever output slots came back, so a one-output call checks one array; ASSERT_NE
    // returns from this helper only, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    for (const auto &output : result.outputs) {
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(output->class_id, mexhost::INT32_CLASS);
        EXPECT_EQ(mxGetM(output.get()), rows);
        EXPECT_EQ(mxGetN(output.get()), 1u);
        EXPECT_FALSE(output->complex);
    }
}

TEST_F(UtilityCommandTest, HaltBoardStopsTheBoardWhateverItIsGiven)
{
    auto input = mexhost::text("ignored");
    // For nlhs 0, 1 and 2 the journal must show the same init, stop and close, so the board is
    // stopped even when MATLAB then fails the call for its unassigned outputs.
    for (int nlhs = 0; nlhs < 3; ++nlhs) {
        // Emptied each pass, so the journal holds only this pass's driver calls.
        clear_journal();
        const auto result = mexhost::call(command(HALT_BOARD_MODULE), nlhs, {input.get()});
        // x = HaltBoard: the board is stopped, then MATLAB finds no x.
        if (nlhs == 0) {
            EXPECT_FALSE(result.error);
        } else {
            EXPECT_EQ(result.error.value_or("none"),
                      "One or more output arguments not assigned during call to \"HaltBoard\".");
        }
        EXPECT_EQ(result.printed, "");
        EXPECT_FALSE(result.wrote_past_outputs);
        EXPECT_EQ(journal(), (Lines{"kx_init -> 0", "kx_stop -> 0", "kx_close -> 0"})) << nlhs;
    }
}

TEST_F(UtilityCommandTest, BothOutputsAreCreatedBeforeEitherStorageIsTaken)
{
    const Lines expected = {"mxCreateNumericMatrix_730 new1", "mxCreateNumericMatrix_730 new2",
                            "mxGetPr new1", "mxGetPr new2"};
    for (const char *module : {BOARD_STATE_MODULE, FETCH_SAMPLES_MODULE}) {
        // The same four calls are expected for nlhs 1 and 2, so even a one-output call creates the
        // second array before taking either array's storage.
        for (int nlhs = 1; nlhs <= 2; ++nlhs) {
            const auto result = mexhost::call(command(module), nlhs, {});
            EXPECT_EQ(result.mx_calls, expected) << module << " " << nlhs;
        }
    }
}

TEST_F(UtilityCommandTest, BoardStateReturnsStatusAndScanCountBitForBit)
{
    // 0x80000004 read as int32 is -2147483648 + 4 = -2147483644, the value both outputs and
    // journal must carry with no sign or width change.
    setenv("VELKORA_SIM_STATUS", "0x80000004", 1);
    setenv("VELKORA_SIM_SCAN_COUNT", "123456", 1);
    auto ignored = mexhost::scalar(7);
    // Run with no input and with one unused scalar: the results must not depend on it.
    for (const std::vector<const mxArray *> &inputs :
         {std::vector<const mxArray *>{}, std::vector<const mxArray *>{ignored.get()}}) {
        clear_journal();
        const auto result = mexhost::call(command(BOARD_STATE_MODULE), 2, inputs);
        ASSERT_FALSE(result.error);
        ASSERT_NO_FATAL_FAILURE(expect_int32_outputs(result, 1));
        EXPECT_EQ(mexhost::int32_values(result.outputs[0].get()), std::vector<int32_t>{-2147483644});
        EXPECT_EQ(mexhost::int32_values(result.outputs[1].get()), std::vector<int32_t>{123456});
        EXPECT_EQ(result.printed, "");
        EXPECT_EQ(journal(), (Lines{"kx_init -> 0", "kx_read_status -> -2147483644",
                                    "kx_scan_count 0 -> 123456", "kx_close -> 0"}));
    }
}

TEST_F(UtilityCommandTest, FetchSamplesHandsTheOutputsStorageToTheDriver)
{
    setenv("VELKORA_SIM_DATA", "pattern", 1);
    const auto result = mexhost::call(command(FETCH_SAMPLES_MODULE), 2, {});
    ASSERT_FALSE(result.error);
    ASSERT_NO_FATAL_FAILURE(expect_int32_outputs(result, 16384));
    // Equal pointers show the driver wrote straight into the outputs' own storage rather than into
    // a buffer copied later.
    EXPECT_EQ(velkora_sim::board().last_first_buffer, mexhost::real_data(result.outputs[0].get()));
    EXPECT_EQ(velkora_sim::board().last_second_buffer, mexhost::real_data(result.outputs[1].get()));

    const auto first = mexhost::int32_values(result.outputs[0].get());
    const auto second = mexhost::int32_values(result.outputs[1].get());
    // These values fit first[k] = k - 8192 and second[k] = INT32_MIN + k: 0 - 8192, 8192 - 8192
    // and 16383 - 8192 give -8192, 0 and 8191.
    EXPECT_EQ(first[0], -8192);
    EXPECT_EQ(first[8192], 0);
    EXPECT_EQ(first[16383], 8191);
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in int, so
    // -2147483648 would not be an int expression.
    EXPECT_EQ(second[0], -2147483647 - 1);
    EXPECT_EQ(second[16383], -2147467265);
    EXPECT_EQ(journal(), (Lines{"kx_init -> 0", "kx_get_data 16384 -> 0", "kx_close -> 0"}));
}

TEST_F(UtilityCommandTest, SingleOutputCallsFillOnlyTheSlotProvided)
{
    setenv("VELKORA_SIM_STATUS", "4", 1);
    setenv("VELKORA_SIM_DATA", "pattern", 1);
    // Counted before the block so the arrays held by the two results can be told apart from any
    // made earlier.
    const std::size_t arrays_before = mexhost::live_arrays();
    {
        const auto state = mexhost::call(command(BOARD_STATE_MODULE), 1, {});
        EXPECT_FALSE(state.wrote_past_outputs);
        ASSERT_EQ(state.outputs.size(), 1u);
        EXPECT_EQ(mexhost::int32_values(state.outputs[0].get()), std::vector<int32_t>{4});

        // nargout 0 (plain "FetchSamples"): MATLAB still provides one slot.
        const auto samples = mexhost::call(command(FETCH_SAMPLES_MODULE), 0, {});
        EXPECT_FALSE(samples.wrote_past_outputs);
        ASSERT_EQ(samples.outputs.size(), 1u);
        EXPECT_EQ(mexhost::int32_values(samples.outputs[0].get()).at(1), -8191);
        // Only the two returned outputs are alive while both results are held, and the count falls
        // back once they leave the block.
        EXPECT_EQ(mexhost::live_arrays(), arrays_before + 2);
    }
    EXPECT_EQ(mexhost::live_arrays(), arrays_before);
}

TEST_F(UtilityCommandTest, DriverTraceConfirmsAndPassesTheMode)
{
    struct Case {
        double value;
        const char *printed;
        const char *call;
    } cases[] = {
        {1.0, "Debug mode enabled \n", "kx_set_debug 1 -> 0"},
        {0.0, "Debug mode disabled \n", "kx_set_debug 0 -> 0"},
        {-0.0, "Debug mode disabled \n", "kx_set_debug 0 -> 0"},
    };
    // -0.0 compares equal to 0.0, so it is taken as disabling, with the same message and driver
    // call as 0.
    for (const Case &c : cases) {
        clear_journal();
        auto mode = mexhost::scalar(c.value);
        const auto result = mexhost::call(command(DRIVER_TRACE_MODULE), 0, {mode.get()});
        EXPECT_FALSE(result.error);
        EXPECT_EQ(result.printed, c.printed);
        EXPECT_EQ(journal(), (Lines{"kx_init -> 0", c.call, "kx_close -> 0"}));
    }
}

TEST_F(UtilityCommandTest, DriverTraceRefusesAnythingButZeroOrOneBeforeTheDriver)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Each neighbour of 1 by nextafter is refused, so only exact 0 or 1 passes; NaN, infinities,
    // fractions and negatives are refused too.
    for (double value : {0.5, 1.5, 2.0, -1.0, inf, -inf, std::nan(""), std::nextafter(1.0, 2.0),
                         std::nextafter(1.0, 0.0)}) {
        auto mode = mexhost::scalar(value);
        const auto result = mexhost::call(command(DRIVER_TRACE_MODULE), 0, {mode.get()});
        EXPECT_EQ(result.error.value_or("none"),
                  "Input must be a 1 to enable debug mode or 0 to disable debug mode")
            << value;
        EXPECT_EQ(result.printed, "");
    }
    // None of these inputs may be read with mxGetScalar: the class is checked before any value is
    // taken from in1.
    for (LabelledInput &odd : inputs_without_a_number()) {
        const auto result = mexhost::call(command(DRIVER_TRACE_MODULE), 0, {odd.array.get()});
        EXPECT_EQ(result.error.value_or("none"),
                  "Input must be a 1 to enable debug mode or 0 to disable debug mode")
            << odd.label;
        EXPECT_EQ(std::count(result.mx_calls.begin(), result.mx_calls.end(), "mxGetScalar in1"), 0)
            << odd.label;
    }
    const auto without_input = mexhost::call(command(DRIVER_TRACE_MODULE), 0, {});
    EXPECT_EQ(without_input.error.value_or("none"), "DriverTrace needs 1 input");
    // The journal was never cleared in this test, so empty means no refused or missing input
    // reached the driver at all.
    EXPECT_TRUE(journal().empty());
}

TEST_F(UtilityCommandTest, DriverTraceReadsOtherClassesAsTheirNumber)
{
    struct Case {
        const char *label;
        mexhost::Array mode;
        const char *call;
    };
    Case cases[] = {
        {"true", first_element<std::uint8_t>(mexhost::LOGICAL_CLASS, 1), "kx_set_debug 1 -> 0"},
        {"int8(0)", first_element<std::int8_t>(mexhost::INT8_CLASS, 0), "kx_set_debug 0 -> 0"},
        {"uint64(1)", first_element<std::uint64_t>(mexhost::UINT64_CLASS, 1), "kx_set_debug 1 -> 0"},
        {"char 0x01", utf16_text(u"\u0001"), "kx_set_debug 1 -> 0"},
        {"[1 5 7]", first_element<double>(mexhost::DOUBLE_CLASS, 1.0, 3), "kx_set_debug 1 -> 0"},
        {"0 + 1i", complex_scalar(0.0, 1.0), "kx_set_debug 0 -> 0"},
    };
    // Each case passes: logical and integer classes by their value, char by its code, a matrix by
    // its first element, and 0 + 1i by its real part 0.
    for (Case &c : cases) {
        clear_journal();
        const auto result = mexhost::call(command(DRIVER_TRACE_MODULE), 0, {c.mode.get()});
        EXPECT_FALSE(result.error) << c.label;
        EXPECT_EQ(journal(), (Lines{"kx_init -> 0", c.call, "kx_close -> 0"})) << c.label;
    }
    // 'a' is 97: a number, but not 0 or 1.
    auto letter = mexhost::text("a");
    // Read as 97, not 0 or 1, so it is refused like any other number.
    EXPECT_TRUE(mexhost::call(command(DRIVER_TRACE_MODULE), 0, {letter.get()}).error);
}

TEST_F(UtilityCommandTest, DebugModeEchoesEveryDriverCallOnStandardError)
{
    auto on = mexhost::scalar(1);
    auto off = mexhost::scalar(0);
    mexhost::call(command(DRIVER_TRACE_MODULE), 0, {on.get()});
    ::testing::internal::CaptureStderr();
    mexhost::call(command(HALT_BOARD_MODULE), 0, {});
    mexhost::call(command(DRIVER_TRACE_MODULE), 0, {off.get()});
    mexhost::call(command(HALT_BOARD_MODULE), 0, {});
    // Debug was enabled before the capture, so HaltBoard's three calls are echoed; echoing stops
    // with the kx_set_debug 0 call itself, which leaves the second DriverTrace's kx_init as the
    // last line and the second HaltBoard unechoed.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kx_init -> 0\nkx_stop -> 0\nkx_close -> 0\nkx_init -> 0\n");
}

}  // namespace
