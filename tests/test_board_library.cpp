// The simulated board library's own promises: the journal's number format,
// the documented decimation rule, the test controls.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "board.h"
#include "support/board_environment.h"
#include "hex_float.h"
#include "velkora.h"

namespace {

// Each value's expected text comes from snprintf's "%a", so the check covers signed zero, the
// smallest normal, subnormals down to the smallest, both infinities and a value with a last-bit
// fraction. NaN is checked apart because its expected text is pinned to "nan" here rather than
// taken from snprintf.
TEST(HexFloat, MatchesTheCLibraryFormat)
{
    const double values[] = {0.0, -0.0, 1.0, -1.0, 0.5, 1000.0, 21.3, 0.1, 1e300, DBL_MAX,
                             DBL_MIN, 4.9406564584124654e-324, 2.2250738585072009e-308,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), 5159000.000000001};
    for (double value : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%a", value);
        EXPECT_EQ(hex_float(value), expected) << expected;
    }
    EXPECT_EQ(hex_float(std::nan("")), "nan");
}

// Each test starts from a fresh library followed by kx_init. The reset comes first so that the
// kx_init reads the environment into a board that carries nothing over from an earlier test.
class BoardLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        fresh_board_library();
        kx_init();
    }
};

// The expected ratio is clock over width, rounded to the nearest whole number and held between 4
// and 65535. For example, 10/0.0123 = 813.008 gives 813, and 10/4 = 2.5 rises to 4. 10/1e-6 = 1e7
// falls to 65535, and a zero, negative or NaN width also gives 65535.
TEST_F(BoardLibrary, DecimatesByTheNearestWholeRatioWithinTheReceiverLimits)
{
    struct Case {
        double clock_mhz, width_mhz;
        int32_t decimation;
    } cases[] = {
        {75.0, 0.05, 1500},  {10.0, 0.01, 1000}, {10.0, 0.0123, 813},  // 813.008
        {10.0, 4.0, 4},      {10.0, 100.0, 4},   {10.0, 1e-6, 65535},
        {10.0, 0.0, 65535},  {10.0, -1.0, 65535}, {10.0, std::nan(""), 65535},
    };
    for (const Case &c : cases) {
        // The core clock is set before each filter set-up, because the ratio depends on it.
        kx_core_clock(c.clock_mhz);
        EXPECT_EQ(kx_setup_filters(c.width_mhz, 1, 256), c.decimation)
            << c.clock_mhz << " / " << c.width_mhz;
    }
}

TEST_F(BoardLibrary, NumbersInstructionsFromEachStartOfTheProgramBank)
{
    // kx_init reads this variable, so it must be set before the call for the new first address to
    // take effect.
    setenv("VELKORA_SIM_FIRST_ADDRESS", "2147483647", 1);
    kx_init();
    kx_start_programming(0);
    EXPECT_EQ(kx_inst_vorn_shape(0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0), 2147483647);
    // The second instruction is numbered one past INT32_MAX and wraps to INT32_MIN instead of
    // failing.
    EXPECT_EQ(kx_inst_vorn_shape(0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1.0), INT32_MIN);
    unsetenv("VELKORA_SIM_FIRST_ADDRESS");
    // With the variable unset, this kx_init returns numbering to 0.
    kx_init();
    kx_start_programming(0);
    EXPECT_EQ(kx_inst_vorn_shape(0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1.0), 0);
    // Only the instruction written after this kx_init is in the program, so the two written
    // earlier did not survive it.
    EXPECT_EQ(velkora_sim::board().program.size(), 1u);
}

TEST_F(BoardLibrary, KeepsWhatTheCallsWrite)
{
    // Only the first sample is 0.25; aggregate initialisation leaves the rest of the array zero.
    const float shape[KX_SHAPE_SAMPLES] = {0.25f};
    kx_dds_load(shape, KX_SHAPE_MEMORY);
    kx_set_amp(0.75f, 0);
    kx_start_programming(KX_BANK_PHASE_51);
    kx_set_phase(90.0);
    kx_set_phase(180.0);
    kx_stop_programming();
    kx_set_num_points(77);
    const auto &b = velkora_sim::board();
    EXPECT_EQ(b.shape_memory.at(0), 0.25f);
    EXPECT_EQ(b.amplitude, 0.75f);
    // Phases written while the bank is open are kept in call order, and kx_stop_programming closes
    // the bank.
    EXPECT_EQ(b.banks.at(KX_BANK_PHASE_51), (std::vector<double>{90.0, 180.0}));
    EXPECT_FALSE(b.open_bank);
    EXPECT_EQ(b.num_points, 77);
}

