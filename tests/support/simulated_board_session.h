// A measurement on the simulated board through the command modules, its
// clock set by the test: ExciteAcquire starts it, BoardState follows it,
// HaltBoard stops it, FetchSamples reads what the receiver summed.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "command_session.h"
#include "experiment_inputs.h"

constexpr double SIGNAL = 100000.0;  // the library's default signal of one 90° scan

class SimulatedBoardTest : public CommandSession {
protected:
    void SetUp() override
    {
        CommandSession::SetUp();
        at_time(0.0);
    }

    static void at_time(double seconds) { velkora_sim::controls().clock_seconds = seconds; }

    // A sample on resonance that does not decay and a receiver without
    // noise: every sample of a window is the first one.
    static void still_sample()
    {
        setenv("VELKORA_SIM_RESONANCE_MHZ", "21.3", 1);
        setenv("VELKORA_SIM_T2_MS", "inf", 1);
        setenv("VELKORA_SIM_NOISE", "0", 1);
    }

    static ExperimentInputs experiment()
    {
        ExperimentInputs inputs;
        inputs.SF = 21.3;
        inputs.pulse_time = 10;  // 90° at amplitude 1
        inputs.trans_time = 0.065;
        inputs.tx_phase = 0;
        inputs.amplitude = 1;
        return inputs;
    }

    // 64 points at 64 kHz make a 1 ms window, and 10 + 20 us + 1 ms +
    // 8.97 ms a scan of exactly 10 ms, after a 1 us lead-in.
    static ExperimentInputs ten_millisecond_scans(double scans)
    {
        ExperimentInputs inputs = experiment();
        inputs.num_points = 64;
        inputs.adc_freq = 64;
        inputs.SW = 64;
        inputs.trans_time = 20;
        inputs.repetition_delay = 0.00897;
        inputs.num_scans = scans;
        return inputs;
    }

    void excite(const ExperimentInputs &inputs)
    {
        auto arrays = inputs.arrays();
        const auto result = mexhost::call(command(EXCITE_ACQUIRE_MODULE), 0, pointers(arrays));
        ASSERT_FALSE(result.error);
    }

    std::pair<int32_t, int32_t> board_state()
    {
        const auto result = mexhost::call(command(BOARD_STATE_MODULE), 2, {});
        return {mexhost::int32_values(result.outputs[0].get()).at(0),
                mexhost::int32_values(result.outputs[1].get()).at(0)};
    }

    std::pair<std::vector<int32_t>, std::vector<int32_t>> fetch()
    {
        const auto result = mexhost::call(command(FETCH_SAMPLES_MODULE), 2, {});
        return {mexhost::int32_values(result.outputs[0].get()),
                mexhost::int32_values(result.outputs[1].get())};
    }

    void halt() { mexhost::call(command(HALT_BOARD_MODULE), 0, {}); }
};
