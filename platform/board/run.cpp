#include "run.h"

#include <chrono>
#include <limits>

#include "../../driver/velkora.h"

#include "dephasing.h"
#include "free_induction.h"
#include "noise.h"
#include "sample_memory.h"
#include "settings.h"
#include "sim_clock.h"

namespace velkora_sim {

namespace {

double first_or_zero(std::int32_t bank)
{
    const auto found = board().banks.find(bank);
    return found != board().banks.end() && !found->second.empty() ? found->second.front() : 0.0;
}

// Every run draws noise of its own: from VELKORA_SIM_SEED and the run's
// number since the library was loaded, so that a process repeats its
// sequence of runs; else from the clock.
std::uint64_t new_noise_key()
{
    const Board &b = board();
    if (b.env_seed) {
        return mix_keys(*b.env_seed, b.runs_started);
    }
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return mix_keys(static_cast<std::uint64_t>(ticks), b.runs_started);
}

// The program as the board's time base runs it: every instruction lasts
// clock_ppm parts per million longer than programmed (shorter when
// negative). Without an error the program is kept as written, to the bit.
std::vector<Instruction> as_timed(const std::vector<Instruction> &program, double clock_ppm)
{
    std::vector<Instruction> timed = program;
    if (clock_ppm != 0.0) {
        const double stretch = 1.0 + clock_ppm / 1e6;
        for (Instruction &instruction : timed) {
            instruction.duration_ns *= stretch;
        }
    }
    return timed;
}

}  // namespace

bool start_run()
{
    Board &b = board();
    Run run;
    // What was programmed is checked; what runs is the program as timed,
    // which can only fail where a stretched duration no longer fits a double.
    if (!compile_program(b.program, b.first_program_address, run.schedule, b.refused_because)) {
        return false;
    }
    run.clock_ppm = b.env_clock_ppm;
    run.program = as_timed(b.program, run.clock_ppm);
    if (run.clock_ppm != 0.0 && !compile_program(run.program, b.first_program_address,
                                                 run.schedule, b.refused_because)) {
        return false;
    }
    b.refused_because.clear();
    ++b.runs_started;
    run.started_s = now_seconds();
    if (b.run) {
        remember_sample(*b.run, run.started_s);  // the run under way ends here
    }
    run.speedup = b.env_speedup;
    run.pause_s = b.env_pause_s;
    run.sample = b.env_sample;
    run.board_time_s = board_time_at_start(run);
    // A drifting field moves every line with the board's time; the run
    // finds each where it stands halfway through the program.
    if (run.sample.drift_hz_per_min != 0.0) {
        const double halfway_s = run.board_time_s + 0.5 * run.schedule.total_ns * 1e-9;
        run.drift_hz = run.sample.drift_hz_per_min / 60.0 * halfway_s;
    }
    run.receiver = b.env_receiver;
    run.tx_frequency_mhz = first_or_zero(KX_BANK_FREQUENCY);
    run.tx_phase_degrees = first_or_zero(KX_BANK_TX_PHASE);
    run.amplitude = static_cast<double>(b.amplitude);
    run.shape = b.shape_memory;
    const double clock_mhz = b.core_clock_mhz > 0.0 ? b.core_clock_mhz : DEFAULT_CORE_CLOCK_MHZ;
    run.sample_rate_hz = b.decimation > 0 ? clock_mhz * 1000000.0 / b.decimation : 0.0;
    run.num_points = b.num_points > 0 ? b.num_points : 0;
    run.noise_key = new_noise_key();
    prepare_line_responses(run);
    prepare_ring_down(run);
    run.start = starting_magnetisation(run);
    prepare_dephasing(run);
    b.run = run;
    b.halted = false;
    return true;
}

void stop_run()
{
    Board &b = board();
    if (b.run) {
        if (!b.run->stopped_s) {
            b.run->stopped_s = now_seconds();
        }
    } else {
        b.halted = true;
    }
}

void reset_run()
{
    if (board().run) {
        remember_sample(*board().run, now_seconds());
    }
    board().run.reset();
    board().halted = false;
}

double elapsed_ns(const Run &run)
{
    const double end = run.stopped_s ? *run.stopped_s : now_seconds();
    const double seconds = end > run.started_s ? end - run.started_s : 0.0;
    return seconds * run.speedup * 1e9;
}

std::vector<std::int64_t> run_progress(const Run &run)
{
    return completed_passes(run.schedule, elapsed_ns(run));
}

std::int32_t status_word()
{
    const Board &b = board();
    if (b.env_status) {
        return *b.env_status;
    }
    if (!b.run) {
        return b.halted ? STATUS_STOPPED : STATUS_RESET;
    }
    if (b.run->stopped_s || elapsed_ns(*b.run) >= b.run->schedule.total_ns) {
        return STATUS_STOPPED;
    }
    return STATUS_RUNNING;
}

std::int32_t completed_scans()
{
    const Board &b = board();
    if (b.env_scan_count) {
        return *b.env_scan_count;
    }
    if (!b.run) {
        return 0;
    }
    const std::vector<std::int64_t> passes = run_progress(*b.run);
    std::int64_t scans = 0;
    for (std::size_t s = 0; s < passes.size(); ++s) {
        if (b.run->schedule.segments[s].loop) {
            scans += passes[s];
        }
    }
    const std::int64_t most = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(scans < most ? scans : most);
}

}  // namespace velkora_sim
