// A magnet and a probe that are not uniform over the sample: B1 spread as a
// Gaussian over the sample, the static field spread as a Gaussian of given
// width, each part of the sample keeping its own offset. Expected values are
// worked out here from the Gaussian's closed forms and from rotations
// written out in the test, never from the board's own code.
#include <cmath>
#include <complex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/simulated_board_session.h"
#include "velkora.h"

namespace {

using Complex = std::complex<double>;

const double PI = std::acos(-1.0);

// What a Gaussian spread of the static field of full width fwhm_hz leaves
// of a coherence dephased for seconds: its characteristic function,
// exp(-2 pi^2 sigma^2 t^2) with sigma = FWHM / (2 sqrt(2 ln 2)).
double spread_factor(double fwhm_hz, double seconds)
{
    const double sigma = fwhm_hz / (2.0 * std::sqrt(2.0 * std::log(2.0)));
    return std::exp(-2.0 * PI * PI * sigma * sigma * seconds * seconds);
}

struct Vector {
    double x, y, z;
};

// Turned by angle about the unit axis n, by Rodrigues' formula.
Vector turned(const Vector &m, const Vector &n, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double dot = n.x * m.x + n.y * m.y + n.z * m.z;
    const Vector cross = {n.y * m.z - n.z * m.y, n.z * m.x - n.x * m.z, n.x * m.y - n.y * m.x};
    return {m.x * c + cross.x * s + n.x * dot * (1 - c),
            m.y * c + cross.y * s + n.y * dot * (1 - c),
            m.z * c + cross.z * s + n.z * dot * (1 - c)};
}

// A hard pulse of phase 0: the turn about (nutation, 0, offset).
Vector pulsed(const Vector &m, double nutation_hz, double offset_hz, double seconds)
{
    const double rate = std::hypot(nutation_hz, offset_hz);
    return turned(m, {nutation_hz / rate, 0.0, offset_hz / rate}, 2.0 * PI * rate * seconds);
}

// Free precession at the offset with transverse decay T2 (no T1).
Vector relaxed(const Vector &m, double offset_hz, double t2_s, double seconds)
{
    const Vector p = turned(m, {0.0, 0.0, 1.0}, 2.0 * PI * offset_hz * seconds);
    const double decay = std::exp(-seconds / t2_s);
    return {p.x * decay, p.y * decay, p.z};
}

class FieldSpread : public SimulatedBoardTest {
protected:
    // The data once every scan of the experiment is done.
    std::pair<std::vector<int32_t>, std::vector<int32_t>> fetch_when_done(
        const ExperimentInputs &inputs)
    {
        excite(inputs);
        at_time(1e6);
        auto data = fetch();
        at_time(0.0);
        return data;
    }
};

TEST_F(FieldSpread, NutationDecaysAsTheGaussianOfB1Says)
{
    // On resonance a part at B1 scale s turns by s theta: the mean of
    // sin(s theta) over s ~ N(1, rho^2) is sin(theta) exp(-(rho theta)^2 / 2).
    // Pulses of 10 us at amplitude 1 turn the mean B1 by 90°.
    still_sample();
    for (const char *spread : {"0.1", "0.25"}) {
        setenv("VELKORA_SIM_B1_SPREAD", spread, 1);
        const double rho = std::strtod(spread, nullptr);
        for (double pulse_us : {5.0, 9.0, 10.0, 20.0, 30.0, 40.0, 75.0}) {
            ExperimentInputs inputs = experiment();
            inputs.pulse_time = pulse_us;
            inputs.num_scans = 1;
            const double theta = PI / 2.0 * pulse_us / 10.0;
            const double expected =
                SIGNAL * std::sin(theta) * std::exp(-0.5 * rho * rho * theta * theta);
            const auto [first, second] = fetch_when_done(inputs);
            EXPECT_NEAR(first[0], expected, 1.0) << spread << ", " << pulse_us << " us";
            EXPECT_NEAR(second[0], 0.0, 1.0) << spread << ", " << pulse_us << " us";
        }
    }
}

TEST_F(FieldSpread, BestPulseIsShorterThanAQuarterTurnOfTheMeanB1)
{
    // sin(theta) exp(-(rho theta)^2 / 2) peaks where theta tan(theta) rho^2
    // = 1: for rho 0.25 at 1.4744 rad (found by bisection here), 9.39 us.
    still_sample();
    setenv("VELKORA_SIM_B1_SPREAD", "0.25", 1);
    double low = 1.0, high = PI / 2.0;
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (low + high);
        (mid * std::tan(mid) * 0.0625 < 1.0 ? low : high) = mid;
    }
    const double best_us = low / (PI / 2.0) * 10.0;
    std::vector<int32_t> reads;
    for (double pulse_us : {best_us - 0.3, best_us, best_us + 0.3, 10.0}) {
        ExperimentInputs inputs = experiment();
        inputs.pulse_time = pulse_us;
        inputs.num_scans = 1;
        reads.push_back(fetch_when_done(inputs).first[0]);
    }
    EXPECT_GT(reads[1], reads[0]);
    EXPECT_GT(reads[1], reads[2]);
    EXPECT_GT(reads[1], reads[3]);  // the quarter turn of the mean B1 reads less
}

