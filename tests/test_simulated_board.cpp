// A whole measurement on the simulated board, through the command modules
// as MATLAB loads them: ExciteAcquire starts it, BoardState follows it,
// HaltBoard stops it, FetchSamples reads the free induction decay. The
// board's clock is set by the test, never read from the wall.
#include <cmath>
#include <complex>
#include <fstream>
#include <utility>

#include "support/simulated_board_session.h"

namespace {

TEST_F(SimulatedBoardTest, NutationFollowsTheSineOfTheFlipAngle)
{
    still_sample();
    // A 10 us hard pulse at amplitude 1 turns by 90°: 5 us steps sweep two
    // whole periods in 45° steps.
    const double s45 = 70710.678118654752;  // 100000 sin 45°
    const double expected[] = {s45,     SIGNAL, s45,  0.0, -s45, -SIGNAL, -s45, 0.0,
                               s45,     SIGNAL, s45,  0.0, -s45, -SIGNAL, -s45, 0.0};
    for (int step = 1; step <= 16; ++step) {
        ExperimentInputs inputs = experiment();
        inputs.pulse_time = 5.0 * step;
        inputs.num_scans = 1;
        excite(inputs);
        at_time(1.0);
        const auto [first, second] = fetch();
        EXPECT_EQ(first[0], std::lround(expected[step - 1])) << inputs.pulse_time << " us";
        EXPECT_EQ(first[1023], first[0]) << inputs.pulse_time << " us";
        EXPECT_EQ(second[0], 0) << inputs.pulse_time << " us";
        at_time(0.0);
    }
}

TEST_F(SimulatedBoardTest, FlipAngleScalesWithAmplitudeAndTheShapeArea)
{
    still_sample();
    // The mean of the loaded sinc table, summed from the independent copy.
    std::ifstream table(TEST_DATA_DIR "/sinc_table.txt");
    double sum = 0.0;
    for (std::string line; std::getline(table, line);) {
        sum += std::strtod(line.c_str(), nullptr);
    }
    const double area = sum / 1024.0;
    ASSERT_NEAR(area, 0.1777, 0.001);  // 2 Si(3 pi) / (6 pi)

    const double pi = std::acos(-1.0);
    struct Case {
        double pulse_us;
        double amplitude;
        const char *shape;
        double expected;
    } cases[] = {
        {20, 0.5, "hard", SIGNAL},
        {10, 0.25, "hard", SIGNAL * std::sin(pi / 8)},
        {40, 0.5, "Hard", 0.0},
        {56, 1, "sinc", SIGNAL * std::sin(pi / 2 * 5.6 * area)},
        {200, 0.5, "Sinc", SIGNAL * std::sin(pi / 2 * 10 * area)},
    };
    for (const Case &c : cases) {
        ExperimentInputs inputs = experiment();
        inputs.pulse_time = c.pulse_us;
        inputs.amplitude = c.amplitude;
        inputs.shape = c.shape;
        inputs.num_scans = 1;
        excite(inputs);
        at_time(1.0);
        EXPECT_NEAR(fetch().first[0], c.expected, 1.0) << c.pulse_us << " us " << c.shape;
        at_time(0.0);
    }
}

TEST_F(SimulatedBoardTest, SignalPhaseFollowsTheTransmitPhase)
{
    still_sample();
    struct Case {
        double tx_phase;
        int32_t first, second;
    } cases[] = {
        {0, 100000, 0}, {90, 0, 100000}, {180, -100000, 0}, {270, 0, -100000}, {-90, 0, -100000},
    };
    for (const Case &c : cases) {
        ExperimentInputs inputs = experiment();
        inputs.tx_phase = c.tx_phase;
        inputs.num_scans = 1;
        excite(inputs);
        at_time(1.0);
        const auto [first, second] = fetch();
        EXPECT_EQ(first[0], c.first) << c.tx_phase;
        EXPECT_EQ(second[0], c.second) << c.tx_phase;
        at_time(0.0);
    }
}

// |DFT| of first + i second over n points; the bin of its largest value.
std::size_t spectral_peak(const std::vector<int32_t> &first, const std::vector<int32_t> &second,
                          std::size_t n)
{
    const double pi = std::acos(-1.0);
    std::vector<std::complex<double>> turns(n);
    for (std::size_t k = 0; k < n; ++k) {
        turns[k] = std::polar(1.0, -2.0 * pi * double(k) / double(n));
    }
    std::size_t peak = 0;
    double highest = -1.0;
    for (std::size_t bin = 0; bin < n; ++bin) {
        std::complex<double> sum = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            sum += std::complex<double>(first[k], second[k]) * turns[bin * k % n];
        }
        if (std::abs(sum) > highest) {
            highest = std::abs(sum);
            peak = bin;
        }
    }
    return peak;
}

