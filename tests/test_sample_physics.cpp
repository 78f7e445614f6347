// The sample as the simulated board answers for it: excitation by the
// Bloch equations off resonance, T1 between scans, several lines, the
// receiver's passband, and the magnetisation one run leaves to the next.
// Expected values come from rotations written out here or from a Python
// computation stored with a note of how it was made.
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/simulated_board_session.h"
#include "velkora.h"

namespace {

using Complex = std::complex<double>;

const double PI = std::acos(-1.0);

// A hard pulse of nutation rate nutation_hz (turns per second) at phase 0,
// offset_hz off resonance, for seconds, from equilibrium: the turn about
// the effective field n = (nutation, 0, offset) / rate by angle, written
// with Rodrigues' formula, M = z cos a + (n x z) sin a + n (n . z)(1 - cos a).
// Returns what the receiver reads of M: -My + i Mx.
Complex hard_pulse_reading(double nutation_hz, double offset_hz, double seconds)
{
    const double rate = std::hypot(nutation_hz, offset_hz);
    const double nx = nutation_hz / rate, nz = offset_hz / rate;
    const double angle = 2.0 * PI * rate * seconds;
    const double mx = nx * nz * (1.0 - std::cos(angle));
    const double my = -nx * std::sin(angle);
    return {-my, mx};
}

// The reading t seconds after the pulse: turned by the offset, decayed.
Complex evolved(Complex reading, double offset_hz, double t2_s, double seconds)
{
    return reading * std::polar(std::exp(-seconds / t2_s), 2.0 * PI * offset_hz * seconds);
}

class SamplePhysics : public SimulatedBoardTest {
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

    Complex sample(const ExperimentInputs &inputs, std::size_t k)
    {
        const auto [first, second] = fetch_when_done(inputs);
        return {double(first.at(k)), double(second.at(k))};
    }

    // One scan of a 1 us pulse with B1_90_US 1 (nutation 250 kHz, strong
    // against every offset here), read from 20 us after it, without noise.
    static ExperimentInputs strong_pulse_scan()
    {
        setenv("VELKORA_SIM_B1_90_US", "1", 1);
        setenv("VELKORA_SIM_NOISE", "0", 1);
        ExperimentInputs inputs = experiment();
        inputs.num_scans = 1;
        inputs.pulse_time = 1;
        inputs.trans_time = 20;
        return inputs;
    }