TEST_F(BoardLibrary, ReportsTheVersionTheEnvironmentSets)
{
    // A variable that is set but empty still replaces the default version text.
    setenv("VELKORA_SIM_VERSION", "", 1);
    kx_init();
    EXPECT_STREQ(kx_get_version(), "");
    unsetenv("VELKORA_SIM_VERSION");
    kx_init();
    EXPECT_STREQ(kx_get_version(), "velkora-sim 1.0");
}

TEST_F(BoardLibrary, ReadsTheLinesOfTheSampleAndItsT1)
{
    using velkora_sim::Line;
    // T2_MS is set to 30 below, so the default line and any entry without a T2 take 30 ms.
    const std::vector<Line> one_default = {{21.305, 1.0, 30.0}};
    setenv("VELKORA_SIM_T2_MS", "30", 1);
    struct Case {
        const char *lines;
        std::vector<Line> expected;
    } cases[] = {
        {"21.31", {{21.31, 1.0, 30.0}}},
        {"21.305:1:50,21.3042:0.5:20", {{21.305, 1.0, 50.0}, {21.3042, 0.5, 20.0}}},
        {" 21.3 : -2 , 21.4:0.25:inf", {{21.3, -2.0, 30.0}, {21.4, 0.25, HUGE_VAL}}},
        // Anything malformed leaves the one default line.
        {"", one_default},
        {"21.3,", one_default},
        {"21.3:", one_default},
        {"21.3:1:0", one_default},
        {"21.3:1:-5", one_default},
        {"21.3:nan", one_default},
        {"21.3;21.4", one_default},
        {"21.3:1:20:4", one_default},
        {"inf", one_default},
        {"lines", one_default},
        // Blanks, tabs and line ends around entries are allowed.
        {"\t21.31\r\n", {{21.31, 1.0, 30.0}}},
        {"21.3 :1\t,\n21.4 ", {{21.3, 1.0, 30.0}, {21.4, 1.0, 30.0}}},
    };
    for (const Case &c : cases) {
        setenv("VELKORA_SIM_RESONANCE_MHZ", c.lines, 1);
        kx_init();
        const std::vector<Line> &lines = velkora_sim::board().env_sample.lines;
        // ASSERT stops this case on a size mismatch, so the index loop never reads past either
        // vector.
        ASSERT_EQ(lines.size(), c.expected.size()) << '"' << c.lines << '"';
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].resonance_mhz, c.expected[i].resonance_mhz) << c.lines;
            EXPECT_EQ(lines[i].amplitude, c.expected[i].amplitude) << c.lines;
            EXPECT_EQ(lines[i].t2_ms, c.expected[i].t2_ms) << c.lines;
        }
    }
    // This builds 65 comma-separated entries of 21.3.
    std::string sixty_five;
    for (int i = 0; i < 65; ++i) {
        sixty_five += i == 0 ? "21.3" : ",21.3";
    }
    // Dropping the first five characters ("21.3,") leaves 64 entries, all of which are kept; the
    // full 65 go over the limit and fall back to the one default line.
    setenv("VELKORA_SIM_RESONANCE_MHZ", sixty_five.substr(5).c_str(), 1);
    kx_init();
    EXPECT_EQ(velkora_sim::board().env_sample.lines.size(), 64u);
    setenv("VELKORA_SIM_RESONANCE_MHZ", sixty_five.c_str(), 1);
    kx_init();
    EXPECT_EQ(velkora_sim::board().env_sample.lines.size(), 1u);

    const struct {
        const char *text;
        std::optional<double> t1_ms;
    } t1_cases[] = {{"300", 300.0}, {"inf", HUGE_VAL}, {"0", std::nullopt},
                    {"-1", std::nullopt}, {"1s", std::nullopt}, {"", std::nullopt}};
    // A T1 must be a number above 0, and infinity counts as one. Zero, a negative value, a unit
    // suffix or empty text leaves t1_ms unset.
    for (const auto &c : t1_cases) {
        setenv("VELKORA_SIM_T1_MS", c.text, 1);
        kx_init();
        EXPECT_EQ(velkora_sim::board().env_sample.t1_ms, c.t1_ms) << '"' << c.text << '"';
    }
}

