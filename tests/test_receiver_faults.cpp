// The receiver as imperfect as a real one, through the commands: its own
// phase, a DC offset, a quadrature imbalance, the probe's ring-down, and
// what phase cycling cancels of them. Expected values are worked out here
// from the receiver's model or come from tests/data/receiver_figures.py.
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "support/simulated_board_session.h"

namespace {

using Complex = std::complex<double>;

const double PI = std::acos(-1.0);

// 1024 points at 50 kHz: bins of 48.828125 Hz. A line 100 bins above SF
// fills whole turns of the window; its image lies at bin -100.
const int POINTS = 1024;
const int LINE_BIN = 100;
const double BIN_HZ = 50000.0 / POINTS;

class ReceiverFaults : public SimulatedBoardTest {
protected:
    // A line that does not decay, LINE_BIN bins above the experiment's SF.
    static void line_on_bin()
    {
        char mhz[32];
        std::snprintf(mhz, sizeof mhz, "%.10f", 21.3 + LINE_BIN * BIN_HZ * 1e-6);
        setenv("VELKORA_SIM_RESONANCE_MHZ", mhz, 1);
        setenv("VELKORA_SIM_T2_MS", "inf", 1);
    }

    static ExperimentInputs scans(double count, double tx_phase = 0)
    {
        ExperimentInputs inputs = experiment();
        inputs.num_points = POINTS;
        inputs.num_scans = count;
        inputs.tx_phase = tx_phase;
        inputs.trans_time = 20;
        return inputs;
    }

    // first + i second, once every scan is done.
    std::vector<Complex> fid(const ExperimentInputs &inputs)
    {
        excite(inputs);
        at_time(1e6);
        const auto [first, second] = fetch();
        at_time(0.0);
        std::vector<Complex> data;
        for (int k = 0; k < POINTS; ++k) {
            data.emplace_back(first.at(k), second.at(k));
        }
        return data;
    }

    // The same experiment on a board fresh from power-up, with the setting
    // given or without it: the same seeded noise, the same sample.
    std::vector<Complex> fid_on_fresh_board(const ExperimentInputs &inputs, const char *name,
                                            const char *value)
    {
        velkora_sim::reset_board();
        at_time(0.0);
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
        return fid(inputs);
    }

