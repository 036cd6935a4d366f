/*
 * Connects game code with native functions registered by extension id. createExtensionContext()
 * finds the initializer and lets it fill the context's function table and finalizer; callWith()
 * runs functions from that table, and StatusSender brings events back through a zero-delay
 * timeout. The disposed_ flag governs both directions: once it is set, calls throw and waiting
 * status events are dropped.
 */
#include "rt/ExtensionContext.h"

#include <cstdio>

#include "rt/Error.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"

namespace rt {

namespace {

std::map<std::string, ContextInitializer, std::less<>>& natives() {
  // Built on first use, so a native side can register even from a static initialiser in another
  // source file.
  static std::map<std::string, ContextInitializer, std::less<>> table;
  return table;
}

TraceSink& traceSink() {
  static TraceSink sink;
  return sink;
}

}  // namespace

void StatusSender::operator()(const std::string& code, const std::string& level) const {
  // The timer holds only a weak pointer, so a waiting event does not keep the context alive.
  // Disposal is tested when the timer fires, which also covers a context disposed after the send.
  std::weak_ptr<ExtensionContext> weak = context_;
  setTimeout(Loop::Callback([weak, code, level] {
               auto context = weak.lock();
               if (!context || context->disposed()) return;
               StatusEvent event(StatusEvent::STATUS, false, false, code, level);
               context->dispatchEvent(event);
             }),
             0);
}

bool StatusSender::alive() const {
  auto context = context_.lock();
  return context && !context->disposed();
}

void ExtensionContext::registerExtension(const std::string& extensionID, ContextInitializer initializer) {
  natives()[extensionID] = std::move(initializer);
}

bool ExtensionContext::hasExtension(const std::string& extensionID) {
  return natives().count(extensionID) != 0;
}

std::shared_ptr<ExtensionContext> ExtensionContext::createExtensionContext(const std::string& extensionID,
                                                                           const Value& contextType) {
  auto it = natives().find(extensionID);
  if (it == natives().end()) return nullptr;
  // A shared_ptr must own the context before the initializer runs, because the sender passed to it
  // holds a weak reference to that owner.
  auto context = std::make_shared<ExtensionContext>(extensionID);
  bool made = false;
  try {
    made = it->second(contextType, StatusSender(std::static_pointer_cast<ExtensionContext>(context)),
                      context->native_);
  } catch (const std::exception& e) {
    trace("ERROR", extensionID + ": the context initializer failed: " + e.what());
    made = false;
  }
  if (!made) {
    trace("ERROR", extensionID + ": no context could be made");
    // Whatever the initializer had filled in is discarded, finalizer included, and the flag keeps
    // the destructor from finalising a context that was never made.
    context->native_ = NativeContext{};
    context->disposed_ = true;
    return nullptr;
  }
  return context;
}

Value ExtensionContext::callWith(const std::string& functionName, const ValueList& args) {
  if (disposed_)
    throw Error("Error #3501: The extension context has already been disposed.", 3501,
                "IllegalOperationError");
  auto it = native_.functions.find(functionName);
  if (it == native_.functions.end())
    throw Error(
        "Error #3500: The extension context does not have a method with the name " + functionName + ".", 3500,
        "ArgumentError");
  auto fn = it->second;  // the function may change the table (dispose from inside)
  try {
    return fn(args);
  } catch (const std::exception& e) {
    trace("ERROR", id_ + "." + functionName + " failed: " + e.what());
    return Value();
  }
}

void ExtensionContext::dispose() {
  if (disposed_) return;
  // Set before the finalizer runs: a dispose() from inside it returns at once, and a call throws.
  disposed_ = true;
  finalize();
}

void ExtensionContext::finalize() {
  // Taken out before the table is emptied, since the next line would destroy it.
  auto finalizer = std::move(native_.finalizer);
  native_ = NativeContext{};
  if (finalizer) {
    try {
      finalizer();
    } catch (const std::exception& e) {
      trace("ERROR", id_ + ": the context finalizer failed: " + e.what());
    }
  }
}

ExtensionContext::~ExtensionContext() {
  if (!disposed_) {
    disposed_ = true;
    finalize();
  }
}

void setTraceSink(TraceSink sink) { traceSink() = std::move(sink); }

void trace(const std::string& level, const std::string& text) {
  if (traceSink()) {
    traceSink()(level, text);
    return;
  }
  std::fprintf(stderr, "[%s] %s\n", level.c_str(), text.c_str());
}

std::string maskId(std::string_view id) {
  // Four characters (whole UTF-8 sequences), then the ellipsis.
  size_t end = 0;
  for (int n = 0; n < 4 && end < id.size(); ++n) {
    // Takes one lead byte; the inner loop adds its continuation bytes, those whose top two bits
    // are 10. "é12345" gives "é123…", and "ab" stops at its end and gives "ab…".
    ++end;
    while (end < id.size() && (static_cast<unsigned char>(id[end]) & 0xC0) == 0x80) ++end;
  }
  return std::string(id.substr(0, end)) + "…";
}

}  // namespace rt
