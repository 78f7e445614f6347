// ExciteAcquire end to end: the module loaded as MATLAB loads it, driving
// the simulated board, checked against values worked out by hand (and the
// hexadecimal forms by a separate Python computation).
#include <cmath>
#include <fstream>
#include <limits>

#include "support/command_session.h"
#include "support/experiment_inputs.h"
#include "support/simulated_board_session.h"
#include "support/odd_inputs.h"

namespace {

const char *const DDS_PREFIX = "kx_dds_load ";

// Builds the expected journal line for the DDS load from sinc_table.txt, one sample per file line,
// each joined with a single space and closed by " 626688 -> 0". If the file cannot be opened, the
// loop reads nothing and the line is just "kx_dds_load 626688 -> 0", so the journal comparisons
// fail instead of the test crashing.
std::string expected_dds_line()
{
    std::ifstream table(TEST_DATA_DIR "/sinc_table.txt");
    std::string line = "kx_dds_load";
    for (std::string sample; std::getline(table, sample);) {
        line += " " + sample;
    }
    return line + " 626688 -> 0";
}

class ExciteAcquireTest : public CommandSession {
protected:
    // Turns the inputs into the twelve mex arguments and calls the module with nlhs outputs asked
    // for. The default of 0 matches calling it as a statement.
    mexhost::CallResult run(const ExperimentInputs &inputs, int nlhs = 0)
    {
        // The arrays are kept in a named local because pointers() hands the call raw mxArray
        // pointers into this vector, and the vector must outlive the call.
        auto arrays = inputs.arrays();
        return mexhost::call(command(EXCITE_ACQUIRE_MODULE), nlhs, pointers(arrays));
    }
};

// The journal of the default inputs from kx_init to kx_set_num_points,
// with the core clock given (75 MHz: 0x1.2cp+6) and 1500 for the
// decimation (75 MHz / 0.05 MHz).
std::vector<std::string> set_up_journal(const std::string &core_clock, const char *version)
{
    // 28 entries, indexes 0 to 27: the four phases listed in each block are 0, 90, 180 and 270
    // degrees. Index 24 is the transmit phase (90), index 26 the filter set-up, whose arguments
    // are SW in MHz (0.05) and the scan count (4), and whose result is the decimation.
    return {
        "kx_init -> 0",
        std::string("kx_get_version -> ") + version,
        "kx_set_defaults -> 0",
        "kx_core_clock " + core_clock + " -> 0",
        "kx_overflow 1 0 -> 0",
        "kx_scan_count 1 -> 0",
        expected_dds_line(),
        "kx_set_amp 0x1p-1 0 -> 0",
        "kx_start_programming 1 -> 0",
        "kx_set_freq 0x1.54ccccccccccdp+4 -> 0",
        "kx_stop_programming -> 0",
        "kx_start_programming 51 -> 0",
        "kx_set_phase 0x0p+0 -> 0",
        "kx_set_phase 0x1.68p+6 -> 0",
        "kx_set_phase 0x1.68p+7 -> 0",
        "kx_set_phase 0x1.0ep+8 -> 0",
        "kx_stop_programming -> 0",
        "kx_start_programming 50 -> 0",
        "kx_set_phase 0x0p+0 -> 0",
        "kx_set_phase 0x1.68p+6 -> 0",
        "kx_set_phase 0x1.68p+7 -> 0",
        "kx_set_phase 0x1.0ep+8 -> 0",
        "kx_stop_programming -> 0",
        "kx_start_programming 2 -> 0",
        "kx_set_phase 0x1.68p+6 -> 0",
        "kx_stop_programming -> 0",
        "kx_setup_filters 0x1.999999999999ap-5 4 256 -> 1500",
        "kx_set_num_points 1024 -> 0",
    };
}

// Compares the whole journal, so any extra, missing or reordered board call fails. The instruction
// delays are in nanoseconds: 1000, then 10000 for the 10 us pulse, then 20000 for the 20 us
// transient.
TEST_F(ExciteAcquireTest, HardPulseSendsEveryValueToTheLastBit)
{
    // The simulated board reports this text from kx_get_version, so it must reach index 1 of the
    // journal unchanged.
    setenv("VELKORA_SIM_VERSION", "7.3.1 test", 1);
    const auto result = run(ExperimentInputs{});
    ASSERT_FALSE(result.error);

    // 75 MHz / 0.05 MHz: the receiver decimates by 1500.
    std::vector<std::string> expected = set_up_journal("0x1.2cp+6", "7.3.1 test");
    const std::vector<std::string> program = {
        "kx_start_programming 0 -> 0",
        "kx_inst_vorn_shape 0 1 0 0 0 1 0 0 0 0 0 0 0x1.f4p+9 -> 0",
        "kx_inst_vorn_shape 0 1 0 0 1 0 0 0 0 1 2 4 0x1.388p+13 -> 1",
        "kx_inst_vorn_shape 0 1 0 0 0 0 0 0 0 0 0 0 0x1.388p+14 -> 2",
        // 1024 points at 50 kHz: 20.48 ms.
        "kx_inst_vorn_shape 0 1 0 0 0 0 1 0 0 2 0 0 0x1.388p+24 -> 3",
        // 0.005159 s x 1000 x 1000000 is one ulp above 0.005159 x 1e9 (0x1.3ae16p+22).
        "kx_inst_vorn_shape 0 1 0 0 0 1 1 0 0 0 3 1 0x1.3ae1600000001p+22 -> 4",
        "kx_inst_vorn_shape 0 1 0 0 0 0 0 0 0 0 0 0 0x1.f4p+9 -> 5",
        "kx_inst_vorn_shape 0 1 0 0 0 0 0 0 0 0 1 0 0x1.f4p+9 -> 6",
        "kx_stop_programming -> 0",
        "kx_start -> 0",
        "kx_close -> 0",
    };
    // The program follows index 27 of the set-up journal: index 28 starts programming, 29 to 35
    // are the seven instructions, and 36 to 38 stop, start and close, giving 39 lines.
    expected.insert(expected.end(), program.begin(), program.end());
    EXPECT_EQ(journal(), expected);
}

// The first instruction is numbered 40, so the loop-back instruction must branch to the address
// the board returned for the pulse (41), not to 1 as in the default run. Every other input sits on
// an accepted limit: 16384 points, 0.065 us times and a repetition delay of 0.
TEST_F(ExciteAcquireTest, SincPulseAtTheLimitsFollowsTheReturnedLoopAddress)
{
    setenv("VELKORA_SIM_FIRST_ADDRESS", "40", 1);
    ExperimentInputs inputs;
    inputs.num_points = 16384;
    inputs.SF = 100.5;
    inputs.SW = 200;
    inputs.pulse_time = 0.065;
    inputs.trans_time = 0.065;
    inputs.repetition_delay = 0;
    inputs.num_scans = 1;
    inputs.tx_phase = -45.5;
    // Out-of-range values here are only printed, never sent: the report below shows -7.
    inputs.bypass_fir = -7;
    // 80 MHz becomes the core clock at index 3 (0x1.4p+6 is 80), and with SW 200 kHz the filters
    // return 80 / 0.2 = 400.
    inputs.adc_freq = 80;
    inputs.amplitude = 1.0000000001;  // single precision: exactly 1
    inputs.shape = "Sinc";
    const auto result = run(inputs);
    ASSERT_FALSE(result.error);

    const auto lines = journal();
    // Same layout as the default journal, so the indexes of set_up_journal apply: 7 amplitude, 9
    // SF (100.5), 24 tx phase (-45.5), 26 filters, 27 points.
    ASSERT_EQ(lines.size(), 39u);
    EXPECT_EQ(lines[3], "kx_core_clock 0x1.4p+6 -> 0");
    EXPECT_EQ(lines[7], "kx_set_amp 0x1p+0 0 -> 0");
    EXPECT_EQ(lines[9], "kx_set_freq 0x1.92p+6 -> 0");
    EXPECT_EQ(lines[24], "kx_set_phase -0x1.6cp+5 -> 0");
    EXPECT_EQ(lines[26], "kx_setup_filters 0x1.999999999999ap-3 1 256 -> 400");
    EXPECT_EQ(lines[27], "kx_set_num_points 16384 -> 0");
    // Indexes 29 to 35 are the seven program instructions. The pulse and transient delays are 65
    // ns (0x1.04p+6), and the repetition delay of 0 gives 0x0p+0.
    const std::vector<std::string> program(lines.begin() + 29, lines.begin() + 36);
    const std::vector<std::string> expected_program = {
        "kx_inst_vorn_shape 0 1 0 0 0 1 0 0 0 0 0 0 0x1.f4p+9 -> 40",
        "kx_inst_vorn_shape 0 1 0 0 1 0 0 1 0 1 2 1 0x1.04p+6 -> 41",
        "kx_inst_vorn_shape 0 1 0 0 0 0 0 0 0 0 0 0 0x1.04p+6 -> 42",
        // 16384 points at 200 kHz: 81.92 ms.
        "kx_inst_vorn_shape 0 1 0 0 0 0 1 0 0 2 0 0 0x1.388p+26 -> 43",
        "kx_inst_vorn_shape 0 1 0 0 0 1 1 0 0 0 3 41 0x0p+0 -> 44",
        "kx_inst_vorn_shape 0 1 0 0 0 0 0 0 0 0 0 0 0x1.f4p+9 -> 45",
        "kx_inst_vorn_shape 0 1 0 0 0 0 0 0 0 0 1 0 0x1.f4p+9 -> 46",
    };
    EXPECT_EQ(program, expected_program);
    // Only the tail from the bypass line is compared. The parameter lines before it are covered by
    // PrintsTheReportByteForByte.
    EXPECT_EQ(result.printed.substr(result.printed.find("bypass")), "bypass fir= -7\n"
              "adc_freq=   80.000000 MHz\n"
              "amplitude value=   1.000000\n"
              "Using velkora library version velkora-sim 1.0\n"
              "Actual SW used is 200.000000 kHz (desired was 200.000000 kHz)\n"
              "Acquisition time is 81.920000 ms\n"
              "\n\n");
}

// With no VELKORA_SIM_VERSION set, the simulator reports "velkora-sim 1.0". Every number is
// printed with six decimals, and the report ends with two empty lines.
TEST_F(ExciteAcquireTest, PrintsTheReportByteForByte)
{
    const auto result = run(ExperimentInputs{});
    EXPECT_EQ(result.printed,
              "num_points  1024\n"
              "SF=         21.300000 MHz\n"
              "SW=         50.000000 kHz\n"
              "pulse_time= 10.000000 us\n"
              "trans_time= 20.000000 us\n"
              "repetition_delay = 0.005159 s\n"
              "num_scans=  4\n"
              "tx phase=   90.000000 degrees\n"
              "bypass fir= 0\n"
              "adc_freq=   75.000000 MHz\n"
              "amplitude value=   0.500000\n"
              "Using velkora library version velkora-sim 1.0\n"
              "Actual SW used is 50.000000 kHz (desired was 50.000000 kHz)\n"
              "Acquisition time is 20.480000 ms\n"
              "\n\n");
}

// Only these four spellings are accepted: a capital first letter matches, but all capitals are
// refused below. Within each pair the journals are identical.
TEST_F(ExciteAcquireTest, HardAndSincDifferOnlyInTheShapeArgumentOfThePulse)
{
    std::vector<std::vector<std::string>> journals;
    for (const char *shape : {"Hard", "hard", "Sinc", "sinc"}) {
        clear_journal();
        ExperimentInputs inputs;
        inputs.shape = shape;
        ASSERT_FALSE(run(inputs).error) << shape;
        journals.push_back(journal());
    }
    EXPECT_EQ(journals[0], journals[1]);
    EXPECT_EQ(journals[2], journals[3]);
    // Starts from the "Hard" journal. Replacing its pulse instruction (index 30) with the sinc
    // form, which differs only in the eighth field (0 to 1), must give exactly the "Sinc" journal.
    auto sinc = journals[0];
    ASSERT_EQ(sinc.size(), 39u);
    sinc[30] = "kx_inst_vorn_shape 0 1 0 0 1 0 0 1 0 1 2 4 0x1.388p+13 -> 1";
    EXPECT_EQ(journals[2], sinc);
}

// The bypass_fir value only reaches the report. With 1 or 0 the board sees the same calls with the
// same arguments.
TEST_F(ExciteAcquireTest, BypassFirChangesNothingSentToTheBoard)
{
    ExperimentInputs inputs;
    inputs.bypass_fir = 1;
    run(inputs);
    const auto with_one = journal();
    clear_journal();
    inputs.bypass_fir = 0;
    run(inputs);
    EXPECT_EQ(journal(), with_one);
}

// label names the case in failure messages; make builds a fresh array for the twelfth input (the
// shape) each time.
struct ShapeCase {
    const char *label;
    mexhost::Array (*make)();
};

// Every refused shape must produce the exact error, print nothing, make no board call and leave no
// mx allocation alive.
TEST_F(ExciteAcquireTest, RefusesOtherShapesBeforeTouchingTheBoard)
{
    const ShapeCase refused[] = {
        {"HARD", [] { return mexhost::text("HARD"); }},
        {"SINC", [] { return mexhost::text("SINC"); }},
        {"trailing blank", [] { return mexhost::text("hard "); }},
        {"prefix", [] { return mexhost::text("har"); }},
        {"longer", [] { return mexhost::text("hardx"); }},
        {"empty text", [] { return mexhost::text(""); }},
        {"number", [] { return mexhost::scalar(1); }},
        {"two-row char", [] { return mexhost::char_matrix(2, 2, "hrad"); }},
        {"cell", [] { return mexhost::cell(1, 1); }},
        // In a UTF-8 locale the last character takes more bytes than its
        // share of the buffer: the text is cut to "hard" and reported cut.
        {"hard and a euro sign", [] { return utf16_text(u"hard\u20ac"); }},
        {"hard and an e acute", [] { return utf16_text(u"hard\u00e9"); }},
    };
    // num_points 0 would also fail the parameter checks. Since the shape error is what comes back,
    // the shape is judged before any parameter check or board call.
    for (const ShapeCase &shape : refused) {
        clear_journal();
        ExperimentInputs inputs;
        inputs.num_points = 0;  // also a bad parameter: the shape error wins
        auto arrays = inputs.arrays();
        // Index 11 is the twelfth input, the shape.
        arrays[11] = shape.make();
        const auto result = mexhost::call(command(EXCITE_ACQUIRE_MODULE), 0, pointers(arrays));
        EXPECT_EQ(result.error.value_or("none"),
                  "Shape must be specified as being 'hard' or 'sinc'")
            << shape.label;
        EXPECT_EQ(result.printed, "") << shape.label;
        EXPECT_TRUE(journal().empty()) << shape.label;
        EXPECT_EQ(mexhost::live_allocations(), 0u) << shape.label;
    }
}

// Even an array whose length cannot be counted in 32 bits gets the ordinary shape error, and the
// board is never touched.
TEST_F(ExciteAcquireTest, RefusesAShapeTooLargeToCountBeforeAllocating)
{
    // 65536 x 32768 characters: one more than fits a 32-bit length.
    ExperimentInputs inputs;
    auto arrays = inputs.arrays();
    // 65536 x 32768 is 2^31, one past the largest 32-bit signed value.
    arrays[11] = mexhost::unbacked(mexhost::CHAR_CLASS, 65536, 32768);
    const auto result = mexhost::call(command(EXCITE_ACQUIRE_MODULE), 0, pointers(arrays));
    EXPECT_EQ(result.error.value_or("none"), "Shape must be specified as being 'hard' or 'sinc'");
    EXPECT_TRUE(journal().empty());
}

// Zero, one and eleven inputs all get the same error, and across all three calls no board call is
// journalled.
TEST_F(ExciteAcquireTest, RefusesFewerThanTwelveInputs)
{
    ExperimentInputs inputs;
    auto arrays = inputs.arrays();
    for (std::size_t count : {0u, 1u, 11u}) {
        std::vector<const mxArray *> some = pointers(arrays);
        // Truncating the twelve pointers keeps the first count inputs in their usual positions.
        some.resize(count);
        const auto result = mexhost::call(command(EXCITE_ACQUIRE_MODULE), 0, some);
        EXPECT_EQ(result.error.value_or("none"), "ExciteAcquire needs 12 inputs") << count;
    }
    EXPECT_TRUE(journal().empty());
}

// Inputs beyond the twelfth are not read: the journal matches a plain twelve-input run.
TEST_F(ExciteAcquireTest, IgnoresExtraInputsAndSetsNoOutput)
{
    run(ExperimentInputs{});
    const auto twelve = journal();
    clear_journal();

    auto arrays = ExperimentInputs{}.arrays();
    arrays.push_back(mexhost::text("extra"));
    arrays.push_back(mexhost::scalar(99));
    const auto plain = mexhost::call(command(EXCITE_ACQUIRE_MODULE), 0, pointers(arrays));
    EXPECT_FALSE(plain.error);
    EXPECT_EQ(journal(), twelve);

    // x = ExciteAcquire(...): the experiment runs, then MATLAB finds no x.
    clear_journal();
    // Asking for one output still runs the whole experiment. The error comes from the host
    // afterwards because the module never sets plhs[0], and wrote_past_outputs confirms it wrote
    // nothing there.
    const auto asked = mexhost::call(command(EXCITE_ACQUIRE_MODULE), 1, pointers(arrays));
    EXPECT_EQ(asked.error.value_or("none"),
              "One or more output arguments not assigned during call to \"ExciteAcquire\".");
    EXPECT_EQ(journal(), twelve);
    EXPECT_EQ(asked.printed, plain.printed);
    EXPECT_FALSE(asked.wrote_past_outputs);
    EXPECT_EQ(mexhost::live_allocations(), 0u);
}

// The names of the eleven numeric inputs in argument order, used to build the expected "Input N
// (name)" message with a 1-based N. The twelfth input, the shape, has its own message.
const char *const INPUT_NAMES[] = {"num_points", "SF",        "SW",         "pulse_time",
                                   "trans_time", "repetition_delay", "num_scans", "tx_phase",
                                   "bypass_fir", "adc_freq",  "amplitude"};

// Every one of the eleven numeric positions is tried with every input that holds no number. The
// input error must win over the bad num_points, print nothing and make no board call.
TEST_F(ExciteAcquireTest, RefusesInputsThatHoldNoNumberBeforeReadingAny)
{
    for (int position = 0; position < 11; ++position) {
        // inputs_without_a_number() is called anew for each position because each array is moved
        // into the arguments and cannot be reused.
        for (LabelledInput &odd : inputs_without_a_number()) {
            clear_journal();
            ExperimentInputs inputs;
            inputs.num_points = 0;  // also a bad parameter: the input error wins
            auto arrays = inputs.arrays();
            arrays[static_cast<std::size_t>(position)] = std::move(odd.array);
            const auto result = mexhost::call(command(EXCITE_ACQUIRE_MODULE), 0, pointers(arrays));
            const std::string expected = "Input " + std::to_string(position + 1) + " (" +
                                         INPUT_NAMES[position] + ") must be a number";
            EXPECT_EQ(result.error.value_or("none"), expected) << odd.label;
            EXPECT_EQ(result.printed, "");
            EXPECT_TRUE(journal().empty()) << odd.label;
            // No mxGetScalar call at all, and no mxGetM on input 12. So the module checks all
            // eleven inputs for a number before reading any value or looking at the shape.
            for (const std::string &call : result.mx_calls) {
                EXPECT_EQ(call.rfind("mxGetScalar", 0), std::string::npos) << odd.label;
                EXPECT_NE(call, "mxGetM in12") << odd.label;
            }
        }
    }
}

// Non-double inputs are read as MATLAB's scalar value: the first element of a uint16 vector (512),
// the real part of a complex value (21.3), a logical true (1 scan), a character code ('a' is 97
// degrees) and an int8 (-7).
TEST_F(ExciteAcquireTest, ReadsNumbersOfOtherClassesAsMATLABDoes)
{
    ExperimentInputs defaults;
    auto arrays = defaults.arrays();
    arrays[0] = first_element<std::uint16_t>(mexhost::UINT16_CLASS, 512, 3);  // first of three
    arrays[1] = complex_scalar(21.3, 50);                                      // real part
    arrays[6] = first_element<std::uint8_t>(mexhost::LOGICAL_CLASS, 1);        // true
    arrays[7] = mexhost::text("a");                                            // 97 degrees
    arrays[8] = first_element<std::int8_t>(mexhost::INT8_CLASS, -7);
    // A single 0.25 reaches the board as amplitude 0x1p-2, which is 0.25.
    arrays[10] = first_element<float>(mexhost::SINGLE_CLASS, 0.25f);
    const auto result = mexhost::call(command(EXCITE_ACQUIRE_MODULE), 0, pointers(arrays));
    ASSERT_FALSE(result.error);
    EXPECT_EQ(result.printed.rfind("num_points  512\nSF=         21.300000 MHz\n", 0), 0u);
    EXPECT_NE(result.printed.find("num_scans=  1\ntx phase=   97.000000 degrees\n"
                                  "bypass fir= -7\n"),
              std::string::npos);
    const auto lines = journal();
    ASSERT_EQ(lines.size(), 39u);
    EXPECT_EQ(lines[7], "kx_set_amp 0x1p-2 0 -> 0");
    EXPECT_EQ(lines[9], "kx_set_freq 0x1.54ccccccccccdp+4 -> 0");
    EXPECT_EQ(lines[24], "kx_set_phase 0x1.84p+6 -> 0");
    // The second filter argument follows the logical scan count, 1. SW is unchanged, so the
    // decimation stays 1500.
    EXPECT_EQ(lines[26], "kx_setup_filters 0x1.999999999999ap-5 1 256 -> 1500");
    EXPECT_EQ(lines[27], "kx_set_num_points 512 -> 0");
}

// change edits the default inputs for one case. message is the exact text expected on the command
// window when the parameters are refused.
struct CheckCase {
    const char *label;
    void (*change)(ExperimentInputs &);
    const char *message;  // null: accepted
};

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// Refused parameters are printed, not raised: the call returns no error, and each message ends
// with a newline.
const char POINTS[] = "Error: Maximum number of points is 16384\n";
const char SCANS[] = "Error: there must be at least one scan\n";
const char PULSE[] = "Error: pulse time is too small to work with board\n";
const char TRANSIENT[] = "Error: transient time is too small to work with board\n";
const char AMPLITUDE[] = "Error: amplitude value out of range\n";
const char PULSE_LARGE[] = "Error: pulse time is too large to work with board\n";
const char TRANSIENT_LARGE[] = "Error: transient time is too large to work with board\n";
const char REPETITION[] = "Error: repetition delay out of range\n";
const char ADC_CLOCK[] = "Error: ADC clock frequency out of range\n";

TEST_F(ExciteAcquireTest, ChecksParametersAgainstTheBoardLimits)
{
    // Fractional counts are judged by their whole part: 16384.7 points and 1.9 scans pass, 0.9
    // points and 0.5 scans fail. NaN and infinite counts fail, and so does 2^31 scans, though
    // positive.
    const CheckCase cases[] = {
        {"1 point", [](ExperimentInputs &p) { p.num_points = 1; }, nullptr},
        {"16384 points", [](ExperimentInputs &p) { p.num_points = 16384; }, nullptr},
        {"16384.7 points", [](ExperimentInputs &p) { p.num_points = 16384.7; }, nullptr},
        {"0 points", [](ExperimentInputs &p) { p.num_points = 0; }, POINTS},
        {"-5 points", [](ExperimentInputs &p) { p.num_points = -5; }, POINTS},
        {"16385 points", [](ExperimentInputs &p) { p.num_points = 16385; }, POINTS},
        {"0.9 points", [](ExperimentInputs &p) { p.num_points = 0.9; }, POINTS},
        {"NaN points", [](ExperimentInputs &p) { p.num_points = NaN; }, POINTS},
        {"Inf points", [](ExperimentInputs &p) { p.num_points = INF; }, POINTS},
        {"1 scan", [](ExperimentInputs &p) { p.num_scans = 1; }, nullptr},
        {"1.9 scans", [](ExperimentInputs &p) { p.num_scans = 1.9; }, nullptr},
        {"0 scans", [](ExperimentInputs &p) { p.num_scans = 0; }, SCANS},
        {"-1 scans", [](ExperimentInputs &p) { p.num_scans = -1; }, SCANS},
        {"0.5 scans", [](ExperimentInputs &p) { p.num_scans = 0.5; }, SCANS},
        {"2^31 scans", [](ExperimentInputs &p) { p.num_scans = 2147483648.0; }, SCANS},
        {"pulse 0.065", [](ExperimentInputs &p) { p.pulse_time = 0.065; }, nullptr},
        {"pulse below 0.065", [](ExperimentInputs &p) { p.pulse_time = std::nextafter(0.065, 0.0); },
         PULSE},
        {"pulse NaN", [](ExperimentInputs &p) { p.pulse_time = NaN; }, PULSE},
        {"pulse -Inf", [](ExperimentInputs &p) { p.pulse_time = -INF; }, PULSE},
        {"pulse +Inf", [](ExperimentInputs &p) { p.pulse_time = INF; }, PULSE_LARGE},
        // The largest times whose nanoseconds are finite, and the next
        // doubles above them (tests/data/make_duration_limits.py).
        {"pulse, ns just finite",
         [](ExperimentInputs &p) { p.pulse_time = 0x1.0624dd2f1a9fbp+1014; }, nullptr},
        {"pulse, ns overflow",
         [](ExperimentInputs &p) { p.pulse_time = 0x1.0624dd2f1a9fcp+1014; }, PULSE_LARGE},
        {"pulse 1e306", [](ExperimentInputs &p) { p.pulse_time = 1e306; }, PULSE_LARGE},
        {"transient 0.065", [](ExperimentInputs &p) { p.trans_time = 0.065; }, nullptr},
        {"transient below 0.065",
         [](ExperimentInputs &p) { p.trans_time = std::nextafter(0.065, 0.0); }, TRANSIENT},
        {"transient NaN", [](ExperimentInputs &p) { p.trans_time = NaN; }, TRANSIENT},
        {"transient +Inf", [](ExperimentInputs &p) { p.trans_time = INF; }, TRANSIENT_LARGE},
        {"transient, ns just finite",
         [](ExperimentInputs &p) { p.trans_time = 0x1.0624dd2f1a9fbp+1014; }, nullptr},
        {"transient, ns overflow",
         [](ExperimentInputs &p) { p.trans_time = 0x1.0624dd2f1a9fcp+1014; }, TRANSIENT_LARGE},
        {"repetition 0", [](ExperimentInputs &p) { p.repetition_delay = 0; }, nullptr},
        {"repetition -0", [](ExperimentInputs &p) { p.repetition_delay = -0.0; }, nullptr},
        {"repetition -1e-300", [](ExperimentInputs &p) { p.repetition_delay = -1e-300; },
         REPETITION},
        {"repetition -2", [](ExperimentInputs &p) { p.repetition_delay = -2; }, REPETITION},
        {"repetition NaN", [](ExperimentInputs &p) { p.repetition_delay = NaN; }, REPETITION},
        {"repetition +Inf", [](ExperimentInputs &p) { p.repetition_delay = INF; }, REPETITION},
        {"repetition -Inf", [](ExperimentInputs &p) { p.repetition_delay = -INF; }, REPETITION},
        {"repetition, ns just finite",
         [](ExperimentInputs &p) { p.repetition_delay = 0x1.12e0be826d693p+994; }, nullptr},
        {"repetition, ns overflow",
         [](ExperimentInputs &p) { p.repetition_delay = 0x1.12e0be826d694p+994; }, REPETITION},
        {"repetition 1e300", [](ExperimentInputs &p) { p.repetition_delay = 1e300; }, REPETITION},
        {"ADC clock 0", [](ExperimentInputs &p) { p.adc_freq = 0; }, ADC_CLOCK},
        {"ADC clock -0", [](ExperimentInputs &p) { p.adc_freq = -0.0; }, ADC_CLOCK},
        {"ADC clock -75", [](ExperimentInputs &p) { p.adc_freq = -75; }, ADC_CLOCK},
        {"ADC clock +Inf", [](ExperimentInputs &p) { p.adc_freq = INF; }, ADC_CLOCK},
        {"ADC clock -Inf", [](ExperimentInputs &p) { p.adc_freq = -INF; }, ADC_CLOCK},
        {"ADC clock NaN", [](ExperimentInputs &p) { p.adc_freq = NaN; }, ADC_CLOCK},
        // The receiver decimates by 4 at the least: a window of 4e306 ns.
        {"ADC clock 1e-300", [](ExperimentInputs &p) { p.adc_freq = 1e-300; }, nullptr},
        {"amplitude 0", [](ExperimentInputs &p) { p.amplitude = 0; }, nullptr},
        {"amplitude -0", [](ExperimentInputs &p) { p.amplitude = -0.0; }, nullptr},
        {"amplitude 1", [](ExperimentInputs &p) { p.amplitude = 1; }, nullptr},
        // 1 + 2^-25 and the tie 1 + 2^-24 round to 1.0f; 1 + 2^-23 is the next float.
        {"amplitude 1+2^-25", [](ExperimentInputs &p) { p.amplitude = 1.0 + 0x1p-25; }, nullptr},
        {"amplitude 1+2^-24", [](ExperimentInputs &p) { p.amplitude = 1.0 + 0x1p-24; }, nullptr},
        {"amplitude 1+2^-23", [](ExperimentInputs &p) { p.amplitude = 1.0 + 0x1p-23; }, AMPLITUDE},
        {"amplitude -1e-50 (single: -0)", [](ExperimentInputs &p) { p.amplitude = -1e-50; }, nullptr},
        {"amplitude -1e-6", [](ExperimentInputs &p) { p.amplitude = -1e-6; }, AMPLITUDE},
        {"amplitude 1e39", [](ExperimentInputs &p) { p.amplitude = 1e39; }, AMPLITUDE},
        {"amplitude NaN", [](ExperimentInputs &p) { p.amplitude = NaN; }, AMPLITUDE},
        {"unchecked values", [](ExperimentInputs &p) {
             // SF, tx_phase and SW have no range check, and a very fast ADC clock is accepted.
             p.SF = -1; p.tx_phase = NaN; p.adc_freq = 1e6; p.SW = -3; },
         nullptr},
    };
    // A refused case leaves only kx_init and kx_close in the journal, so the checks run after the
    // board is opened and the board is still closed. An accepted case prints the report and
    // reaches kx_start just before kx_close.
    for (const CheckCase &check : cases) {
        clear_journal();
        ExperimentInputs inputs;
        check.change(inputs);
        const auto result = run(inputs);
        EXPECT_FALSE(result.error) << check.label;
        if (check.message != nullptr) {
            EXPECT_EQ(result.printed, check.message) << check.label;
            EXPECT_EQ(journal(), (std::vector<std::string>{"kx_init -> 0", "kx_close -> 0"}))
                << check.label;
        } else {
            EXPECT_EQ(result.printed.rfind("num_points ", 0), 0u) << check.label;
            const auto sequence = calls();
            ASSERT_GE(sequence.size(), 2u) << check.label;
            EXPECT_EQ(sequence[sequence.size() - 2], "kx_start") << check.label;
        }
    }
}

// Each step adds a failure that is checked earlier and the printed message switches to it. This
// proves the check order: points, scans, pulse too small, transient too small, amplitude, pulse
// too large, transient too large, repetition delay, ADC clock. Only one message is printed each
// time.
TEST_F(ExciteAcquireTest, ReportsOnlyTheFirstFailingCheck)
{
    ExperimentInputs inputs;
    inputs.adc_freq = 0;
    EXPECT_EQ(run(inputs).printed, ADC_CLOCK);
    inputs.repetition_delay = -1;
    EXPECT_EQ(run(inputs).printed, REPETITION);
    inputs.trans_time = INF;
    EXPECT_EQ(run(inputs).printed, TRANSIENT_LARGE);
    inputs.pulse_time = INF;
    EXPECT_EQ(run(inputs).printed, PULSE_LARGE);
    inputs.amplitude = 2;
    EXPECT_EQ(run(inputs).printed, AMPLITUDE);
    inputs.trans_time = 0;
    EXPECT_EQ(run(inputs).printed, TRANSIENT);
    inputs.pulse_time = 0;
    EXPECT_EQ(run(inputs).printed, PULSE);
    inputs.num_scans = 0;
    EXPECT_EQ(run(inputs).printed, SCANS);
    inputs.num_points = 0;
    EXPECT_EQ(run(inputs).printed, POINTS);
}

// The simulator is made to return a fixed decimation. The actual SW is adc_freq / decimation: 10
// MHz / 1000 = 10 kHz, 10 MHz / 800 = 12.5 kHz. The window is points / SW: 100 / 10 kHz = 10 ms
// (1e7 ns), 100 / 12.5 kHz = 8 ms (8e6 ns).
TEST_F(ExciteAcquireTest, DerivesSpectralWidthAndAcquisitionFromTheDecimation)
{
    struct Case {
        const char *decimation;
        const char *lines;
        const char *acquisition;
    } cases[] = {
        {"1000",
         "Actual SW used is 10.000000 kHz (desired was 10.000000 kHz)\n"
         "Acquisition time is 10.000000 ms\n",
         "kx_inst_vorn_shape 0 1 0 0 0 0 1 0 0 2 0 0 0x1.312dp+23 -> 3"},
        {"800",
         "Actual SW used is 12.500000 kHz (desired was 10.000000 kHz)\n"
         "Acquisition time is 8.000000 ms\n",
         "kx_inst_vorn_shape 0 1 0 0 0 0 1 0 0 2 0 0 0x1.e848p+22 -> 3"},
    };
    for (const Case &c : cases) {
        clear_journal();
        setenv("VELKORA_SIM_DECIMATION", c.decimation, 1);
        ExperimentInputs inputs;
        inputs.adc_freq = 10;
        inputs.SW = 10;
        inputs.num_points = 100;
        const auto result = run(inputs);
        EXPECT_NE(result.printed.find(c.lines), std::string::npos) << result.printed;
        // Index 32 is the acquisition instruction, the fourth of the seven that start at 29.
        EXPECT_EQ(journal().at(32), c.acquisition);
    }
}

// A decimation of zero or below is printed as an error, not raised. After the version line the
// module closes the board, so kx_setup_filters is the last call before kx_close and nothing is
// programmed.
TEST_F(ExciteAcquireTest, StopsBeforeTheProgramWhenTheReceiverGivesNoDecimation)
{
    for (const char *decimation : {"0", "-3"}) {
        clear_journal();
        setenv("VELKORA_SIM_DECIMATION", decimation, 1);
        const auto result = run(ExperimentInputs{});
        EXPECT_FALSE(result.error);
        const std::string tail = "Using velkora library version velkora-sim 1.0\n"
                                 "Error: receiver filter set-up failed\n";
        EXPECT_EQ(result.printed.substr(result.printed.size() - tail.size()), tail);
        const auto sequence = calls();
        EXPECT_EQ(sequence.at(sequence.size() - 2), "kx_setup_filters") << decimation;
        EXPECT_EQ(sequence.back(), "kx_close") << decimation;
    }
}

// The full set-up journal followed directly by kx_close shows the window is checked after the
// filters are set up and before any programming.
TEST_F(ExciteAcquireTest, StopsBeforeTheProgramWhenTheAcquisitionWindowIsNoDuration)
{
    // 1024 points, decimation 1500. A clock too slow leaves a window whose
    // nanoseconds overflow (the boundary from
    // tests/data/make_duration_limits.py), one too fast a window of 0 ns.
    struct Case {
        double adc_freq;
        const char *core_clock;
        const char *actual_sw;
    } cases[] = {
        {0x1.6e36000000001p-994, "0x1.6e36000000001p-994", "Actual SW used is 0.000000 kHz"},
        {1e303, "0x1.754e31cd072dap+1006", "Actual SW used is inf kHz"},
    };
    setenv("VELKORA_SIM_DECIMATION", "1500", 1);
    for (const Case &c : cases) {
        clear_journal();
        ExperimentInputs inputs;
        inputs.adc_freq = c.adc_freq;
        const auto result = run(inputs);
        EXPECT_FALSE(result.error);
        EXPECT_NE(result.printed.find(c.actual_sw), std::string::npos) << result.printed;
        const std::string tail = "Error: acquisition time out of range\n";
        ASSERT_GE(result.printed.size(), tail.size()) << c.core_clock;
        EXPECT_EQ(result.printed.substr(result.printed.size() - tail.size()), tail);
        auto expected = set_up_journal(c.core_clock, "velkora-sim 1.0");
        expected.push_back("kx_close -> 0");
        EXPECT_EQ(journal(), expected) << c.core_clock;
    }

    // The slowest clock whose window still fits is accepted.
    clear_journal();
    ExperimentInputs inputs;
    inputs.adc_freq = 0x1.6e36000000002p-994;
    EXPECT_EQ(run(inputs).printed.find("Error"), std::string::npos);
    const auto sequence = calls();
    ASSERT_GE(sequence.size(), 2u);
    EXPECT_EQ(sequence[sequence.size() - 2], "kx_start");
}

TEST_F(ExciteAcquireTest, PrintsANullVersionAsEmptyText)
{
    // The simulated kx_get_version returns a null pointer. The report prints nothing between
    // "version " and the newline.
    velkora_sim::controls().null_version = true;
    const auto result = run(ExperimentInputs{});
    EXPECT_NE(result.printed.find("\nUsing velkora library version \nActual SW"),
              std::string::npos);
}

// The simulator refuses the setting at kx_init and warns on standard error only for the first of
// the two runs. Both reports append the refusal, in brackets, after the version text.
TEST_F(ExciteAcquireTest, ReportNamesASettingTheSimulatedBoardRefused)
{
    // The user sees it in the command window, and once on standard error.
    setenv("VELKORA_SIM_T1_MS", "220ms", 1);
    ::testing::internal::CaptureStderr();
    const std::string printed[] = {run(ExperimentInputs{}).printed,
                                   run(ExperimentInputs{}).printed};
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kx_init: VELKORA_SIM_T1_MS \"220ms\" refused: not a number; the default applies\n");
    for (const std::string &report : printed) {
        EXPECT_NE(report.find("\nUsing velkora library version velkora-sim 1.0 "
                                      "(VELKORA_SIM_T1_MS \"220ms\" refused: not a number)\n"
                                      "Actual SW"),
                  std::string::npos);
    }
}

