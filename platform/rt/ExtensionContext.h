// Native-extension contexts: the door between game code and the native side of an extension.
//
// A native side registers itself once per process under its extension id (registerExtension). Game
// code asks for a context by id and context type; createExtensionContext answers null when no native
// side serves the id, or when the native side fails to make the context (it is logged).
//
// call(name, args...) runs the native function synchronously and answers its Value; a name the native
// side did not register throws the runtime's ArgumentError (#3500); a disposed context throws
// IllegalOperationError (#3501). A native function that throws is logged and answers undefined.
//
// A native side sends status events ("status", with code and level) on its own context only, through
// the StatusSender it was given: each one is dispatched on a later loop turn, in the order sent, never
// inside the call that sent it. Nothing reaches a context that was disposed or has gone.
//
// dispose() finalises the context at once; a context that is never disposed is finalised when its last
// holder lets it go.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "rt/ByteArray.h"
#include "rt/Event.h"
#include "rt/Value.h"

namespace rt {

class StatusEvent : public Event {
 public:
  static constexpr const char* STATUS = "status";
  StatusEvent(std::string type, bool bubbles = false, bool cancelable = false, std::string code = "",
              std::string level = "")
      : Event(std::move(type), bubbles, cancelable), code(std::move(code)), level(std::move(level)) {}
  std::unique_ptr<Event> clone() const override { return std::make_unique<StatusEvent>(*this); }
  std::string code;
  std::string level;
};

// A byte array as a value: how byte arrays cross between game code and native sides.
class ByteArrayObject : public Object {
 public:
  ByteArrayObject() = default;
  explicit ByteArrayObject(ByteArray b) : bytes(std::move(b)) {}
  ByteArray bytes;
};

class ExtensionContext;

// Sends a status event on one context (held weakly: a context that went is skipped).
class StatusSender {
 public:
  StatusSender() = default;
  explicit StatusSender(std::weak_ptr<ExtensionContext> context) : context_(std::move(context)) {}
  void operator()(const std::string& code, const std::string& level) const;
  bool alive() const;

 private:
  std::weak_ptr<ExtensionContext> context_;
};

// What a native side gives one new context: its functions by name and what to do when it ends.
struct NativeContext {
  using Function = std::function<Value(const ValueList& args)>;
  std::map<std::string, Function, std::less<>> functions;
  std::function<void()> finalizer;
};

// Makes the native half of one context; answers false (or throws) when it cannot.
using ContextInitializer =
    std::function<bool(const Value& contextType, const StatusSender& sender, NativeContext& out)>;

class ExtensionContext : public EventDispatcher {
 public:
  // Native sides, by extension id, for the whole process (a second registration replaces the first).
  static void registerExtension(const std::string& extensionID, ContextInitializer initializer);
  static bool hasExtension(const std::string& extensionID);

  static std::shared_ptr<ExtensionContext> createExtensionContext(const std::string& extensionID,
                                                                  const Value& contextType = nullptr);

  template <class... A>
  Value call(const std::string& functionName, const A&... args) {
    return callWith(functionName, ValueList{Value(args)...});
  }
  Value callWith(const std::string& functionName, const ValueList& args);
  void dispose();
  bool disposed() const { return disposed_; }
  const std::string& extensionID() const { return id_; }

  ExtensionContext(std::string id) : id_(std::move(id)) {}
  ~ExtensionContext() override;

 private:
  friend class StatusSender;
  void finalize();

  std::string id_;
  NativeContext native_;
  bool disposed_ = false;
};

// The runtime's trace output for native sides and platform services: "[LEVEL] text" lines to standard
// error, or to the one sink of the process (the game installs one that sends them to its log).
using TraceSink = std::function<void(const std::string& level, const std::string& text)>;
void setTraceSink(TraceSink sink);
void trace(const std::string& level, const std::string& text);

// The first four characters of an identifier, then "…": how identifiers appear in logs.
std::string maskId(std::string_view id);

}  // namespace rt
