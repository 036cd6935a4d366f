// Loads art libraries by name, one after another in one load run, and holds the loaded ones by name.
//
// enqueue(name, resources, fps) queues a library: its files (folders, files or named byte blocks) go
// into a texture store of its own, whose byte asset named after the library is the description. A run
// reports one ratio over all libraries: each library's share is 1 / count, the store's progress
// interpolated inside it, the step's end reported once the library is registered; the last call is
// exactly 1, after the last registration and after the run has ended, so a callback that sees 1 may
// queue and start again. A library whose description is missing or unreadable is logged, registered
// under no name, and the run goes on. Refusals (queueing or starting during a run, a name registered
// or queued already) write a line under "SwfAssetManager:" when verbose, and nothing else.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "artlib/Swf.h"
#include "gpu/AssetManager.h"

class SwfAssetManager : public std::enable_shared_from_this<SwfAssetManager> {
 public:
  using Resource = gpu::AssetManager::Resource;
  static constexpr const char* ______otherAssetsTag = "______otherAssetsTag";

  explicit SwfAssetManager(double scaleFactor = 1, bool useMipmaps = false);

  void enqueue(const std::string& name, std::vector<Resource> resource, int fps = 24);
  // onProgress is required.
  void loadQueue(std::function<void(double)> onProgress);
  std::shared_ptr<Swf> getSwf(const std::string& name) const;
  bool addSwf(const std::string& name, std::shared_ptr<Swf> swf);
  // Forgets a library; with dispose, disposes it and its textures.
  void removeSwf(const std::string& name, bool dispose = false);
  bool isLoading() const { return _isLoading; }
  bool verbose() const { return _verbose; }
  void setVerbose(bool v) { _verbose = v; }
  void log(const std::string& message) const;

 private:
  struct Entry {
    std::string name;
    std::vector<Resource> resource;
    int fps = 24;
  };
  struct Run {
    size_t numSwfAsset = 0;
    double currentRatio = 0, avgRatio = 0;
    std::function<void(double)> onProgress;
  };
  void parseOtherAssets();
  void loadNext(const std::shared_ptr<Run>& run);
  void load(const std::shared_ptr<Run>& run, Entry entry);
  void loadComplete(const std::shared_ptr<Run>& run);

  bool _verbose = false;
  bool _isLoading = false;
  bool _useMipmaps;
  double _scaleFactor;
  std::vector<Entry> _loadQueue;
  std::vector<std::string> _loadQueueNames;
  std::map<std::string, std::shared_ptr<Swf>> _swfs;
  std::vector<std::string> _swfNames;
  std::shared_ptr<gpu::AssetManager> _otherAssets;
  std::vector<Resource> _otherQueue;
};