// What the board made of a variable, as text: "none" when unset.
std::string setting_read(const std::string &variable)
{
    // This reads back what kx_init stored on the board, so the caller must run kx_init first.
    const velkora_sim::Board &b = velkora_sim::board();
    const auto number = [](double value) {
        char text[32];
        // "%.17g" prints enough digits to tell any two doubles apart, which is why 1.1 reads back
        // as 1.1000000000000001 in the cases.
        std::snprintf(text, sizeof text, "%.17g", value);
        return std::string(text);
    };
    const auto word = [](const std::optional<int32_t> &value) {
        return value ? std::to_string(*value) : std::string("none");
    };
    if (variable == "VELKORA_SIM_DECIMATION") {
        return word(b.env_decimation);
    }
    if (variable == "VELKORA_SIM_STATUS") {
        return word(b.env_status);
    }
    if (variable == "VELKORA_SIM_SEED") {
        // The seed prints as an unsigned whole number, so the largest 64-bit seed appears in full
        // rather than as a double.
        return b.env_seed ? std::to_string(*b.env_seed) : "none";
    }
    if (variable == "VELKORA_SIM_T1_MS") {
        return b.env_sample.t1_ms ? number(*b.env_sample.t1_ms) : "none";
    }
    if (variable == "VELKORA_SIM_SPEEDUP") {
        return number(b.env_speedup);
    }
    if (variable == "VELKORA_SIM_CLOCK_PPM") {
        return number(b.env_clock_ppm);
    }
    if (variable == "VELKORA_SIM_NOISE") {
        return number(b.env_sample.noise_counts);
    }
    if (variable == "VELKORA_SIM_SHIM_HZ") {
        return number(b.env_sample.shim_fwhm_hz);
    }
    if (variable == "VELKORA_SIM_B1_SPREAD") {
        return number(b.env_sample.b1_spread);
    }
    if (variable == "VELKORA_SIM_DRIFT_HZ_PER_MIN") {
        return number(b.env_sample.drift_hz_per_min);
    }
    if (variable == "VELKORA_SIM_PAUSE_S") {
        return b.env_pause_s ? number(*b.env_pause_s) : "none";
    }
    if (variable == "VELKORA_SIM_DATA") {
        return b.env_data_pattern ? "pattern" : "none";
    }
    // The last four named settings live on the board's receiver faults rather than on the sample.
    const velkora_sim::ReceiverFaults &receiver = b.env_receiver;
    if (variable == "VELKORA_SIM_RX_PHASE_DEG") {
        return receiver.phase_deg ? number(*receiver.phase_deg) : "none";
    }
    if (variable == "VELKORA_SIM_DC_COUNTS") {
        return receiver.dc_counts ? number(receiver.dc_counts->real()) + "," +
                                        number(receiver.dc_counts->imag())
                                  : "none";
    }
    if (variable == "VELKORA_SIM_IQ_IMBALANCE") {
        return receiver.imbalance ? number(receiver.imbalance->gain) + "," +
                                        number(receiver.imbalance->phase_deg)
                                  : "none";
    }
    if (variable == "VELKORA_SIM_RINGDOWN") {
        return receiver.ring_down ? number(receiver.ring_down->counts) + ":" +
                                        number(receiver.ring_down->tau_us)
                                  : "none";
    }
    // Any name not matched above falls through to the resonance lines, each written as
    // MHz:amplitude:T2 and joined by commas.
    std::string lines;
    for (const velkora_sim::Line &line : b.env_sample.lines) {
        lines += (lines.empty() ? "" : ",") + number(line.resonance_mhz) + ":" +
                 number(line.amplitude) + ":" + number(line.t2_ms);
    }
    return lines;
}

