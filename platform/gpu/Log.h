// Where the GPU scene graph writes its error lines (a picture that does not decode, an object drawn in a
// state it cannot be drawn in). Standard error by default; the game routes it to its own log.
#pragma once

#include <functional>
#include <string>

namespace gpu {

using LogSink = std::function<void(const std::string& line)>;
// The sink belongs to the current runtime (rt/Runtime.h); null restores standard error.
void setLogSink(LogSink sink);
void log(const std::string& line);

}  // namespace gpu
