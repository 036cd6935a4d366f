#include "assets/CLoaderSwf.h"

#include <cctype>
#include <cmath>

#include "assets/CLoaderInfo.h"
#include "kernel/CToolLog.h"

CLoaderSwf::CLoaderSwf() {
  // The symbol libraries' own complaints (malformed files and records) go to the game's log.
  static const bool routed = [] {
    fl::setLibraryLogSink([](const std::string& line) { CToolLog::o()->warn(line); });
    return true;
  }();
  (void)routed;
  // Each "init" moves the list on by one entry. The lower priority lets the owner's own "init"
  // listeners (progress) hear an entry before the next one, or the end of the list, is reached.
  addEventListener(rt::Event::INIT, rt::EventListener::bind(this, &CLoaderSwf::onInit), false, -1, true);
}

std::shared_ptr<CLoaderSwf> CLoaderSwf::self() {
  return std::static_pointer_cast<CLoaderSwf>(shared_from_this());
}

std::string CLoaderSwf::versionless(const std::string& url) {
  if (fl::Security::sandboxType() == fl::Security::REMOTE) return url;
  std::string out;
  out.reserve(url.size());
  for (size_t i = 0; i < url.size(); ++i) {
    if (url[i] == '-' && i + 2 < url.size() && std::isdigit(static_cast<unsigned char>(url[i + 1])) &&
        url[i + 2] == '.') {
      out += '.';
      i += 2;
    } else {
      out += url[i];
    }
  }
  return out;
}

void CLoaderSwf::addLoaderList(const std::string& url, const std::string& domain) {
  _loaderList.push_back({versionless(url), domain});
}

void CLoaderSwf::onInit(rt::Event&) { init(); }

void CLoaderSwf::init() {
  auto keep = self();
  ++_idx;
  if (_loaderList.empty() || _idx >= static_cast<int>(_loaderList.size())) {
    rt::Event complete(rt::Event::COMPLETE);
    dispatchEvent(complete);
    return;
  }
  const LoadEntry& entry = _loaderList[static_cast<size_t>(_idx)];
  if (CLoaderInfo::hasLoaderInfo(entry.url)) {
    rt::Event step(rt::Event::INIT);
    dispatchEvent(step);
    return;
  }
  auto flying = LOADERING_POOL.find(entry.url);
  if (flying == LOADERING_POOL.end()) {
    auto loader = std::make_shared<fl::Loader>();
    fl::LoaderContext context;
    if (entry.domain == CHILD_DOMAIN) {
      context.applicationDomain =
          std::make_shared<fl::ApplicationDomain>(fl::ApplicationDomain::currentDomain());
    } else if (entry.domain == SAME_DOMAIN) {
      context.applicationDomain = fl::ApplicationDomain::currentDomain();
    } else if (entry.domain == NEW_DOMAIN) {
      context.applicationDomain = std::make_shared<fl::ApplicationDomain>();
    }
    LOADERING_POOL[entry.url] = loader;
    watch(loader->contentLoaderInfo());
    loader->load(rt::URLRequest(entry.url), context);
  } else {
    // Another list loads this file already: wait with it.
    watch(flying->second->contentLoaderInfo());
  }
}

void CLoaderSwf::watch(const std::shared_ptr<fl::LoaderInfo>& info) {
  watching_ = info;
  auto me = self();
  info->addEventListener(rt::Event::COMPLETE, rt::EventListener::bind(me, &CLoaderSwf::onComplete));
  info->addEventListener(rt::ProgressEvent::PROGRESS, rt::EventListener::bind(me, &CLoaderSwf::onProgress));
  // Every list waiting on the load hears its failure, so none of them waits for ever.
  info->addEventListener(rt::ErrorEvent::IO_ERROR, rt::EventListener::bind(me, &CLoaderSwf::onIoError));
}

void CLoaderSwf::unwatch() {
  if (!watching_) return;
  auto me = self();
  watching_->removeEventListener(rt::Event::COMPLETE, rt::EventListener::bind(me, &CLoaderSwf::onComplete));
  watching_->removeEventListener(rt::ProgressEvent::PROGRESS,
                                 rt::EventListener::bind(me, &CLoaderSwf::onProgress));
  watching_->removeEventListener(rt::ErrorEvent::IO_ERROR,
                                 rt::EventListener::bind(me, &CLoaderSwf::onIoError));
  watching_ = nullptr;
}

void CLoaderSwf::onComplete(rt::Event& e) {
  auto keep = self();
  auto info = watching_;
  unwatch();
  const std::string url = _loaderList[static_cast<size_t>(_idx)].url;
  auto flying = LOADERING_POOL.find(url);
  if (flying != LOADERING_POOL.end()) {
    LOADERING_POOL.erase(flying);
    auto* sender = dynamic_cast<fl::LoaderInfo*>(e.target());
    CLoaderInfo::setLoaderInfo(
        url, sender ? std::static_pointer_cast<fl::LoaderInfo>(sender->shared_from_this()) : info);
  }
  rt::Event step(rt::Event::INIT);
  dispatchEvent(step);
}

void CLoaderSwf::onIoError(rt::Event& e) {
  auto keep = self();
  auto info = watching_;
  unwatch();
  const std::string url = _loaderList[static_cast<size_t>(_idx)].url;
  auto flying = LOADERING_POOL.find(url);
  if (flying != LOADERING_POOL.end() && flying->second->contentLoaderInfo() == info) {
    // The first list to hear the failure clears the in-flight mark and logs it.
    LOADERING_POOL.erase(flying);
    auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
    CToolLog::o()->error("CLoaderSwf IO onError: " + (err ? err->text : url));
  }
  rt::Event step(rt::Event::INIT);
  dispatchEvent(step);
}

void CLoaderSwf::onProgress(rt::Event& e) {
  auto* p = dynamic_cast<rt::ProgressEvent*>(&e);
  if (!p) return;
  double n = _loaderList.empty() ? 1 : static_cast<double>(_loaderList.size());
  double part = p->bytesTotal > 0 ? p->bytesLoaded / (n * p->bytesTotal) : 0;
  // A copy: the load's other listeners keep the event as the loader sent it.
  rt::ProgressEvent whole(rt::ProgressEvent::PROGRESS, std::floor((_idx / n + part) * 100), 100);
  dispatchEvent(whole);
}