// Fixture with the simulated board's sample, timing and data helpers, for checks that one run
// leaves a later run's results intact.
class RefusedAfterARunTest : public SimulatedBoardTest {};

TEST_F(RefusedAfterARunTest, ARefusedClockLeavesThePreviousRunReadable)
{
    // Four 90° scans of a still sample without noise: each of the 64
    // points of the first channel sums 4 x 100000 counts.
    still_sample();
    excite(ten_millisecond_scans(4));
    at_time(1.0);
    const auto state = board_state();
    const auto data = fetch();
    ASSERT_EQ(state, std::make_pair(int32_t{1}, int32_t{4}));
    ASSERT_EQ(data.first.at(0), 400000);
    ASSERT_EQ(data.first.at(63), 400000);
    ASSERT_EQ(data.first.at(64), 0);

    // Each clock fails the ADC clock check. That refusal happens between kx_init and kx_close, and
    // must leave the state and data from the first run exactly as they were.
    for (double clock : {0.0, -75.0, INF, NaN}) {
        clear_journal();
        ExperimentInputs inputs = ten_millisecond_scans(4);
        inputs.adc_freq = clock;
        auto arrays = inputs.arrays();
        const auto result = mexhost::call(command(EXCITE_ACQUIRE_MODULE), 0, pointers(arrays));
        EXPECT_EQ(result.printed, ADC_CLOCK) << clock;
        EXPECT_EQ(journal(), (std::vector<std::string>{"kx_init -> 0", "kx_close -> 0"})) << clock;
        EXPECT_EQ(board_state(), state) << clock;
        EXPECT_EQ(fetch(), data) << clock;
    }
}

}  // namespace
