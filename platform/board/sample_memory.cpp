#include "sample_memory.h"

#include <algorithm>

#include "free_induction.h"

namespace velkora_sim {

void remember_sample(const Run &run, double moment_s)
{
    // The end of the program on the host's clock; a stop before it, or the
    // moment given, ends the run sooner.
    double ended_s = run.started_s + run.schedule.total_ns * 1e-9 / run.speedup;
    if (run.stopped_s) {
        ended_s = std::min(ended_s, *run.stopped_s);
    }
    ended_s = std::max(run.started_s, std::min(ended_s, moment_s));
    const double elapsed_ns = (ended_s - run.started_s) * run.speedup * 1e9;
    board().sample_memory = SampleMemory{magnetisation_at(run, elapsed_ns), ended_s};
}

std::vector<Magnetisation> starting_magnetisation(const Run &run)
{
    std::vector<Magnetisation> start(run.lines.size());
    const std::optional<SampleMemory> &memory = board().sample_memory;
    if (!run.sample.t1_ms || !memory) {
        return start;
    }
    const double t1_s = *run.sample.t1_ms * 1e-3;
    const double gap_s = std::max(0.0, run.started_s - memory->ended_s) * run.speedup;
    const std::size_t kept = std::min(start.size(), memory->lines.size());
    for (std::size_t i = 0; i < kept; ++i) {
        const LineResponse &line = run.lines[i];
        start[i] = Evolution::free_precession(line.offset_hz, line.t2_s, t1_s, gap_s)
                       .applied_to(memory->lines[i]);
    }
    return start;
}

}  // namespace velkora_sim
