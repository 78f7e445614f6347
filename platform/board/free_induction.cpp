#include "free_induction.h"

#include <algorithm>
#include <optional>

#include "passband.h"

namespace velkora_sim {

namespace {

// The turn an excitation instruction gives one line: B1 at the transmit
// phase, a quarter turn in B1_90_US at amplitude 1, scaled by the amplitude
// register and, for a shaped pulse, by each sample of the shape memory
// held for a 1024th of the pulse.
Evolution excitation(const Run &run, const Instruction &instruction, double offset_hz)
{
    const double seconds = instruction.duration_ns * 1e-9;
    const double full_rate_hz = run.amplitude / (4.0 * run.sample.b1_90_us * 1e-6);
    std::vector<double> nutation_hz;
    if (shaped(instruction) && !run.shape.empty()) {
        for (float value : run.shape) {
            nutation_hz.push_back(full_rate_hz * static_cast<double>(value));
        }
    } else {
        // No shape loaded: the pulse is shaped by zeros, B1 stays off.
        nutation_hz.push_back(shaped(instruction) ? 0.0 : full_rate_hz);
    }
    const double step_s = seconds / static_cast<double>(nutation_hz.size());
    return Evolution::pulse(nutation_hz, step_s, run.tx_phase_degrees / 360.0, offset_hz);
}

LineResponse line_response(const Run &run, const Line &line)
{
    LineResponse response;
    const double offset_hz = (line.resonance_mhz - run.tx_frequency_mhz) * 1e6;
    response.counts = run.sample.signal_counts * line.amplitude *
                      passband_gain(offset_hz, run.sample_rate_hz);
    response.heard_offset_hz = heard_offset(offset_hz, run.sample_rate_hz);
    response.t2_s = line.t2_ms * 1e-3;
    std::optional<double> t1_s;
    if (run.sample.t1_ms) {
        t1_s = *run.sample.t1_ms * 1e-3;
    }
    for (const Segment &segment : run.schedule.segments) {
        // Without T1 every scan starts from equilibrium.
        Evolution at = segment.loop && !t1_s ? Evolution::recovered() : Evolution::identity();
        Evolution windows = Evolution::zero();
        for (std::size_t i = segment.first; i <= segment.last; ++i) {
            const Instruction &instruction = run.program[i];
            if (transmits(instruction)) {
                // Relaxation during the pulse is left out.
                at = excitation(run, instruction, offset_hz) * at;
                continue;
            }
            if (acquires(instruction)) {
                windows = windows + at;
            }
            at = Evolution::free_precession(offset_hz, response.t2_s, t1_s,
                                            instruction.duration_ns * 1e-9) *
                 at;
        }
        response.segments.push_back({at, windows});
    }
    return response;
}

}  // namespace

void prepare_line_responses(Run &run)
{
    run.lines.clear();
    if (!(run.sample_rate_hz > 0.0)) {
        return;  // the receiver was never set up: it hears nothing
    }
    for (const Line &line : run.sample.lines) {
        run.lines.push_back(line_response(run, line));
    }
}

std::vector<std::complex<double>> summed_line_amplitudes(const Run &run,
                                                         const std::vector<std::int64_t> &passes)
{
    std::vector<std::complex<double>> amplitudes;
    for (const LineResponse &line : run.lines) {
        double state[4] = {0.0, 0.0, 1.0, 1.0};  // equilibrium at the start
        double x = 0.0, y = 0.0;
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
        // The receiver's reference lags the transmitter by 90°: a 90° pulse
        // of phase 0 (magnetisation along -y) reads as a positive first
        // channel.
        amplitudes.emplace_back(-y * line.counts, x * line.counts);
    }
    return amplitudes;
}

}  // namespace velkora_sim
