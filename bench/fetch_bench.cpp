// The board's fetch of 16384 points with noise, after one scan and after a
// million (the sums are formed in closed form, so both cost the same),
// against a plain fill of the same two buffers: the fetch should cost no
// more than a few fills.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../driver/velkora.h"
#include "board.h"
#include "host.h"
#include "module.h"

namespace {

const int32_t POINTS = 16384;

const char *const RECEIVER_FAULTS[][2] = {
    {"VELKORA_SIM_RX_PHASE_DEG", "30"},
    {"VELKORA_SIM_DC_COUNTS", "500,-200"},
    {"VELKORA_SIM_IQ_IMBALANCE", "1.1,6"},
    {"VELKORA_SIM_RINGDOWN", "2e6:15"},
};

// ExciteAcquire of 16384 points, scans as given, every scan done; a sample
// of three lines and a T1 when asked, and with them every imperfection of
// the receiver when asked.
void run_experiment(double scans, bool three_lines, bool receiver_faults = false)
{
    unsetenv("VELKORA_SIM_JOURNAL");
    for (const auto &setting : RECEIVER_FAULTS) {
        if (receiver_faults) {
            setenv(setting[0], setting[1], 1);
        } else {
            unsetenv(setting[0]);
        }
    }
    if (three_lines) {
        setenv("VELKORA_SIM_RESONANCE_MHZ", "21.305:1:50,21.3042:0.5:20,21.2971:0.3:80", 1);
        setenv("VELKORA_SIM_T1_MS", "300", 1);
    } else {
        unsetenv("VELKORA_SIM_RESONANCE_MHZ");
        unsetenv("VELKORA_SIM_T1_MS");
    }
    velkora_sim::reset_board();
    velkora_sim::controls().clock_seconds = 0.0;
    std::vector<mexhost::Array> inputs;
    for (double value : {double(POINTS), 21.3, 50.0, 10.0, 20.0, 0.0, scans, 0.0, 0.0, 75.0, 1.0}) {
        inputs.push_back(mexhost::scalar(value));
    }
    inputs.push_back(mexhost::text("hard"));
    std::vector<const mxArray *> arguments;
    for (const auto &input : inputs) {
        arguments.push_back(input.get());
    }
    mexhost::call(mexhost::load_module(EXCITE_ACQUIRE_MODULE), 0, arguments);
    velkora_sim::controls().clock_seconds = 1e9;
}

std::string label()
{
    const velkora_sim::Run &run = *velkora_sim::board().run;
    return std::to_string(kx_scan_count(0)) + " scans, " + std::to_string(run.lines.size()) +
           " line(s)" + (run.receiver.ring_down ? ", imperfect receiver" : "");
}

// FetchSamples as MATLAB calls it: two new arrays, filled by the board.
void BM_FetchSamplesAfterScans(benchmark::State &state)
{
    run_experiment(double(state.range(0)), false);
    const auto fetch = mexhost::load_module(FETCH_SAMPLES_MODULE);
    for (auto _ : state) {
        auto result = mexhost::call(fetch, 2, {});
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(label());
}
BENCHMARK(BM_FetchSamplesAfterScans)->Arg(1)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The board's part alone: kx_get_data into two buffers. The second
// argument: 0 one line, 1 three lines, 2 three lines and the receiver's
// four imperfections.
void BM_GetData(benchmark::State &state)
{
    run_experiment(double(state.range(0)), state.range(1) != 0, state.range(1) == 2);
    std::vector<int32_t> first(POINTS), second(POINTS);
    for (auto _ : state) {
        kx_get_data(POINTS, first.data(), second.data());
        benchmark::DoNotOptimize(first.data());
        benchmark::DoNotOptimize(second.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(label());
}
BENCHMARK(BM_GetData)
    ->Args({1, 0})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Args({1000000, 2})
    ->Unit(benchmark::kMicrosecond);

// A whole measurement, ExciteAcquire of the usual experiment (16384 points
// at 50 kHz, a hard 90° pulse, 8 scans) on three lines with T1 and
// FetchSamples once it is done, on a uniform field and probe (0), with the
// static field spread by 40 Hz (1), B1 by 10 % (2), or both (3).
void BM_Measurement(benchmark::State &state)
{
    const char *shim = state.range(0) & 1 ? "40" : "";
    const char *b1 = state.range(0) & 2 ? "0.1" : "";
    setenv("VELKORA_SIM_SHIM_HZ", shim, 1);
    setenv("VELKORA_SIM_B1_SPREAD", b1, 1);
    run_experiment(8.0, true);
    std::vector<mexhost::Array> inputs;
    for (double value : {double(POINTS), 21.3, 50.0, 10.0, 20.0, 0.0, 8.0, 0.0, 0.0, 75.0, 1.0}) {
        inputs.push_back(mexhost::scalar(value));
    }
    inputs.push_back(mexhost::text("hard"));
    std::vector<const mxArray *> arguments;
    for (const auto &input : inputs) {
        arguments.push_back(input.get());
    }
    const auto excite = mexhost::load_module(EXCITE_ACQUIRE_MODULE);
    const auto fetch = mexhost::load_module(FETCH_SAMPLES_MODULE);
    for (auto _ : state) {
        velkora_sim::controls().clock_seconds = 0.0;
        mexhost::call(excite, 0, arguments);
        velkora_sim::controls().clock_seconds = 1e9;
        auto result = mexhost::call(fetch, 2, {});
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(std::string("field spread ") + (*shim ? shim : "0") + " Hz, B1 spread " +
                   (*b1 ? b1 : "0"));
    unsetenv("VELKORA_SIM_SHIM_HZ");
    unsetenv("VELKORA_SIM_B1_SPREAD");
}
BENCHMARK(BM_Measurement)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// What the fetch is measured against: writing a value to every sample of
// the same two buffers.
void BM_FillTwoBuffers(benchmark::State &state)
{
    std::vector<int32_t> first(POINTS), second(POINTS);
    int32_t value = 0;
    for (auto _ : state) {
        ++value;
        for (int32_t k = 0; k < POINTS; ++k) {
            first[k] = value + k;
            second[k] = value - k;
        }
        benchmark::DoNotOptimize(first.data());
        benchmark::DoNotOptimize(second.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillTwoBuffers)->Unit(benchmark::kMicrosecond);

}  // namespace
