// The simulated board at the level of its driver calls: the status word
// through a board's life, the programs it refuses to start and why, and the
// noise generator every platform must draw alike.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "board.h"
#include "line_synthesis.h"
#include "support/board_environment.h"
#include "noise.h"
#include "portable_math.h"
#include "receiver.h"
#include "receiver_faults.h"
#include "velkora.h"

namespace {

// This is one instruction as the tests use it. flow is the control code: 0 runs on, 1 ends the
// program, 2 opens a loop and 3 closes one. data is the loop's pass count for code 2 and the
// address to return to for code 3. ns is the duration.
struct Step {
    int32_t flow, data;
    double ns;
};

// Each instruction goes into the pulse program bank. All of kx_inst_vorn_shape's other arguments
// are held fixed, so only flow, data and duration vary between steps.
void write_program(const std::vector<Step> &steps)
{
    kx_start_programming(KX_BANK_PULSE_PROGRAM);
    for (const Step &s : steps) {
        kx_inst_vorn_shape(0, 1, 0, 0, 0, 0, 0, 0, 0, 0, s.flow, s.data, s.ns);
    }
    kx_stop_programming();
}

// The library takes the board's time from this control, so status and scan counts follow whatever
// value a test sets here.
void at_time(double seconds) { velkora_sim::controls().clock_seconds = seconds; }

class BoardProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        fresh_board_library();
        // Time is set to 0 before kx_init, so each test's clock starts at zero.
        at_time(0.0);
        kx_init();
    }
};

// A lead-in, a loop of two 1 us instructions run three times, an end:
// 1 us, then scans ending at 3, 5 and 7 us, then the end at 8 us.
const std::vector<Step> THREE_SCANS = {
    {0, 0, 1000}, {2, 3, 1000}, {3, 1, 1000}, {1, 0, 1000},
};

// The status word follows the labels given below: 2 means set up, 4 means running, and 1 means
// stopped or ended. kx_scan_count counts the loop passes already finished at the current time.
TEST_F(BoardProgram, StatusFollowsTheBoardThroughItsLife)
{
    const auto expect = [](int32_t status, int32_t scans, const char *when) {
        EXPECT_EQ(kx_read_status(), status) << when;
        EXPECT_EQ(kx_scan_count(0), scans) << when;
    };
    expect(2, 0, "after power-up");
    kx_stop();
    expect(1, 0, "stopped with nothing running");
    kx_set_defaults();
    expect(2, 0, "after set-up");
    write_program(THREE_SCANS);
    expect(2, 0, "programmed, not started");

    EXPECT_EQ(kx_start(), 0);
    // Closing the library leaves a started board running, as the status of 4 below confirms.
    kx_close();
    expect(4, 0, "started, library closed");
    at_time(3.5e-6);
    expect(4, 1, "in the second scan");
    at_time(7.5e-6);
    expect(4, 3, "all scans done, end instruction running");
    at_time(8.5e-6);
    expect(1, 3, "program ended");

    // kx_init followed by kx_set_defaults puts the scan count back to 0 for the next run.
    kx_init();
    kx_set_defaults();
    expect(2, 0, "set up again");
    // The restart happens at 8.5 us. At 14 us, 5.5 us have passed, so the scans ending at 3 and 5
    // us are done and the third is under way.
    kx_start();
    expect(4, 0, "restarted");
    at_time(14e-6);
    kx_stop();
    // The second stop changes nothing. Even after the clock moves to 1 s, the count stays at the 2
    // scans finished before the stop.
    kx_stop();
    at_time(1.0);
    expect(1, 2, "stopped during the third scan");
}

