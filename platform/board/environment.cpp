#include "environment.h"

#include <cstdlib>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <map>
#include <string>
#endif

namespace velkora_sim {

const char *environment_text(const char *name)
{
#if defined(_WIN32)
    // Each name keeps its own text, so that two variables read one after
    // the other both stay valid.
    static std::map<std::string, std::string> texts;
    SetLastError(ERROR_SUCCESS);
    const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
    if (size == 0) {
        // 0 is an unset variable, or (with no error) an empty one.
        return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? nullptr : "";
    }
    std::string &text = texts[name];
    text.assign(size, '\0');
    const DWORD length = GetEnvironmentVariableA(name, &text[0], size);
    if (length >= size) {  // grew in between: read it at the next call
        return nullptr;
    }
    text.resize(length);
    return text.c_str();
#else
    return std::getenv(name);
#endif
}

}  // namespace velkora_sim
