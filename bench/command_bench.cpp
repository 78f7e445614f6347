// The cost of the sinc table, and of one whole ExciteAcquire call against
// the board library with its journal off beside RunSequence's call of the
// same experiment as a one-pulse table: the table's reading and checks
// must not cost the sequence more than a tenth over the experiment.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "host.h"
#include "module.h"
#include "sinc_shape.h"

namespace {

void BM_FillSincShape(benchmark::State &state)
{
    SincShapeTable table;
    for (auto _ : state) {
        fill_sinc_shape(table, 3);
        benchmark::DoNotOptimize(table);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillSincShape);

void time_calls(benchmark::State &state, const char *module_path,
                const std::vector<mexhost::Array> &inputs)
{
    unsetenv("VELKORA_SIM_JOURNAL");
    const auto module = mexhost::load_module(module_path);
    std::vector<const mxArray *> arguments;
    for (const auto &input : inputs) {
        arguments.push_back(input.get());
    }
    for (auto _ : state) {
        auto result = mexhost::call(module, 0, arguments);
        benchmark::DoNotOptimize(result);
    }
}

void BM_ExciteAcquireCall(benchmark::State &state)
{
    std::vector<mexhost::Array> inputs;
    for (double value : {1024.0, 21.3, 50.0, 10.0, 20.0, 0.1, 4.0, 0.0, 0.0, 75.0, 0.5}) {
        inputs.push_back(mexhost::scalar(value));
    }
    inputs.push_back(mexhost::text("sinc"));
    time_calls(state, EXCITE_ACQUIRE_MODULE, inputs);
}
BENCHMARK(BM_ExciteAcquireCall);

// The same experiment: [2 10 0; 0 20 0; 3 0 0].
void BM_RunSequenceOnePulseCall(benchmark::State &state)
{
    std::vector<mexhost::Array> inputs;
    for (double value : {1024.0, 21.3, 50.0, 0.1, 4.0, 0.0, 0.0, 75.0, 0.5}) {
        inputs.push_back(mexhost::scalar(value));
    }
    mexhost::Array events = mexhost::numeric(mexhost::DOUBLE_CLASS, 3, 3);
    const double column_major[9] = {2, 0, 3, 10, 20, 0, 0, 0, 0};
    std::copy(column_major, column_major + 9,
              static_cast<double *>(mexhost::real_data(events.get())));
    inputs.push_back(std::move(events));
    time_calls(state, RUN_SEQUENCE_MODULE, inputs);
}
BENCHMARK(BM_RunSequenceOnePulseCall);

}  // namespace

BENCHMARK_MAIN();