TEST_F(BoardLibrary, ReadsEachSettingAsDocumentedAndSaysWhatItRefuses)
{
    // The process id in the name keeps runs that share TempDir from writing to the same journal.
    const std::string journal_path =
        ::testing::TempDir() + "settings_journal_" + std::to_string(getpid()) + ".txt";
    setenv("VELKORA_SIM_JOURNAL", journal_path.c_str(), 1);
    // Every refusal line in the journal ends with this suffix.
    const std::string applies = "; the default applies";
    const struct {
        const char *variable, *text, *read;
        std::string refusal;  // the journal's line after kx_init's, if any
    } cases[] = {
        {"VELKORA_SIM_DECIMATION", "12", "12", ""},
        {"VELKORA_SIM_DECIMATION", "010", "10", ""},
        {"VELKORA_SIM_DECIMATION", "08", "8", ""},
        {"VELKORA_SIM_DECIMATION", "0x1F", "31", ""},
        {"VELKORA_SIM_DECIMATION", " \t-3\r\n", "-3", ""},
        {"VELKORA_SIM_DECIMATION", "-2147483648", "-2147483648", ""},
        {"VELKORA_SIM_DECIMATION", " \r\n", "none", ""},
        {"VELKORA_SIM_DECIMATION", "1.5", "none",
         "VELKORA_SIM_DECIMATION \"1.5\" refused: not a whole number in decimal or 0x hex"},
        {"VELKORA_SIM_DECIMATION", "0x", "none",
         "VELKORA_SIM_DECIMATION \"0x\" refused: not a whole number in decimal or 0x hex"},
        {"VELKORA_SIM_DECIMATION", "12 3", "none",
         "VELKORA_SIM_DECIMATION \"12 3\" refused: not a whole number in decimal or 0x hex"},
        {"VELKORA_SIM_DECIMATION", "-2147483649", "none",
         "VELKORA_SIM_DECIMATION \"-2147483649\" refused: outside -2147483648 to 4294967295"},
        {"VELKORA_SIM_STATUS", "0x80000004", "-2147483644", ""},
        {"VELKORA_SIM_STATUS", "4294967295", "-1", ""},
        {"VELKORA_SIM_STATUS", "0x100000000", "none",
         "VELKORA_SIM_STATUS \"0x100000000\" refused: outside -2147483648 to 4294967295"},
        {"VELKORA_SIM_SEED", "010", "10", ""},
        {"VELKORA_SIM_SEED", "0xffffffffffffffff\n", "18446744073709551615", ""},
        {"VELKORA_SIM_SEED", " -1", "none", "VELKORA_SIM_SEED \"-1\" refused: negative"},
        {"VELKORA_SIM_SEED", "18446744073709551616", "none",
         "VELKORA_SIM_SEED \"18446744073709551616\" refused: above 2^64-1"},
        {"VELKORA_SIM_SEED", "seven", "none",
         "VELKORA_SIM_SEED \"seven\" refused: not a whole number in decimal or 0x hex"},
        {"VELKORA_SIM_T1_MS", " 300\r\n", "300", ""},
        {"VELKORA_SIM_T1_MS", "inf", "inf", ""},
        {"VELKORA_SIM_T1_MS", "0", "none", "VELKORA_SIM_T1_MS \"0\" refused: not above 0"},
        {"VELKORA_SIM_T1_MS", "1s", "none", "VELKORA_SIM_T1_MS \"1s\" refused: not a number"},
        {"VELKORA_SIM_T1_MS", "nan", "none", "VELKORA_SIM_T1_MS \"nan\" refused: not a number"},
        {"VELKORA_SIM_SPEEDUP", "1e9\n", "1000000000", ""},
        {"VELKORA_SIM_SPEEDUP", "inf", "1",
         "VELKORA_SIM_SPEEDUP \"inf\" refused: not finite and above 0"},
        {"VELKORA_SIM_CLOCK_PPM", " -5000\n", "-5000", ""},
        {"VELKORA_SIM_CLOCK_PPM", "1e6", "1000000", ""},
        {"VELKORA_SIM_CLOCK_PPM", "-1e6", "0",
         "VELKORA_SIM_CLOCK_PPM \"-1e6\" refused: not above -1000000 and at most 1000000"},
        {"VELKORA_SIM_CLOCK_PPM", "1000001", "0",
         "VELKORA_SIM_CLOCK_PPM \"1000001\" refused: not above -1000000 and at most 1000000"},
        {"VELKORA_SIM_CLOCK_PPM", "5000ppm", "0",
         "VELKORA_SIM_CLOCK_PPM \"5000ppm\" refused: not a number"},
        {"VELKORA_SIM_NOISE", "-1", "1000",
         "VELKORA_SIM_NOISE \"-1\" refused: not finite and 0 or more"},
        {"VELKORA_SIM_PAUSE_S", " 30\n", "30", ""},
        {"VELKORA_SIM_PAUSE_S", "0", "0", ""},
        {"VELKORA_SIM_PAUSE_S", "-1", "none",
         "VELKORA_SIM_PAUSE_S \"-1\" refused: not finite and 0 or more"},
        {"VELKORA_SIM_PAUSE_S", "30s", "none", "VELKORA_SIM_PAUSE_S \"30s\" refused: not a number"},
        {"VELKORA_SIM_SHIM_HZ", " 40\n", "40", ""},
        {"VELKORA_SIM_SHIM_HZ", "-1", "0",
         "VELKORA_SIM_SHIM_HZ \"-1\" refused: not finite and 0 or more"},
        {"VELKORA_SIM_SHIM_HZ", "inf", "0",
         "VELKORA_SIM_SHIM_HZ \"inf\" refused: not finite and 0 or more"},
        {"VELKORA_SIM_B1_SPREAD", "0.25", "0.25", ""},
        {"VELKORA_SIM_B1_SPREAD", "0", "0", ""},
        {"VELKORA_SIM_B1_SPREAD", "0.3", "0", "VELKORA_SIM_B1_SPREAD \"0.3\" refused: not 0 to 0.25"},
        {"VELKORA_SIM_B1_SPREAD", "-0.1", "0",
         "VELKORA_SIM_B1_SPREAD \"-0.1\" refused: not 0 to 0.25"},
        {"VELKORA_SIM_B1_SPREAD", "10%", "0", "VELKORA_SIM_B1_SPREAD \"10%\" refused: not a number"},
        {"VELKORA_SIM_DRIFT_HZ_PER_MIN", " -2.5\r\n", "-2.5", ""},
        {"VELKORA_SIM_DRIFT_HZ_PER_MIN", "1Hz", "0",
         "VELKORA_SIM_DRIFT_HZ_PER_MIN \"1Hz\" refused: not a number"},
        {"VELKORA_SIM_DRIFT_HZ_PER_MIN", "-inf", "0",
         "VELKORA_SIM_DRIFT_HZ_PER_MIN \"-inf\" refused: not finite"},
        {"VELKORA_SIM_DATA", "pattern\r\n", "pattern", ""},
        {"VELKORA_SIM_DATA", "patterns", "none",
         "VELKORA_SIM_DATA \"patterns\" refused: the only value known is pattern"},
        {"VELKORA_SIM_RESONANCE_MHZ", "21.3:1:0", "21.305:1:20",
         "VELKORA_SIM_RESONANCE_MHZ \"21.3:1:0\" refused: line 1: no T2 above 0 ms after the "
         "second colon"},
        {"VELKORA_SIM_RESONANCE_MHZ", "21.3, 21.4;", "21.305:1:20",
         "VELKORA_SIM_RESONANCE_MHZ \"21.3, 21.4;\" refused: line 2: a comma or the end "
         "expected after MHz[:amplitude[:T2 ms]]"},
        {"VELKORA_SIM_RESONANCE_MHZ", "21.3\x01", "21.305:1:20",
         "VELKORA_SIM_RESONANCE_MHZ \"21.3\\x01\" refused: line 1: a comma or the end expected "
         "after MHz[:amplitude[:T2 ms]]"},
        {"VELKORA_SIM_RX_PHASE_DEG", " -30\n", "-30", ""},
        {"VELKORA_SIM_RX_PHASE_DEG", "0x1p5", "32", ""},
        {"VELKORA_SIM_RX_PHASE_DEG", "inf", "none",
         "VELKORA_SIM_RX_PHASE_DEG \"inf\" refused: not finite"},
        {"VELKORA_SIM_RX_PHASE_DEG", "30deg", "none",
         "VELKORA_SIM_RX_PHASE_DEG \"30deg\" refused: not a number"},
        {"VELKORA_SIM_DC_COUNTS", "500,-200", "500,-200", ""},
        {"VELKORA_SIM_DC_COUNTS", " 0x10 ,\t-1.5e2\r\n", "16,-150", ""},
        {"VELKORA_SIM_DC_COUNTS", "500", "none",
         "VELKORA_SIM_DC_COUNTS \"500\" refused: not two numbers re,im"},
        {"VELKORA_SIM_DC_COUNTS", "1,2,3", "none",
         "VELKORA_SIM_DC_COUNTS \"1,2,3\" refused: not two numbers re,im"},
        {"VELKORA_SIM_DC_COUNTS", ",5", "none",
         "VELKORA_SIM_DC_COUNTS \",5\" refused: not two numbers re,im"},
        {"VELKORA_SIM_DC_COUNTS", "1,-inf", "none",
         "VELKORA_SIM_DC_COUNTS \"1,-inf\" refused: not both finite"},
        {"VELKORA_SIM_IQ_IMBALANCE", "1.1,6", "1.1000000000000001,6", ""},
        {"VELKORA_SIM_IQ_IMBALANCE", "0.9, -89.5", "0.90000000000000002,-89.5", ""},
        {"VELKORA_SIM_IQ_IMBALANCE", "1.1", "none",
         "VELKORA_SIM_IQ_IMBALANCE \"1.1\" refused: not two numbers gain,phase_deg"},
        {"VELKORA_SIM_IQ_IMBALANCE", "1.1:6", "none",
         "VELKORA_SIM_IQ_IMBALANCE \"1.1:6\" refused: not two numbers gain,phase_deg"},
        {"VELKORA_SIM_IQ_IMBALANCE", "0,6", "none",
         "VELKORA_SIM_IQ_IMBALANCE \"0,6\" refused: not a finite gain above 0 and a phase "
         "between -90 and 90"},
        {"VELKORA_SIM_IQ_IMBALANCE", "1,90", "none",
         "VELKORA_SIM_IQ_IMBALANCE \"1,90\" refused: not a finite gain above 0 and a phase "
         "between -90 and 90"},
        {"VELKORA_SIM_RINGDOWN", "2e6:15", "2000000:15", ""},
        {"VELKORA_SIM_RINGDOWN", " -5e5 : 0.5 ", "-500000:0.5", ""},
        {"VELKORA_SIM_RINGDOWN", "2e6", "none",
         "VELKORA_SIM_RINGDOWN \"2e6\" refused: not two numbers counts:tau_us"},
        {"VELKORA_SIM_RINGDOWN", "2e6,15", "none",
         "VELKORA_SIM_RINGDOWN \"2e6,15\" refused: not two numbers counts:tau_us"},
        {"VELKORA_SIM_RINGDOWN", "2e6:0", "none",
         "VELKORA_SIM_RINGDOWN \"2e6:0\" refused: not finite counts and a finite tau above 0"},
    };
    // Each case sets one variable, clears the journal so it holds only this kx_init's lines, and
    // unsets the variable again so the next case does not inherit it.
    for (const auto &c : cases) {
        setenv(c.variable, c.text, 1);
        // If the journal were not removed, lines from earlier cases would pile up and the exact
        // comparison below would fail.
        std::remove(journal_path.c_str());
        kx_init();
        unsetenv(c.variable);
        // The cases show the rules being tested. Leading zeros are decimal ("010" is 10), and 0x
        // starts hex. Blanks and line ends around a value are trimmed, and blank-only text leaves
        // the setting unset with no refusal. Whole values above INT32_MAX wrap, so 4294967295
        // reads as -1. A refused value falls back to its default: speedup 1, clock ppm 0, noise
        // 1000, and 0 for shim, B1 spread and drift.
        EXPECT_EQ(setting_read(c.variable), c.read) << c.variable << '=' << c.text;
        std::vector<std::string> journal;
        std::ifstream in(journal_path);
        for (std::string line; std::getline(in, line);) {
            journal.push_back(line);
        }
        // A successful kx_init always journals its own return line first; a refusal, if any,
        // follows it.
        std::vector<std::string> expected = {"kx_init -> 0"};
        if (!c.refusal.empty()) {
            expected.push_back("kx_init: " + c.refusal + applies);
        }
        EXPECT_EQ(journal, expected) << c.variable << '=' << c.text;
    }

    // In debug mode the refusal goes to standard error too.
    setenv("VELKORA_SIM_SEED", "-5", 1);
    // Debug mode is turned on before this kx_init, so both the call's trace and its refusal reach
    // the captured standard error.
    kx_set_debug(1);
    ::testing::internal::CaptureStderr();
    kx_init();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kx_init -> 0\nkx_init: VELKORA_SIM_SEED \"-5\" refused: negative" + applies + "\n");
    // The journal file is removed at the end so a later run does not find a stale one.
    unsetenv("VELKORA_SIM_JOURNAL");
    std::remove(journal_path.c_str());
}

