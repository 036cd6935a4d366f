// Asset groups: files of the media folder (textures, atlases, sounds, particle descriptions, JSON)
// loaded by named group into the engine asset manager, and released with the last group that holds
// them.
//
// - A file is put in under its short name (getName). What it makes, by kind: "xml" a texture atlas
//   named after its picture; "png", "jpg", "jpeg", "atf" a texture; "json", "cmds" an object; "pex",
//   "sxml" an XML document; "mp3" a sound; "anims" one object per element, by its "name". Other kinds
//   are read and logged ("ignore res:{0} ").
// - One queue at a time. A queue reports 0 at once, then after each file (the last enqueued first),
//   ending at exactly 1. Requests made while it runs (inside its final report too) wait in batches,
//   the batch closed last running first once the queue is over.
// - A file is read once while any group holds it; disposing a group releases at once the files no
//   other group holds. Objects and XML documents stay in the engine asset manager.
// - A file that cannot be read or does not parse is logged and counted done: the queue goes on. A
//   loadQueue while a queue runs with no batch open is logged ("等在资源不存在") and answered with 1 once
//   the running queue has given its own 1.
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/CAssetsCache.h"
#include "gpu/AssetManager.h"
#include "rt/Value.h"

class AssetGroupManager {
 public:
  static constexpr int STATE_FREE = 0;
  static constexpr int STATE_BUSY = 1;
  // The deepest nesting and the most elements an XML document (particle description) may have.
  static constexpr int kMaxXmlDepth = 64;
  static constexpr size_t kMaxXmlNodes = 100000;

  // One file taken up for loading: the things made from it and the groups that own it.
  struct AssetsData {
    std::string name;  // the file path
    std::vector<std::string> relationObjectName;
    std::vector<std::string> relationGroupName;
    void addRelationObject(const std::string& object);
  };

  static AssetGroupManager* o();
  // The short name of a path: "%20" read as a space, then the text after the last "/" or "\" up to the
  // first character that is not a letter, digit, "_", white space or "-". Throws an ArgumentError
  // ("Could not extract name from String '" + path + "'") when there is none.
  static std::string getName(const std::string& path);
  // An XML document (a particle description) of the text; null (and why) when it does not parse, has a
  // document type, nests deeper than kMaxXmlDepth or has more than kMaxXmlNodes nodes.
  static std::shared_ptr<pugi::xml_document> parseXml(const std::string& text, std::string* why);

  // The engine asset manager; the engine's own until the start-up hands one over.
  std::shared_ptr<gpu::AssetManager> defaultStarlingAsset() const;
  void defaultStarlingAsset(std::shared_ptr<gpu::AssetManager> assets) { _defaultStarlingAsset = std::move(assets); }

  // Adds files (paths relative to "media/") to a group; values that are not texts are skipped. A path
  // without a short name throws (see getName) when its pending entry is made: at once while no queue
  // runs, when its batch is replayed otherwise.
  void enqueueInGroup(const std::string& group, const std::vector<rt::Value>& assets);
  void loadQueue(std::function<void(double)> onProgress);
  void disposeAssetsByGroup(const std::string& groupName);
  // Records that a thing named key was made from the file assetName (key itself when empty).
  void addObject(const std::string& key, const rt::Value& value, const std::string& assetName = "");

  int state() const { return _state; }
  // The record of a file taken up and not released, or null.
  const AssetsData* loadedAsset(const std::string& path) const;
  // The sound manager's on-demand loading through groups (it stands below this layer).
  static void installSoundGroups();

 private:
  struct Pending {
    std::string name, group, asset;
  };
  struct AssetQueueStruct {
    std::string group;
    std::vector<rt::Value> Assets;
  };
  struct AssetQueue {
    std::vector<AssetQueueStruct> resourceQueue;
    std::function<void(double)> onProgress;
  };

  void _loadPrepareInQueue(const std::string& group, const std::vector<rt::Value>& assets);
  void resume();
  // Starts the last pending file; true when it was done at once.
  bool processNext();
  void fileDone();
  void _processNextAssetQueue();
  bool _hasAsset(const std::string& path) const { return _LoadedAssetDic.count(path) != 0; }
  void _addAssetsRelationGroup(const std::string& group, const std::string& path);
  void _addAssetsRelationObject(const std::string& path, const std::string& name);
  void _loadRawAsset(const std::string& path, std::function<void()> onComplete);
  void _useRawData(const std::string& path, const CAssetsCache::Result& result);
  void loadTexture(const std::string& fileName, std::function<void()> callback);
  void loadXMLTexture(const std::string& fileName, std::function<void()> callback);
  void _addToRemoveAssetQueue(const std::string& path);
  void _dealRemoveAssetQueue();
  void disposeData(const AssetsData& data);

  int _state = STATE_FREE;
  std::shared_ptr<gpu::AssetManager> _defaultStarlingAsset;
  CAssetsCache _memCache;
  std::vector<Pending> mRawAssets;
  std::shared_ptr<AssetQueue> _currentwaitQuene;
  std::vector<std::shared_ptr<AssetQueue>> _waitingQueue;
  std::map<std::string, AssetsData> _LoadedAssetDic;
  std::vector<std::string> _removeAssetQueue;
  // The running queue.
  size_t _total = 0;
  std::function<void(double)> _onProgress;
  // loadQueue calls refused while the queue ran without an open batch: answered 1 at its end.
  std::vector<std::function<void(double)>> _refused;
  // Set while a file is being started, to learn whether it finished at once.
  bool _starting = false;
  bool _doneWhileStarting = false;
};
