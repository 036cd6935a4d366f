#include "artlib/Swf.h"

#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"

namespace {

struct RootHolder {
  std::shared_ptr<gpu::DisplayObjectContainer> root;
};

RootHolder& holder() {
  return GameSlot::current().single<RootHolder>([] { return std::make_shared<RootHolder>(); });
}

std::map<std::string, ComponentConfig::Factory>& components() {
  static std::map<std::string, ComponentConfig::Factory> table;
  return table;
}

void note(const std::string& line) { CToolLog::o()->debug(rt::Value(line)); }

}  // namespace

void Swf::init(std::shared_ptr<gpu::DisplayObjectContainer> r) { holder().root = std::move(r); }

std::shared_ptr<gpu::DisplayObjectContainer> Swf::root() { return holder().root; }

void Swf::dispose(bool dispose) {
  if (disposed_) return;
  disposed_ = true;
  if (dispose && assets_) assets_->purge();
}

void ComponentConfig::addComponentClass(const std::string& name, Factory factory) {
  components()[name] = std::move(factory);
}

bool ComponentConfig::hasComponentClass(const std::string& name) { return components().count(name) != 0; }

std::shared_ptr<gpu::Sprite> ComponentConfig::create(const std::string& name) {
  auto it = components().find(name);
  if (it != components().end() && it->second)
    if (auto made = it->second()) return made;
  return std::make_shared<gpu::Sprite>();
}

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

void SwfAssetManager::loadNext(size_t index, std::vector<Entry> entries, std::function<void(double)> onProgress) {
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
      self->swfs_[e.name] = std::make_shared<Swf>(e.name, *bytes, assets, e.fps);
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
