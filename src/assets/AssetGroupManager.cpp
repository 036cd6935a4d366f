/*
 * Loads files on behalf of named groups and releases a file when its last group lets go. Paths are
 * queued first; loadQueue then takes them one at a time, picks a loader by extension and hands the
 * result to the asset manager. Requests made while a queue runs are gathered into batches that
 * start after it. A table keyed by path records which groups want a file and which object names
 * came from it, and disposeAssetsByGroup works from that table.
 */
#include "assets/AssetGroupManager.h"

#include <algorithm>
#include <cctype>

#include "gpu/TextureAtlas.h"
#include "kernel/CEngine.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "rt/Error.h"
#include "rt/Json.h"
#include "rt/RegExp.h"

namespace {

void debug(const std::string& line) { CToolLog::o()->debug(rt::Value(line)); }
void error(const std::string& line) { CToolLog::o()->error(line); }

// Gives the extension in lower case without its dot, so "ui/Ok.PNG" gives "png"; a path without a
// dot gives an empty string.
std::string kindOf(const std::string& path) {
  auto dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : path.substr(dot + 1);
  for (auto& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

bool isPicture(const std::string& kind) { return kind == "png" || kind == "jpg" || kind == "jpeg" || kind == "atf"; }

// Checks the depth and size of a parsed document without recursion.
struct Bounds : pugi::xml_tree_walker {
  size_t nodes = 0;
  std::string why;
  // Answering false ends the traversal, so why describes the first limit that was broken.
  bool for_each(pugi::xml_node& node) override {
    if (node.type() == pugi::node_doctype) why = "it has a document type declaration";
    else if (depth() >= AssetGroupManager::kMaxXmlDepth)
      why = "it nests deeper than " + std::to_string(AssetGroupManager::kMaxXmlDepth);
    else if (++nodes > AssetGroupManager::kMaxXmlNodes)
      why = "it has more than " + std::to_string(AssetGroupManager::kMaxXmlNodes) + " nodes";
    return why.empty();
  }
};

}  // namespace

// Only the text itself is read: no document type, no entities but the predefined ones.
std::shared_ptr<pugi::xml_document> AssetGroupManager::parseXml(const std::string& text, std::string* why) {
  auto doc = std::make_shared<pugi::xml_document>();
  // parse_doctype makes the parser keep a document type as a node. Without it the declaration
  // would be skipped silently and Bounds could not refuse it.
  pugi::xml_parse_result r = doc->load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_doctype);
  if (!r) {
    *why = r.description();
    return nullptr;
  }
  Bounds bounds;
  doc->traverse(bounds);
  if (!bounds.why.empty()) {
    *why = bounds.why;
    return nullptr;
  }
  return doc;
}

// A name is kept once, so loading a file again does not lengthen the list that disposeData walks.
void AssetGroupManager::AssetsData::addRelationObject(const std::string& object) {
  if (std::find(relationObjectName.begin(), relationObjectName.end(), object) == relationObjectName.end())
    relationObjectName.push_back(object);
}

AssetGroupManager* AssetGroupManager::o() {
  // The manager belongs to the current game slot. The loading callbacks take weak references to
  // that shared instance, so they do nothing once it is gone.
  return &GameSlot::current().single<AssetGroupManager>(
      [] { return std::shared_ptr<AssetGroupManager>(new AssetGroupManager()); });
}

// Turns a path into the bare name under which its asset is registered: "ui/My%20icons/ok.png"
// gives "ok". Of the escapes only %20 is decoded. A path in which the pattern finds no name raises
// an ArgumentError, which callers must expect.
std::string AssetGroupManager::getName(const std::string& path) {
  std::string text;
  for (size_t i = 0; i < path.size();) {
    if (path.compare(i, 3, "%20") == 0) {
      text += ' ';
      i += 3;
    } else {
      text += path[i++];
    }
  }
  // Without "g", exec keeps no state between calls: one compiled pattern serves every call.
  static rt::RegExp pattern(R"((.*[\\\/])?([\w\s\-]+)(\.[\w]{1,4})?)");
  auto match = pattern.exec(text);
  if (!match) throw rt::Error("Could not extract name from String '" + path + "'", 0, "ArgumentError");
  return match->group(2);
}

std::shared_ptr<gpu::AssetManager> AssetGroupManager::defaultStarlingAsset() const {
  if (_defaultStarlingAsset) return _defaultStarlingAsset;
  return CEngine::sharedEngine()->starlingAssetManager();
}

// The pointer leads into the table itself, so it must not be kept past the release of that path.
const AssetGroupManager::AssetsData* AssetGroupManager::loadedAsset(const std::string& path) const {
  auto it = _LoadedAssetDic.find(path);
  return it == _LoadedAssetDic.end() ? nullptr : &it->second;
}

// ---- queues ------------------------------------------------------------------------------------------

void AssetGroupManager::enqueueInGroup(const std::string& group, const std::vector<rt::Value>& assets) {
  // A free manager queues the paths at once. A busy one adds them to the open batch, because the
  // running queue measures its progress against a total fixed at its start.
  if (_state == STATE_FREE) {
    _loadPrepareInQueue(group, assets);
    return;
  }
  if (!_currentwaitQuene) _currentwaitQuene = std::make_shared<AssetQueue>();
  _currentwaitQuene->resourceQueue.push_back({group, assets});
}

void AssetGroupManager::_loadPrepareInQueue(const std::string& group, const std::vector<rt::Value>& assets) {
  for (const auto& asset : assets) {
    // Values that are not strings are skipped. A path without a name throws out of the loop,
    // leaving the paths before it queued.
    if (!asset.isString()) continue;
    std::string path = asset.asString();
    std::string name = getName(path);
    debug("Enqueuing group:" + group + " name:" + name);
    mRawAssets.push_back({name, group, path});
  }
}

void AssetGroupManager::loadQueue(std::function<void(double)> onProgress) {
  if (_state == STATE_BUSY) {
    if (!_currentwaitQuene) {
      // Nothing was asked for since the queue started: the caller still gets its 1, once the running
      // queue is over.
      error("等在资源不存在");
      if (onProgress) _refused.push_back(std::move(onProgress));
      return;
    }
    // Closes the open batch with its own callback. The next enqueue during this run opens a new
    // one, so each caller gets progress for its own files.
    _currentwaitQuene->onProgress = std::move(onProgress);
    _waitingQueue.push_back(std::move(_currentwaitQuene));
    _currentwaitQuene = nullptr;
    return;
  }
  _state = STATE_BUSY;
  // The total stays fixed for the whole run, while mRawAssets shrinks towards zero.
  _total = mRawAssets.size();
  _onProgress = std::move(onProgress);
  resume();
}

// Runs the queue until a file has to wait for its data; fileDone calls it again when that file
// ends. Progress is reported before each file and once at the end: four files give 0, 0.25, 0.5,
// 0.75 and 1. An empty queue reports 1 straight away.
void AssetGroupManager::resume() {
  for (;;) {
    double ratio = _total == 0 ? 1.0 : 1.0 - double(mRawAssets.size()) / double(_total);
    if (_onProgress) {
      // The copy keeps the callback alive even if the member is replaced while it runs.
      auto report = _onProgress;
      rt::guarded("AssetGroupManager.loadQueue", [&] { report(ratio); });
    }
    if (!mRawAssets.empty()) {
      if (processNext()) continue;
      return;
    }
    if (ratio == 1) {
      // The list is moved out first: the manager is still busy here, so an answer that calls
      // loadQueue may be refused and add to _refused while the answers are being walked.
      auto refused = std::move(_refused);
      _refused.clear();
      for (auto& answer : refused) rt::guarded("AssetGroupManager.loadQueue", [&] { answer(1); });
      _processNextAssetQueue();
    }
    return;
  }
}

// Takes the path queued last and needs a queue that is not empty. True means the file is finished
// and resume may go on in its loop; false means a later callback will continue.
bool AssetGroupManager::processNext() {
  Pending next = mRawAssets.back();
  mRawAssets.pop_back();
  // A file that is already present is not loaded again, but the group must be recorded, or
  // releasing another group could drop the file while this one still needs it.
  if (_hasAsset(next.asset)) {
    _addAssetsRelationGroup(next.group, next.asset);
    debug("loadQueue Exists group:" + next.group + " name:" + next.name);
    return true;
  }
  // The record must exist before loading starts, because the loaders attach object names to it. It
  // stays, with its group, even if the load fails.
  _addAssetsRelationGroup(next.group, next.asset);
  // A loader may finish before it returns, for instance when the texture is already there.
  // fileDone then sets a flag instead of calling resume, so a long run of such files stays in one
  // loop and does not deepen the stack.
  _starting = true;
  _doneWhileStarting = false;
  std::weak_ptr<AssetGroupManager> weak = GameSlot::current().shared<AssetGroupManager>();
  _loadRawAsset(next.asset, [weak] {
    if (auto self = weak.lock()) self->fileDone();
  });
  _starting = false;
  return _doneWhileStarting;
}

void AssetGroupManager::fileDone() {
  if (_starting) {
    _doneWhileStarting = true;
    return;
  }
  resume();
}

// Ends the run and starts the batch that was closed last. The state must be free before loadQueue
// is called below, or the batch would be taken for a request made during a run.
void AssetGroupManager::_processNextAssetQueue() {
  _state = STATE_FREE;
  _onProgress = nullptr;
  if (_waitingQueue.empty()) return;
  auto batch = _waitingQueue.back();
  _waitingQueue.pop_back();
  // Entries are taken from the back, and so are the paths later. A batch of a1, a2 for one group
  // and then b1 for another is queued as b1, a1, a2 and loads as a2, a1, b1.
  while (!batch->resourceQueue.empty()) {
    AssetQueueStruct entry = std::move(batch->resourceQueue.back());
    batch->resourceQueue.pop_back();
    // A path without a name is reported; the rest of the batch still loads.
    rt::guarded("AssetGroupManager.enqueueInGroup", [&] { _loadPrepareInQueue(entry.group, entry.Assets); });
  }
  loadQueue(batch->onProgress);
}

// ---- ownership ---------------------------------------------------------------------------------------

void AssetGroupManager::_addAssetsRelationGroup(const std::string& group, const std::string& path) {
  // Creates the record on first use; a group asking twice for the same file is listed once and so
  // needs one release.
  auto& data = _LoadedAssetDic[path];
  data.name = path;
  if (std::find(data.relationGroupName.begin(), data.relationGroupName.end(), group) == data.relationGroupName.end())
    data.relationGroupName.push_back(group);
}

void AssetGroupManager::_addAssetsRelationObject(const std::string& path, const std::string& name) {
  auto it = _LoadedAssetDic.find(path);
  // Object names are attached to known files only; an unknown path is logged and gets no record.
  if (it == _LoadedAssetDic.end()) {
    error("增加资源关联对象错误,资源不存在!" + path);
    return;
  }
  it->second.addRelationObject(name);
}

void AssetGroupManager::addObject(const std::string& key, const rt::Value&, const std::string& assetName) {
  // Without an asset name the key is itself the file's path. An "anims" file passes its path
  // separately, since its keys are the names of its elements.
  const std::string& file = assetName.empty() ? key : assetName;
  _addAssetsRelationObject(file, key);
  size_t dot = file.rfind('.');
  debug("addObject:" + key + " type:" + (dot == std::string::npos ? std::string("?") : file.substr(dot + 1)));
}

// ---- loading -----------------------------------------------------------------------------------------

void AssetGroupManager::_loadRawAsset(const std::string& path, std::function<void()> onComplete) {
  std::string kind = kindOf(path);
  if (kind == "xml") {
    loadXMLTexture(path, std::move(onComplete));
    return;
  }
  if (isPicture(kind)) {
    // Recorded here and not in loadTexture, because an atlas loads its picture through that method
    // too, and that picture belongs to the atlas file's record.
    _addAssetsRelationObject(path, getName(path));
    loadTexture(path, std::move(onComplete));
    return;
  }
  std::weak_ptr<AssetGroupManager> weak = GameSlot::current().shared<AssetGroupManager>();
  // A null result skips the use of the data but still completes, so a file that cannot be had does
  // not stop the queue.
  _memCache.loadDataFromCacheOrURL(path, [weak, path, onComplete](const CAssetsCache::Result* result) {
    auto self = weak.lock();
    if (!self) return;
    if (result) self->_useRawData(path, *result);
    if (onComplete) onComplete();
  });
}

// Decodes by extension, registers the result under the bare name and records the object against
// the path. Content that cannot be read is logged and leaves no object; the caller completes the
// file either way.
void AssetGroupManager::_useRawData(const std::string& path, const CAssetsCache::Result& result) {
  std::string kind = kindOf(path);
  std::string name = getName(path);
  auto assets = defaultStarlingAsset();
  std::string text = result.bytes ? result.bytes->toString() : std::string();
  std::string why;
  if (kind == "json" || kind == "cmds") {
    rt::Value object;
    if (!rt::JSON::tryParse(text, object, &why)) {
      error("AssetGroupManager: media/" + result.filePath + " is not JSON: " + why);
      return;
    }
    assets->addObject(name, object);
    addObject(path, object);
  } else if (kind == "pex" || kind == "sxml") {
    auto doc = parseXml(text, &why);
    if (!doc) {
      error("AssetGroupManager: media/" + result.filePath + " is not an XML document we read: " + why);
      return;
    }
    assets->addXml(name, doc);
    addObject(path, nullptr);
  } else if (kind == "mp3") {
    auto sound = rt::Sound::fromMp3(result.bytes->data(), result.bytes->length(), &why);
    if (!sound) {
      error("AssetGroupManager: media/" + result.filePath + " is not a sound: " + why);
      return;
    }
    assets->addSound(name, sound);
    addObject(path, nullptr);
  } else if (kind == "anims") {
    rt::Value list;
    if (!rt::JSON::tryParse(text, list, &why) || !list.isArray()) {
      // The reason is empty when the text is valid JSON but not an array, hence the conditional
      // suffix.
      error("AssetGroupManager: media/" + result.filePath + " is not a JSON array" + (why.empty() ? "" : ": " + why));
      return;
    }
    for (const auto& element : list.items()) addObject(element["name"].toString(), element, path);
  } else {
    debug("ignore res:" + path);
  }
}

void AssetGroupManager::loadTexture(const std::string& fileName, std::function<void()> callback) {
  std::string name = getName(fileName);
  auto assets = defaultStarlingAsset();
  // A texture of this name is used as it is, even if it came from another folder, since names
  // carry no path.
  if (assets->getTexture(name)) {
    if (callback) callback();
    return;
  }
  std::weak_ptr<AssetGroupManager> weak = GameSlot::current().shared<AssetGroupManager>();
  _memCache.loadDataFromCacheOrURL(fileName, [weak, fileName, name, callback](const CAssetsCache::Result* result) {
    auto self = weak.lock();
    if (!self) return;
    if (result) {
      std::string kind = kindOf(fileName);
      std::string where = "media/" + result->filePath;
      std::string bytes = result->bytes->toString();
      bool atf = kind == "atf" || kind == "atfa" || kind == "atfi";
      auto texture = atf ? gpu::Texture::fromAtf(bytes, where) : gpu::Texture::fromPng(std::move(bytes), where);
      if (texture)
        self->defaultStarlingAsset()->addTexture(name, texture);
      else
        error("AssetGroupManager: " + where + " is not a picture we read");
    }
    if (callback) callback();
  });
}

void AssetGroupManager::loadXMLTexture(const std::string& fileName, std::function<void()> callback) {
  std::string atlasName0 = getName(fileName);
  // This check uses the atlas file's own name, but the atlas is registered under its picture's
  // name. It saves a load when the two agree; the check after parsing covers the rest. For
  // example, "ui/main.xml" naming "main_0.png" registers the atlas "main_0".
  if (defaultStarlingAsset()->getTextureAtlas(atlasName0)) {
    if (callback) callback();
    return;
  }
  std::weak_ptr<AssetGroupManager> weak = GameSlot::current().shared<AssetGroupManager>();
  _memCache.loadDataFromCacheOrURL(fileName, [weak, fileName, callback](const CAssetsCache::Result* result) {
    auto self = weak.lock();
    if (!self) return;
    // Each early exit from here on must call the callback, or the queue would wait for this file
    // for good.
    if (!result) {
      if (callback) callback();
      return;
    }
    std::string imagePath, why;
    auto regions = gpu::TextureAtlas::parse(result->bytes->toString(), &imagePath, &why);
    if (!regions) {
      error("AssetGroupManager: media/" + result->filePath + " is not a texture atlas: " + why);
      if (callback) callback();
      return;
    }
    std::string atlasName;
    try {
      atlasName = getName(imagePath);
    } catch (const rt::Error& e) {
      error("AssetGroupManager: media/" + result->filePath + ": " + e.message());
      if (callback) callback();
      return;
    }
    // Comes before the check for an existing atlas, so that releasing this file finds the atlas
    // name in either case.
    self->_addAssetsRelationObject(fileName, atlasName);
    if (self->defaultStarlingAsset()->getTextureAtlas(atlasName)) {
      if (callback) callback();
      return;
    }
    // Shared because the callback is stored as a copyable function: its copies then refer to one
    // region map, which is moved into the atlas at the end.
    auto atlas = std::make_shared<std::map<std::string, gpu::TextureAtlas::Region>>(std::move(*regions));
    self->loadTexture(imagePath, [weak, atlasName, imagePath, atlas, callback] {
      auto self = weak.lock();
      if (!self) return;
      auto assets = self->defaultStarlingAsset();
      if (auto texture = assets->getTexture(atlasName)) {
        assets->addTextureAtlas(atlasName, std::make_shared<gpu::TextureAtlas>(texture, std::move(*atlas)));
        // The picture leaves the plain textures without being disposed, because the atlas now
        // draws from it; disposeData later removes the atlas with true.
        assets->removeTexture(atlasName, false);
      } else {
        error("AssetGroupManager: the picture of atlas " + atlasName + " is missing: media/" + imagePath);
      }
      if (callback) callback();
    });
  });
}

// ---- release -----------------------------------------------------------------------------------------

void AssetGroupManager::disposeAssetsByGroup(const std::string& groupName) {
  // Files are merely marked in this loop. Erasing a record here would invalidate the iteration, so
  // the removal waits until the loop is over.
  for (auto& [path, data] : _LoadedAssetDic) {
    auto& groups = data.relationGroupName;
    auto it = std::find(groups.begin(), groups.end(), groupName);
    if (it == groups.end()) continue;
    groups.erase(it);
    // A file shared by groups A and B survives the release of A and is marked when B goes.
    if (groups.empty()) _addToRemoveAssetQueue(path);
  }
  _dealRemoveAssetQueue();
}

void AssetGroupManager::_addToRemoveAssetQueue(const std::string& path) {
  debug("add to dispose queue " + path);
  // An earlier mark is taken out first, so a path stands in the queue once, at its end.
  _removeAssetQueue.erase(std::remove(_removeAssetQueue.begin(), _removeAssetQueue.end(), path),
                          _removeAssetQueue.end());
  _removeAssetQueue.push_back(path);
}

void AssetGroupManager::_dealRemoveAssetQueue() {
  // Walks a copy, because each step removes its path from the live queue.
  auto paths = _removeAssetQueue;
  for (const auto& path : paths) {
    _removeAssetQueue.erase(std::remove(_removeAssetQueue.begin(), _removeAssetQueue.end(), path),
                            _removeAssetQueue.end());
    auto it = _LoadedAssetDic.find(path);
    if (it == _LoadedAssetDic.end()) continue;
    // The record is erased after this call, which still reads its kind and object names.
    disposeData(it->second);
    debug("dispose resource:" + path);
    _LoadedAssetDic.erase(path);
  }
}

void AssetGroupManager::disposeData(const AssetsData& data) {
  std::string kind = kindOf(data.name);
  auto assets = defaultStarlingAsset();
  for (const auto& name : data.relationObjectName) {
    if (kind == "xml") {
      assets->removeTextureAtlas(name, true);
    } else if (isPicture(kind)) {
      assets->removeTexture(name, true);
    } else if (kind == "mp3") {
      try {
        // A sound is recorded by its path but registered by its bare name. If its removal raises
        // an error, the error is dropped so that the release of the other names goes on.
        assets->removeSound(getName(name));
      } catch (const rt::Error&) {
      }
    }
  }
}

void AssetGroupManager::installSoundGroups() {
  // The callbacks look the manager up when they are called, so they act on the slot that is
  // current then. The load callback ignores its group name: loadQueue runs everything queued so
  // far.
  CSoundManager::installGroups({
      [](const std::string& group, const std::string& file) { o()->enqueueInGroup(group, {rt::Value(file)}); },
      [](const std::string&, std::function<void(double)> onProgress) { o()->loadQueue(std::move(onProgress)); },
      [](const std::string& group) { o()->disposeAssetsByGroup(group); },
  });
}
