/*
 * Turns a library file or the bytes of a picture into loaded content and reports the outcome
 * through events on a LoaderInfo. load() and loadBytes() clear the previous results and set a
 * zero-delay timer, whose callback goes on to finish() or decode(). These publish their results
 * before they send the first event, so listeners can use them at once; errors go through fail().
 * The timer id pending_ is the shared state: nonzero means that work is waiting, and the event
 * sequences check it to notice a newer load. Classes from libraries end up in a chain of
 * ApplicationDomain registries, searched from the root down.
 */
#include "fl/Loader.h"

#include "fl/Bitmap.h"
#include "fl/Picture.h"
#include "rt/File.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"

namespace fl {

// ---------------------------------------------------------------- ApplicationDomain

namespace {
// The current runtime's domain (Rank::Stage: the classes of loaded libraries go with the display list).
struct CurrentDomain : rt::Runtime::Service {
  std::shared_ptr<ApplicationDomain> domain = std::make_shared<ApplicationDomain>();
};
// Returns a reference to the service's own pointer, so that resetCurrentDomain() can replace the
// registry in place. Holders of the old pointer keep the old registry.
std::shared_ptr<ApplicationDomain>& current() {
  return rt::Runtime::current().service<CurrentDomain>(rt::Runtime::Rank::Stage).domain;
}
}  // namespace

const rt::ClassInfo& ApplicationDomain::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<ApplicationDomain>("flash.system.ApplicationDomain", &rt::Object::cls());
  return c;
}

const std::shared_ptr<ApplicationDomain>& ApplicationDomain::currentDomain() { return current(); }

void ApplicationDomain::resetCurrentDomain() { current() = std::make_shared<ApplicationDomain>(); }

std::shared_ptr<SymbolClass> ApplicationDomain::find(const std::string& name) const {
  // The recursion reaches the root before any map is searched, so the outermost definition wins
  // even if a child got the same name first.
  if (parent_) {
    if (auto found = parent_->find(name)) return found;
  }
  auto it = definitions_.find(name);
  return it == definitions_.end() ? nullptr : it->second;
}

bool ApplicationDomain::hasDefinition(const std::string& name) const { return find(name) != nullptr; }

std::shared_ptr<SymbolClass> ApplicationDomain::getDefinition(const std::string& name) const {
  if (auto found = find(name)) return found;
  throw rt::Error("Error #1065: Variable " + name + " is not defined.", 1065, "ReferenceError");
}

void ApplicationDomain::define(std::shared_ptr<SymbolClass> definition) {
  // A null or an already known name is ignored without an error. The check covers the parents too,
  // since a definition hidden by a parent could not be found through this registry.
  if (!definition || hasDefinition(definition->name())) return;
  definitions_.emplace(definition->name(), std::move(definition));
}

// ---------------------------------------------------------------- LoaderInfo

const rt::ClassInfo& LoaderInfo::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<LoaderInfo>("flash.display.LoaderInfo", &rt::EventDispatcher::cls())
          .prop("url", &LoaderInfo::url, nullptr)
          .prop("bytesLoaded", &LoaderInfo::bytesLoaded, nullptr)
          .prop("bytesTotal", &LoaderInfo::bytesTotal, nullptr);
  return c;
}

// ---------------------------------------------------------------- Loader

const rt::ClassInfo& Loader::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<Loader>("flash.display.Loader", &DisplayObjectContainer::cls());
  return c;
}

Loader::~Loader() { close(); }

void Loader::close() {
  if (pending_) rt::clearTimeout(pending_);
  // Zero marks that no timer is waiting, so a second close() does nothing. Results already
  // published stay as they are.
  pending_ = 0;
}

void Loader::load(const rt::URLRequest& request, const LoaderContext& context) {
  close();
  content_ = nullptr;
  std::string url = request.url;
  // The registry is settled now, not when the timer fires, so replacing the current domain in
  // between does not affect this load. In the default child registry new classes stay out of the
  // application's own one, while its classes can still be found.
  auto domain = context.applicationDomain
                    ? context.applicationDomain
                    : std::make_shared<ApplicationDomain>(ApplicationDomain::currentDomain());
  info_->url_ = url;
  info_->domain_ = nullptr;
  info_->library_ = nullptr;
  info_->bytesLoaded_ = info_->bytesTotal_ = 0;
  // The load keeps the loader alive until it ends; it always ends on a later turn.
  auto self = std::static_pointer_cast<Loader>(shared_from_this());
  pending_ = rt::setTimeout(
      [self, url, domain] {
        // Cleared before the work starts: still() in finish() takes a nonzero id as a sign that a
        // listener has begun another load.
        self->pending_ = 0;
        self->finish(url, domain);
      },
      0);
}

