// Loading symbol libraries into class registries: Loader, LoaderInfo, LoaderContext,
// ApplicationDomain, and the sandbox type of Security.
//
// A Loader reads a library file ("app:/asset/swf/msgbox.swf") on a later turn of the main loop, never
// inside load(); its contentLoaderInfo then sends "progress", "init" and "complete", or "ioError"
// (an ErrorEvent whose text names the file) when the file is missing or malformed. On success the
// library's symbol classes are defined in the registry the LoaderContext names. An "ioError" nobody
// listens for becomes an uncaught error (#2044) whose value is the event (an UnhandledErrorEvent).
//
// loadBytes decodes a picture (PNG or JPEG, fl/Picture.h) from memory, also on a later turn, never
// inside the call: "complete" with content() a Bitmap of new bitmap data, or "ioError" whose text names the
// cause. close() drops a pending load or decode; no event follows.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "fl/DisplayObject.h"
#include "fl/SymbolLibrary.h"
#include "rt/ByteArray.h"
#include "rt/Error.h"
#include "rt/Event.h"
#include "rt/Http.h"

namespace fl {

// A class registry. Look-ups ask the parent first, so a name defined there wins; a name defined
// twice keeps its first definition.
class ApplicationDomain : public rt::Object {
 public:
  explicit ApplicationDomain(std::shared_ptr<ApplicationDomain> parentDomain = nullptr)
      : parent_(std::move(parentDomain)) {}
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  // The application's own registry; it belongs to the current runtime (rt/Runtime.h) and goes with it.
  static const std::shared_ptr<ApplicationDomain>& currentDomain();
  // Replaces the application's registry by an empty one (tests).
  static void resetCurrentDomain();

  const std::shared_ptr<ApplicationDomain>& parentDomain() const { return parent_; }
  bool hasDefinition(const std::string& name) const;
  // Throws a ReferenceError (#1065) when no registry on the chain defines the name.
  std::shared_ptr<SymbolClass> getDefinition(const std::string& name) const;
  // Adds a definition unless the name is defined already (here or in a parent).
  void define(std::shared_ptr<SymbolClass> definition);

 private:
  std::shared_ptr<SymbolClass> find(const std::string& name) const;
  std::shared_ptr<ApplicationDomain> parent_;
  std::map<std::string, std::shared_ptr<SymbolClass>, std::less<>> definitions_;
};

namespace ImageDecodingPolicy {
inline constexpr const char* ON_DEMAND = "onDemand";
inline constexpr const char* ON_LOAD = "onLoad";
}  // namespace ImageDecodingPolicy

// Where a load puts its classes. No registry: a new child of the application's registry.
// imageDecodingPolicy is kept for callers to read; pictures are always decoded as they load.
struct LoaderContext {
  explicit LoaderContext(bool checkPolicyFile = false,
                         std::shared_ptr<ApplicationDomain> applicationDomain = nullptr)
      : checkPolicyFile(checkPolicyFile), applicationDomain(std::move(applicationDomain)) {}
  bool checkPolicyFile;
  std::shared_ptr<ApplicationDomain> applicationDomain;
  std::string imageDecodingPolicy = ImageDecodingPolicy::ON_DEMAND;
};

// An error that no code of a loaded file caught. Library files run no code, so it is only ever sent
// by the program itself; the game's error reporter listens for it.
class UncaughtErrorEvent : public rt::ErrorEvent {
 public:
  static constexpr const char* UNCAUGHT_ERROR = "uncaughtError";
  explicit UncaughtErrorEvent(rt::Error error)
      : rt::ErrorEvent(UNCAUGHT_ERROR, error.message(), error.errorID()), error(std::move(error)) {}
  std::unique_ptr<rt::Event> clone() const override { return std::make_unique<UncaughtErrorEvent>(*this); }
  rt::Error error;
};

class UncaughtErrorEvents : public rt::EventDispatcher {};

// The value of an uncaught error that is an error event nobody listened for, as the runtime reports it:
// the event, not an error object, so it has no stack trace of its own (hasStackTrace()). Its message is
// the line the runtime prints ("Error #2044: Unhandled ioError:. text=...").
class UnhandledErrorEvent : public rt::Error {
 public:
  explicit UnhandledErrorEvent(const rt::ErrorEvent& event)
      : rt::Error("Error #2044: Unhandled " + event.type() + ":. text=" + event.text, 2044),
        type(event.type()),
        text(event.text),
        eventErrorID(event.errorID) {}
  // False for such a value; true for any other error object.
  static bool hasStackTrace(const rt::Error& error) {
    return dynamic_cast<const UnhandledErrorEvent*>(&error) == nullptr;
  }

  std::string type;  // the event's type, e.g. "ioError"
  std::string text;
  int eventErrorID;
};

class LoaderInfo : public rt::EventDispatcher {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  const std::string& url() const { return url_; }
  // The registry the file's classes went into (null before the file is loaded).
  const std::shared_ptr<ApplicationDomain>& applicationDomain() const { return domain_; }
  double bytesLoaded() const { return bytesLoaded_; }
  double bytesTotal() const { return bytesTotal_; }
  UncaughtErrorEvents& uncaughtErrorEvents() { return uncaughtErrorEvents_; }
  // The loaded library (null before the file is loaded).
  const std::shared_ptr<SymbolLibrary>& library() const { return library_; }

 private:
  friend class Loader;
  std::string url_;
  std::shared_ptr<ApplicationDomain> domain_;
  double bytesLoaded_ = 0, bytesTotal_ = 0;
  UncaughtErrorEvents uncaughtErrorEvents_;
  std::shared_ptr<SymbolLibrary> library_;
};

// Loads one file at a time; hold it in a std::shared_ptr (a load keeps it alive until it ends).
class Loader : public DisplayObjectContainer {
 public:
  Loader() : info_(std::make_shared<LoaderInfo>()) {}
  ~Loader() override;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  const std::shared_ptr<LoaderInfo>& contentLoaderInfo() const { return info_; }
  // Starts loading (a load still pending is dropped first). "app:/", "app-storage:/" and absolute
  // paths are read; other addresses fail with "ioError".
  void load(const rt::URLRequest& request, const LoaderContext& context = LoaderContext());
  void load(const std::string& url, const LoaderContext& context = LoaderContext()) {
    load(rt::URLRequest(url), context);
  }
  // Decodes a picture on a later turn (a load still pending is dropped first); the bytes are copied.
  void loadBytes(const rt::ByteArray& bytes, const LoaderContext& context = LoaderContext());
  // The decoded picture after "complete" of loadBytes (a Bitmap), else null.
  const std::shared_ptr<DisplayObject>& content() const { return content_; }
  // Drops a pending load or decode; no event follows.
  void close();

 private:
  void finish(const std::string& url, std::shared_ptr<ApplicationDomain> domain);
  void decode(const std::string& bytes);
  void fail(const std::string& text, int errorID);

  std::shared_ptr<LoaderInfo> info_;
  std::shared_ptr<DisplayObject> content_;
  uint32_t pending_ = 0;
};

namespace Security {
inline constexpr const char* APPLICATION = "application";
inline constexpr const char* REMOTE = "remote";
inline constexpr const char* LOCAL_TRUSTED = "localTrusted";
// The sandbox of the running program: always "application" (an installed application).
std::string sandboxType();
}  // namespace Security

}  // namespace fl
