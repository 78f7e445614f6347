#include "sample.h"

#include <cmath>
#include <cstdlib>

namespace velkora_sim {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A number at text, moving text past it and any blanks after it.
std::optional<double> number_at(const char *&text)
{
    char *end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || std::isnan(value)) {
        return std::nullopt;
    }
    text = end;
    while (is_blank(*text)) {
        ++text;
    }
    return value;
}

}  // namespace

std::optional<std::vector<Line>> parse_lines(const char *text, double default_t2_ms)
{
    std::vector<Line> lines;
    for (;;) {
        Line line;
        line.t2_ms = default_t2_ms;
        const std::optional<double> mhz = number_at(text);
        if (!mhz || !std::isfinite(*mhz)) {
            return std::nullopt;
        }
        line.resonance_mhz = *mhz;
        if (*text == ':') {
            const std::optional<double> amplitude = number_at(++text);
            if (!amplitude || !std::isfinite(*amplitude)) {
                return std::nullopt;
            }
            line.amplitude = *amplitude;
            if (*text == ':') {
                const std::optional<double> t2 = number_at(++text);
                if (!t2 || !(*t2 > 0.0)) {
                    return std::nullopt;
                }
                line.t2_ms = *t2;
            }
        }
        lines.push_back(line);
        if (lines.size() > MAX_LINES) {
            return std::nullopt;
        }
        if (*text == '\0') {
            return lines;
        }
        if (*text != ',') {
            return std::nullopt;
        }
        ++text;
    }
}

}  // namespace velkora_sim