TEST_F(BoardProgram, RefusesAMalformedProgramAndSaysWhy)
{
    // With the first address at 40, the addresses in every message start from 40.
    velkora_sim::controls().first_address = 40;
    struct Case {
        const char *label;
        std::vector<Step> program;
        const char *why;
    } cases[] = {
        {"close without open", {{0, 0, 1}, {3, 40, 1}, {1, 0, 1}},
         "the loop closed at address 41 was never opened"},
        {"target below", {{2, 4, 1}, {3, 39, 1}, {1, 0, 1}},
         "the loop closed at address 41 goes back to address 39, outside the program"},
        {"target beyond", {{2, 4, 1}, {3, 43, 1}, {1, 0, 1}},
         "the loop closed at address 41 goes back to address 43, outside the program"},
        {"target not the opening", {{0, 0, 1}, {2, 4, 1}, {0, 0, 1}, {3, 40, 1}, {1, 0, 1}},
         "the loop closed at address 43 goes back to address 40, not to its opening at address 41"},
        {"no end", {{0, 0, 1}, {0, 0, 1}}, "no instruction ends the program"},
        {"empty", {}, "no instruction ends the program"},
        {"loop left open", {{2, 4, 1}, {0, 0, 1}}, "no instruction ends the program"},
        {"end inside a loop", {{2, 4, 1}, {1, 0, 1}},
         "the program ends at address 41 inside the loop opened at address 40"},
        {"nested", {{2, 2, 1}, {2, 2, 1}, {3, 41, 1}, {3, 40, 1}, {1, 0, 1}},
         "the loop opened at address 41 lies inside the loop opened at address 40; loops do not nest"},
        {"no passes", {{2, 0, 1}, {3, 40, 1}, {1, 0, 1}},
         "the loop opened at address 40 has 0 passes"},
        {"negative time", {{0, 0, 1}, {1, 0, -5}}, "the instruction at address 41 lasts -5 ns"},
        {"NaN time", {{1, 0, std::nan("")}}, "the instruction at address 40 lasts NaN ns"},
        {"endless time", {{1, 0, HUGE_VAL}}, "the instruction at address 40 lasts Inf ns"},
        {"unknown flow", {{7, 0, 1}, {1, 0, 1}},
         "the instruction at address 40 has the unknown flow code 7"},
    };
    // Debug mode sends the trace and the reason for each refusal to standard error, where the
    // captures below read them.
    kx_set_debug(1);
    for (const Case &c : cases) {
        kx_set_defaults();
        write_program(c.program);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(kx_start(), -1) << c.label;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  std::string("kx_start -> -1\nkx_start: program not started: ") + c.why + "\n")
            << c.label;
        // A refused start leaves the status as set up (2), not running.
        EXPECT_EQ(kx_read_status(), 2) << c.label;
    }
    kx_set_debug(0);

    // A refused program leaves the run before it going.
    write_program({{0, 0, 1000}, {2, 2, 1000}, {3, 41, 1000}, {1, 0, 1000}});
    EXPECT_EQ(kx_start(), 0);
    write_program({{0, 0, 1}});
    // The second program has no end instruction, so its start is refused.
    EXPECT_EQ(kx_start(), -1);
    at_time(3.5e-6);
    // At 3.5 us the first run is still going and has finished one scan, so the refused start did
    // not disturb it.
    EXPECT_EQ(kx_read_status(), 4);
    EXPECT_EQ(kx_scan_count(0), 1);
}

TEST_F(BoardProgram, LoopAddressesWrapWithTheInstructionCounter)
{
    // The loop opens at INT32_MAX, and its close sits at the next address, which wraps to
    // INT32_MIN. The close's target of INT32_MAX is accepted as the opening.
    velkora_sim::controls().first_address = INT32_MAX;
    write_program({{2, 5, 1000}, {3, INT32_MAX, 1000}, {1, 0, 1000}});
    EXPECT_EQ(kx_start(), 0);
    at_time(1.0);
    // By 1 s all five passes of the wrapped loop are done.
    EXPECT_EQ(kx_scan_count(0), 5);
}

