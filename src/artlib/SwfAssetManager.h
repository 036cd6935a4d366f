// Loads art libraries by name from their folders, one queue at a time, and holds them by name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "artlib/Swf.h"
#include "rt/File.h"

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