TEST_F(FieldSpread, FreeInductionDecayGetsTheGaussianEnvelope)
{
    // A strong 1 us 90° pulse (nutation 250 kHz) on a line 5 kHz off with
    // T2 100 ms, read from 20 us after it at 50 kHz: each sample is the
    // uniform sample's times exp(-(pi FWHM t)^2 / (4 ln 2)), t from the
    // end of the pulse. The first point, the spectrum's integral, is kept.
    setenv("VELKORA_SIM_RESONANCE_MHZ", "21.305:1:100", 1);
    setenv("VELKORA_SIM_B1_90_US", "1", 1);
    setenv("VELKORA_SIM_NOISE", "0", 1);
    const double offset_hz = 5000.0, nutation_hz = 250000.0;
    const Vector m = pulsed({0.0, 0.0, 1.0}, nutation_hz, offset_hz, 1e-6);
    for (const char *fwhm : {"40", "400"}) {
        setenv("VELKORA_SIM_SHIM_HZ", fwhm, 1);
        ExperimentInputs inputs = experiment();
        inputs.num_scans = 3;
        inputs.pulse_time = 1;
        inputs.trans_time = 20;
        inputs.num_points = 2048;
        const auto [first, second] = fetch_when_done(inputs);
        for (std::size_t k : {0, 1, 50, 250, 500, 1000, 2047}) {
            const double t = 20e-6 + double(k) / 50000.0;
            const Vector now = relaxed(m, offset_hz, 0.1, t);
            const Complex expected = 3.0 * SIGNAL * Complex(-now.y, now.x) *
                                     spread_factor(std::strtod(fwhm, nullptr), t);
            EXPECT_NEAR(first[k], expected.real(), 1.0) << fwhm << " Hz, sample " << k;
            EXPECT_NEAR(second[k], expected.imag(), 1.0) << fwhm << " Hz, sample " << k;
        }
    }
}

// Writes and starts a program over what ExciteAcquire set up: steps of
// (transmit, acquire, flow, duration in ns).
void start_program(const std::vector<std::tuple<int, int, int, double>> &steps)
{
    kx_init();
    kx_start_programming(KX_BANK_PULSE_PROGRAM);
    for (const auto &[transmit, acquire, flow, ns] : steps) {
        kx_inst_vorn_shape(0, 1, 0, 0, transmit, 0, 0, 0, 0, acquire ? 2 : 0, flow, 0, ns);
    }
    kx_stop_programming();
    ASSERT_EQ(kx_start(), 0);
}