TEST(BoardNoise, DrawsTheSameNumbersOnEveryPlatform)
{
    // Worked out with an independent Python transcription of splitmix64 and
    // the ziggurat, using the platform's own exp and log
    // (tests/data/make_noise_values.py). The layers are built one from the
    // other, so the last-place differences of the two logarithms grow to a
    // few parts in 10^15.
    EXPECT_EQ(velkora_sim::mix_keys(1, 2), 0xbcd9dbb49673066bULL);
    struct Case {
        uint64_t key;
        double values[4];
    } cases[] = {
        {0, {-0.04647497227696205, 1.604830020585499, 0.14947677629706196, -0.231194871866999}},
        {1, {0.07662277873973981, 0.09155775283915893, -0.35322194439177124, 0.6458576688665543}},
        {12345,
         {0.4314404995073394, -1.3374059994578467, 0.6274850928024936, -0.4555591842766183}},
    };
    for (const Case &c : cases) {
        velkora_sim::NormalStream stream(c.key);
        double values[4];
        // Each next_pair call yields two values, and the second call continues the stream from
        // where the first stopped.
        stream.next_pair(values[0], values[1]);
        stream.next_pair(values[2], values[3]);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(values[i], c.values[i], 1e-13) << c.key << " value " << i;
        }
    }

    // A long stream goes through the wedges and the tail: one value taken
    // differently would change every sum after it. The receiver's way of
    // drawing, in bulk, gives the same stream.
    velkora_sim::NormalStream stream(7);
    std::vector<double> first(50000, 0.0), second(50000, 0.0);
    // The buffers start at zero. The 50000 pairs give 100000 values for the totals below.
    stream.add_pairs(1.0, 50000, first.data(), second.data());
    double sum = 0.0, squares = 0.0, largest = 0.0;
    int beyond_tail_start = 0;
    for (std::size_t k = 0; k < first.size(); ++k) {
        for (double value : {first[k], second[k]}) {
            sum += value;
            squares += value * value;
            // The threshold is the tail start as this test names it. Exactly 23 of the 100000
            // values lie beyond it.
            beyond_tail_start += std::fabs(value) > 3.6541528853610088 ? 1 : 0;
            // The value of largest magnitude is kept with its sign, so a flipped sign would also
            // fail.
            largest = std::fabs(value) > std::fabs(largest) ? value : largest;
        }
    }
    EXPECT_NEAR(sum, -216.88964961026844, 1e-9);
    EXPECT_NEAR(squares, 100116.81838217648, 1e-8);
    EXPECT_EQ(beyond_tail_start, 23);
    EXPECT_NEAR(largest, 4.346530317116812, 1e-13);
}

TEST(BoardNoise, OwnLogarithmAgreesWithTheLibrary)
{
    // The inputs include the smallest subnormal, values near the square root of one half, the
    // double just below 1, and the extremes of the normal range.
    for (double x : {1e-300, 2.2e-16, 1e-3, 0.5, 0.70710678118654752, 0.7071067811865476, 0.9,
                     1.0 - 0x1p-53, 1.0, 1.5, 2.0, 1e300, 4.9406564584124654e-324}) {
        const double expected = std::log(x);
        // The tolerance is relative, with a 1e-300 floor, so log(1) = 0 must come out exactly 0.
        EXPECT_NEAR(velkora_sim::natural_log(x), expected, 1e-15 * std::fabs(expected) + 1e-300)
            << x;
    }
}

TEST(BoardNoise, OwnSineCosineAndExponentialAgreeWithTheLibrary)
{
    const double two_pi = 2.0 * std::acos(-1.0);
    for (double turns : {0.0, 0.1, 0.125, 0.25, 0.3, 0.5, 0.625, 0.75, 0.99, -0.2, -3.7, 1234.567,
                         -1e6 - 0.0625}) {
        double sine = 0.0, cosine = 0.0;
        velkora_sim::sin_cos_turns(turns, sine, cosine);
        // Large turns are reduced exactly here, but not in two_pi * turns.
        const double angle = two_pi * (turns - std::nearbyint(turns));
        EXPECT_NEAR(sine, std::sin(angle), 4e-16) << turns;
        EXPECT_NEAR(cosine, std::cos(angle), 4e-16) << turns;
    }
    for (double x : {-700.0, -30.5, -1.0, -0.3465, -1e-10, 0.0, 0.5, 1.0, 3.0, 700.0}) {
        EXPECT_NEAR(velkora_sim::exponential(x), std::exp(x), 4e-16 * std::exp(x)) << x;
    }
    // The exponential of -800 is too small for a double and must be exactly 0.
    EXPECT_EQ(velkora_sim::exponential(-800.0), 0.0);
}