    // Puts the line offset_khz from the experiment's 21.3 MHz; returns the
    // offset, in Hz, of the frequency as written.
    static double resonance(double offset_khz)
    {
        const std::string mhz = std::to_string(21.3 + offset_khz / 1000.0);
        setenv("VELKORA_SIM_RESONANCE_MHZ", mhz.c_str(), 1);
        return (std::strtod(mhz.c_str(), nullptr) - 21.3) * 1e6;
    }
};

TEST_F(SamplePhysics, HardPulseExcitesLessOffResonance)
{
    // 10 us at amplitude 1 is 90° on resonance: nutation 25 kHz. At 50 kHz
    // spectral width every offset here lies in the flat passband.
    setenv("VELKORA_SIM_T2_MS", "inf", 1);
    setenv("VELKORA_SIM_NOISE", "0", 1);
    for (double offset_khz : {0.0, 5.0, -5.0, 12.5, 20.0}) {
        const double offset_hz = resonance(offset_khz);
        ExperimentInputs inputs = experiment();
        inputs.num_scans = 1;
        inputs.trans_time = 20;
        const Complex expected =
            SIGNAL * evolved(hard_pulse_reading(25000.0, offset_hz, 10e-6), offset_hz,
                             HUGE_VAL, 20e-6);
        const Complex got = sample(inputs, 0);
        EXPECT_NEAR(got.real(), expected.real(), 1.0) << offset_khz << " kHz";
        EXPECT_NEAR(got.imag(), expected.imag(), 1.0) << offset_khz << " kHz";
    }
}

TEST_F(SamplePhysics, SincPulseExcitesABandOfAboutThreeKilohertz)
{
    // Transverse magnetisation after the 1 ms sinc pulse of ExciteAcquire at
    // amplitude 0.0625 with B1_90_US 11.11, from tests/data/make_sinc_profile.py.
    const struct {
        double offset_hz, transverse;
    } profile[] = {
        {0, 0.9999998471497591},      {1000, 0.9763877330813406},   {-1500, 0.9949458007018918},
        {2000, 0.9999405155884858},   {2500, 0.9215183089754297},   {3500, 0.039698454341033015},
        {4000, 0.15829659238570082},  {6000, 0.037785292590875784},
    };
    setenv("VELKORA_SIM_T2_MS", "inf", 1);
    setenv("VELKORA_SIM_NOISE", "0", 1);
    setenv("VELKORA_SIM_B1_90_US", "11.11", 1);
    for (const auto &point : profile) {
        resonance(point.offset_hz / 1000.0);
        ExperimentInputs inputs = experiment();
        inputs.num_scans = 1;
        inputs.pulse_time = 1000;
        inputs.amplitude = 0.0625;
        inputs.shape = "sinc";
        EXPECT_NEAR(std::abs(sample(inputs, 0)), SIGNAL * point.transverse, 2.0)
            << point.offset_hz << " Hz";
    }
}

TEST_F(SamplePhysics, ScansSumAsTheMagnetisationRecoversWithT1)
{
    // 90° scans of 10 ms: z recovers over the 9.99 ms between pulses to
    // 1 - e^(-gap/T1); T2 of 0.2 ms leaves nothing transverse by the next
    // pulse, and e^(-0.1) of the signal when the window opens 20 us after
    // the pulse.
    setenv("VELKORA_SIM_RESONANCE_MHZ", "21.3", 1);
    setenv("VELKORA_SIM_T2_MS", "0.2", 1);
    setenv("VELKORA_SIM_NOISE", "0", 1);
    setenv("VELKORA_SIM_SIGNAL", "1000", 1);
    const double gap_ms = 9.99;
    for (const char *t1 : {"5", "100", "inf"}) {
        setenv("VELKORA_SIM_T1_MS", t1, 1);
        for (double scans : {1.0, 3.0, 1000000.0}) {
            const double recovered = 1.0 - std::exp(-gap_ms / std::strtod(t1, nullptr));
            const double expected =
                1000.0 * std::exp(-0.1) * (1.0 + (scans - 1.0) * recovered);
            EXPECT_NEAR(sample(ten_millisecond_scans(scans), 0).real(), expected, 1.0)
                << "T1 " << t1 << " ms, " << scans << " scans";
        }
    }
}

TEST_F(SamplePhysics, EachLineHasItsOffsetAmplitudeAndDecay)
{
    // +5 kHz at 1 with T2 50 ms and -4 kHz at 0.5 with T2 20 ms; 64 kHz
    // sampling.
    setenv("VELKORA_SIM_RESONANCE_MHZ", "21.305:1:50, 21.296:0.5:20", 1);
    ExperimentInputs inputs = strong_pulse_scan();
    inputs.adc_freq = 64;
    inputs.SW = 64;
    const struct {
        double offset_hz, amplitude, t2_s;
    } lines[] = {{(21.305 - 21.3) * 1e6, 1.0, 0.05}, {(21.296 - 21.3) * 1e6, 0.5, 0.02}};
    const auto [first, second] = fetch_when_done(inputs);
    for (std::size_t k : {0, 1, 7, 100, 1023}) {
        Complex expected = 0.0;
        for (const auto &line : lines) {
            const Complex read = hard_pulse_reading(250000.0, line.offset_hz, 1e-6);
            expected += SIGNAL * line.amplitude *
                        evolved(read, line.offset_hz, line.t2_s, 20e-6 + double(k) / 64000.0);
        }
        EXPECT_NEAR(first[k], expected.real(), 1.0) << "sample " << k;
        EXPECT_NEAR(second[k], expected.imag(), 1.0) << "sample " << k;
    }
}

TEST_F(SamplePhysics, ReceiverPassesItsBandAndRejectsWhatLiesOutside)
{
    // 10 kHz spectral width. The documented response: 1 up to 0.4 of the
    // width, 0.5 + 0.5 cos(pi (f / width - 0.4) / 0.2) up to 0.6, 0 beyond;
    // what passes at |f| > 0.5 width shows at f - width.
    const struct {
        double offset_khz, gain, heard_khz;
    } cases[] = {
        {3.0, 1.0, 3.0},
        {-4.0, 1.0, -4.0},
        {4.5, 0.85355339059327373, 4.5},  // 0.5 + 0.5 cos(pi / 4)
        {5.5, 0.14644660940672627, -4.5},  // 0.5 + 0.5 cos(3 pi / 4)
        {7.0, 0.0, -3.0},
        {-7.0, 0.0, 3.0},
        {20.0, 0.0, 0.0},
    };
    setenv("VELKORA_SIM_T2_MS", "inf", 1);
    for (const auto &c : cases) {
        const double offset_hz = resonance(c.offset_khz);
        ExperimentInputs inputs = strong_pulse_scan();
        inputs.SW = 10;
        const auto [first, second] = fetch_when_done(inputs);
        const Complex start =
            SIGNAL * c.gain *
            evolved(hard_pulse_reading(250000.0, offset_hz, 1e-6), offset_hz, HUGE_VAL, 20e-6);
        for (std::size_t k : {0, 1, 2, 1000}) {
            const Complex expected =
                start * std::polar(1.0, 2.0 * PI * c.heard_khz * double(k) / 10.0);
            EXPECT_NEAR(first[k], expected.real(), 1.0) << c.offset_khz << " kHz, sample " << k;
            EXPECT_NEAR(second[k], expected.imag(), 1.0) << c.offset_khz << " kHz, sample " << k;
        }
    }
}

// ---- from one run to the next ----------------------------------------------

struct Vector {
    double x, y, z;
};

// Turned by angle about the unit axis n (right-handed), by Rodrigues'
// formula: m cos a + (n x m) sin a + n (n . m)(1 - cos a).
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

// Free precession about z at the offset, transverse decay with T2, z
// towards 1 with T1 (HUGE_VAL: none).
Vector relaxed(const Vector &m, double offset_hz, double t2_s, double t1_s, double seconds)
{
    const Vector p = turned(m, {0.0, 0.0, 1.0}, 2.0 * PI * offset_hz * seconds);
    const double decay = std::exp(-seconds / t2_s);
    return {p.x * decay, p.y * decay, 1.0 - (1.0 - p.z) * std::exp(-seconds / t1_s)};
}

// What the receiver reads of a line of SIGNAL counts: -My + i Mx.
Complex reading(const Vector &m) { return SIGNAL * Complex(-m.y, m.x); }

const Vector EQUILIBRIUM = {0.0, 0.0, 1.0};

// ten_millisecond_scans: a 1 us lead-in, then per scan a 10 us pulse (90°
// on resonance), 20 us, the 1 ms window and 8.97 ms; 2 us to close.
const double LEAD_IN_S = 1e-6, PULSE_S = 10e-6, TO_WINDOW_S = 20e-6, SCAN_S = 0.010;
const double CLOSING_S = 2e-6;

class SampleMemory : public SimulatedBoardTest {
protected:
    // The first sample of the first window of a run started now, once its
    // first scan is done (now being when it started).
    Complex first_scan_read(double started_s)
    {
        at_time(started_s + LEAD_IN_S + SCAN_S + 1e-4);
        const auto [first, second] = fetch();
        return {double(first.at(0)), double(second.at(0))};
    }

