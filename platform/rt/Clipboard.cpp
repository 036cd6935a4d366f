/*
 * Keeps the clipboard text with the current runtime and hands each change on to a sink when one is
 * installed; reading uses the kept text alone.
 */
#include "rt/Clipboard.h"

#include "rt/Runtime.h"

namespace rt {

namespace {

struct ClipboardState : Runtime::Service {
  std::string text;
  std::shared_ptr<ClipboardSink> sink;
  // Releases the sink at tear-down and leaves the text as it is.
  void tearDown() override { sink.reset(); }
};

ClipboardState& state() { return Runtime::current().service<ClipboardState>(Runtime::Rank::Game); }

}  // namespace

void setClipboardSink(std::shared_ptr<ClipboardSink> sink) { state().sink = std::move(sink); }

Clipboard& Clipboard::generalClipboard() {
  static Clipboard clipboard;
  return clipboard;
}

void Clipboard::clear() { setText(""); }

void Clipboard::setText(const std::string& text) {
  auto& s = state();
  s.text = text;
  if (s.sink) s.sink->setText(text);
}

std::string Clipboard::text() const { return state().text; }

}  // namespace rt
