/*
 * Loads art libraries by key and shares them by counting the holds on each one. request records
 * names in _swfDic and queues what still has to be read in _requests; pump hands one queued run at
 * a time to _swfAssetManager, and runEnded marks the entries loaded or drops them, then calls
 * their waiters. disposeStarlingSwf gives a hold back, and an entry whose count reaches zero is
 * purged. The key given at loading, which can differ from the folder name, is what getSwf, count
 * and disposeStarlingSwf look up.
 */
#include "artlib/StarlingSwfManager.h"

#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"
#include "kernel/GameSlot.h"
#include "kernel/ManufacturerUtils.h"
#include "rt/Error.h"
#include "rt/File.h"
#include "rt/Loop.h"

namespace {

void error(const std::string& line) { CToolLog::o()->error(line); }

}  // namespace

StarlingSwfManager* StarlingSwfManager::o() {
  return &GameSlot::current().single<StarlingSwfManager>(
      [] { return std::shared_ptr<StarlingSwfManager>(new StarlingSwfManager()); });
}

StarlingSwfManager::StarlingSwfManager() : _swfAssetManager(std::make_shared<SwfAssetManager>(1, false)) {
  std::string type = ManufacturerUtils::getManufacturerType();
  _platFormPng = "png";
  if (type == ManufacturerUtils::TYPE_ANDROID) {
    _platForm = _platFormAtf = "Android";
  } else if (type == ManufacturerUtils::TYPE_IOS) {
    _platForm = "png";
    _platFormAtf = "iOS";
  } else {
    _platForm = _platFormAtf = "png";
  }
}

// A format that matches neither constant falls back to _platForm. On iOS FORMAT_ATF picks the
// "iOS" folder while that fallback picks "png"; on Android both pick "Android".
std::string StarlingSwfManager::folderOf(const std::string& swfName, const std::string& platForm) const {
  const std::string& folder = platForm == FORMAT_PNG ? _platFormPng : platForm == FORMAT_ATF ? _platFormAtf : _platForm;
  return std::string(rt::File::kAppScheme) + "asset/media/starlingswf/" + folder + "/" + swfName + "/";
}

double StarlingSwfManager::count(const std::string& key) const {
  auto it = _swfDic.find(key);
  return it == _swfDic.end() ? 0 : it->second.count;
}

void StarlingSwfManager::loadStarlingSwf(const std::string& swfName, std::function<void()> onComplete, int fps,
                                         const std::string& platForm, const std::string& shortSwfName) {
  request({{shortSwfName.empty() ? swfName : shortSwfName, swfName}}, std::move(onComplete), nullptr, fps, platForm);
}

void StarlingSwfManager::loadMultiStarlingSwf(const std::vector<std::string>& swfNameList,
                                              std::function<void()> onComplete,
                                              std::function<void(double)> onProgress, int fps,
                                              const std::string& platForm) {
  std::vector<std::pair<std::string, std::string>> names;
  for (const auto& n : swfNameList) names.emplace_back(n, n);
  request(names, std::move(onComplete), std::move(onProgress), fps, platForm);
}

void StarlingSwfManager::request(const std::vector<std::pair<std::string, std::string>>& names,
                                 std::function<void()> onComplete, std::function<void(double)> onProgress, int fps,
                                 const std::string& platForm) {
  // onComplete comes when every name asked for is settled (held, or failed); the call itself counts
  // as one, so that nothing answers before all names are looked at.
  struct Pending {
    int left = 1;
    std::function<void()> onComplete;
  };
  auto pending = std::make_shared<Pending>();
  pending->onComplete = std::move(onComplete);
  // One held name and one to load take left from 1 to 2, the closing call brings it to 1 and the
  // waiter to 0. With all names held, onComplete runs before request returns.
  auto settleOne = [pending] {
    if (--pending->left == 0 && pending->onComplete) {
      auto done = std::move(pending->onComplete);
      pending->onComplete = nullptr;
      done();
    }
  };
  Request run;
  run.fps = fps;
  run.onProgress = onProgress;
  for (const auto& [key, swfName] : names) {
    if (!FPathUtils::isValidKey(key) || !FPathUtils::isValidKey(swfName)) {
      error("StarlingSwfManager: refused the art library name \"" + swfName + "\"");
      continue;
    }
    auto it = _swfDic.find(key);
    if (it != _swfDic.end()) {
      // Each request for a name counts as a hold, so a new name listed twice in one call gets a
      // count of 2 and two waiters, and needs two disposals.
      it->second.count += 1;
      if (!it->second.loaded) {
        ++pending->left;
        it->second.waiters.push_back(settleOne);
      }
      continue;
    }
    std::string folder = folderOf(swfName, platForm);
    if (!rt::File(folder).isDirectory()) {
      error("StarlingSwfManager: no art library folder " + folder);
      continue;
    }
    // Entered before loading starts, so that a later request for the key joins its waiters instead
    // of queueing a second read.
    Entry& entry = _swfDic[key];
    entry.count = 1;
    ++pending->left;
    entry.waiters.push_back(settleOne);
    run.libraries.emplace_back(key, folder);
  }
  if (run.libraries.empty()) {
    // Nothing to load: the loader would report 1 at once.
    if (onProgress) onProgress(1);
  } else {
    _requests.push_back(std::move(run));
    pump();
  }
  settleOne();
}

