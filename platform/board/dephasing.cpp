#include "dephasing.h"

#include <algorithm>
#include <cmath>

#include "field_spread.h"
#include "free_induction.h"

namespace velkora_sim {

namespace {

using Complex = std::complex<double>;

// Terms closer in k than this are one: a picosecond dephases a part 1 MHz
// off by a millionth of a turn.
const double SAME_K_S = 1e-12;
// A term smaller than this against the equilibrium magnetisation is left
// out: a million scans of 10^5 counts make it 10^-4 counts.
const double NEGLIGIBLE = 1e-15;
// An echo whose Gaussian factor stays below e^-69 = 1e-30 over the whole
// window is not heard.
const double UNHEARD_EXPONENT = 69.0;
// Each pulse can split a term in three: a program of many pulses at
// uneven times, with long T2, keeps the largest terms only.
const std::size_t MOST_TERMS = 4096;

double size(const Complex &c) { return std::fabs(c.real()) + std::fabs(c.imag()); }

double size(const Coherence &c) { return size(c.x) + size(c.y) + size(c.z); }

bool earlier_k(const Coherence &a, const Coherence &b) { return a.k < b.k; }
bool earlier_echo(const Echo &a, const Echo &b) { return a.k < b.k; }

// Sorted by k, each k once, the negligible terms left out.
void tidy(Coherences &terms)
{
    std::stable_sort(terms.begin(), terms.end(), earlier_k);
    Coherences kept;
    for (const Coherence &term : terms) {
        if (!kept.empty() && term.k - kept.back().k <= SAME_K_S) {
            kept.back().x += term.x;
            kept.back().y += term.y;
            kept.back().z += term.z;
        } else {
            kept.push_back(term);
        }
    }
    terms.clear();
    for (const Coherence &term : kept) {
        if (size(term) >= NEGLIGIBLE) {
            terms.push_back(term);
        }
    }
    if (terms.size() > MOST_TERMS) {
        std::stable_sort(terms.begin(), terms.end(), [](const Coherence &a, const Coherence &b) {
            return size(a) > size(b);
        });
        terms.resize(MOST_TERMS);
        std::stable_sort(terms.begin(), terms.end(), earlier_k);
    }
}

Coherences undephased(const Magnetisation &m)
{
    return {Coherence{0.0, m.x, m.y, m.z}};
}

// The k = 0 term as a magnetisation (real, as the sample's mean part is).
Magnetisation undephased_part(const Coherences &terms)
{
    for (const Coherence &term : terms) {
        if (std::fabs(term.k) <= SAME_K_S) {
            return {term.x.real(), term.y.real(), term.z.real()};
        }
    }
    return {0.0, 0.0, 0.0};
}

// The map on every term; what it adds whatever it starts from goes to the
// undephased term, when with_translation.
void apply(const Evolution &map, Coherences &terms, bool with_translation)
{
    for (Coherence &term : terms) {
        const Complex in[3] = {term.x, term.y, term.z};
        Complex out[3];
        map.apply_linear(in, out);
        term.x = out[0];
        term.y = out[1];
        term.z = out[2];
    }
    const Magnetisation added = map.translation();
    if (with_translation && (added.x != 0.0 || added.y != 0.0 || added.z != 0.0)) {
        terms.push_back({0.0, added.x, added.y, added.z});
        tidy(terms);
    }
}

// Each part precesses at its own offset d for seconds: the term of x + i y
// turns by e^(2 pi i d t), its k grows by t; that of x - i y goes the other
// way; z stays.
void dephase(Coherences &terms, double seconds)
{
    if (!(seconds > 0.0)) {
        return;
    }
    const Complex i(0.0, 1.0);
    Coherences next;
    next.reserve(3 * terms.size());
    for (const Coherence &term : terms) {
        const Complex plus = term.x + i * term.y, minus = term.x - i * term.y;
        if (plus != 0.0) {
            next.push_back({term.k + seconds, 0.5 * plus, -0.5 * i * plus, 0.0});
        }
        if (minus != 0.0) {
            next.push_back({term.k - seconds, 0.5 * minus, 0.5 * i * minus, 0.0});
        }
        if (term.z != 0.0) {
            next.push_back({term.k, 0.0, 0.0, term.z});
        }
    }
    tidy(next);
    terms.swap(next);
}

// The first done_ns of an instruction.
void step(const Run &run, const LineResponse &line, const Instruction &instruction,
          double done_ns, Coherences &terms, bool with_translation)
{
    apply(instruction_map(run, line, instruction, done_ns), terms, with_translation);
    if (!transmits(instruction)) {
        dephase(terms, done_ns * 1e-9);
    }
}

// What a window opening now reads: -y + i x of every term.
void read_window(const Coherences &terms, Echoes &echoes)
{
    for (const Coherence &term : terms) {
        const Complex reading(-term.y.real() - term.x.imag(), term.x.real() - term.y.imag());
        if (reading != 0.0) {
            echoes.push_back({term.k, reading});
        }
    }
}

void add_scaled(Echoes &sum, const Echoes &echoes, double times)
{
    for (const Echo &echo : echoes) {
        sum.push_back({echo.k, echo.reading * times});
    }
}

// One pass of the segment from terms, which it leaves as the pass ends;
// returns what its windows read.
Echoes pass_through(const Run &run, const LineResponse &line, const Segment &segment,
                    Coherences &terms, bool with_translation)
{
    if (starts_over(run, segment)) {
        terms = undephased(Magnetisation{});
    }
    Echoes windows;
    for (std::size_t i = segment.first; i <= segment.last; ++i) {
        const Instruction &instruction = run.program[i];
        if (acquires(instruction)) {
            read_window(terms, windows);
        }
        step(run, line, instruction, instruction.duration_ns, terms, with_translation);
    }
    return merged_echoes(windows, run);
}

// Of the undephased term m at the start of the passes beyond those
// followed: the map of r passes of it.
Magnetisation after_passes(const DephasedSegment &d, const Magnetisation &m, std::int64_t r)
{
    Evolution power, series;
    Evolution::power_and_series(d.pass, r, power, series);
    return power.applied_to(m);
}

DephasedSegment prepare_segment(const Run &run, const LineResponse &line,
                                const Segment &segment, Coherences &terms)
{
    DephasedSegment d;
    d.starts.push_back(terms);
    d.summed.push_back({});
    if (starts_over(run, segment)) {
        d.alike = true;
        d.summed.push_back(pass_through(run, line, segment, terms, true));
        return d;
    }
    const std::int64_t followed = std::min(segment.passes, PASSES_FOLLOWED);
    for (std::int64_t j = 0; j < followed; ++j) {
        Echoes sum = d.summed.back();
        add_scaled(sum, pass_through(run, line, segment, terms, true), 1.0);
        d.summed.push_back(merged_echoes(sum, run));
        d.starts.push_back(terms);
    }
    if (segment.passes > followed) {
        Magnetisation columns[4];
        Echoes *windows[4] = {&d.from_x, &d.from_y, &d.from_z, &d.from_none};
        const Magnetisation units[4] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0},
                                        {0.0, 0.0, 0.0}};
        for (int j = 0; j < 4; ++j) {
            Coherences from = j < 3 ? undephased(units[j]) : Coherences{};
            *windows[j] = pass_through(run, line, segment, from, j == 3);
            columns[j] = undephased_part(from);
        }
        d.pass = Evolution::from_columns(columns[0], columns[1], columns[2], columns[3]);
        terms = undephased(
            after_passes(d, undephased_part(d.starts.back()), segment.passes - followed));
    }
    return d;
}

