#include "setting_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace velkora_sim {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of a digit in base, or -1.
int digit_value(char c, unsigned base)
{
    int value = -1;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

bool starts_with_word(const char *text, const char *word)
{
    for (; *word != '\0'; ++text, ++word) {
        const char c = (*text >= 'A' && *text <= 'Z') ? static_cast<char>(*text - 'A' + 'a') : *text;
        if (c != *word) {
            return false;
        }
    }
    return true;
}

// Digits of base at text, with at most one point and at least one digit:
// how many characters they take (0 when there is no digit), and where the
// number's first significant digit stands against the point, in digits
// (1 for "1.5", 0 for ".5", -2 for "0.005"; 0 when all are zeros).
std::size_t scan_digits(const char *text, unsigned base, long &magnitude)
{
    std::size_t at = 0, digits = 0;
    long before_point = 0, leading_zeros_after_point = 0;
    bool point = false, significant = false;
    for (;; ++at) {
        if (text[at] == '.' && !point) {
            point = true;
        } else if (digit_value(text[at], base) >= 0) {
            ++digits;
            significant = significant || text[at] != '0';
            if (!point && significant) {
                ++before_point;
            } else if (point && !significant) {
                ++leading_zeros_after_point;
            }
        } else {
            break;
        }
    }
    magnitude = before_point > 0 ? before_point : -leading_zeros_after_point;
    return digits > 0 ? at : 0;
}

// An exponent at text: a letter of marker, an optional sign and decimal
// digits; how many characters it takes (0 when there is none), its value
// held within a million either side.
std::size_t scan_exponent(const char *text, char marker, long &exponent)
{
    exponent = 0;
    if (text[0] != marker && text[0] != marker - 'a' + 'A') {
        return 0;
    }
    std::size_t at = 1;
    const bool negative = text[at] == '-';
    if (text[at] == '+' || text[at] == '-') {
        ++at;
    }
    const std::size_t first_digit = at;
    for (; text[at] >= '0' && text[at] <= '9'; ++at) {
        exponent = std::min(exponent * 10 + (text[at] - '0'), 1000000L);
    }
    if (at == first_digit) {
        return 0;
    }
    exponent = negative ? -exponent : exponent;
    return at;
}

}  // namespace

std::size_t read_real_at(const char *text, double &value)
{
    std::size_t at = 0;
    const bool negative = text[at] == '-';
    if (text[at] == '+' || text[at] == '-') {
        ++at;
    }
    const double sign = negative ? -1.0 : 1.0;
    if (starts_with_word(text + at, "infinity") || starts_with_word(text + at, "inf")) {
        value = sign * std::numeric_limits<double>::infinity();
        return at + (starts_with_word(text + at, "infinity") ? 8 : 3);
    }
    // 0x with no hex digit after it is the number 0 and an x.
    long magnitude = 0, exponent = 0;
    unsigned base = 10;
    std::size_t digits = 0;
    if (text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        digits = scan_digits(text + at + 2, 16, magnitude);
        if (digits > 0) {
            base = 16;
            at += 2;
        }
    }
    if (base == 10) {
        digits = scan_digits(text + at, 10, magnitude);
    }
    if (digits == 0) {
        return 0;
    }
    const std::size_t body = at;
    at += digits;
    at += scan_exponent(text + at, base == 16 ? 'p' : 'e', exponent);
    // Read by std::from_chars, which no locale changes; it rounds to the
    // nearest double, as strtod does in the C locale.
    double magnitude_value = 0.0;
    const std::chars_format format = base == 16 ? std::chars_format::hex : std::chars_format::general;
    const std::from_chars_result read =
        std::from_chars(text + body, text + at, magnitude_value, format);
    if (read.ec == std::errc::result_out_of_range) {
        // Beyond the doubles: infinity when its first digit stands left
        // of the point once the exponent is applied, else 0.
        const long bits_per_digit = base == 16 ? 4 : 1;
        magnitude_value = magnitude * bits_per_digit + exponent > 0
                              ? std::numeric_limits<double>::infinity()
                              : 0.0;
    } else if (read.ec != std::errc() || read.ptr != text + at) {
        return 0;
    }
    value = sign * magnitude_value;
    return at;
}

std::string trimmed(const std::string &text)
{
    std::size_t first = 0, end = text.size();
    while (first < end && is_space(text[first])) {
        ++first;
    }
    while (end > first && is_space(text[end - 1])) {
        --end;
    }
    return text.substr(first, end - first);
}

WholeNumberText read_whole_number(const std::string &text, WholeNumber &number)
{
    std::size_t at = 0;
    number = WholeNumber{};
    if (at < text.size() && text[at] == '-') {
        number.negative = true;
        ++at;
    }
    unsigned base = 10;
    if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0) {
        base = 16;
        at += 2;
    }
    if (at == text.size()) {
        return WholeNumberText::MALFORMED;
    }
    bool too_large = false;
    for (; at < text.size(); ++at) {
        const int digit = digit_value(text[at], base);
        if (digit < 0) {
            return WholeNumberText::MALFORMED;
        }
        const std::uint64_t most = UINT64_MAX;
        if (number.magnitude > (most - static_cast<unsigned>(digit)) / base) {
            too_large = true;
        } else {
            number.magnitude = number.magnitude * base + static_cast<unsigned>(digit);
        }
    }
    return too_large ? WholeNumberText::TOO_LARGE : WholeNumberText::READ;
}

std::optional<double> read_real(const std::string &text)
{
    if (text.empty() || is_space(text.front())) {
        return std::nullopt;
    }
    double value = 0.0;
    if (read_real_at(text.c_str(), value) != text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<RealPair> read_real_pair(const std::string &text, char separator)
{
    const std::size_t at = text.find(separator);
    if (at == std::string::npos || text.find(separator, at + 1) != std::string::npos) {
        return std::nullopt;
    }
    const std::optional<double> first = read_real(trimmed(text.substr(0, at)));
    const std::optional<double> second = read_real(trimmed(text.substr(at + 1)));
    if (!first || !second) {
        return std::nullopt;
    }
    return RealPair{*first, *second};
}

std::string quoted(const std::string &text)
{
    std::string shown = "\"";
    for (char c : text) {
        switch (c) {
        case '"': shown += "\\\""; break;
        case '\\': shown += "\\\\"; break;
        case '\t': shown += "\\t"; break;
        case '\r': shown += "\\r"; break;
        case '\n': shown += "\\n"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
                shown += escaped;
            } else {
                shown += c;
            }
        }
    }
    return shown + '"';
}

}  // namespace velkora_sim