void StarlingSwfManager::pump() {
  if (_running || _requests.empty()) return;
  if (_swfAssetManager->isLoading()) {
    // The loader runs a queue of someone else's: try again on a later turn.
    if (_retrying) return;
    // One timer serves all requests that arrive while the loader is busy.
    _retrying = true;
    std::weak_ptr<StarlingSwfManager> weak = GameSlot::current().shared<StarlingSwfManager>();
    rt::setTimeout(
        [weak] {
          if (auto self = weak.lock()) {
            self->_retrying = false;
            self->pump();
          }
        },
        10);
    return;
  }
  Request run = std::move(_requests.front());
  _requests.erase(_requests.begin());
  // Names released, or already held, since they were asked for need no load.
  std::vector<std::pair<std::string, std::string>> load;
  // run.libraries stays whole, so that runEnded also settles the names left out here.
  for (const auto& lib : run.libraries)
    if (_swfDic.count(lib.first) && !_swfAssetManager->getSwf(lib.first)) load.push_back(lib);
  for (const auto& [key, folder] : load) _swfAssetManager->enqueue(key, {rt::File(folder)}, run.fps);
  // Set before loadQueue, whose callback could report 1 at once and clear it; set afterwards, it
  // would stay true and block pump.
  _running = true;
  std::weak_ptr<StarlingSwfManager> weak = GameSlot::current().shared<StarlingSwfManager>();
  auto shared = std::make_shared<Request>(std::move(run));
  _swfAssetManager->loadQueue([weak, shared](double ratio) {
    auto self = weak.lock();
    if (!self) return;
    if (shared->onProgress) rt::guarded("StarlingSwfManager.onProgress", [&] { shared->onProgress(ratio); });
    if (ratio < 1) return;
    // Cleared before the waiters run, so that one asking for another library can start its load
    // from there; the pump below then returns early if that run is still going.
    self->_running = false;
    self->runEnded(*shared);
    self->pump();
  });
}

void StarlingSwfManager::runEnded(const Request& run) {
  for (const auto& [key, folder] : run.libraries) {
    auto it = _swfDic.find(key);
    bool held = _swfAssetManager->getSwf(key) != nullptr;
    if (it == _swfDic.end()) {
      // Released before it arrived.
      if (held) _swfAssetManager->removeSwf(key, true);
      continue;
    }
    // Moved out first because the entry may be erased below, and a waiter may call back into the
    // manager and change _swfDic; the iterator is not touched once the calls begin.
    std::vector<std::function<void()>> waiters = std::move(it->second.waiters);
    it->second.waiters.clear();
    if (held) {
      it->second.loaded = true;
    } else {
      error("StarlingSwfManager: the art library " + key + " did not load from " + folder);
      // Erasing a failed entry lets a later request try the folder again.
      _swfDic.erase(it);
    }
    for (auto& w : waiters) rt::guarded("StarlingSwfManager.onComplete", [&] { w(); });
  }
}

void StarlingSwfManager::disposeStarlingSwf(const std::string& swfName, bool reduceCount0) {
  auto it = _swfDic.find(swfName);
  if (it != _swfDic.end()) {
    // From a count of 3 this leaves 2 and the library stays; reduceCount0 drops every hold at
    // once, and the purge below removes it.
    it->second.count -= 1;
    if (reduceCount0) it->second.count = 0;
  }
  purgeCachedSwf();
}

// An entry still loading can go here too; runEnded then finds no entry and removes the library
// once it has arrived.
void StarlingSwfManager::purgeCachedSwf() {
  for (auto it = _swfDic.begin(); it != _swfDic.end();) {
    if (it->second.count <= 0) {
      _swfAssetManager->removeSwf(it->first, true);
      it = _swfDic.erase(it);
    } else {
      ++it;
    }
  }
}

std::shared_ptr<Swf> StarlingSwfManager::getSwf(const std::string& swfName) const {
  return _swfAssetManager->getSwf(swfName);
}