// The terms at the start of pass m of segment s (m up to its passes).
Coherences start_of_pass(const Run &run, const LineResponse &line, std::size_t s,
                         std::int64_t m)
{
    const DephasedSegment &d = line.dephased[s];
    if (d.alike) {
        if (m == 0) {
            return d.starts.front();
        }
        Coherences terms;
        pass_through(run, line, run.schedule.segments[s], terms, true);
        return terms;
    }
    const std::int64_t followed = static_cast<std::int64_t>(d.starts.size()) - 1;
    if (m <= followed) {
        return d.starts[static_cast<std::size_t>(m)];
    }
    return undephased(after_passes(d, undephased_part(d.starts.back()), m - followed));
}

}  // namespace

Echoes merged_echoes(Echoes echoes, const Run &run)
{
    std::stable_sort(echoes.begin(), echoes.end(), earlier_echo);
    const double rate = gaussian_spread_rate(run.sample.shim_fwhm_hz);
    const double window_s = run.sample_rate_hz > 0.0
                                ? static_cast<double>(run.num_points) / run.sample_rate_hz
                                : 0.0;
    Echoes merged;
    for (const Echo &echo : echoes) {
        if (!merged.empty() && echo.k - merged.back().k <= SAME_K_S) {
            merged.back().reading += echo.reading;
        } else {
            merged.push_back(echo);
        }
    }
    Echoes heard;
    for (const Echo &echo : merged) {
        // The nearest the window comes to the echo's top, k + t = 0.
        const double nearest = echo.k > 0.0 ? echo.k : echo.k < -window_s ? echo.k + window_s : 0.0;
        if (size(echo.reading) >= NEGLIGIBLE && rate * nearest * nearest < UNHEARD_EXPONENT) {
            heard.push_back(echo);
        }
    }
    return heard;
}