void Loader::loadBytes(const rt::ByteArray& bytes, const LoaderContext&) {
  close();
  info_->url_.clear();
  info_->domain_ = nullptr;
  info_->library_ = nullptr;
  info_->bytesLoaded_ = info_->bytesTotal_ = 0;
  content_ = nullptr;
  auto self = std::static_pointer_cast<Loader>(shared_from_this());
  // The caller may change or free its array before the timer fires, so the callback owns a copy.
  std::string copy(reinterpret_cast<const char*>(bytes.data()), bytes.length());
  pending_ = rt::setTimeout(
      [self, copy = std::move(copy)] {
        self->pending_ = 0;
        self->decode(copy);
      },
      0);
}

void Loader::decode(const std::string& bytes) {
  std::string why;
  auto data = decodePicture(bytes, &why);
  if (!data) {
    fail("Error #2124: Loaded file is an unknown type. (" + why + ")", 2124);
    return;
  }
  auto info = info_;  // a listener may drop the loader
  content_ = std::make_shared<Bitmap>(std::move(data));
  info->bytesLoaded_ = info->bytesTotal_ = static_cast<double>(bytes.size());
  auto content = content_;
  // Both tests are needed. A new load sets pending_, but a listener that loads and then calls
  // close() brings it back to 0; the content_ cleared by that load still gives it away.
  auto still = [&] { return pending_ == 0 && content_ == content; };
  rt::Event init(rt::Event::INIT);
  info->dispatchEvent(init);
  if (!still()) return;
  rt::Event complete(rt::Event::COMPLETE);
  info->dispatchEvent(complete);
}

// Runs on the timer's turn: checks the file, reads it, parses it, defines its classes, then fills
// in the info and sends the events. Each early return goes through fail() and leaves library_ and
// domain_ null, as load() set them.
void Loader::finish(const std::string& url, std::shared_ptr<ApplicationDomain> domain) {
  rt::File file(url);
  if (!file.valid() || !file.exists() || file.isDirectory()) {
    fail("Error #2035: URL Not Found. URL: " + url, 2035);
    return;
  }
  rt::ByteArray bytes;
  // The file can vanish or be unreadable even after the checks above, so a read error is reported
  // as the same ioError as a missing file.
  try {
    bytes = file.readAll();
  } catch (const rt::Error& e) {
    fail("Error #2035: URL Not Found. URL: " + url + " (" + e.message() + ")", 2035);
    return;
  }
  std::string why;
  auto library = SymbolLibrary::parse(url, bytes, &why);
  if (!library) {
    libraryLog("symbol library " + url + ": " + why + "; the load fails");
    fail("Error #2124: Loaded file is an unknown type. URL: " + url, 2124);
    return;
  }
  // Done before any event, so a listener of "init" or "complete" can already look the classes up.
  // Names the registry or its parents know keep their earlier definition.
  for (auto& definition : library->classes()) domain->define(std::move(definition));
  auto info = info_;  // a listener may drop the loader
  info->library_ = library;
  info->domain_ = std::move(domain);
  // The file is read in one go, so both counts are set together and the single progress event
  // reports the full size.
  info->bytesLoaded_ = info->bytesTotal_ = static_cast<double>(bytes.length());
  // A listener that starts another load ends the events of this one.
  auto still = [&] { return pending_ == 0 && info->library_ == library; };
  rt::ProgressEvent progress(rt::ProgressEvent::PROGRESS, info->bytesLoaded_, info->bytesTotal_);
  info->dispatchEvent(progress);
  if (!still()) return;
  rt::Event init(rt::Event::INIT);
  info->dispatchEvent(init);
  if (!still()) return;
  rt::Event complete(rt::Event::COMPLETE);
  info->dispatchEvent(complete);
}

void Loader::fail(const std::string& text, int errorID) {
  // Holds the info by itself, so the dispatch does not depend on the loader's own pointer to it.
  auto info = info_;
  rt::ErrorEvent event(rt::ErrorEvent::IO_ERROR, text, errorID);
  if (!info->hasEventListener(rt::ErrorEvent::IO_ERROR)) {
    // As the runtime does with an error event nobody listens for: the event goes on as uncaught.
    rt::reportUncaught(UnhandledErrorEvent(event));
    return;
  }
  info->dispatchEvent(event);
}

// ---------------------------------------------------------------- Security

std::string Security::sandboxType() { return APPLICATION; }

}  // namespace fl
