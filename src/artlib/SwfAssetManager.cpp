#include "artlib/SwfAssetManager.h"

#include "kernel/CToolLog.h"
#include "rt/Error.h"

namespace {

void note(const std::string& line) { CToolLog::o()->debug(rt::Value(line)); }

}  // namespace

void SwfAssetManager::enqueue(const std::string& name, std::vector<rt::File> resource, int fps) {
  if (loading_) {
    note("正在加载中。请稍后再试");
    return;
  }
  if (swfs_.count(name)) {
    note("Swf已经存在");
    return;
  }
  for (const auto& e : queue_)
    if (e.name == name) {
      note("加载队列中已经有：" + name + ",跳过!");
      return;
    }
  queue_.push_back({name, std::move(resource), fps});
}

void SwfAssetManager::loadQueue(std::function<void(double)> onProgress) {
  if (loading_) {
    note("正在加载中。请稍后再试");
    return;
  }
  if (queue_.empty()) {
    note("没有需要加载的Swf");
    if (onProgress) onProgress(1);
    return;
  }
  loading_ = true;
  auto entries = std::move(queue_);
  queue_.clear();
  loadNext(0, std::move(entries), std::move(onProgress));
}

void SwfAssetManager::loadNext(size_t index, std::vector<Entry> entries,
                               std::function<void(double)> onProgress) {
  if (index >= entries.size()) {
    loading_ = false;
    if (onProgress) onProgress(1);
    return;
  }
  auto assets = std::make_shared<gpu::AssetManager>(scaleFactor_, useMipmaps_);
  for (const auto& f : entries[index].resource) assets->enqueue(f);
  std::weak_ptr<SwfAssetManager> weak = weak_from_this();
  size_t total = entries.size();
  assets->loadQueue([weak, index, total, assets, entries, onProgress](double p) mutable {
    auto self = weak.lock();
    if (!self) return;
    if (p < 1) {
      if (onProgress) onProgress((double(index) + p) / double(total));
      return;
    }
    const Entry& e = entries[index];
    if (const rt::ByteArray* bytes = assets->getByteArray(e.name)) {
      try {
        self->swfs_[e.name] = std::make_shared<Swf>(*bytes, assets, e.fps, e.name);
      } catch (const rt::Error& err) {
        CToolLog::o()->error(rt::Value(std::string(err.what())));
        assets->purge();
      }
    } else {
      CToolLog::o()->error(rt::Value("art library " + e.name + " has no description file"));
      assets->purge();
    }
    if (onProgress && index + 1 < total) onProgress(double(index + 1) / double(total));
    self->loadNext(index + 1, std::move(entries), std::move(onProgress));
  });
}

std::shared_ptr<Swf> SwfAssetManager::getSwf(const std::string& name) const {
  auto it = swfs_.find(name);
  return it == swfs_.end() ? nullptr : it->second;
}

void SwfAssetManager::removeSwf(const std::string& name, bool dispose) {
  auto it = swfs_.find(name);
  if (it == swfs_.end()) return;
  note("移除Swf:" + name + "  dispose:" + (dispose ? "true" : "false"));
  auto swf = it->second;
  swfs_.erase(it);
  swf->dispose(true);
}
