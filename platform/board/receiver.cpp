#include "receiver.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "board.h"
#include "dephasing.h"
#include "field_spread.h"
#include "free_induction.h"
#include "line_synthesis.h"
#include "noise.h"
#include "portable_math.h"
#include "receiver_faults.h"
#include "run.h"

namespace velkora_sim {

namespace {

// Tells the channels apart and sets the high bit of the second:
// k - 8192 and INT32_MIN + k.
void fill_pattern(std::int32_t count, std::int32_t *first, std::int32_t *second)
{
    for (std::int32_t k = 0; k < count; ++k) {
        first[k] = k - 8192;
        second[k] = static_cast<std::int32_t>(0x80000000u + static_cast<std::uint32_t>(k));
    }
}

void fill_zero(std::size_t from, std::size_t to, std::int32_t *first, std::int32_t *second)
{
    for (std::size_t k = from; k < to; ++k) {
        first[k] = 0;
        second[k] = 0;
    }
}

// The receiver's own phase turns everything it hears: a line's first
// sample is turned, and the recurrence carries the turn to the others.
std::complex<double> turned(const Run &run, std::complex<double> amplitude)
{
    if (!run.receiver.phase_deg) {
        return amplitude;
    }
    double sine = 0.0, cosine = 1.0;
    sin_cos_turns(*run.receiver.phase_deg / 360.0, sine, cosine);
    return {amplitude.real() * cosine - amplitude.imag() * sine,
            amplitude.real() * sine + amplitude.imag() * cosine};
}

// The lines the receiver hears over a static field spread over the
// sample: each term of each line under its Gaussian envelope.
std::vector<LineSynthesis> heard_dephased_lines(const Run &run,
                                                const std::vector<std::int64_t> &passes)
{
    const std::vector<Echoes> echoes = summed_echoes(run, passes);
    const double rate = gaussian_spread_rate(run.sample.shim_fwhm_hz);
    std::vector<LineSynthesis> lines;
    for (std::size_t i = 0; i < echoes.size();) {
        const LineResponse &line = run.lines[i];
        Echoes terms = echoes[i];
        for (++i; i < echoes.size() && run.lines[i].line == line.line; ++i) {
            terms.insert(terms.end(), echoes[i].begin(), echoes[i].end());
        }
        if (line.counts == 0.0) {
            continue;
        }
        for (const Echo &echo : merged_echoes(terms, run)) {
            lines.emplace_back(turned(run, echo.reading), line.heard_offset_hz, line.t2_s,
                               run.sample_rate_hz, rate, echo.k);
        }
    }
    return lines;
}

// The lines the receiver hears, ready to be written out.
std::vector<LineSynthesis> heard_lines(const Run &run, const std::vector<std::int64_t> &passes)
{
    if (run.sample.shim_fwhm_hz > 0.0) {
        return heard_dephased_lines(run, passes);
    }
    const std::vector<std::complex<double>> amplitudes = summed_line_amplitudes(run, passes);
    std::vector<LineSynthesis> lines;
    // The parts of one line (its scales of B1) precess alike: their sum is
    // one line.
    for (std::size_t i = 0; i < amplitudes.size();) {
        const LineResponse &line = run.lines[i];
        std::complex<double> amplitude = amplitudes[i];
        for (++i; i < amplitudes.size() && run.lines[i].line == line.line; ++i) {
            amplitude += amplitudes[i];
        }
        // A line the passband stops is not heard, however odd its numbers.
        if (line.counts != 0.0 && amplitude != 0.0) {
            lines.emplace_back(turned(run, amplitude), line.heard_offset_hz, line.t2_s,
                               run.sample_rate_hz);
        }
    }
    return lines;
}

// The ring-down is left out from the sample where it has fallen below
// RING_DOWN_FLOOR counts: a few of the first points, so that it costs next
// to nothing. The count is worked out with the portable logarithm, the
// same on every platform.
const double RING_DOWN_FLOOR = 1e-3;

// How many of points samples the ring-down of first sample amplitude
// reaches, decaying with tau_s at width_hz samples per second.
std::size_t ring_down_points(std::complex<double> amplitude, double tau_s, double width_hz,
                             std::size_t points)
{
    const double size = std::sqrt(amplitude.real() * amplitude.real() +
                                  amplitude.imag() * amplitude.imag());
    if (!(size > RING_DOWN_FLOOR)) {
        return 0;
    }
    const double above = size / RING_DOWN_FLOOR;
    if (!(above <= 1e300)) {  // no finite logarithm to take: all of them
        return points;
    }
    // size e^(-k / (tau width)) falls below the floor from k on.
    const double reached = tau_s * width_hz * natural_log(above) + 1.0;
    return reached < static_cast<double>(points) ? static_cast<std::size_t>(reached) : points;
}

}  // namespace

void write_saturated(const double *values, std::size_t count, std::int32_t *samples,
                     LoopPath path)
{
    std::size_t k = 0;
#if defined(__SSE2__)
    if (path == LoopPath::SSE2) {
        for (; k + 2 <= count; k += 2) {
            _mm_storel_epi64(reinterpret_cast<__m128i *>(samples + k),
                             saturated_two(_mm_loadu_pd(values + k)));
        }
    }
#else
    static_cast<void>(path);  // the plain loop is the only one
#endif
    for (; k < count; ++k) {
        samples[k] = saturated_sample(values[k]);
    }
}

void acquired_data(std::int32_t count, std::int32_t *first, std::int32_t *second)
{
    if (board().env_data_pattern) {
        fill_pattern(count, first, second);
        return;
    }
    const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
    const Board &b = board();
    if (!b.run) {
        fill_zero(0, wanted, first, second);
        return;
    }
    const Run &run = *b.run;
    const std::vector<std::int64_t> passes = run_progress(run);
    std::int64_t windows = 0;
    for (std::size_t s = 0; s < passes.size(); ++s) {
        windows += passes[s] * run.schedule.segments[s].acquisitions_per_pass;
    }
    const std::size_t points =
        windows == 0 ? 0 : std::min(wanted, static_cast<std::size_t>(run.num_points));
    fill_zero(points, wanted, first, second);
    if (points == 0) {
        return;
    }

    const std::vector<LineSynthesis> lines = heard_lines(run, passes);
    // The probe's ring-down: a line at offset 0 decaying with tau, turned
    // by the receiver's phase as the lines are, over its first points.
    const std::complex<double> ringing = turned(run, summed_ring_down(run, passes));
    std::size_t ring_points = 0;
    std::optional<LineSynthesis> ring_down;
    if (run.ring_down && run.ring_down->counts != 0.0) {
        ring_points = ring_down_points(ringing, run.ring_down->t2_s, run.sample_rate_hz, points);
        ring_down.emplace(ringing, 0.0, run.ring_down->t2_s, run.sample_rate_hz);
    }
    const ReceiverStage stage(run.receiver, static_cast<double>(windows));
    // The noise of n windows is one draw of n times the variance of one; a
    // sum gets its own draw, the same however often it is read.
    const double spread = run.sample.noise_counts * std::sqrt(static_cast<double>(windows));
    NormalStream noise(mix_keys(run.noise_key, static_cast<std::uint64_t>(windows)));

    // Block by block, so that the sums stay in the cache. The order is the
    // receiver's: lines and ring-down turned by its phase, the noise that
    // comes in with them, the imbalance of the second channel, the DC
    // offset, the rounding to 32 bits.
    for (std::size_t start = 0; start < points; start += LineSynthesis::BLOCK) {
        const std::size_t size = std::min(LineSynthesis::BLOCK, points - start);
        double real[LineSynthesis::BLOCK] = {}, imag[LineSynthesis::BLOCK] = {};
        for (const LineSynthesis &line : lines) {
            line.add_block(start, size, real, imag);
        }
        if (start < ring_points) {
            ring_down->add_block(start, std::min(size, ring_points - start), real, imag);
        }
        if (spread > 0.0) {
            noise.add_pairs(spread, size, real, imag);
        }
        if (stage.active()) {
            stage.write(size, real, imag, first + start, second + start);
        } else {
            write_saturated(real, size, first + start);
            write_saturated(imag, size, second + start);
        }
    }
}

}  // namespace velkora_sim