    // X(f) = sum of x(k) e^(-2 pi i bin k / N), as MATLAB's FFT gives it.
    static Complex bin(const std::vector<Complex> &x, int which)
    {
        Complex sum = 0.0;
        for (std::size_t k = 0; k < x.size(); ++k) {
            sum += x[k] * std::polar(1.0, -2.0 * PI * which * double(k) / double(x.size()));
        }
        return sum;
    }
};

TEST_F(ReceiverFaults, ReceiverPhaseTurnsTheSignal)
{
    // A still line on resonance reads SIGNAL at the transmit phase; the
    // receiver turns it on by its own phase.
    still_sample();
    const struct {
        const char *rx_phase;
        double tx_phase, degrees;
    } cases[] = {{"30", 0, 30}, {"-100", 90, -10}, {"0x1p6", 180, 244}};
    for (const auto &c : cases) {
        setenv("VELKORA_SIM_RX_PHASE_DEG", c.rx_phase, 1);
        const Complex got = fid(scans(1, c.tx_phase)).at(5);
        const Complex expected = std::polar(SIGNAL, c.degrees * PI / 180.0);
        EXPECT_NEAR(std::abs(got), SIGNAL, 1.0) << c.rx_phase;
        EXPECT_LT(std::abs(std::arg(got / expected)) * 180.0 / PI, 1.0) << c.rx_phase;
    }
}

TEST_F(ReceiverFaults, DcOffsetIsAddedOncePerScanToEverySample)
{
    setenv("VELKORA_SIM_SEED", "7", 1);
    const ExperimentInputs eight = scans(8);
    const std::vector<Complex> clean = fid_on_fresh_board(eight, "VELKORA_SIM_DC_COUNTS", nullptr);
    const std::vector<Complex> offset =
        fid_on_fresh_board(eight, "VELKORA_SIM_DC_COUNTS", "500,-200");
    for (int k = 0; k < POINTS; ++k) {
        EXPECT_NEAR(offset[k].real() - clean[k].real(), 8 * 500.0, 1.0) << k;
        EXPECT_NEAR(offset[k].imag() - clean[k].imag(), 8 * -200.0, 1.0) << k;
    }

    // A noise run (amplitude 0) measures it as the mean of each channel:
    // 8 x (500, -200), within 5 sigma of the noise of the mean, 1000 x
    // sqrt(8 / 1024) = 88 counts. No pulse power, no ring-down either.
    setenv("VELKORA_SIM_RINGDOWN", "2e6:15", 1);
    ExperimentInputs noise_run = eight;
    noise_run.amplitude = 0;
    Complex mean = 0.0;
    for (const Complex &value : fid(noise_run)) {
        mean += value / double(POINTS);
    }
    EXPECT_NEAR(mean.real(), 4000.0, 5 * 88.0);
    EXPECT_NEAR(mean.imag(), -1600.0, 5 * 88.0);
}

TEST_F(ReceiverFaults, QuadratureImbalanceMakesAnImageAtMinusTheOffset)
{
    // Gain 1.1, 6°: image / line = |1 - 1.1 e^(i 6°)| / |1 + 1.1 e^(i 6°)|
    // = 0.0708 (receiver_figures.py), the line itself read at 1.0486.
    line_on_bin();
    setenv("VELKORA_SIM_NOISE", "0", 1);
    setenv("VELKORA_SIM_IQ_IMBALANCE", "1.1,6", 1);
    const std::vector<Complex> data = fid(scans(1));
    const double line = std::abs(bin(data, LINE_BIN)), image = std::abs(bin(data, -LINE_BIN));
    EXPECT_NEAR(image / line, 0.0708, 0.0005);
    // The 10 us pulse excites all but 3e-5 of the line 4.9 kHz off.
    EXPECT_NEAR(line / (POINTS * SIGNAL), 1.0486, 0.001);

    // The second channel reads g Im(e^(i phi) s): of a still line on
    // resonance, read s = SIGNAL at phase 0 and i SIGNAL at 90, it reads
    // 1.1 sin 6° and 1.1 cos 6° of SIGNAL; the first channel is as it was.
    still_sample();
    const Complex at_0 = fid(scans(1, 0)).at(3), at_90 = fid(scans(1, 90)).at(3);
    EXPECT_NEAR(at_0.real(), SIGNAL, 1.0);
    EXPECT_NEAR(at_0.imag(), 1.1 * std::sin(6 * PI / 180) * SIGNAL, 1.0);
    EXPECT_NEAR(at_90.real(), 0.0, 1.0);
    EXPECT_NEAR(at_90.imag(), 1.1 * std::cos(6 * PI / 180) * SIGNAL, 1.0);

    // Without the imbalance there is no image to speak of.
    line_on_bin();
    unsetenv("VELKORA_SIM_IQ_IMBALANCE");
    const std::vector<Complex> balanced = fid(scans(1));
    EXPECT_LT(std::abs(bin(balanced, -LINE_BIN)), 1e-5 * std::abs(bin(balanced, LINE_BIN)));
}

TEST_F(ReceiverFaults, RingDownFillsTheFirstPointsAfterAShortTransientTime)
{
    // 2e6 counts, 15 us: 1.027e6 left 10 us after the pulse, 2.707e5 at the
    // next sample 20 us later, 0.004 after 300 us (receiver_figures.py). It
    // rings at the transmit phase and adds up with the scans.
    setenv("VELKORA_SIM_NOISE", "0", 1);
    const struct {
        double trans_time, tx_phase, scans;
        Complex first, second;  // what the ring-down adds to points 0 and 1
    } cases[] = {
        {10, 0, 1, {1.0268e6, 0}, {2.7067e5, 0}},
        {10, 90, 1, {0, 1.0268e6}, {0, 2.7067e5}},
        {10, 180, 4, {-4 * 1.0268e6, 0}, {-4 * 2.7067e5, 0}},
        {300, 0, 1, {0, 0}, {0, 0}},
    };
    for (const auto &c : cases) {
        ExperimentInputs inputs = scans(c.scans, c.tx_phase);
        inputs.trans_time = c.trans_time;
        const std::vector<Complex> quiet = fid_on_fresh_board(inputs, "VELKORA_SIM_RINGDOWN", nullptr);
        const std::vector<Complex> ringing =
            fid_on_fresh_board(inputs, "VELKORA_SIM_RINGDOWN", "2e6:15");
        const std::string label = std::to_string(c.trans_time) + " us, " +
                                  std::to_string(c.tx_phase) + " degrees";
        const Complex added0 = ringing[0] - quiet[0], added1 = ringing[1] - quiet[1];
        EXPECT_LE(std::abs(added0 - c.first), 1e-4 * std::abs(c.first) + 1.5) << label;
        EXPECT_LE(std::abs(added1 - c.second), 1e-4 * std::abs(c.second) + 1.5) << label;
        if (c.trans_time == 10) {
            EXPECT_GT(std::abs(ringing[0]), 5 * std::abs(quiet[0])) << label;  // it dominates
        } else {
            EXPECT_LT(std::abs(added0), 0.01 * std::abs(quiet[0])) << label;
        }
    }
}

// Runs of tx_phase 0, 90, 180 and 270 (or 0 and 180), each FID turned back
// by its phase and summed, as a user cycles phases: with every fault set,
// the line adds up; DC cancels with 2 steps and 4; the image only with 4.
class PhaseCycling : public ReceiverFaults {
protected:
    void SetUp() override
    {
        ReceiverFaults::SetUp();
        line_on_bin();
        setenv("VELKORA_SIM_SEED", "11", 1);
        setenv("VELKORA_SIM_RX_PHASE_DEG", "30", 1);
        setenv("VELKORA_SIM_DC_COUNTS", "5000,-2000", 1);
        setenv("VELKORA_SIM_IQ_IMBALANCE", "1.1,6", 1);
        // A ring-down small against the noise of a bin: it follows the
        // transmit phase, so cycling keeps it as it keeps the line.
        setenv("VELKORA_SIM_RINGDOWN", "2e4:15", 1);
    }