    // One line on resonance whose transverse part is gone long before the
    // next pulse (T2 0.2 ms), SIGNAL 1000, no noise: a window 20 us after a
    // 90° pulse reads 1000 e^(-0.1) z, z just before the pulse.
    static void relaxing_sample(const char *t1_ms)
    {
        setenv("VELKORA_SIM_RESONANCE_MHZ", "21.3", 1);
        setenv("VELKORA_SIM_T2_MS", "0.2", 1);
        setenv("VELKORA_SIM_SIGNAL", "1000", 1);
        setenv("VELKORA_SIM_NOISE", "0", 1);
        if (t1_ms != nullptr) {
            setenv("VELKORA_SIM_T1_MS", t1_ms, 1);
        }
    }
};

const double READ_OF_FULL_Z = 1000.0 * std::exp(-0.1);

TEST_F(SampleMemory, NextRunStartsFromWhatTheGapLeftOfZ)
{
    // A one-scan run ends 10.003 ms after its start, 9.992 ms after its
    // pulse: z = 1 - e^(-9.992 ms / T1) then. Over the gap and the next
    // lead-in z relaxes on: 1 - e^(-(9.993 ms + gap) / T1) at the pulse.
    const struct {
        const char *t1_ms;
        double gap_s;
    } cases[] = {
        {"100", 0.010},  // short against T1
        {"100", 1.0},    // long against it: fresh
        {"30000", 0.012},  // a slow sample hardly recovers
        {"5", 0.0},
    };
    const double run_s = LEAD_IN_S + SCAN_S + CLOSING_S;
    for (const auto &c : cases) {
        fresh_board_library();
        relaxing_sample(c.t1_ms);
        at_time(0.0);
        excite(ten_millisecond_scans(1));
        // The first run after loading starts from equilibrium.
        EXPECT_NEAR(first_scan_read(0.0).real(), READ_OF_FULL_Z, 1.0) << c.t1_ms;

        const double next_s = run_s + c.gap_s;
        at_time(next_s);
        excite(ten_millisecond_scans(1));
        const double t1_s = std::strtod(c.t1_ms, nullptr) * 1e-3;
        const double z = 1.0 - std::exp(-(9.993e-3 + c.gap_s) / t1_s);
        EXPECT_NEAR(first_scan_read(next_s).real(), READ_OF_FULL_Z * z, 1.0)
            << "T1 " << c.t1_ms << " ms, gap " << c.gap_s << " s";
    }
}

TEST_F(SampleMemory, WithoutT1EveryRunStartsFromEquilibrium)
{
    relaxing_sample(nullptr);
    for (double started_s : {0.0, 0.010003, 0.020006, 5.0}) {
        at_time(started_s);
        excite(ten_millisecond_scans(1));
        EXPECT_NEAR(first_scan_read(started_s).real(), READ_OF_FULL_Z, 1.0) << started_s;
    }
}

TEST_F(SampleMemory, ARunEndsWhereItIsStoppedOrReplaced)
{
    // A four-scan run, T1 100 ms: its pulses last from 1 to 11 us, 10.001
    // to 10.011 ms and so on, and leave z at 0. The run ends at end_s; the
    // next starts at next_s and its first scan reads z from before its
    // pulse, 1 us after next_s.
    relaxing_sample("100");
    const double t1_s = 0.1;
    const auto recovered = [t1_s](double z, double seconds) {
        return 1.0 - (1.0 - z) * std::exp(-seconds / t1_s);
    };
    const struct {
        const char *how;
        double end_s, next_s, z;
    } cases[] = {
        // Halted 4.989 ms after the third pulse, started 5 ms later.
        {"HaltBoard", 0.025, 0.030, recovered(0.0, 0.030 + 1e-6 - 20.011e-3)},
        // Halted halfway through the first pulse: 45° turned, z = cos 45°.
        {"HaltBoard", 6e-6, 0.005, recovered(std::cos(PI / 4), 0.005 + 1e-6 - 6e-6)},
        // Replaced by a new experiment, whose set-up ends the run.
        {"ExciteAcquire", 0.025, 0.025, recovered(0.0, 0.025 + 1e-6 - 20.011e-3)},
        // Replaced by a start of the same program alone.
        {"kx_start", 0.025, 0.025, recovered(0.0, 0.025 + 1e-6 - 20.011e-3)},
    };
    for (const auto &c : cases) {
        fresh_board_library();
        relaxing_sample("100");
        at_time(0.0);
        excite(ten_millisecond_scans(4));
        at_time(c.end_s);
        const std::string how = c.how;
        if (how == "HaltBoard") {
            halt();
            at_time(c.next_s);
        }
        if (how == "kx_start") {
            kx_init();
            ASSERT_EQ(kx_start(), 0);
        } else {
            excite(ten_millisecond_scans(4));
        }
        EXPECT_NEAR(first_scan_read(c.next_s).real(), READ_OF_FULL_Z * c.z, 1.0)
            << how << " at " << c.end_s << " s";
    }
}

TEST_F(SampleMemory, TransverseMagnetisationCarriesOverAndPrecessesInTheGap)
{
    // No decay and no recovery: on resonance each 90° run turns the
    // magnetisation a quarter turn on about x, so that runs read
    // +SIGNAL, 0 (along -z), -SIGNAL, 0 and +SIGNAL again.
    setenv("VELKORA_SIM_RESONANCE_MHZ", "21.3", 1);
    setenv("VELKORA_SIM_T2_MS", "inf", 1);
    setenv("VELKORA_SIM_T1_MS", "inf", 1);
    setenv("VELKORA_SIM_NOISE", "0", 1);
    const double reads[] = {SIGNAL, 0.0, -SIGNAL, 0.0, SIGNAL};
    double started_s = 0.0;
    for (double expected : reads) {
        at_time(started_s);
        excite(ten_millisecond_scans(1));
        EXPECT_NEAR(first_scan_read(started_s).real(), expected, 1.0) << started_s;
        started_s += 0.5;
    }

    // 250 Hz off resonance, 1 ms apart, each step written out: the
    // transverse part turns on through the rest of the run and the gap.
    fresh_board_library();
    setenv("VELKORA_SIM_RESONANCE_MHZ", "21.30025", 1);
    setenv("VELKORA_SIM_T2_MS", "inf", 1);
    setenv("VELKORA_SIM_T1_MS", "inf", 1);
    setenv("VELKORA_SIM_NOISE", "0", 1);
    const double offset_hz = (21.30025 - 21.3) * 1e6, nutation_hz = 25000.0, gap_s = 0.001;
    const auto free = [offset_hz](const Vector &m, double seconds) {
        return relaxed(m, offset_hz, HUGE_VAL, HUGE_VAL, seconds);
    };
    Vector m = free(EQUILIBRIUM, LEAD_IN_S);
    m = pulsed(m, nutation_hz, offset_hz, PULSE_S);
    m = free(m, SCAN_S - PULSE_S + CLOSING_S + gap_s + LEAD_IN_S);
    m = free(pulsed(m, nutation_hz, offset_hz, PULSE_S), TO_WINDOW_S);
    const Complex expected = reading(m);

    at_time(0.0);
    excite(ten_millisecond_scans(1));
    const double next_s = LEAD_IN_S + SCAN_S + CLOSING_S + gap_s;
    at_time(next_s);
    excite(ten_millisecond_scans(1));
    const Complex got = first_scan_read(next_s);
    EXPECT_NEAR(got.real(), expected.real(), 1.0);
    EXPECT_NEAR(got.imag(), expected.imag(), 1.0);
}

}  // namespace