TEST_F(SimulatedBoardTest, SpectrumPeaksAtTheResonanceOffsetFromTheTransmitFrequency)
{
    // 64 MHz / 1000 = 64 kHz over 1024 points: bins of 62.5 Hz. The default
    // sample (T2 20 ms) and noise stay on.
    struct Case {
        const char *resonance_mhz;
        std::size_t bin;
    } cases[] = {
        {"21.305", 80},       // +5 kHz
        {"21.295", 1024 - 80},  // -5 kHz: the upper half holds negative offsets
        {"21.3125", 200},     // +12.5 kHz
    };
    for (const Case &c : cases) {
        setenv("VELKORA_SIM_RESONANCE_MHZ", c.resonance_mhz, 1);
        ExperimentInputs inputs = experiment();
        inputs.adc_freq = 64;
        inputs.SW = 64;
        inputs.num_scans = 2;
        excite(inputs);
        at_time(1.0);
        const auto [first, second] = fetch();
        EXPECT_EQ(spectral_peak(first, second, 1024), c.bin) << c.resonance_mhz;
        at_time(0.0);
    }
}

TEST_F(SimulatedBoardTest, ReceiverSumsTheScansAndSaturates)
{
    still_sample();
    struct Case {
        const char *signal;
        double scans, tx_phase;
        int32_t first;
    } cases[] = {
        {"100000", 1, 0, 100000},
        {"100000", 3, 0, 300000},
        {"100000", 7, 180, -700000},
        {"1e9", 2, 0, 2000000000},
        {"1e9", 3, 0, INT32_MAX},
        {"1e9", 3, 180, INT32_MIN},
    };
    for (const Case &c : cases) {
        setenv("VELKORA_SIM_SIGNAL", c.signal, 1);
        ExperimentInputs inputs = experiment();
        inputs.num_points = 100;
        inputs.num_scans = c.scans;
        inputs.tx_phase = c.tx_phase;
        excite(inputs);
        at_time(1000.0);
        const auto [first, second] = fetch();
        EXPECT_EQ(first[0], c.first) << c.signal << " x " << c.scans;
        EXPECT_EQ(first[99], c.first) << c.signal << " x " << c.scans;
        // Nothing beyond the points of the experiment.
        for (std::size_t k = 100; k < first.size(); ++k) {
            ASSERT_EQ(first[k], 0) << k;
            ASSERT_EQ(second[k], 0) << k;
        }
        at_time(0.0);
    }
}

struct Spread {
    double mean, deviation, within_one;  // within_one: share inside +-1 deviation
};

Spread spread_of(const std::vector<int32_t> &first, const std::vector<int32_t> &second,
                 double expected_deviation)
{
    double sum = 0.0, squares = 0.0, within = 0.0;
    for (const auto *channel : {&first, &second}) {
        for (int32_t value : *channel) {
            sum += value;
            squares += double(value) * value;
            within += std::abs(value) < expected_deviation ? 1.0 : 0.0;
        }
    }
    const double n = 2.0 * first.size();
    return {sum / n, std::sqrt(squares / n - (sum / n) * (sum / n)), within / n};
}

TEST_F(SimulatedBoardTest, NoiseGrowsAsTheSquareRootOfTheScans)
{
    setenv("VELKORA_SIM_SIGNAL", "0", 1);
    setenv("VELKORA_SIM_NOISE", "100", 1);
    setenv("VELKORA_SIM_SEED", "42", 1);
    for (double scans : {1.0, 4.0, 100.0, 1000000.0}) {
        ExperimentInputs inputs = experiment();
        inputs.num_points = 16384;
        inputs.repetition_delay = 0;
        inputs.num_scans = scans;
        excite(inputs);
        at_time(1e9);
        const auto data = fetch();
        const double expected = 100.0 * std::sqrt(scans);
        const Spread s = spread_of(data.first, data.second, expected);
        // Over 32768 values: the deviation is good to about 0.4 %, the mean
        // to 0.006 deviations, the share within one deviation to 0.003.
        EXPECT_NEAR(s.deviation, expected, 0.02 * expected) << scans;
        EXPECT_NEAR(s.mean, 0.0, 0.03 * expected) << scans;
        EXPECT_NEAR(s.within_one, 0.6827, 0.015) << scans;

        // The sum is what it is, however late and often it is read.
        at_time(2e9);
        EXPECT_EQ(fetch(), data) << scans;
        at_time(0.0);
    }
}

// Both channels of a fetch, as one list of values.
std::vector<double> values_of(const std::pair<std::vector<int32_t>, std::vector<int32_t>> &data)
{
    std::vector<double> values(data.first.begin(), data.first.end());
    values.insert(values.end(), data.second.begin(), data.second.end());
    return values;
}

