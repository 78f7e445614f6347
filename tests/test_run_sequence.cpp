// RunSequence end to end: the module loaded as MATLAB loads it, driving the
// simulated board. The one-pulse table is held to ExciteAcquire's journal
// call for call; longer tables to programs worked out by hand; every
// refusal to a MATLAB error before the driver is opened.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "support/command_session.h"
#include "support/experiment_inputs.h"
#include "support/odd_inputs.h"
#include "support/simulated_board_session.h"

namespace {

using Row = std::array<double, 3>;
using Events = std::vector<Row>;

// Quiet NaN, used by the refusal tables below both as a duration and as an event code or phase,
// where each is reported in its own way.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// An N-by-3 double matrix in MATLAB's column-major order.
mexhost::Array event_matrix(const Events &events)
{
    // The matrix is events.size() rows by 3 columns; an empty Events gives a 0-by-3 matrix.
    mexhost::Array array = mexhost::numeric(mexhost::DOUBLE_CLASS, events.size(), 3);
    auto *values = static_cast<double *>(mexhost::real_data(array.get()));
    for (std::size_t row = 0; row < events.size(); ++row) {
        for (std::size_t column = 0; column < 3; ++column) {
            // Column-major placement: for a 2-row table, row 1 column 2 lands at 2 * 2 + 1 = 5.
            values[column * events.size() + row] = events[row][column];
        }
    }
    return array;
}

// ExciteAcquire's inputs without pulse_time, trans_time and shape, then
// the table.
std::vector<mexhost::Array> sequence_arrays(const ExperimentInputs &p, mexhost::Array events)
{
    std::vector<mexhost::Array> inputs;
    for (double value : {p.num_points, p.SF, p.SW, p.repetition_delay, p.num_scans, p.tx_phase,
                         p.bypass_fir, p.adc_freq, p.amplitude}) {
        inputs.push_back(mexhost::scalar(value));
    }
    // Takes ownership of the caller's array, so a malformed Array built by a test can be passed in
    // place of event_matrix's output.
    inputs.push_back(std::move(events));
    return inputs;
}

Events one_pulse(double code, const ExperimentInputs &p)
{
    // A pulse of the given code (1 hard, 2 sinc), a wait of trans_time, then the window, which
    // must be the last row and must have duration 0.
    return {{code, p.pulse_time, 0}, {0, p.trans_time, 0}, {3, 0, 0}};
}

// Inversion recovery with a sinc read pulse: 20 us, 50 ms, 10 us, 20 us.
const Events INVERSION = {{1, 20, 0}, {0, 50000, 0}, {2, 10, 0}, {0, 20, 0}, {3, 0, 0}};

// Two run_sequence overloads: the raw-array one lets tests send inputs of the wrong class, shape
// or count, and the typed one builds them from ExperimentInputs and an Events table. excite runs
// ExciteAcquire on the same session, so the two modules' journals can be compared.
class RunSequenceTest : public CommandSession {
protected:
    mexhost::CallResult run_sequence(std::vector<mexhost::Array> arrays, int nlhs = 0)
    {
        return mexhost::call(command(RUN_SEQUENCE_MODULE), nlhs, pointers(arrays));
    }

    mexhost::CallResult run_sequence(const ExperimentInputs &p, const Events &events)
    {
        return run_sequence(sequence_arrays(p, event_matrix(events)));
    }