    std::vector<Complex> cycled(const std::vector<double> &phases)
    {
        std::vector<Complex> sum(POINTS, 0.0);
        for (double phase : phases) {
            const std::vector<Complex> run = fid(scans(1, phase));
            const Complex back = std::polar(1.0, -phase * PI / 180.0);
            for (int k = 0; k < POINTS; ++k) {
                sum[k] += run[k] * back;
            }
        }
        return sum;
    }

    // The mean over the second half, where the ring-down is long gone and
    // the line and its image fill whole turns: the DC left.
    static Complex late_mean(const std::vector<Complex> &x)
    {
        Complex mean = 0.0;
        for (int k = POINTS / 2; k < POINTS; ++k) {
            mean += x[k] / double(POINTS / 2);
        }
        return mean;
    }

    // Per run: the line 1.0486 x SIGNAL, its image 0.0708 of that, DC
    // |5000 - 2000i| = 5385; noise 1000 in the first channel and, through
    // the imbalance, 1100 in the second: a variance of 2.21e6 per sample.
    const double line_per_run = 1.0486 * SIGNAL * POINTS;
    const double image_per_run = 0.0708 * line_per_run;
    const double dc_per_run = 5385.0;
};

TEST_F(PhaseCycling, FourStepsCancelDcAndTheImage)
{
    const std::vector<Complex> sum = cycled({0, 90, 180, 270});
    // Noise of 4 runs: over a bin of 1024 points sqrt(4 x 2.21e6 x 1024)
    // = 9.5e4, over the mean of 512 points sqrt(4 x 2.21e6 / 512) = 131.
    EXPECT_NEAR(std::abs(bin(sum, LINE_BIN)), 4 * line_per_run, 0.005 * 4 * line_per_run);
    EXPECT_LT(std::abs(bin(sum, -LINE_BIN)), 5 * 9.5e4);
    EXPECT_LT(std::abs(late_mean(sum)), 5 * 131.0);
}

TEST_F(PhaseCycling, TwoStepsCancelDcButNotTheImage)
{
    const std::vector<Complex> sum = cycled({0, 180});
    // Noise of 2 runs: 6.7e4 over a bin, 93 over the mean of 512 points.
    EXPECT_NEAR(std::abs(bin(sum, LINE_BIN)), 2 * line_per_run, 0.005 * 2 * line_per_run);
    EXPECT_NEAR(std::abs(bin(sum, -LINE_BIN)), 2 * image_per_run, 5 * 6.7e4);
    EXPECT_LT(std::abs(late_mean(sum)), 5 * 93.0);

    // Not turned back, the same two runs keep their DC and lose the line.
    std::vector<Complex> plain(POINTS, 0.0);
    for (double phase : {0.0, 180.0}) {
        const std::vector<Complex> run = fid(scans(1, phase));
        for (int k = 0; k < POINTS; ++k) {
            plain[k] += run[k];
        }
    }
    EXPECT_NEAR(std::abs(late_mean(plain)), 2 * dc_per_run, 5 * 93.0);
    EXPECT_LT(std::abs(bin(plain, LINE_BIN)), 0.01 * line_per_run);
}

}  // namespace
