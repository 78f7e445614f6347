// How the text of a VELKORA_SIM_ variable reads as a value: whole numbers
// in decimal or 0x hex, real numbers, each with blanks, tabs, CR and LF
// around it allowed; and how a refused text is shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velkora_sim {

// The text without the blanks, tabs, CR and LF around it.
std::string trimmed(const std::string &text);

// A whole number with an optional minus sign: decimal digits ("010" is
// ten) or 0x and hex digits.
struct WholeNumber {
    bool negative = false;
    std::uint64_t magnitude = 0;
};

enum class WholeNumberText { READ, MALFORMED, TOO_LARGE };

// Reads trimmed text; too large when the magnitude passes 2^64 - 1.
WholeNumberText read_whole_number(const std::string &text, WholeNumber &number);

// The real number at the start of text, as C's strtod reads one in the C
// locale, whatever the locale of the host: an optional sign, then decimal
// digits with at most one point and an optional exponent (e, a sign,
// digits), or 0x, hex digits with at most one point and an optional power
// of two (p, a sign, digits), or inf or infinity in any case; rounded to
// the nearest double, infinity beyond the largest. Returns how many
// characters it takes (the longest such number, 0 when there is none: no
// blanks are skipped, and nan is no number) and sets value.
std::size_t read_real_at(const char *text, double &value);

// The whole text as one real number (read_real_at's forms).
std::optional<double> read_real(const std::string &text);

// Two real numbers, read as read_real reads one, parted by the one
// separator; blanks, tabs, CR and LF allowed around each.
struct RealPair {
    double first = 0.0, second = 0.0;
};
std::optional<RealPair> read_real_pair(const std::string &text, char separator);

// The text in double quotes, its control characters and quotes escaped,
// so that it shows on one line.
std::string quoted(const std::string &text);

}  // namespace velkora_sim