TEST_F(FieldSpread, HahnEchoTopsDecayWithT2NotT2Star)
{
    // 90° - tau - 180° - window opened 5 ms before the echo, on a line on
    // resonance with T2 100 ms and a 40 Hz spread (T2* about 8 ms); pulses
    // of 100 and 200 ns (B1_90_US 0.1). The truth: the spread's average over
    // parts 0.5 Hz apart out to 8 standard deviations, each turned by the
    // pulses about its own effective field and precessing at its offset.
    setenv("VELKORA_SIM_RESONANCE_MHZ", "21.3:1:100", 1);
    setenv("VELKORA_SIM_B1_90_US", "0.1", 1);
    setenv("VELKORA_SIM_NOISE", "0", 1);
    setenv("VELKORA_SIM_SHIM_HZ", "40", 1);
    const double sigma = 40.0 / (2.0 * std::sqrt(2.0 * std::log(2.0)));
    const double nutation_hz = 2.5e6, t2_s = 0.1, early_s = 0.005, width_hz = 50000.0;
    const auto echo_read = [&](double tau_s, double t_s) {
        Complex sum = 0.0;
        double weights = 0.0;
        for (double d = -8.0 * sigma; d <= 8.0 * sigma; d += 0.5) {
            const double weight = std::exp(-0.5 * d * d / (sigma * sigma));
            Vector m = pulsed({0.0, 0.0, 1.0}, nutation_hz, d, 100e-9);
            m = relaxed(m, d, t2_s, tau_s);
            m = pulsed(m, nutation_hz, d, 200e-9);
            m = relaxed(m, d, t2_s, tau_s - early_s + t_s);
            sum += weight * Complex(-m.y, m.x);
            weights += weight;
        }
        return SIGNAL * sum / weights;
    };
    for (double tau_s : {0.01, 0.02, 0.05}) {
        fresh_board_library();
        setenv("VELKORA_SIM_RESONANCE_MHZ", "21.3:1:100", 1);
        setenv("VELKORA_SIM_B1_90_US", "0.1", 1);
        setenv("VELKORA_SIM_NOISE", "0", 1);
        setenv("VELKORA_SIM_SHIM_HZ", "40", 1);
        ExperimentInputs inputs = experiment();
        inputs.num_scans = 1;
        inputs.SW = 50;
        excite(inputs);
        start_program({{0, 0, 0, 1000.0},
                       {1, 0, 0, 100.0},
                       {0, 0, 0, tau_s * 1e9},
                       {1, 0, 0, 200.0},
                       {0, 0, 0, (tau_s - early_s) * 1e9},
                       {0, 1, 0, 1024 / width_hz * 1e9},
                       {0, 0, 1, 1000.0}});
        at_time(1e6);
        const auto [first, second] = fetch();
        at_time(0.0);
        // The top, 250 samples in, reads -SIGNAL e^(-2 tau / T2).
        EXPECT_NEAR(first[250], -SIGNAL * std::exp(-2.0 * tau_s / t2_s), 1.0) << tau_s;
        for (std::size_t k : {0, 100, 200, 250, 300, 500, 1000}) {
            const Complex expected = echo_read(tau_s, double(k) / width_hz);
            EXPECT_NEAR(first[k], expected.real(), 1.0) << "tau " << tau_s << ", sample " << k;
            EXPECT_NEAR(second[k], expected.imag(), 1.0) << "tau " << tau_s << ", sample " << k;
        }
    }
}

