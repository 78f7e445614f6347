/*
 * Formats driver calls as single text lines and sends each one to an append-only journal file,
 * when VELKORA_SIM_JOURNAL names one, and to standard error in debug mode. JournalLine gathers the
 * name, the arguments and the result. Its write and journal_note both go through write_line, while
 * debug_note skips the journal and writes to standard error alone. journal_path is looked up again
 * for every line.
 */
#include "journal.h"

#include <cstdio>
#include <cstdlib>

#include "environment.h"
#include "hex_float.h"

namespace velkora_sim {

namespace {

const char *journal_path()
{
    const char *path = environment_text("VELKORA_SIM_JOURNAL");
    // An unset variable and an empty one both mean that no journal is kept.
    return (path != nullptr && *path != '\0') ? path : nullptr;
}

void write_line(bool debug, const std::string &text)
{
    // The newline is joined on first so that each line goes out in a single fwrite.
    const std::string line = text + '\n';
    if (const char *path = journal_path()) {
        // Opened per line so that several hosts and processes can share one
        // journal, and nothing is lost if the host dies.
        if (std::FILE *file = std::fopen(path, "ab")) {
            // If fopen fails, the line is dropped from the journal without a word, though debug
            // mode still writes it to standard error.
            std::fwrite(line.data(), 1, line.size(), file);
            std::fclose(file);
        }
    }
    if (debug) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
}

}  // namespace

JournalLine::JournalLine(const char *function) : text_(function) {}

JournalLine &JournalLine::arg(long long value)
{
    text_ += ' ';
    text_ += std::to_string(value);
    return *this;
}

JournalLine &JournalLine::arg(double value)
{
    text_ += ' ';
    text_ += hex_float(value);
    return *this;
}

JournalLine &JournalLine::result(long long value)
{
    text_ += " -> ";
    text_ += std::to_string(value);
    return *this;
}

JournalLine &JournalLine::result(const char *text)
{
    text_ += " -> ";
    // A null result text is written as "(null)" and is never dereferenced.
    text_ += text != nullptr ? text : "(null)";
    return *this;
}

// Callers check this before they build a line, so nothing is formatted when neither output is on.
bool JournalLine::wanted(bool debug) { return debug || journal_path() != nullptr; }

void JournalLine::write(bool debug) const { write_line(debug, text_); }

void journal_note(bool on_stderr, const std::string &text) { write_line(on_stderr, text); }

void debug_note(bool debug, const std::string &text)
{
    if (debug) {
        const std::string line = text + '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
}

}  // namespace velkora_sim
