/*
 * Sends each line to the current runtime's sink, or to stderr with a newline added while no sink
 * is set.
 */
#include "gpu/Log.h"

#include <cstdio>

#include "rt/Runtime.h"

namespace gpu {

namespace {
struct Sink : rt::Runtime::Service {
  LogSink sink;
};
LogSink& sink() { return rt::Runtime::current().service<Sink>(rt::Runtime::Rank::Base).sink; }
}  // namespace

void setLogSink(LogSink s) { sink() = std::move(s); }

void log(const std::string& line) {
  if (sink()) {
    sink()(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace gpu