TEST_F(FieldSpread, ScansSumAsTheMagnetisationRecoversWithT1)
{
    // As on a uniform field: 90° scans of 10 ms, T2 0.2 ms, read 20 us
    // after the pulse: 1000 e^(-0.1) (1 + (n - 1)(1 - e^(-9.99 ms / T1)))
    // counts, times the spread's factor for the 20 us, also beyond the
    // scans followed one by one.
    setenv("VELKORA_SIM_RESONANCE_MHZ", "21.3", 1);
    setenv("VELKORA_SIM_T2_MS", "0.2", 1);
    setenv("VELKORA_SIM_NOISE", "0", 1);
    setenv("VELKORA_SIM_SIGNAL", "1000", 1);
    setenv("VELKORA_SIM_SHIM_HZ", "400", 1);
    for (const char *t1 : {"5", "100"}) {
        setenv("VELKORA_SIM_T1_MS", t1, 1);
        for (double scans : {1.0, 3.0, 40.0, 1000000.0}) {
            fresh_board_library();
            setenv("VELKORA_SIM_RESONANCE_MHZ", "21.3", 1);
            setenv("VELKORA_SIM_T2_MS", "0.2", 1);
            setenv("VELKORA_SIM_NOISE", "0", 1);
            setenv("VELKORA_SIM_SIGNAL", "1000", 1);
            setenv("VELKORA_SIM_SHIM_HZ", "400", 1);
            setenv("VELKORA_SIM_T1_MS", t1, 1);
            const double recovered = 1.0 - std::exp(-9.99 / std::strtod(t1, nullptr));
            const double expected = 1000.0 * std::exp(-0.1) * spread_factor(400.0, 20e-6) *
                                    (1.0 + (scans - 1.0) * recovered);
            const auto [first, second] = fetch_when_done(ten_millisecond_scans(scans));
            EXPECT_NEAR(first[0], expected, 1.0) << "T1 " << t1 << " ms, " << scans << " scans";
        }
    }
}

TEST_F(FieldSpread, DriftMovesTheLinesWithTheBoardsTime)
{
    // 60 Hz a minute is 1 Hz a second of the board's time. A first one-scan
    // run at 0 lasts 10.003 ms of board time; the next finds the line, on
    // resonance when still, where it stands halfway through its program,
    // 5.0015 ms after its start. The pause between them is the host's
    // (measured times the speed-up), or VELKORA_SIM_PAUSE_S after a run
    // that ran to its end whatever the host's clock says; after a run
    // stopped at 5 ms of the host's clock, the host's again. Read from the
    // turn of the FID from sample 0 to 63 at 64 kHz, T2 infinite.
    const struct {
        const char *speedup;
        const char *pause_s;  // nullptr: not set
        bool stop_first;
        double second_run_s;   // on the host's clock
        double expected_hz;
    } cases[] = {
        {"1", nullptr, false, 30.0, 30.0 + 0.0050015},
        {"10", nullptr, false, 3.0, 30.0 + 0.0050015},
        {"1", "30", false, 0.5, 0.010003 + 30.0 + 0.0050015},
        {"10", "30", false, 7.0, 0.010003 + 30.0 + 0.0050015},
        {"1", "0", false, 20.0, 0.010003 + 0.0050015},
        {"1", "30", true, 2.0, 2.0 + 0.0050015},
    };
    for (const auto &c : cases) {
        fresh_board_library();
        still_sample();
        setenv("VELKORA_SIM_DRIFT_HZ_PER_MIN", "60", 1);
        setenv("VELKORA_SIM_SPEEDUP", c.speedup, 1);
        if (c.pause_s != nullptr) {
            setenv("VELKORA_SIM_PAUSE_S", c.pause_s, 1);
        } else {
            unsetenv("VELKORA_SIM_PAUSE_S");
        }
        at_time(0.0);
        excite(ten_millisecond_scans(1));
        if (c.stop_first) {
            at_time(0.005);
            kx_stop();
        }
        at_time(c.second_run_s);
        excite(ten_millisecond_scans(1));
        at_time(c.second_run_s + 1.0);
        const auto [first, second] = fetch();
        unsetenv("VELKORA_SIM_PAUSE_S");
        const Complex start(first[0], second[0]), end(first[63], second[63]);
        const double turned = std::arg(end / start);
        const double offset_hz = turned / (2.0 * PI * 63.0 / 64000.0);
        const std::string name = std::string("speed-up ") + c.speedup + ", pause " +
                                 (c.pause_s != nullptr ? c.pause_s : "host") +
                                 (c.stop_first ? ", first run stopped" : "");
        EXPECT_NEAR(offset_hz, c.expected_hz, 0.01) << name;
        EXPECT_NEAR(std::abs(start), SIGNAL, 1.0) << name;
    }
}

}  // namespace
