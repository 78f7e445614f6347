#include "free_induction.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "dephasing.h"
#include "field_spread.h"
#include "passband.h"
#include "portable_math.h"

namespace velkora_sim {

namespace {

std::optional<double> t1_seconds(const Run &run)
{
    if (run.sample.t1_ms) {
        return *run.sample.t1_ms * 1e-3;
    }
    return std::nullopt;
}

// The turn the first done_s of an excitation instruction gives one line:
// B1 at the transmit phase, a quarter turn in B1_90_US at amplitude 1,
// scaled by the amplitude register and, for a shaped pulse, by each sample
// of the shape memory held for a 1024th of the pulse.
Evolution excitation(const Run &run, const Instruction &instruction, const LineResponse &line,
                     double done_s)
{
    const double offset_hz = line.offset_hz;
    const double seconds = instruction.duration_ns * 1e-9;
    const double full_rate_hz =
        run.amplitude / (4.0 * run.sample.b1_90_us * 1e-6) * line.b1_scale;
    std::vector<double> nutation_hz;
    if (shaped(instruction) && !run.shape.empty()) {
        for (float value : run.shape) {
            nutation_hz.push_back(full_rate_hz * static_cast<double>(value));
        }
    } else {
        // No shape loaded: the pulse is shaped by zeros, B1 stays off.
        nutation_hz.push_back(shaped(instruction) ? 0.0 : full_rate_hz);
    }
    const double phase_turns = run.tx_phase_degrees / 360.0;
    const double step_s = seconds / static_cast<double>(nutation_hz.size());
    if (!(done_s < seconds)) {
        return Evolution::pulse(nutation_hz, step_s, phase_turns, offset_hz);
    }
    // Cut short: the whole steps done, then part of the next.
    const std::size_t whole =
        std::min(nutation_hz.size() - 1, static_cast<std::size_t>(done_s / step_s));
    const std::vector<double> steps_done(nutation_hz.begin(), nutation_hz.begin() + whole);
    const Evolution before = Evolution::pulse(steps_done, step_s, phase_turns, offset_hz);
    const double rest_s = done_s - static_cast<double>(whole) * step_s;
    return Evolution::pulse({nutation_hz[whole]}, rest_s, phase_turns, offset_hz) * before;
}

}  // namespace

Evolution instruction_map(const Run &run, const LineResponse &line,
                          const Instruction &instruction, double done_ns)
{
    if (transmits(instruction)) {
        return excitation(run, instruction, line, done_ns * 1e-9);
    }
    return Evolution::free_precession(line.offset_hz, line.t2_s, t1_seconds(run),
                                      done_ns * 1e-9);
}

bool starts_over(const Run &run, const Segment &segment)
{
    return segment.loop && !run.sample.t1_ms;
}

namespace {

// Where a pass of the segment starts from: without T1 every scan starts
// from equilibrium.
Evolution pass_start(const Run &run, const Segment &segment)
{
    return starts_over(run, segment) ? Evolution::recovered() : Evolution::identity();
}

// What an instruction does to the probe's ring-down, kept as x of a
// "magnetisation" in units of RINGDOWN counts: a pulse leaves it at the
// pulse's B1 at its end against a hard pulse at amplitude 1 (a shaped pulse
// at its last shape value); in between it dies away as a line at offset 0
// with T2 tau does.
Evolution ring_down_map(const Run &run, const Instruction &instruction, double tau_s)
{
    if (transmits(instruction)) {
        double level = run.amplitude;
        if (shaped(instruction)) {
            level *= run.shape.empty() ? 0.0 : static_cast<double>(run.shape.back());
        }
        return Evolution::held_at({level, 0.0, 0.0});
    }
    return Evolution::free_precession(0.0, tau_s, std::nullopt, instruction.duration_ns * 1e-9);
}

// x and y of the magnetisation that started at start, summed over every
// completed window: passes[s] passes of segment s.
void summed_over_windows(const Run &run, const LineResponse &line, const Magnetisation &start,
                         const std::vector<std::int64_t> &passes, double &x, double &y)
{
    double state[4] = {start.x, start.y, start.z, 1.0};
    x = 0.0;
    y = 0.0;
    for (std::size_t s = 0; s < line.segments.size() && passes[s] > 0; ++s) {
        const SegmentResponse &segment = line.segments[s];
        Evolution power, series;
        Evolution::power_and_series(segment.pass, passes[s], power, series);
        double summed[4], opened[4];
        series.apply(state, summed);
        segment.windows.apply(summed, opened);
        x += opened[0];
        y += opened[1];
        if (passes[s] < run.schedule.segments[s].passes) {
            break;
        }
        double next[4];
        power.apply(state, next);
        std::copy(next, next + 4, state);
    }
}

// Each segment's map of one pass and the sum of the maps to its windows'
// openings: a pass starts at start_of(segment), each instruction does
// map_of(instruction).
template <typename StartOf, typename MapOf>
std::vector<SegmentResponse> through_program(const Run &run, StartOf start_of, MapOf map_of)
{
    std::vector<SegmentResponse> segments;
    for (const Segment &segment : run.schedule.segments) {
        Evolution at = start_of(segment);
        Evolution windows = Evolution::zero();
        for (std::size_t i = segment.first; i <= segment.last; ++i) {
            const Instruction &instruction = run.program[i];
            if (acquires(instruction)) {
                windows = windows + at;
            }
            at = map_of(instruction) * at;
        }
        segments.push_back({at, windows});
    }
    return segments;
}

// The turn the program's pulses give the mean magnetisation on resonance,
// in radians, each pulse counted once: how far a spread of B1 can take the
// parts of the sample out of phase with one another.
double turned_radians(const Run &run)
{
    const double full_rate_hz = run.amplitude / (4.0 * run.sample.b1_90_us * 1e-6);
    double turns = 0.0;
    for (const Instruction &instruction : run.program) {
        if (!transmits(instruction)) {
            continue;
        }
        double mean_size = 1.0;
        if (shaped(instruction)) {
            mean_size = 0.0;
            for (float value : run.shape) {
                mean_size += std::fabs(static_cast<double>(value));
            }
            mean_size = run.shape.empty() ? 0.0 : mean_size / static_cast<double>(run.shape.size());
        }
        turns += std::fabs(full_rate_hz) * mean_size * instruction.duration_ns * 1e-9;
    }
    return 2.0 * 3.14159265358979323846 * turns;
}

LineResponse line_response(const Run &run, const Line &line, std::size_t index,
                           const B1Node &node)
{
    LineResponse response;
    response.line = index;
    response.b1_scale = node.scale;
    response.weight = node.weight;
    response.offset_hz = (line.resonance_mhz - run.tx_frequency_mhz) * 1e6;
    if (run.drift_hz != 0.0) {
        response.offset_hz += run.drift_hz;
    }
    response.t2_s = line.t2_ms * 1e-3;
    // A receiver never set up hears nothing; the sample still turns.
    if (run.sample_rate_hz > 0.0) {
        response.counts = run.sample.signal_counts * line.amplitude *
                          passband_gain(response.offset_hz, run.sample_rate_hz) * node.weight;
        response.heard_offset_hz = heard_offset(response.offset_hz, run.sample_rate_hz);
    }
    response.segments = through_program(
        run, [&](const Segment &segment) { return pass_start(run, segment); },
        [&](const Instruction &instruction) {
            return instruction_map(run, response, instruction, instruction.duration_ns);
        });
    return response;
}

}  // namespace

void prepare_line_responses(Run &run)
{
    run.lines.clear();
    const std::vector<B1Node> nodes = b1_nodes(run.sample.b1_spread, turned_radians(run));
    for (std::size_t i = 0; i < run.sample.lines.size(); ++i) {
        for (const B1Node &node : nodes) {
            run.lines.push_back(line_response(run, run.sample.lines[i], i, node));
        }
    }
}

std::vector<std::complex<double>> summed_line_amplitudes(const Run &run,
                                                         const std::vector<std::int64_t> &passes)
{
    std::vector<std::complex<double>> amplitudes;
    for (std::size_t i = 0; i < run.lines.size(); ++i) {
        const LineResponse &line = run.lines[i];
        double x = 0.0, y = 0.0;
        summed_over_windows(run, line, run.start[i], passes, x, y);
        // The receiver's reference lags the transmitter by 90°: a 90° pulse
        // of phase 0 (magnetisation along -y) reads as a positive first
        // channel.
        amplitudes.emplace_back(-y * line.counts, x * line.counts);
    }
    return amplitudes;
}

void prepare_ring_down(Run &run)
{
    run.ring_down.reset();
    if (!run.receiver.ring_down) {
        return;
    }
    const double tau_s = run.receiver.ring_down->tau_us * 1e-6;
    LineResponse response;
    response.t2_s = tau_s;
    if (run.sample_rate_hz > 0.0) {
        response.counts = run.receiver.ring_down->counts;
    }
    response.segments = through_program(
        run, [](const Segment &) { return Evolution::identity(); },
        [&](const Instruction &instruction) { return ring_down_map(run, instruction, tau_s); });
    run.ring_down = response;
}

std::complex<double> summed_ring_down(const Run &run, const std::vector<std::int64_t> &passes)
{
    if (!run.ring_down) {
        return 0.0;
    }
    // The probe is quiet when the run starts.
    double level = 0.0, unused = 0.0;
    summed_over_windows(run, *run.ring_down, Magnetisation{0.0, 0.0, 0.0}, passes, level, unused);
    // It rings in phase with the pulse: a pulse of phase 0 in the first
    // channel, as the signal of a 90° pulse reads, one of 90° in the second.
    double sine = 0.0, cosine = 1.0;
    sin_cos_turns(run.tx_phase_degrees / 360.0, sine, cosine);
    const double counts = level * run.ring_down->counts;
    return {counts * cosine, counts * sine};
}

std::vector<Magnetisation> magnetisation_at(const Run &run, double elapsed_ns)
{
    if (run.sample.shim_fwhm_hz > 0.0) {
        return dephased_magnetisation_at(run, elapsed_ns);
    }
    const std::vector<std::int64_t> passes = completed_passes(run.schedule, elapsed_ns);
    std::vector<Magnetisation> magnetisations;
    for (std::size_t i = 0; i < run.lines.size(); ++i) {
        const LineResponse &line = run.lines[i];
        Magnetisation m = run.start[i];
        double segment_start_ns = 0.0;
        for (std::size_t s = 0; s < line.segments.size(); ++s) {
            const Segment &segment = run.schedule.segments[s];
            Evolution power, series;
            Evolution::power_and_series(line.segments[s].pass, passes[s], power, series);
            m = power.applied_to(m);
            if (passes[s] < segment.passes) {
                // The pass under way, up to the moment asked for.
                double left_ns = elapsed_ns - segment_start_ns -
                                 static_cast<double>(passes[s]) * segment.pass_ns;
                Evolution at = pass_start(run, segment);
                for (std::size_t k = segment.first; k <= segment.last && left_ns > 0.0; ++k) {
                    const Instruction &instruction = run.program[k];
                    const double done_ns = std::min(left_ns, instruction.duration_ns);
                    at = instruction_map(run, line, instruction, done_ns) * at;
                    left_ns -= instruction.duration_ns;
                }
                m = at.applied_to(m);
                break;
            }
            segment_start_ns += static_cast<double>(segment.passes) * segment.pass_ns;
        }
        magnetisations.push_back(m);
    }
    return magnetisations;
}

}  // namespace velkora_sim
