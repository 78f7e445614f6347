// A magnet and a probe that are not uniform over the sample: B1 spread as a
// Gaussian over the sample, the static field spread as a Gaussian of given
// width, each part of the sample keeping its own offset. Expected values are
// worked out here from the Gaussian's closed forms and from rotations
// written out in the test, never from the board's own code.
#include <cmath>
#include <complex>
#include <string>
#include <utility>
#include <vector>

#include "support/simulated_board_session.h"

namespace {

using Complex = std::complex<double>;

const double PI = std::acos(-1.0);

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

}  // namespace