// The two forms of each fast loop of a fetch must give the same bits.
bool same_bits(const std::vector<double> &a, const std::vector<double> &b)
{
    // memcmp compares bit patterns, so -0.0 against 0.0 or two different NaNs count as different.
    // Empty vectors skip memcmp because their data() may be null.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

class FetchLoops : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the SSE2 loops there is nothing to compare the plain loops against, so each test
        // in this suite is skipped.
        if (!velkora_sim::HAS_SSE2_LOOPS) {
            GTEST_SKIP() << "this build has the plain loops only";
        }
    }
};

TEST_F(FetchLoops, NoiseIsTheSameDrawnTwoAtATime)
{
    using velkora_sim::LoopPath;
    // Odd and even counts; the long stream passes through every kind of
    // draw: rejections inside a pair, the wedges, the tail.
    for (uint64_t key : {0ULL, 7ULL, 12345ULL, 0xffffffffffffffffULL}) {
        // The counts include 0, odd and even values, and a run long enough to pass through the
        // rarer draws.
        for (std::size_t count : {0, 1, 2, 3, 255, 256, 50001}) {
            std::vector<double> results[2][2];
            for (LoopPath path : {LoopPath::PLAIN, LoopPath::SSE2}) {
                std::vector<double> first(count), second(count);
                // The buffers are filled with nonzero values and a scale of 1234.5 is used, so
                // both paths must handle existing contents and scaling the same way.
                for (std::size_t k = 0; k < count; ++k) {
                    first[k] = 0.25 * double(k);
                    second[k] = -1e6 + double(k);
                }
                velkora_sim::NormalStream stream(key);
                stream.add_pairs(1234.5, count, first.data(), second.data(), path);
                // The stream goes on from the same place.
                double next[2];
                // One further pair is drawn and appended, which checks that both paths leave the
                // stream at the same point.
                stream.next_pair(next[0], next[1]);
                first.insert(first.end(), next, next + 2);
                // Index 0 holds the plain path's results and index 1 the SSE2 path's.
                results[path == LoopPath::SSE2][0] = first;
                results[path == LoopPath::SSE2][1] = second;
            }
            EXPECT_TRUE(same_bits(results[0][0], results[1][0])) << key << ", " << count;
            EXPECT_TRUE(same_bits(results[0][1], results[1][1])) << key << ", " << count;
        }
    }
}

TEST_F(FetchLoops, LineSamplesAreTheSameTwoLanesAtATime)
{
    using velkora_sim::LoopPath;
    const struct {
        std::complex<double> first_sample;
        double offset_hz, t2_s, width_hz;
    } lines[] = {
        {{100000.0, 0.0}, 5000.0, 0.02, 50000.0},
        {{-3.5e8, 1.25e7}, -24999.0, HUGE_VAL, 50000.0},
        {{1.0, -1.0}, 0.0, 1e-4, 1144.4},
    };
    for (const auto &line : lines) {
        const velkora_sim::LineSynthesis synthesis(line.first_sample, line.offset_hz, line.t2_s,
                                                   line.width_hz);
        // The block starts and counts vary, so each path runs with varied starting indices and
        // with lengths just below, at and above small and larger powers of two.
        for (std::size_t first : {0, 256, 16128}) {
            for (std::size_t count : {0, 1, 7, 8, 9, 255, 256}) {
                std::vector<double> real[2], imag[2];
                for (LoopPath path : {LoopPath::PLAIN, LoopPath::SSE2}) {
                    const int i = path == LoopPath::SSE2;
                    // The outputs are preset to ±0.5 so both paths must treat the existing
                    // contents alike.
                    real[i].assign(count, 0.5);
                    imag[i].assign(count, -0.5);
                    synthesis.add_block(first, count, real[i].data(), imag[i].data(), path);
                }
                EXPECT_TRUE(same_bits(real[0], real[1]) && same_bits(imag[0], imag[1]))
                    << line.offset_hz << " Hz, samples " << first << " + " << count;
            }
        }
    }
}

