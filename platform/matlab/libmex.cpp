// libmex stand-in: the command window and MATLAB errors.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "host.h"

namespace mexhost {

namespace {
std::string &printed()
{
    // A function-local static exists by the first mexPrintf, whatever the order of static
    // initialisation.
    static std::string text;
    return text;
}
bool echo = false;
}  // namespace

void set_echo(bool on) { echo = on; }

std::string take_printed()
{
    // Swapping hands back all text printed since the last take and leaves the buffer empty,
    // without a copy.
    std::string text;
    text.swap(printed());
    return text;
}

}  // namespace mexhost

extern "C" {

int mexPrintf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    // The first vsnprintf, with no buffer, only measures. It reads a copy because a va_list cannot
    // be traversed twice.
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A length of zero, or a negative one from a formatting failure, prints nothing and is
    // returned as is.
    if (length > 0) {
        std::vector<char> line(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        mexhost::printed().append(line.data(), static_cast<std::size_t>(length));
        if (mexhost::echo) {
            std::fwrite(line.data(), 1, static_cast<std::size_t>(length), stdout);
            std::fflush(stdout);
        }
    }
    va_end(args);
    return length;
}

// Ends the command: control goes back to MATLAB, here to mexhost::call.
void mexErrMsgTxt(const char *message)
{
    // A null message becomes empty text. The throw unwinds through the command to mexhost::call.
    throw mexhost::MexError{message != nullptr ? message : "", ""};
}

// The same, with an identifier and a message formatted as mexPrintf does.
void mexErrMsgIdAndTxt(const char *identifier, const char *format, ...)
{
    std::string message;
    // A null format leaves the message empty; otherwise it uses the same measure-then-format steps
    // as mexPrintf.
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        va_list measure;
        va_copy(measure, args);
        const int length = std::vsnprintf(nullptr, 0, format, measure);
        va_end(measure);
        if (length > 0) {
            std::vector<char> text(static_cast<std::size_t>(length) + 1);
            std::vsnprintf(text.data(), text.size(), format, args);
            message.assign(text.data(), static_cast<std::size_t>(length));
        }
        va_end(args);
    }
    throw mexhost::MexError{message, identifier != nullptr ? identifier : ""};
}

}  // extern "C"
