// The sample as the simulated board answers for it: excitation by the
// Bloch equations off resonance, T1 between scans, several lines, and the
// receiver's passband. Expected values come from rotations written out
// here or from a Python computation stored with a note of how it was made.
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/simulated_board_session.h"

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

}  // namespace
