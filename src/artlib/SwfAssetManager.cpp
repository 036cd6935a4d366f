/*
 * Queues art libraries and loads them one at a time, then keeps the finished ones by name. enqueue
 * fills _loadQueue; loadQueue opens a run, whose shared Run record carries the progress callback
 * and the ratios from step to step. loadNext takes an entry and load hands its files to a texture
 * store, whose callback registers the Swf and calls loadComplete, which starts the next entry or
 * ends the run. _isLoading stays set for the whole run and makes enqueue and loadQueue refuse.
 */
#include "artlib/SwfAssetManager.h"

#include <algorithm>

#include "artlib/Swf.h"
#include "kernel/CToolLog.h"
#include "rt/Error.h"
#include "rt/Loop.h"

SwfAssetManager::SwfAssetManager(double scaleFactor, bool useMipmaps)
    : _useMipmaps(useMipmaps),
      _scaleFactor(scaleFactor),
      _otherAssets(std::make_shared<gpu::AssetManager>(scaleFactor, useMipmaps)) {}

void SwfAssetManager::log(const std::string& message) const {
  if (_verbose) CToolLog::o()->debug(rt::Value("SwfAssetManager:" + message));
}

void SwfAssetManager::enqueue(const std::string& name, std::vector<Resource> resource, int fps) {
  if (_isLoading) {
    log("正在加载中。请稍后再试");
    return;
  }
  if (getSwf(name)) {
    log("Swf已经存在");
    return;
  }
  // Catches a second entry for a library that is queued but not registered yet, which getSwf
  // cannot see. loadQueue empties this list when it starts.
  if (std::find(_loadQueueNames.begin(), _loadQueueNames.end(), name) != _loadQueueNames.end()) {
    log("加载队列中已经有：" + name + ",跳过!");
    return;
  }
  _loadQueueNames.push_back(name);
  _loadQueue.push_back({name, std::move(resource), fps});
}

void SwfAssetManager::parseOtherAssets() {
  if (!_otherQueue.empty()) _loadQueue.push_back({______otherAssetsTag, _otherQueue, 24});
  _otherQueue = {};
}

void SwfAssetManager::loadQueue(std::function<void(double)> onProgress) {
  if (_isLoading) {
    log("正在加载中。请稍后再试");
    return;
  }
  parseOtherAssets();
  _loadQueueNames = {};
  auto run = std::make_shared<Run>();
  run->numSwfAsset = _loadQueue.size();
  run->onProgress = std::move(onProgress);
  if (run->numSwfAsset == 0) {
    log("没有需要加载的Swf");
    if (run->onProgress) run->onProgress(1);
    return;
  }
  // Divided after the empty queue has returned, so the count is at least 1. Four libraries give
  // each a share of 0.25.
  run->avgRatio = 1.0 / double(run->numSwfAsset);
  _isLoading = true;
  loadNext(run);
}

void SwfAssetManager::loadNext(const std::shared_ptr<Run>& run) {
  while (!_loadQueue.empty()) {
    // The entry is moved out before the erase, which destroys the front element.
    Entry entry = std::move(_loadQueue.front());
    _loadQueue.erase(_loadQueue.begin());
    if (!getSwf(entry.name)) {
      load(run, std::move(entry));
      return;
    }
    // Registered meanwhile: skipped, with no progress call of its own.
  }
  _isLoading = false;
  if (run->onProgress) run->onProgress(1);
}

void SwfAssetManager::load(const std::shared_ptr<Run>& run, Entry entry) {
  // The tagged entry loads into the shared _otherAssets store and registers no Swf; a named
  // library gets a new store.
  bool other = entry.name == ______otherAssetsTag;
  auto store = other ? _otherAssets : std::make_shared<gpu::AssetManager>(_scaleFactor, _useMipmaps);
  store->verbose = _verbose;
  for (const auto& r : entry.resource) store->enqueue(r);
  // The manager must be owned by a shared_ptr. Without one this pointer is empty, the callback
  // returns at its lock and the run never moves on.
  std::weak_ptr<SwfAssetManager> weak = weak_from_this();
  std::string name = entry.name;
  int fps = entry.fps;
  store->loadQueue([weak, run, store, name, fps, other](double r) {
    auto self = weak.lock();
    if (!self) return;
    if (r != 1) {
      // Second of four libraries, half loaded: 0.25 + 0.25 * 0.5 = 0.375.
      if (run->onProgress) run->onProgress(run->currentRatio + run->avgRatio * r);
      return;
    }
    if (!other) {
      // A library without a readable description is not registered; the run goes on.
      const rt::ByteArray* bytes = store->getByteArray(name);
      if (!bytes) {
        CToolLog::o()->error(rt::Value("SwfAssetManager: the art library " + name + " has no description"));
      } else {
        try {
          self->addSwf(name, std::make_shared<Swf>(*bytes, store, fps, name));
        } catch (const std::exception& e) {
          CToolLog::o()->error(
              rt::Value("SwfAssetManager: the art library " + name + " cannot be read: " + e.what()));
        }
      }
    }
    self->loadComplete(run);
  });
}

void SwfAssetManager::loadComplete(const std::shared_ptr<Run>& run) {
  // Three of four entries still waiting give 1 - 3/4 = 0.25. The ratio comes from the queue's
  // length, so entries that loadNext skipped count as done at the next step.
  double ratio = _loadQueue.empty() ? 1.0 : 1.0 - double(_loadQueue.size()) / double(run->numSwfAsset);
  run->currentRatio = ratio;
  if (run->currentRatio == 1) {
    _isLoading = false;
  } else {
    loadNext(run);
    // Every entry left was skipped: the run has ended with its 1 already.
    if (!_isLoading) return;
  }
  if (run->onProgress) run->onProgress(run->currentRatio);
}

std::shared_ptr<Swf> SwfAssetManager::getSwf(const std::string& name) const {
  auto it = _swfs.find(name);
  return it == _swfs.end() ? nullptr : it->second;
}

bool SwfAssetManager::addSwf(const std::string& name, std::shared_ptr<Swf> swf) {
  if (getSwf(name)) {
    log("Swf已经存在");
    return false;
  }
  log("添加Swf:" + name);
  _swfs[name] = std::move(swf);
  _swfNames.push_back(name);
  return true;
}

void SwfAssetManager::removeSwf(const std::string& name, bool dispose) {
  auto it = _swfs.find(name);
  if (it == _swfs.end()) return;
  log("移除Swf:" + name + "  dispose:" + (dispose ? "true" : "false"));
  // This copy keeps the library alive until the function returns, even after its map entry is
  // erased.
  auto swf = it->second;
  if (dispose) swf->dispose(true);
  _swfs.erase(it);
  _swfNames.erase(std::remove(_swfNames.begin(), _swfNames.end(), name), _swfNames.end());
}
