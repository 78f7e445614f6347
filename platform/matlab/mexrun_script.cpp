/*
 * Turns one line of a mexrun script into a ScriptLine. code_of strips the comment and outer
 * blanks, then parse_script_line reads an optional [N] output count and a command name. It then
 * has read_argument take each blank-separated argument, handing bracketed text to read_matrix and
 * bare tokens to read_number. The first failure stops the parse and leaves its reason in
 * ScriptLine::error, with the call filled only as far as it got. A line with nothing left after
 * code_of is marked blank instead.
 */
#include "mexrun_script.h"

#include <cctype>
#include <charconv>

namespace mexhost {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool is_name_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Cuts the comment (a % outside quotes) and the blanks around the rest.
std::string code_of(const std::string &line)
{
    // Each quote flips the state, so a doubled quote inside text flips it twice and stays quoted:
    // in 'it''s % no comment' the % is kept.
    bool quoted = false;
    std::size_t end = line.size();
    for (std::size_t k = 0; k < line.size(); ++k) {
        if (line[k] == '\'') {
            quoted = !quoted;
        } else if (line[k] == '%' && !quoted) {
            end = k;
            break;
        }
    }
    std::size_t begin = 0;
    while (begin < end && is_blank(line[begin])) {
        ++begin;
    }
    while (end > begin && is_blank(line[end - 1])) {
        --end;
    }
    return line.substr(begin, end - begin);
}

// A decimal number as the script writes it: from_chars reads the digits
// itself, the same whichever C runtime the host is built against; it
// takes no leading plus.
bool read_number(const std::string &token, double &number)
{
    const char *first = token.data();
    const char *last = token.data() + token.size();
    // from_chars takes no leading plus, so it is skipped here: "+5e-3" reads as 0.005, while a
    // lone "+" leaves an empty range and fails.
    if (first != last && *first == '+') {
        ++first;
    }
    const auto parsed = std::from_chars(first, last, number);
    // The whole token must be consumed: "1x" and "0x10" stop at the x and are refused, while inf
    // and nan in any case are read as numbers.
    return first != last && parsed.ec == std::errc() && parsed.ptr == last;
}

// The inside of [...]: rows parted by ';', elements by blanks or commas,
// every row as long as the first. Nothing inside is the empty double.
bool read_matrix(const std::string &inside, ScriptArgument &argument, std::string &error)
{
    // Starts with one row so elements before any ';' have somewhere to go; each ';' opens another,
    // so "[1 2;]" ends with an empty last row that the length check refuses.
    std::vector<std::vector<double>> rows(1);
    std::string token;
    const auto end_token = [&]() {
        if (token.empty()) {
            return true;
        }
        double number = 0.0;
        if (!read_number(token, number)) {
            error = "not a number in a matrix: " + token;
            return false;
        }
        rows.back().push_back(number);
        token.clear();
        return true;
    };
    for (char c : inside) {
        if (is_blank(c) || c == ',' || c == ';') {
            if (!end_token()) {
                return false;
            }
            if (c == ';') {
                rows.emplace_back();
            }
        } else {
            token += c;
        }
    }
    if (!end_token()) {
        return false;
    }
    // Only a single row with no elements is the empty double, which covers both "[]" and "[ ]".
    if (rows.size() == 1 && rows[0].empty()) {
        argument.kind = ScriptArgument::EMPTY;
        return true;
    }
    for (const auto &row : rows) {
        if (row.empty() || row.size() != rows[0].size()) {
            error = "the rows of a matrix must be of one length";
            return false;
        }
    }
    argument.kind = ScriptArgument::MATRIX;
    argument.rows = rows.size();
    argument.columns = rows[0].size();
    // Rows are read out column by column: [1 10 0; 0 -20.5 0; 3 0 1e3] becomes 1 0 3 10 -20.5 0 0
    // 0 1000.
    for (std::size_t column = 0; column < argument.columns; ++column) {
        for (const auto &row : rows) {
            argument.values.push_back(row[column]);
        }
    }
    return true;
}

// Reads one argument starting at text[pos]; pos moves past it.
bool read_argument(const std::string &text, std::size_t &pos, ScriptArgument &argument,
                   std::string &error)
{
    // A doubled quote adds one quote and reading goes on; any other quote ends the text and leaves
    // pos just past it.
    if (text[pos] == '\'') {
        argument.kind = ScriptArgument::TEXT;
        for (++pos; pos < text.size(); ++pos) {
            if (text[pos] != '\'') {
                argument.text += text[pos];
            } else if (pos + 1 < text.size() && text[pos + 1] == '\'') {
                argument.text += '\'';
                ++pos;
            } else {
                ++pos;
                return true;
            }
        }
        error = "unterminated text";
        return false;
    }
    if (text[pos] == '[') {
        // The first ']' ends the matrix, so brackets do not nest.
        const std::size_t close = text.find(']', pos);
        if (close == std::string::npos) {
            error = "unterminated matrix";
            return false;
        }
        const std::string inside = text.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        // A matrix must be followed by a blank or the line's end, so "[1]2" is refused.
        if (pos < text.size() && !is_blank(text[pos])) {
            error = "arguments must be separated by blanks";
            return false;
        }
        return read_matrix(inside, argument, error);
    }
    std::size_t end = pos;
    while (end < text.size() && !is_blank(text[end])) {
        ++end;
    }
    const std::string token = text.substr(pos, end - pos);
    pos = end;
    argument.kind = ScriptArgument::NUMBER;
    if (!read_number(token, argument.number)) {
        error = "not a number, text, [] or matrix: " + token;
        return false;
    }
    return true;
}

}  // namespace