TEST_F(FetchLoops, RoundingTo32BitsIsTheSameTwoAtATime)
{
    using velkora_sim::LoopPath;
    // Worked out by hand: nearest, ties to even, clamped, NaN as 0.
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int32_t sample;
    } cases[] = {
        {0.0, 0},           {-0.0, 0},          {0.5, 0},
        {1.5, 2},           {2.5, 2},           {-2.5, -2},
        {-3.5, -4},         {1e6 + 0.49, 1000000}, {-7.51, -8},
        {2147483646.5, 2147483646}, {2147483647.4, INT32_MAX}, {2147483648.0, INT32_MAX},
        {-2147483648.4, INT32_MIN}, {-2147483649.0, INT32_MIN}, {1e300, INT32_MAX},
        {-1e300, INT32_MIN}, {inf, INT32_MAX}, {-inf, INT32_MIN},
        {std::nan(""), 0},  {4.9406564584124654e-324, 0},
    };
    // In both halves of a pair, and as the odd one out at the end.
    std::vector<double> values;
    std::vector<int32_t> expected;
    for (const auto &c : cases) {
        values.push_back(c.value);
        expected.push_back(c.sample);
    }
    // The first value is repeated at the end, making 21 values. Unshifted, the last one is on its
    // own; shifted by one, 20 remain and each value moves to the other half of its pair.
    values.push_back(values.front());
    expected.push_back(expected.front());
    for (int shift = 0; shift < 2; ++shift) {
        for (LoopPath path : {LoopPath::PLAIN, LoopPath::SSE2}) {
            // The outputs are preset to 12345 so that an entry left unwritten shows up as a
            // mismatch.
            std::vector<int32_t> samples(values.size() - shift, 12345);
            velkora_sim::write_saturated(values.data() + shift, samples.size(), samples.data(),
                                         path);
            EXPECT_EQ(samples, std::vector<int32_t>(expected.begin() + shift, expected.end()))
                << (path == LoopPath::SSE2 ? "SSE2" : "plain") << ", shifted by " << shift;
        }
    }
}

TEST_F(FetchLoops, ReceiverStageIsTheSameTwoAtATime)
{
    using velkora_sim::LoopPath;
    velkora_sim::ReceiverFaults imbalance, offset, both;
    imbalance.imbalance = velkora_sim::QuadratureImbalance{2.0, 0.0};
    offset.dc_counts = std::complex<double>(10.0, -3.0);
    // both starts as a copy of the imbalance, so it carries a gain of 2 and then adds its own
    // offset.
    both = imbalance;
    both.dc_counts = std::complex<double>(2.5, 0.25);
    const std::vector<double> real = {1.0, -4.0, 0.5, 3e9, 1e300, 7.25, -1e300};
    const std::vector<double> imag = {2.0, 1.5, -0.25, 1.0, 5.0, 1.5, 1e300};
    // By hand, over 2 windows: gain 2 at phase 0 doubles the second
    // channel; the offsets are 2 x (10, -3) and 2 x (2.5, 0.25); halves go
    // to even.
    const struct {
        const velkora_sim::ReceiverFaults &faults;
        std::vector<int32_t> first, second;
    } cases[] = {
        {imbalance, {1, -4, 0, INT32_MAX, INT32_MAX, 7, INT32_MIN},
         {4, 3, 0, 2, 10, 3, INT32_MAX}},
        {offset, {21, 16, 20, INT32_MAX, INT32_MAX, 27, INT32_MIN},
         {-4, -4, -6, -5, -1, -4, INT32_MAX}},
        {both, {6, 1, 6, INT32_MAX, INT32_MAX, 12, INT32_MIN},
         {4, 4, 0, 2, 10, 4, INT32_MAX}},
    };
    for (const auto &c : cases) {
        // The 2.0 is the number of windows the comment above uses, so each offset counts twice.
        const velkora_sim::ReceiverStage stage(c.faults, 2.0);
        // Six samples exercise pairs only; seven leave one sample to be handled on its own.
        for (std::size_t count : {std::size_t(6), real.size()}) {  // even and odd
            for (LoopPath path : {LoopPath::PLAIN, LoopPath::SSE2}) {
                std::vector<int32_t> first(count), second(count);
                stage.write(count, real.data(), imag.data(), first.data(), second.data(), path);
                const std::string label = path == LoopPath::SSE2 ? "SSE2" : "plain";
                EXPECT_EQ(first, std::vector<int32_t>(c.first.begin(), c.first.begin() + count))
                    << label;
                EXPECT_EQ(second,
                          std::vector<int32_t>(c.second.begin(), c.second.begin() + count))
                    << label;
            }
        }
    }
}

}  // namespace