TEST_F(BoardLibrary, SaysARefusalOnStandardErrorOnceAndNamesItInTheVersionText)
{
    // The quoted value in the message is the text exactly as set, so "220ms" stays whole.
    const std::string refused = "kx_init: VELKORA_SIM_T1_MS \"220ms\" refused: not a number";
    const std::string applies = "; the default applies\n";
    // Out of debug mode, the first kx_init that reads a refused value says
    // so; polling does not repeat it.
    setenv("VELKORA_SIM_T1_MS", "220ms", 1);
    ::testing::internal::CaptureStderr();
    // The second kx_init reads the same refused value and stays silent, so standard error holds
    // only one message.
    kx_init();
    kx_init();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), refused + applies);
    // Outside debug mode the version text still records the refusal, in parentheses after the
    // usual text.
    EXPECT_STREQ(kx_get_version(),
                 "velkora-sim 1.0 (VELKORA_SIM_T1_MS \"220ms\" refused: not a number)");

    // Each new value is said once; the version names every refusal.
    setenv("VELKORA_SIM_T1_MS", "221ms", 1);
    setenv("VELKORA_SIM_IQ_IMBALANCE", "1.1", 1);
    ::testing::internal::CaptureStderr();
    // Both new refusals are said on the first kx_init, in the order shown, and none is repeated on
    // the second.
    kx_init();
    kx_init();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kx_init: VELKORA_SIM_T1_MS \"221ms\" refused: not a number" + applies +
                  "kx_init: VELKORA_SIM_IQ_IMBALANCE \"1.1\" refused: not two numbers "
                  "gain,phase_deg" + applies);
    // Refusals in the version are joined with "; " inside one pair of parentheses.
    EXPECT_STREQ(kx_get_version(),
                 "velkora-sim 1.0 (VELKORA_SIM_T1_MS \"221ms\" refused: not a number; "
                 "VELKORA_SIM_IQ_IMBALANCE \"1.1\" refused: not two numbers gain,phase_deg)");

    // A value said before is not said again; in debug mode the trace has
    // it at every kx_init.
    unsetenv("VELKORA_SIM_IQ_IMBALANCE");
    setenv("VELKORA_SIM_T1_MS", "220ms", 1);
    ::testing::internal::CaptureStderr();
    // "220ms" was said earlier, so this kx_init adds nothing to standard error.
    kx_init();
    kx_set_debug(1);
    // With debug on, the trace prints this kx_init and repeats the refusal even though it was
    // already said. The kx_set_debug call itself is traced too.
    kx_init();
    kx_set_debug(0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kx_set_debug 1 -> 0\nkx_init -> 0\n" + refused + applies);

    // VELKORA_SIM_VERSION is the whole version text.
    setenv("VELKORA_SIM_VERSION", "7.3.1 test", 1);
    kx_init();
    EXPECT_STREQ(kx_get_version(), "7.3.1 test");
    unsetenv("VELKORA_SIM_VERSION");

    // A long value shows whole on standard error, and in the version cut
    // short before a character, not inside one (the e-acute's two bytes
    // straddle the cut).
    const std::string long_value = std::string(39, '1') + "\xc3\xa9" + std::string(300, '2');
    // The first 39 bytes are '1', and the next two are the é. A cut after 40 bytes would split the
    // é, so the version keeps 39 bytes and adds "...". Standard error still shows the value whole.
    setenv("VELKORA_SIM_T1_MS", long_value.c_str(), 1);
    ::testing::internal::CaptureStderr();
    kx_init();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kx_init: VELKORA_SIM_T1_MS \"" + long_value + "\" refused: not a number" + applies);
    EXPECT_EQ(std::string(kx_get_version()), "velkora-sim 1.0 (VELKORA_SIM_T1_MS \"" +
                                                 std::string(39, '1') +
                                                 "...\" refused: not a number)");

    // Nothing refused: the version as it has always been.
    unsetenv("VELKORA_SIM_T1_MS");
    // With the variable unset, the next kx_init drops the recorded refusal, and the version
    // returns to the plain text.
    kx_init();
    EXPECT_STREQ(kx_get_version(), "velkora-sim 1.0");
}

}  // namespace