    mexhost::CallResult excite(const ExperimentInputs &p)
    {
        auto arrays = p.arrays();
        return mexhost::call(command(EXCITE_ACQUIRE_MODULE), 0, pointers(arrays));
    }
};

// Each value sits on an edge of what the refusal tests below accept. num_points 16384 is the
// largest, 0.065 us is the shortest time the board can time, and repetition_delay 0 is the least.
// tx_phase and bypass_fir are odd values with no limit of their own.
ExperimentInputs at_the_limits()
{
    ExperimentInputs p;
    p.num_points = 16384;
    p.SF = 100.5;
    p.SW = 200;
    p.pulse_time = 0.065;
    p.trans_time = 0.065;
    p.repetition_delay = 0;
    p.num_scans = 1;
    p.tx_phase = -45.5;
    p.bypass_fir = -7;
    p.adc_freq = 80;
    p.amplitude = 1.0000000001;  // single precision: exactly 1
    return p;
}

TEST_F(RunSequenceTest, OnePulseTableMakesExciteAcquiresCallsArgumentForArgument)
{
    struct Case {
        const char *label;
        ExperimentInputs inputs;
        const char *first_address;
    };
    ExperimentInputs grouped;  // 0.005159 s: the grouped product is one ulp above 5159000 ns
    ExperimentInputs long_times;
    long_times.pulse_time = 0x1.0624dd2f1a9fbp+1014;  // the longest whose ns are finite
    long_times.trans_time = 123456.789;
    long_times.num_scans = 2147483647;
    // Amplitude 0 is inside the accepted 0 to 1 range.
    long_times.amplitude = 0;
    const Case cases[] = {
        {"usual", grouped, nullptr},
        {"at the limits, loop at 40", at_the_limits(), "40"},
        {"longest times, most scans, negative address", long_times, "-7"},
    };
    for (const Case &c : cases) {
        for (const char *shape : {"hard", "sinc"}) {
            const std::string label = std::string(c.label) + ", " + shape;
            // The setting is cleared on the "usual" case, so a first address from an earlier case
            // cannot carry over into it.
            if (c.first_address != nullptr) {
                setenv("VELKORA_SIM_FIRST_ADDRESS", c.first_address, 1);
            } else {
                unsetenv("VELKORA_SIM_FIRST_ADDRESS");
            }
            ExperimentInputs inputs = c.inputs;
            inputs.shape = shape;
            // The journal is cleared before each call, so `expected` holds only ExciteAcquire's
            // calls and the later comparison holds only RunSequence's.
            clear_journal();
            const auto excited = excite(inputs);
            ASSERT_FALSE(excited.error) << label;
            const auto expected = journal();
            // ExciteAcquire's one-pulse experiment journals 39 calls. A shorter journal would make
            // the equality below prove little.
            ASSERT_EQ(expected.size(), 39u) << label;

            clear_journal();
            // Codes follow the table's scheme: 2 for a sinc pulse, 1 for a hard one. The one-pulse
            // table must reproduce ExciteAcquire's shape choice exactly.
            const double code = std::string(shape) == "sinc" ? 2 : 1;
            const auto sequenced = run_sequence(inputs, one_pulse(code, inputs));
            ASSERT_FALSE(sequenced.error) << label << ": " << *sequenced.error;
            EXPECT_EQ(journal(), expected) << label;
        }
    }
}

TEST_F(RunSequenceTest, OnePulseReportShowsTheTableInPlaceOfTheTimes)
{
    // Default inputs through the table: the report lists the three events where ExciteAcquire
    // would print pulse and transient times.
    const auto result = run_sequence(ExperimentInputs{}, one_pulse(1, ExperimentInputs{}));
    EXPECT_EQ(result.printed,
              "num_points  1024\n"
              "SF=         21.300000 MHz\n"
              "SW=         50.000000 kHz\n"
              "events=     3\n"
              "event 1=    hard pulse 10.000000 us\n"
              "event 2=    wait 20.000000 us\n"
              "event 3=    acquisition window\n"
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

TEST_F(RunSequenceTest, WritesOneInstructionPerEventInsideTheScanLoop)
{
    // Addresses then start at 40, so the loop's jump back to the inversion pulse must name 41, not
    // a fixed 1.
    setenv("VELKORA_SIM_FIRST_ADDRESS", "40", 1);
    const auto result = run_sequence(ExperimentInputs{}, INVERSION);
    ASSERT_FALSE(result.error) << *result.error;

    // The set-up is ExciteAcquire's for the same inputs.
    excite(ExperimentInputs{});
    const auto lines = journal();
    // The journal holds RunSequence's 41 calls followed by ExciteAcquire's 39. The first 28 calls
    // of each (the board set-up) must match; only the program differs.
    ASSERT_EQ(lines.size(), 41u + 39u);
    const std::vector<std::string> set_up(lines.begin(), lines.begin() + 28);
    EXPECT_EQ(set_up, std::vector<std::string>(lines.begin() + 41, lines.begin() + 41 + 28));

    // Calls 28 to 40: the start of programming, one leading instruction, one per event, three
    // closing ones, then stop, start and close. That gives 1 + 5 + 3 = 9 instructions at addresses
    // 40 to 48 for the five-event table.
    const std::vector<std::string> program(lines.begin() + 28, lines.begin() + 41);
    const std::vector<std::string> expected = {
        "kx_start_programming 0 -> 0",
        "kx_inst_vorn_shape 0 1 0 0 0 1 0 0 0 0 0 0 0x1.f4p+9 -> 40",
        // 20 us hard inversion pulse opens the loop of 4 scans.
        "kx_inst_vorn_shape 0 1 0 0 1 0 0 0 0 1 2 4 0x1.388p+14 -> 41",
        // 50 ms = 5e7 ns of recovery.
        "kx_inst_vorn_shape 0 1 0 0 0 0 0 0 0 0 0 0 0x1.7d784p+25 -> 42",
        // 10 us sinc read pulse inside the loop: flow 0.
        "kx_inst_vorn_shape 0 1 0 0 1 0 0 1 0 1 0 0 0x1.388p+13 -> 43",
        "kx_inst_vorn_shape 0 1 0 0 0 0 0 0 0 0 0 0 0x1.388p+14 -> 44",
        // 1024 points at 50 kHz: 20.48 ms.
        "kx_inst_vorn_shape 0 1 0 0 0 0 1 0 0 2 0 0 0x1.388p+24 -> 45",
        // Back to the inversion pulse's address.
        "kx_inst_vorn_shape 0 1 0 0 0 1 1 0 0 0 3 41 0x1.3ae1600000001p+22 -> 46",
        "kx_inst_vorn_shape 0 1 0 0 0 0 0 0 0 0 0 0 0x1.f4p+9 -> 47",
        "kx_inst_vorn_shape 0 1 0 0 0 0 0 0 0 0 1 0 0x1.f4p+9 -> 48",
        "kx_stop_programming -> 0",
        "kx_start -> 0",
        "kx_close -> 0",
    };
    EXPECT_EQ(program, expected);

    const std::string table = "events=     5\n"
                              "event 1=    hard pulse 20.000000 us\n"
                              "event 2=    wait 50000.000000 us\n"
                              "event 3=    sinc pulse 10.000000 us\n"
                              "event 4=    wait 20.000000 us\n"
                              "event 5=    acquisition window\n"
                              "repetition_delay = 0.005159 s\n";
    // The event block must come straight after the SW line and end at the repetition_delay line.
    // This shows no pulse or transient time lines are printed between them.
    EXPECT_NE(result.printed.find("SW=         50.000000 kHz\n" + table), std::string::npos)
        << result.printed;
}

TEST_F(RunSequenceTest, PulsesBackToBackAndLongTablesAreProgrammedWhole)
{
    // Twelve events: a composite pulse, waits in a row; labels past 9 keep
    // their values in column 13.
    Events events = {{1, 10, 0}, {1, 20, -0.0}, {1, 10, 0}};
    for (int k = 0; k < 8; ++k) {
        // Eight waits of exactly 0.065 us, the shortest accepted, written as 65 ns (0x1.04p+6) in
        // the program.
        events.push_back({0, 0.065, 0});
    }
    events.push_back({3, -0.0, 0});
    const auto result = run_sequence(ExperimentInputs{}, events);
    ASSERT_FALSE(result.error) << *result.error;
    EXPECT_NE(result.printed.find("event 9=    wait 0.065000 us\n"
                                  "event 10=   wait 0.065000 us\n"
                                  "event 11=   wait 0.065000 us\n"
                                  "event 12=   acquisition window\n"),
              std::string::npos);
    const auto sequence = calls();
    // One leading instruction, one per event, three closing ones: 1 + 12 + 3 for this table.
    EXPECT_EQ(std::count(sequence.begin(), sequence.end(), "kx_inst_vorn_shape"), 1 + 12 + 3);
    const auto lines = journal();
    // The second pulse, 20 us, in the loop without a flow code of its own.
    EXPECT_EQ(lines.at(31), "kx_inst_vorn_shape 0 1 0 0 1 0 0 0 0 1 0 0 0x1.388p+14 -> 2");
    EXPECT_EQ(lines.at(33), "kx_inst_vorn_shape 0 1 0 0 0 0 0 0 0 0 0 0 0x1.04p+6 -> 4");
    // kx_start comes second to last, so the whole twelve-event program is written before the board
    // runs it.
    EXPECT_EQ(sequence.at(sequence.size() - 2), "kx_start");
}

struct Refusal {
    const char *label;
    Events events;
    const char *message;
};

TEST_F(RunSequenceTest, RefusesMalformedTablesBeforeOpeningTheDriver)
{
    // Message shared by cases whose window is followed by another event and by the two-window
    // case's check order.
    const char *const WINDOW_LAST = "events row 3: the acquisition window must be the last event";
    const Refusal refusals[] = {
        {"NaN duration", {{1, NaN, 0}, {0, 20, 0}, {3, 0, 0}}, "events row 1: the duration is NaN"},
        {"infinite wait", {{1, 10, 0}, {0, INF, 0}, {3, 0, 0}},
         "events row 2: the duration is infinite"},
        {"-Inf pulse", {{1, -INF, 0}, {0, 20, 0}, {3, 0, 0}}, "events row 1: the duration is infinite"},
        {"wait under 65 ns", {{1, 10, 0}, {0, std::nextafter(0.065, 0.0), 0}, {3, 0, 0}},
         "events row 2: the duration is under 0.065 us, the shortest the board can time"},
        {"negative pulse", {{1, -10, 0}, {0, 20, 0}, {3, 0, 0}},
         "events row 1: the duration is under 0.065 us, the shortest the board can time"},
        {"ns overflow", {{1, 10, 0}, {0, 0x1.0624dd2f1a9fcp+1014, 0}, {3, 0, 0}},
         "events row 2: the duration is too long for the board to time"},
        {"code 4", {{1, 10, 0}, {4, 20, 0}, {3, 0, 0}},
         "events row 2: unknown event code; use 0 for a wait, 1 for a hard pulse, 2 for a sinc "
         "pulse, 3 for the acquisition window"},
        {"code 1.5", {{1, 10, 0}, {0, 20, 0}, {1.5, 1, 0}, {0, 20, 0}, {3, 0, 0}},
         "events row 3: unknown event code; use 0 for a wait, 1 for a hard pulse, 2 for a sinc "
         "pulse, 3 for the acquisition window"},
        {"code NaN", {{NaN, 10, 0}, {0, 20, 0}, {3, 0, 0}},
         "events row 1: unknown event code; use 0 for a wait, 1 for a hard pulse, 2 for a sinc "
         "pulse, 3 for the acquisition window"},
        {"code -1", {{1, 10, 0}, {0, 20, 0}, {-1, 0, 0}},
         "events row 3: unknown event code; use 0 for a wait, 1 for a hard pulse, 2 for a sinc "
         "pulse, 3 for the acquisition window"},
        {"window with a duration", {{1, 10, 0}, {0, 20, 0}, {3, 20480, 0}},
         "events row 3: the window's duration must be 0: its length is num_points samples at SW"},
        {"phase 90", {{1, 10, 0}, {0, 20, 0}, {1, 10, 90}, {0, 20, 0}, {3, 0, 0}},
         "events row 3: the third column (the pulse's phase) must be 0"},
        {"phase NaN on the window", {{1, 10, 0}, {0, 20, 0}, {3, 0, NaN}},
         "events row 3: the third column (the pulse's phase) must be 0"},
        {"first a wait", {{0, 20, 0}, {1, 10, 0}, {0, 20, 0}, {3, 0, 0}},
         "events row 1: the first event must be a pulse (code 1 or 2)"},
        {"first the window", {{3, 0, 0}}, "events row 1: the first event must be a pulse (code 1 or 2)"},
        {"no window", {{1, 10, 0}, {0, 20, 0}},
         "events has no acquisition window: its last row must be [3 0 0]"},
        {"two windows", {{1, 10, 0}, {0, 20, 0}, {3, 0, 0}, {0, 20, 0}, {3, 0, 0}},
         "events rows 3 and 5: two acquisition windows; a sequence has exactly one, its last event"},
        {"window not last", {{1, 10, 0}, {0, 20, 0}, {3, 0, 0}, {0, 20, 0}}, WINDOW_LAST},
        {"no wait before the window", {{1, 10, 0}, {0, 20, 0}, {1, 10, 0}, {3, 0, 0}},
         "events row 4: the acquisition window must follow a wait (code 0), the receiver's "
         "transient time"},
        {"a pulse alone before the window", {{2, 10, 0}, {3, 0, 0}},
         "events row 2: the acquisition window must follow a wait (code 0), the receiver's "
         "transient time"},
        // The fields of every row come before the order of the events.
        {"bad row after a wrong order", {{0, 20, 0}, {3, 0, 0}, {1, 0.01, 0}},
         "events row 3: the duration is under 0.065 us, the shortest the board can time"},
    };
    // Every refusal must carry the velkora:badEvents id, print nothing and leave the journal
    // empty, so the table is checked before any report line or driver call.
    for (const Refusal &refusal : refusals) {
        clear_journal();
        const auto result = run_sequence(ExperimentInputs{}, refusal.events);
        EXPECT_EQ(result.error.value_or("none"), refusal.message) << refusal.label;
        EXPECT_EQ(result.error_id, "velkora:badEvents") << refusal.label;
        EXPECT_EQ(result.printed, "") << refusal.label;
        EXPECT_TRUE(journal().empty()) << refusal.label;
    }
}

TEST_F(RunSequenceTest, RefusesTablesOfAnotherShapeOrClass)
{
    const char *const NOT_DOUBLE =
        "events must be a matrix of doubles, one row [code duration_us phase] per event";
    const char *const EMPTY = "events is empty: give one row [code duration_us phase] per event";
    const char *const COLUMNS =
        "events must have 3 columns, [code duration_us phase], one row per event";
    struct Case {
        const char *label;
        mexhost::Array events;
        const char *message;
    };
    // [] and zeros(0,3) both give the empty message, so emptiness is checked before the column
    // count. A complex 3x3 passes the class check and fails only on being real.
    Case cases[] = {
        {"[]", mexhost::empty(), EMPTY},
        {"zeros(0,3)", mexhost::numeric(mexhost::DOUBLE_CLASS, 0, 3), EMPTY},
        {"3x2", mexhost::numeric(mexhost::DOUBLE_CLASS, 3, 2), COLUMNS},
        {"3x4", mexhost::numeric(mexhost::DOUBLE_CLASS, 3, 4), COLUMNS},
        {"a row of 9", mexhost::numeric(mexhost::DOUBLE_CLASS, 1, 9), COLUMNS},
        {"int32 3x3", mexhost::numeric(mexhost::INT32_CLASS, 3, 3), NOT_DOUBLE},
        {"single 3x3", mexhost::numeric(mexhost::SINGLE_CLASS, 3, 3), NOT_DOUBLE},
        {"logical 3x3", mexhost::numeric(mexhost::LOGICAL_CLASS, 3, 3), NOT_DOUBLE},
        {"char", mexhost::text("103"), NOT_DOUBLE},
        {"cell", mexhost::cell(3, 3), NOT_DOUBLE},
        {"struct", mexhost::structure(1, 1, {"events"}), NOT_DOUBLE},
        {"complex 3x3", mexhost::numeric(mexhost::DOUBLE_CLASS, 3, 3, true), "events must be real"},
        {"more rows than 32 bits count",
         mexhost::unbacked(mexhost::DOUBLE_CLASS, std::size_t{1} << 31, 3),
         "events has more rows than a pulse program can hold"},
    };
    for (Case &c : cases) {
        clear_journal();
        // cases is non-const so each case's Array can be moved into the inputs; each is used only
        // once.
        const auto result = run_sequence(sequence_arrays(ExperimentInputs{}, std::move(c.events)));
        EXPECT_EQ(result.error.value_or("none"), c.message) << c.label;
        EXPECT_EQ(result.error_id, "velkora:badEvents") << c.label;
        EXPECT_TRUE(journal().empty()) << c.label;
    }
}

TEST_F(RunSequenceTest, RefusesParametersOutsideExciteAcquiresLimitsBeforeTheDriver)
{
    const char *const POINTS = "num_points must be 1 to 16384";
    const char *const DELAY =
        "repetition_delay must be 0 s or more, and short enough for the board to time";
    const char *const SCANS = "num_scans must be 1 to 2147483647";
    const char *const CLOCK = "adc_freq must be a finite clock above 0 MHz";
    const char *const AMPLITUDE = "amplitude must be 0 to 1";
    struct Case {
        const char *label;
        // Captureless lambdas below convert to this plain function pointer.
        void (*change)(ExperimentInputs &);
        const char *message;
    } cases[] = {
        {"0 points", [](ExperimentInputs &p) { p.num_points = 0; }, POINTS},
        {"16385 points", [](ExperimentInputs &p) { p.num_points = 16385; }, POINTS},
        {"NaN points", [](ExperimentInputs &p) { p.num_points = NaN; }, POINTS},
        {"delay -1e-300", [](ExperimentInputs &p) { p.repetition_delay = -1e-300; }, DELAY},
        {"delay NaN", [](ExperimentInputs &p) { p.repetition_delay = NaN; }, DELAY},
        {"delay, ns overflow",
         [](ExperimentInputs &p) { p.repetition_delay = 0x1.12e0be826d694p+994; }, DELAY},
        {"0.5 scans", [](ExperimentInputs &p) { p.num_scans = 0.5; }, SCANS},
        {"2^31 scans", [](ExperimentInputs &p) { p.num_scans = 2147483648.0; }, SCANS},
        {"clock -0", [](ExperimentInputs &p) { p.adc_freq = -0.0; }, CLOCK},
        {"clock Inf", [](ExperimentInputs &p) { p.adc_freq = INF; }, CLOCK},
        {"amplitude 1+2^-23", [](ExperimentInputs &p) { p.amplitude = 1.0 + 0x1p-23; }, AMPLITUDE},
        {"amplitude NaN", [](ExperimentInputs &p) { p.amplitude = NaN; }, AMPLITUDE},
        // Several at once: the first in input order; and before the table.
        {"points and clock", [](ExperimentInputs &p) { p.num_points = 0; p.adc_freq = 0; }, POINTS},
        {"scans and amplitude", [](ExperimentInputs &p) { p.num_scans = 0; p.amplitude = 2; }, SCANS},
    };
    for (const auto &c : cases) {
        clear_journal();
        ExperimentInputs inputs;
        c.change(inputs);
        // The table {{0,20,0}} is malformed too (no window, not led by a pulse). The parameter
        // message and velkora:badParameter id must still win, so parameters are checked before the
        // table.
        const auto result = run_sequence(inputs, {{0, 20, 0}});  // a bad table too
        EXPECT_EQ(result.error.value_or("none"), c.message) << c.label;
        EXPECT_EQ(result.error_id, "velkora:badParameter") << c.label;
        EXPECT_EQ(result.printed, "") << c.label;
        EXPECT_TRUE(journal().empty()) << c.label;
    }
}

TEST_F(RunSequenceTest, RefusesMissingInputsAndInputsWithoutANumber)
{
    auto arrays = sequence_arrays(ExperimentInputs{}, event_matrix(INVERSION));
    // Both too few inputs (0) and all but the table (9) get the same count message.
    for (std::size_t count : {0u, 9u}) {
        std::vector<const mxArray *> some = pointers(arrays);
        some.resize(count);
        const auto result = mexhost::call(command(RUN_SEQUENCE_MODULE), 0, some);
        EXPECT_EQ(result.error.value_or("none"), "RunSequence needs 10 inputs") << count;
        EXPECT_EQ(result.error_id, "velkora:badParameter");
    }
    for (std::size_t position : {0u, 3u, 8u}) {
        for (LabelledInput &odd : inputs_without_a_number()) {
            auto inputs = sequence_arrays(ExperimentInputs{}, event_matrix(INVERSION));
            // Positions 0, 3 and 8 are inputs 1, 4 and 9. Only those entries of names are filled,
            // since only those positions are tested.
            inputs[position] = std::move(odd.array);
            const auto result = run_sequence(std::move(inputs));
            const char *names[] = {"num_points", "", "", "repetition_delay", "", "", "", "",
                                   "amplitude"};
            EXPECT_EQ(result.error.value_or("none"), "Input " + std::to_string(position + 1) +
                                                         " (" + names[position] +
                                                         ") must be a number")
                << odd.label;
        }
    }
    // None of the calls above may reach the board: each refusal comes before the driver.
    EXPECT_TRUE(journal().empty());
}

TEST_F(RunSequenceTest, ReceiverWithoutAWindowEndsInAnErrorAfterItsLine)
{
    // A decimation of 0 makes kx_setup_filters fail on the simulated board.
    setenv("VELKORA_SIM_DECIMATION", "0", 1);
    const auto result = run_sequence(ExperimentInputs{}, INVERSION);
    EXPECT_EQ(result.error_id, "velkora:rejected");
    const std::string tail = "Error: receiver filter set-up failed\n";
    ASSERT_GE(result.printed.size(), tail.size());
    EXPECT_EQ(result.printed.substr(result.printed.size() - tail.size()), tail);
    const auto sequence = calls();
    ASSERT_GE(sequence.size(), 2u);
    // The failing filter set-up is followed only by kx_close, so the driver is closed and nothing
    // more is programmed after the error.
    EXPECT_EQ(sequence[sequence.size() - 2], "kx_setup_filters");
    EXPECT_EQ(sequence.back(), "kx_close");
}

class SequenceOnTheBoardTest : public SimulatedBoardTest {
protected:
    std::vector<int32_t> first_channel_after(const ExperimentInputs &p, const Events &events)
    {
        auto arrays = sequence_arrays(p, event_matrix(events));
        const auto result = mexhost::call(command(RUN_SEQUENCE_MODULE), 0, pointers(arrays));
        // EXPECT, not ASSERT: a failed call still lets the fetch below run and report what the
        // board holds.
        EXPECT_FALSE(result.error);
        // Long enough for the scan, and for the sample to recover fully
        // before the next run.
        now_ += 100.0;
        // now_ only grows, so each run in a loop reads at a board time 100 s past the last.
        at_time(now_);
        return fetch().first;
    }

private:
    double now_ = 0.0;
};

TEST_F(SequenceOnTheBoardTest, InversionRecoveryReadsTheRecoveredMagnetisation)
{
    // A still sample with T1 = 100 ms: a 180 degree pulse (20 us), tau of
    // recovery, the 90 degree read pulse; z = 1 - 2 exp(-tau/T1) of the
    // full signal in every point of the one scan.
    still_sample();
    setenv("VELKORA_SIM_T1_MS", "100", 1);
    ExperimentInputs p = experiment();
    // Sixteen points are enough to compare the first and last; one scan keeps recovery between
    // scans out of the expected value.
    p.num_points = 16;
    p.num_scans = 1;
    p.trans_time = 20;
    // 69.314718 ms is 100 ln 2, where exp(-tau/T1) = 0.5 and the read is 0. At 1 ms it is -0.980
    // SIGNAL; at 300 ms it is 1 - 2 x 0.0498 = 0.900 SIGNAL.
    for (double tau_ms : {1.0, 50.0, 69.314718, 300.0}) {
        // A 20 us hard pulse is twice the 10 us read pulse, which the report above prints for
        // default inputs.
        const Events events = {{1, 20, 0}, {0, tau_ms * 1000, 0}, {1, 10, 0}, {0, 20, 0}, {3, 0, 0}};
        const auto data = first_channel_after(p, events);
        const double expected = SIGNAL * (1 - 2 * std::exp(-tau_ms / 100));
        EXPECT_NEAR(data.at(0), expected, 2.0) << tau_ms;
        // The last of the 16 points must equal the first exactly, since the still sample gives the
        // same read at every point.
        EXPECT_EQ(data.at(15), data.at(0)) << tau_ms;
    }
}

}  // namespace