void prepare_dephasing(Run &run)
{
    if (!(run.sample.shim_fwhm_hz > 0.0)) {
        return;
    }
    for (std::size_t i = 0; i < run.lines.size(); ++i) {
        LineResponse &line = run.lines[i];
        line.dephased.clear();
        Coherences terms = undephased(run.start[i]);
        for (const Segment &segment : run.schedule.segments) {
            line.dephased.push_back(prepare_segment(run, line, segment, terms));
        }
    }
}

std::vector<Echoes> summed_echoes(const Run &run, const std::vector<std::int64_t> &passes)
{
    std::vector<Echoes> all;
    for (const LineResponse &line : run.lines) {
        Echoes sum;
        for (std::size_t s = 0; s < line.dephased.size() && passes[s] > 0; ++s) {
            const DephasedSegment &d = line.dephased[s];
            const std::int64_t m = passes[s];
            const std::int64_t followed = static_cast<std::int64_t>(d.summed.size()) - 1;
            if (d.alike) {
                add_scaled(sum, d.summed[1], static_cast<double>(m));
            } else if (m <= followed) {
                add_scaled(sum, d.summed[static_cast<std::size_t>(m)], 1.0);
            } else {
                add_scaled(sum, d.summed.back(), 1.0);
                Evolution power, series;
                Evolution::power_and_series(d.pass, m - followed, power, series);
                const Magnetisation v = undephased_part(d.starts.back());
                double in[4] = {v.x, v.y, v.z, 1.0}, c[4];
                series.apply(in, c);
                add_scaled(sum, d.from_x, c[0]);
                add_scaled(sum, d.from_y, c[1]);
                add_scaled(sum, d.from_z, c[2]);
                add_scaled(sum, d.from_none, c[3]);
            }
            if (m < run.schedule.segments[s].passes) {
                break;
            }
        }
        Echoes heard = merged_echoes(sum, run);
        for (Echo &echo : heard) {
            echo.reading *= line.counts;
        }
        all.push_back(heard);
    }
    return all;
}

std::vector<Magnetisation> dephased_magnetisation_at(const Run &run, double elapsed_ns)
{
    const std::vector<std::int64_t> passes = completed_passes(run.schedule, elapsed_ns);
    std::vector<Magnetisation> magnetisations;
    for (const LineResponse &line : run.lines) {
        Coherences terms = undephased(Magnetisation{});
        double segment_start_ns = 0.0;
        for (std::size_t s = 0; s < line.dephased.size(); ++s) {
            const Segment &segment = run.schedule.segments[s];
            terms = start_of_pass(run, line, s, passes[s]);
            if (passes[s] < segment.passes) {
                // The pass under way, up to the moment asked for.
                double left_ns = elapsed_ns - segment_start_ns -
                                 static_cast<double>(passes[s]) * segment.pass_ns;
                if (starts_over(run, segment)) {
                    terms = undephased(Magnetisation{});
                }
                for (std::size_t k = segment.first; k <= segment.last && left_ns > 0.0; ++k) {
                    const Instruction &instruction = run.program[k];
                    step(run, line, instruction, std::min(left_ns, instruction.duration_ns),
                         terms, true);
                    left_ns -= instruction.duration_ns;
                }
                break;
            }
            segment_start_ns += static_cast<double>(segment.passes) * segment.pass_ns;
        }
        // The mean over the sample: each term times its Gaussian factor.
        Magnetisation mean{0.0, 0.0, 0.0};
        for (const Coherence &term : terms) {
            const double kept = gaussian_spread_factor(run.sample.shim_fwhm_hz, term.k);
            mean.x += kept * term.x.real();
            mean.y += kept * term.y.real();
            mean.z += kept * term.z.real();
        }
        magnetisations.push_back(mean);
    }
    return magnetisations;
}

}  // namespace velkora_sim