double deviation(const std::vector<double> &values)
{
    double squares = 0.0;
    for (double v : values) {
        squares += v * v;
    }
    return std::sqrt(squares / double(values.size()));
}

TEST_F(SimulatedBoardTest, EverySeededRunDrawsNoiseOfItsOwn)
{
    // Noise alone, 100 counts per scan, 16384 points of one scan per run.
    setenv("VELKORA_SIM_SIGNAL", "0", 1);
    setenv("VELKORA_SIM_NOISE", "100", 1);
    setenv("VELKORA_SIM_SEED", "42", 1);
    ExperimentInputs inputs = experiment();
    inputs.num_points = 16384;
    inputs.num_scans = 1;
    std::vector<std::vector<double>> runs;
    for (int run = 0; run < 16; ++run) {
        at_time(100.0 * run);
        excite(inputs);
        at_time(100.0 * run + 50.0);
        const auto data = fetch();
        EXPECT_EQ(fetch(), data) << "the same run read twice, run " << run;
        runs.push_back(values_of(data));
    }

    // Of 32768 independent pairs the correlation has a standard error of
    // 1 / sqrt(32768) = 0.0055.
    double product = 0.0;
    for (std::size_t k = 0; k < runs[0].size(); ++k) {
        product += runs[0][k] * runs[1][k];
    }
    const double correlation =
        product / (double(runs[0].size()) * deviation(runs[0]) * deviation(runs[1]));
    EXPECT_NEAR(correlation, 0.0, 4 * 0.0055);

    // 16 independent runs sum to sqrt(16) = 4 times the noise of one; the
    // deviation of 32768 values is good to about 0.4 %.
    std::vector<double> sum(runs[0].size(), 0.0);
    for (const auto &run : runs) {
        for (std::size_t k = 0; k < run.size(); ++k) {
            sum[k] += run[k];
        }
    }
    EXPECT_NEAR(deviation(runs[0]), 100.0, 2.0);
    EXPECT_NEAR(deviation(sum), 400.0, 8.0);
}

TEST_F(SimulatedBoardTest, TheSeedRepeatsTheSequenceOfRunsAfterLoading)
{
    // The library loaded afresh with the same seed draws the same noise
    // for the same sequence of runs; another seed draws other noise.
    const auto sequence = [this](const char *seed) {
        fresh_board_library();
        at_time(0.0);
        setenv("VELKORA_SIM_SEED", seed, 1);
        std::vector<std::vector<double>> runs;
        for (int run = 0; run < 3; ++run) {
            at_time(10.0 * run);
            excite(experiment());
            at_time(10.0 * run + 5.0);
            runs.push_back(values_of(fetch()));
        }
        return runs;
    };
    const auto first = sequence("7");
    EXPECT_NE(first[0], first[1]);
    EXPECT_EQ(sequence("7"), first);
    EXPECT_NE(sequence("8")[0], first[0]);
}

TEST_F(SimulatedBoardTest, ScanCountGrowsWithTimeAndStopsAtTheLastScan)
{
    struct Moment {
        double seconds;  // simulated time after the start
        int32_t status, scans;
    } moments[] = {
        {0.0, 4, 0},        {0.005, 4, 0},   {0.0150, 4, 1}, {0.0351, 4, 3},
        {0.040002, 4, 4},   // the four scans are done; the closing instructions are not
        {0.0401, 1, 4},     {100.0, 1, 4},
    };
    for (const char *speedup : {"1", "1000000"}) {
        setenv("VELKORA_SIM_SPEEDUP", speedup, 1);
        const double factor = std::strtod(speedup, nullptr);
        at_time(5.0);
        excite(ten_millisecond_scans(4));
        for (const Moment &m : moments) {
            at_time(5.0 + m.seconds / factor);
            EXPECT_EQ(board_state(), std::make_pair(m.status, m.scans))
                << m.seconds << " s at speed-up " << speedup;
        }
    }
}

TEST_F(SimulatedBoardTest, AWrongTimeBaseStretchesEveryDuration)
{
    // Scans of 10 ms after a 1 us lead-in, then 2 us of closing
    // instructions: each lasts 0.5 % longer at +5000 ppm, 0.5 % shorter at
    // -5000, so scan k ends at (1 us + k 10 ms) (1 + ppm / 10^6).
    struct Moment {
        const char *ppm;
        double seconds;
        int32_t status, scans;
    } moments[] = {
        {"5000", 0.010050, 4, 0},     {"5000", 0.010052, 4, 1},
        {"5000", 0.040200, 4, 3},     {"5000", 0.040202, 4, 4},
        {"5000", 0.040204, 1, 4},     {"-5000", 0.009950, 4, 0},
        {"-5000", 0.009952, 4, 1},    {"-5000", 0.039804, 1, 4},
        {" 0x1p-1\n", 0.010001003, 4, 0},  // 0.5 ppm: the first scan ends 5 ns late
    };
    for (const Moment &m : moments) {
        setenv("VELKORA_SIM_CLOCK_PPM", m.ppm, 1);
        at_time(5.0);
        excite(ten_millisecond_scans(4));
        at_time(5.0 + m.seconds);
        EXPECT_EQ(board_state(), std::make_pair(m.status, m.scans))
            << m.seconds << " s at " << m.ppm << " ppm";
    }
}

