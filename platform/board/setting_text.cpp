#include "setting_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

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

}  // namespace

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
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (*end != '\0' || std::isnan(value)) {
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
