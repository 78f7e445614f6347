/*
 * Reads the sample's resonance list from text, one comma-separated entry of frequency, optional
 * amplitude and optional T2 at a time. number_at moves a shared text pointer past each number and
 * the blanks around it, so parse_lines decides from the character it stops on whether a colon, a
 * comma or the end follows.
 */
#include "sample.h"

#include <cmath>

#include "setting_text.h"

namespace velkora_sim {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A number at text, moving text past it and the blanks and line ends
// around it; read whatever the host's locale.
std::optional<double> number_at(const char *&text)
{
    while (is_space(*text)) {
        ++text;
    }
    double value = 0.0;
    // read_real_at skips no blanks itself and returns 0 when no number starts here.
    const std::size_t length = read_real_at(text, value);
    if (length == 0) {
        return std::nullopt;
    }
    text += length;
    while (is_space(*text)) {
        ++text;
    }
    return value;
}

}  // namespace

std::optional<std::vector<Line>> parse_lines(const char *text, double default_t2_ms,
                                             std::string &why)
{
    std::vector<Line> lines;
    for (;;) {
        const std::string entry = "line " + std::to_string(lines.size() + 1) + ": ";
        Line line;
        line.t2_ms = default_t2_ms;
        const std::optional<double> mhz = number_at(text);
        if (!mhz || !std::isfinite(*mhz)) {
            why = entry + "no finite frequency in MHz";
            return std::nullopt;
        }
        line.resonance_mhz = *mhz;
        if (*text == ':') {
            // number_at takes the pointer by reference, so ++text first steps past the colon.
            const std::optional<double> amplitude = number_at(++text);
            if (!amplitude || !std::isfinite(*amplitude)) {
                why = entry + "no finite amplitude after the colon";
                return std::nullopt;
            }
            line.amplitude = *amplitude;
            if (*text == ':') {
                const std::optional<double> t2 = number_at(++text);
                // Written as a negated comparison so that NaN is refused too; an infinite T2
                // passes.
                if (!t2 || !(*t2 > 0.0)) {
                    why = entry + "no T2 above 0 ms after the second colon";
                    return std::nullopt;
                }
                line.t2_ms = *t2;
            }
        }
        lines.push_back(line);
        // Checked after the push, so a 65th entry is refused even when it is well formed.
        if (lines.size() > MAX_LINES) {
            why = "more than " + std::to_string(MAX_LINES) + " lines";
            return std::nullopt;
        }
        if (*text == '\0') {
            return lines;
        }
        if (*text != ',') {
            why = entry + "a comma or the end expected after MHz[:amplitude[:T2 ms]]";
            return std::nullopt;
        }
        ++text;
    }
}

}  // namespace velkora_sim