TEST_F(SimulatedBoardTest, AWrongTimeBaseShowsInThePulseAndTheRingDown)
{
    still_sample();
    setenv("VELKORA_SIM_RINGDOWN", "2e6:15", 1);
    ExperimentInputs inputs = experiment();
    inputs.num_scans = 1;
    inputs.trans_time = 15;
    const auto first_sample = [&](const char *ppm) {
        if (ppm == nullptr) {
            unsetenv("VELKORA_SIM_CLOCK_PPM");
        } else {
            setenv("VELKORA_SIM_CLOCK_PPM", ppm, 1);
        }
        at_time(0.0);
        excite(inputs);
        at_time(1.0);
        return fetch();
    };
    // Off, the data are those of a board without the setting, to the bit.
    const auto unset = first_sample(nullptr);
    EXPECT_EQ(first_sample("0"), unset);
    EXPECT_EQ(first_sample("-0"), unset);

    // The 10 us pulse lasts 10 (1 + e) us, turning by 90 (1 + e) degrees;
    // the ring-down has 15 (1 + e) us to die away at tau 15 us.
    const double pi = std::acos(-1.0);
    for (const double e : {0.1, -0.1, 0.005}) {
        const std::string ppm = std::to_string(e * 1e6);
        const double expected =
            SIGNAL * std::sin(pi / 2 * (1 + e)) + 2e6 * std::exp(-(1 + e));
        const auto [first, second] = first_sample(ppm.c_str());
        EXPECT_NEAR(first[0], expected, 1.0) << ppm << " ppm";
        // The sampling is the receiver's, not the program's: the sample still
        // stands still between points, the ring-down falls by exp(-20/15).
        EXPECT_NEAR(first[1] - SIGNAL * std::sin(pi / 2 * (1 + e)),
                    2e6 * std::exp(-(1 + e) - 20.0 / 15.0), 1.0)
            << ppm << " ppm";
    }
}

TEST_F(SimulatedBoardTest, AMillionScansFinishAtOnceAtFullSpeed)
{
    setenv("VELKORA_SIM_SPEEDUP", "1e9", 1);
    excite(ten_millisecond_scans(1000000));
    // 10^6 scans of 10 ms are 10^4 s: 10 us at this speed.
    // After 9005 s: 1 us of lead-in and 900499.9999 scans.
    at_time(9.005e-6);
    EXPECT_EQ(board_state(), std::make_pair(4, 900499));
    at_time(10.1e-6);
    EXPECT_EQ(board_state(), std::make_pair(1, 1000000));
}

TEST_F(SimulatedBoardTest, HaltBoardFreezesCountAndData)
{
    still_sample();
    excite(ten_millisecond_scans(8));
    at_time(0.025);
    EXPECT_EQ(board_state(), std::make_pair(4, 2));
    halt();
    at_time(10.0);
    EXPECT_EQ(board_state(), std::make_pair(1, 2));
    EXPECT_EQ(fetch().first[0], 200000);

    // The next experiment starts from nothing.
    at_time(20.0);
    excite(ten_millisecond_scans(8));
    EXPECT_EQ(board_state(), std::make_pair(4, 0));
    EXPECT_EQ(fetch().first[0], 0);
}

TEST_F(SimulatedBoardTest, EnvironmentStillForcesStatusCountAndData)
{
    excite(ten_millisecond_scans(8));
    at_time(0.025);
    setenv("VELKORA_SIM_STATUS", "0x80000004", 1);
    setenv("VELKORA_SIM_SCAN_COUNT", "-1", 1);
    setenv("VELKORA_SIM_DATA", "pattern", 1);
    EXPECT_EQ(board_state(), std::make_pair(-2147483644, -1));
    EXPECT_EQ(fetch().first[0], -8192);
}

TEST_F(SimulatedBoardTest, AnExperimentTheBoardCannotTimeNeverReachesIt)
{
    ExperimentInputs inputs = experiment();
    // Finite in microseconds, beyond the largest double in nanoseconds.
    inputs.pulse_time = 1e306;
    auto arrays = inputs.arrays();
    const auto result = mexhost::call(command(EXCITE_ACQUIRE_MODULE), 0, pointers(arrays));
    EXPECT_EQ(result.printed, "Error: pulse time is too large to work with board\n");
    at_time(100.0);
    EXPECT_EQ(board_state(), std::make_pair(2, 0));
}

}  // namespace
