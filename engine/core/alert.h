// Errors the player must hear of even outside development runs.
#pragma once

#include <string_view>

namespace engine {

// An error such as progress that could not be saved: an error entry of the log (Debug), and the
// same "[error] message" line on stderr in every run, since the player log itself may be what
// cannot be written. Development runs, which echo every entry, print it once.
void LogAlert(std::string_view message);

}  // namespace engine
