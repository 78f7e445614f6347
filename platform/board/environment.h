// The process environment as it is now, on every platform.
#pragma once

namespace velkora_sim {

// The text of the environment variable, or null when it is unset. On
// Windows it is read from the process itself, not from the copy the C
// runtime took when the library was loaded, so that what the host sets
// later (MATLAB's setenv between two commands) takes effect. The text
// stays valid until the same name is read again.
const char *environment_text(const char *name);

}  // namespace velkora_sim