ScriptLine parse_script_line(const std::string &line)
{
    ScriptLine parsed;
    parsed.source = code_of(line);
    const std::string &text = parsed.source;
    if (text.empty()) {
        parsed.blank = true;
        return parsed;
    }
    std::size_t pos = 0;
    // The count must be digits filling exactly the span between '[' and the first ']'; with no ']'
    // the span is empty and from_chars fails. "[x]" and "[-1]" are refused, and without brackets
    // nlhs stays 0.
    if (text[0] == '[') {
        const std::size_t close = text.find(']');
        int nlhs = -1;
        const auto digits = std::from_chars(text.data() + 1, text.data() + (close == std::string::npos ? 1 : close), nlhs);
        if (close == std::string::npos || digits.ec != std::errc() ||
            digits.ptr != text.data() + close || nlhs < 0) {
            parsed.error = "the output count must be [N] with N a whole number";
            return parsed;
        }
        parsed.call.nlhs = nlhs;
        pos = close + 1;
        while (pos < text.size() && is_blank(text[pos])) {
            ++pos;
        }
    }
    // A name starts with a letter, so "2 BoardState", "'hard'" and a bare "[2]" have none.
    if (pos >= text.size() || !is_name_start(text[pos])) {
        parsed.error = "expected a command name";
        return parsed;
    }
    const std::size_t name_start = pos;
    while (pos < text.size() && is_name_char(text[pos])) {
        ++pos;
    }
    parsed.call.command = text.substr(name_start, pos - name_start);
    while (true) {
        const std::size_t before = pos;
        while (pos < text.size() && is_blank(text[pos])) {
            ++pos;
        }
        if (pos >= text.size()) {
            break;
        }
        // No blank consumed means a token is glued to the one before, as in "DriverTrace(1)" or
        // "ExciteAcquire'hard'"; since code_of trimmed trailing blanks, the loop ends right after
        // the last argument.
        if (pos == before) {
            parsed.error = "arguments must be separated by blanks";
            return parsed;
        }
        ScriptArgument argument;
        if (!read_argument(text, pos, argument, parsed.error)) {
            return parsed;
        }
        parsed.call.arguments.push_back(argument);
    }
    return parsed;
}

}  // namespace mexhost
