/*
 * Carries each line's magnetisation from the end of one run to the start of the next.
 * remember_sample finds where the run ended, evaluates magnetisation_at there and stores the
 * per-part values, a weighted mean per line and the board's time in board().sample_memory.
 * board_time_at_start and starting_magnetisation read that record when a run starts, using the
 * pause that pause_since_last_run derives.
 */
#include "sample_memory.h"

#include <algorithm>

#include "free_induction.h"

namespace velkora_sim {

namespace {

std::size_t parts_per_line(const Run &run)
{
    // Integer quotient of responses per sample line, e.g. 10 responses over 2 lines give 5; 1 when
    // the sample lists no line, which avoids dividing by zero.
    return run.sample.lines.empty() ? 1 : run.lines.size() / run.sample.lines.size();
}

}  // namespace

void remember_sample(const Run &run, double moment_s)
{
    // The end of the program on the host's clock; a stop before it, or the
    // moment given, ends the run sooner.
    const double program_end_s = run.started_s + run.schedule.total_ns * 1e-9 / run.speedup;
    double ended_s = program_end_s;
    if (run.stopped_s) {
        ended_s = std::min(ended_s, *run.stopped_s);
    }
    // Clamped to the start, so a moment before it gives zero elapsed time rather than a negative
    // one.
    ended_s = std::max(run.started_s, std::min(ended_s, moment_s));
    // Host seconds back to board nanoseconds: 0.5 s at speedup 4 gives 2e9 ns.
    const double elapsed_ns = (ended_s - run.started_s) * run.speedup * 1e9;
    SampleMemory memory;
    memory.lines = magnetisation_at(run, elapsed_ns);
    memory.parts_per_line = parts_per_line(run);
    memory.line_means.assign(run.sample.lines.size(), Magnetisation{0.0, 0.0, 0.0});
    for (std::size_t i = 0; i < run.lines.size(); ++i) {
        // Each part adds its weighted magnetisation to the mean of the sample line it belongs to.
        Magnetisation &mean = memory.line_means[run.lines[i].line];
        const double weight = run.lines[i].weight;
        mean.x += weight * memory.lines[i].x;
        mean.y += weight * memory.lines[i].y;
        mean.z += weight * memory.lines[i].z;
    }
    memory.ended_s = ended_s;
    // Only a run that completed its program lets VELKORA_SIM_PAUSE_S replace the host-measured
    // pause.
    memory.ran_to_end = ended_s >= program_end_s;
    memory.board_time_s = run.board_time_s + elapsed_ns * 1e-9;
    board().sample_memory = memory;
}

double pause_since_last_run(const SampleMemory &memory, const Run &run)
{
    if (run.pause_s && memory.ran_to_end) {
        return *run.pause_s;
    }
    // A run that started before the last one ended gets no pause rather than a negative one.
    return std::max(0.0, run.started_s - memory.ended_s) * run.speedup;
}

double board_time_at_start(const Run &run)
{
    const std::optional<SampleMemory> &memory = board().sample_memory;
    if (!memory) {
        return 0.0;
    }
    return memory->board_time_s + pause_since_last_run(*memory, run);
}

std::vector<Magnetisation> starting_magnetisation(const Run &run)
{
    std::vector<Magnetisation> start(run.lines.size());
    const std::optional<SampleMemory> &memory = board().sample_memory;
    if (!run.sample.t1_ms || !memory) {
        return start;
    }
    const double t1_s = *run.sample.t1_ms * 1e-3;
    const double gap_s = pause_since_last_run(*memory, run);
    // Each part takes up what the same part kept; when the parts are not
    // the same as last run's (the spread of B1 changed), what its line kept.
    const bool same_parts = memory->parts_per_line == parts_per_line(run);
    for (std::size_t i = 0; i < start.size(); ++i) {
        const LineResponse &line = run.lines[i];
        const std::vector<Magnetisation> &kept = same_parts ? memory->lines : memory->line_means;
        const std::size_t from = same_parts ? i : line.line;
        // A part with nothing kept at that index keeps its default-constructed value.
        if (from < kept.size()) {
            start[i] = Evolution::free_precession(line.offset_hz, line.t2_s, t1_s, gap_s)
                           .applied_to(kept[from]);
        }
    }
    return start;
}

}  // namespace velkora_sim
