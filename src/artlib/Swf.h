// The art-library runtime: libraries of GPU art (an atlas and a description of its symbols) loaded
// from a folder each. A library holds its name, frame rate, its own asset manager and the
// description bytes; its symbols are built from them by the parts that draw them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gpu/AssetManager.h"
#include "gpu/DisplayObject.h"
#include "rt/ByteArray.h"
#include "rt/File.h"

class Swf {
 public:
  Swf(std::string name, rt::ByteArray description, std::shared_ptr<gpu::AssetManager> assets, int fps)
      : name_(std::move(name)), description_(std::move(description)), assets_(std::move(assets)), fps_(fps) {}

  // Binds the runtime to the GPU tree's root (which ticks its animations); before any library.
  static void init(std::shared_ptr<gpu::DisplayObjectContainer> root);
  static std::shared_ptr<gpu::DisplayObjectContainer> root();

  const std::string& name() const { return name_; }
  int fps() const { return fps_; }
  const rt::ByteArray& description() const { return description_; }
  const std::shared_ptr<gpu::AssetManager>& assets() const { return assets_; }
  bool disposed() const { return disposed_; }
  // With dispose true, purges the library's asset manager (its textures).
  void dispose(bool dispose);

 private:
  std::string name_;
  rt::ByteArray description_;
  std::shared_ptr<gpu::AssetManager> assets_;
  int fps_;
  bool disposed_ = false;
};

// Component classes of the art libraries by component name; a name without one builds a plain sprite.
class ComponentConfig {
 public:
  using Factory = std::function<std::shared_ptr<gpu::Sprite>()>;
  static void addComponentClass(const std::string& name, Factory factory);
  static bool hasComponentClass(const std::string& name);
  static std::shared_ptr<gpu::Sprite> create(const std::string& name);
};

// Loads libraries by name, one queue at a time.
class SwfAssetManager : public std::enable_shared_from_this<SwfAssetManager> {
 public:
  explicit SwfAssetManager(double scaleFactor = 1, bool useMipmaps = false)
      : scaleFactor_(scaleFactor), useMipmaps_(useMipmaps) {}

  void enqueue(const std::string& name, std::vector<rt::File> resource, int fps = 24);
  void loadQueue(std::function<void(double)> onProgress);
  std::shared_ptr<Swf> getSwf(const std::string& name) const;
  void removeSwf(const std::string& name, bool dispose = false);
  bool isLoading() const { return loading_; }

 private:
  struct Entry {
    std::string name;
    std::vector<rt::File> resource;
    int fps;
  };
  void loadNext(size_t index, std::vector<Entry> entries, std::function<void(double)> onProgress);

  double scaleFactor_;
  bool useMipmaps_;
  bool loading_ = false;
  std::vector<Entry> queue_;
  std::map<std::string, std::shared_ptr<Swf>> swfs_;
};
