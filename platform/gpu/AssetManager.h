// The GPU engine's asset manager: named textures, atlases, sounds, objects (JSON) and byte arrays.
//
// enqueue takes files and folders (a folder's files, recursively, in path order) and named byte blocks
// (AssetByteArray: the entries of a library archive, read as a file of that name); loadQueue reads them
// one a loop turn: PNG or JPEG (decoded as Loader.loadBytes decodes) and ATF (gpu/Atf.h) -> texture,
// XML -> texture atlas (its image is a picture of the same queue, which then answers only through the
// atlas), MP3 -> sound, JSON -> object, anything else -> byte array. Each
// is registered under its short name: the file name (after the last "/" or "\", before any "?") without
// its last extension, so "a.b.png" is "a.b". onProgress gets the share done after each file, and exactly 1 once
// all are; it is never called inside loadQueue itself. A file that cannot be read or decoded is logged
// and counted done. A byte block is named by the short name of its file name alone (never a path); a
// file name without one is refused with a log line.
//
// Textures loaded at run time outside the queue (addRuntimeLoadTexture) are also listed apart:
// clearRuntimeLoadTexture disposes those and forgets the list.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <pugixml.hpp>

#include "gpu/Texture.h"
#include "gpu/TextureAtlas.h"
#include "rt/ByteArray.h"
#include "rt/File.h"
#include "rt/Sound.h"
#include "rt/Value.h"

namespace gpu {

// A named byte block: one entry of a library archive.
struct AssetByteArray {
  rt::ByteArray byteArray;
  std::string fileName;
};

class AssetManager : public std::enable_shared_from_this<AssetManager> {
 public:
  // The largest file the manager reads, and the most files one folder may give.
  static constexpr size_t kMaxFileBytes = 64 * 1024 * 1024;
  static constexpr size_t kMaxFolderFiles = 4096;

  AssetManager(double scaleFactor = 1, bool useMipmaps = false)
      : scaleFactor_(scaleFactor), useMipmaps_(useMipmaps) {}
  virtual ~AssetManager() = default;

  static std::string shortName(const std::string& path);

  using Resource = std::variant<rt::File, AssetByteArray>;
  void enqueue(const rt::File& fileOrFolder);
  void enqueue(AssetByteArray block);
  void enqueue(const Resource& resource);
  // Runs the queue; a call while it runs is refused with a log line (onProgress is not called).
  void loadQueue(std::function<void(double)> onProgress);
  bool isLoading() const { return loading_; }
  size_t numQueuedAssets() const { return queue_.size(); }

  void addObject(const std::string& name, rt::Value object) { objects_[name] = std::move(object); }
  // The object of that name, or undefined.
  rt::Value getObject(const std::string& name) const {
    auto it = objects_.find(name);
    return it == objects_.end() ? rt::Value() : it->second;
  }
  void removeObject(const std::string& name) { objects_.erase(name); }

  void addSound(const std::string& name, std::shared_ptr<rt::Sound> sound) { sounds_[name] = std::move(sound); }
  // The sound of that name, or null.
  std::shared_ptr<rt::Sound> getSound(const std::string& name) const {
    auto it = sounds_.find(name);
    return it == sounds_.end() ? nullptr : it->second;
  }
  void removeSound(const std::string& name) { sounds_.erase(name); }

  // Parsed XML documents (particle descriptions), by name; the document of that name, or null.
  void addXml(const std::string& name, std::shared_ptr<const pugi::xml_document> xml) { xmls_[name] = std::move(xml); }
  std::shared_ptr<const pugi::xml_document> getXml(const std::string& name) const {
    auto it = xmls_.find(name);
    return it == xmls_.end() ? nullptr : it->second;
  }
  void removeXml(const std::string& name) { xmls_.erase(name); }

  void addTexture(const std::string& name, std::shared_ptr<Texture> t) { textures_[name] = std::move(t); }
  // A texture of that name, else the region of that name of an atlas.
  std::shared_ptr<Texture> getTexture(const std::string& name) const;
  // Textures and atlas regions whose names start with prefix, in name order.
  std::vector<std::shared_ptr<Texture>> getTextures(const std::string& prefix = "") const;
  void removeTexture(const std::string& name, bool dispose = true);
  void addTextureAtlas(const std::string& name, std::shared_ptr<TextureAtlas> a) { atlases_[name] = std::move(a); }
  std::shared_ptr<TextureAtlas> getTextureAtlas(const std::string& name) const;
  void removeTextureAtlas(const std::string& name, bool dispose = true);
  void addByteArray(const std::string& name, rt::ByteArray b) { bytes_[name] = std::move(b); }
  const rt::ByteArray* getByteArray(const std::string& name) const;
  void removeByteArray(const std::string& name) { bytes_.erase(name); }
  // Drops (and disposes) everything.
  void purge();
  // A texture loaded at run time, outside the queue.
  void addRuntimeLoadTexture(const std::string& name, std::shared_ptr<Texture> t);
  // Disposes the textures loaded at run time and forgets them; queued ones are not touched.
  void clearRuntimeLoadTexture();

  double scaleFactor() const { return scaleFactor_; }
  bool useMipmaps() const { return useMipmaps_; }
  bool verbose = false;

 private:
  void loadNext(size_t done, size_t total, std::function<void(double)> onProgress);
  void loadFile(const Resource& r);
  void finishAtlases();

  double scaleFactor_;
  bool useMipmaps_;
  bool loading_ = false;
  std::vector<Resource> queue_;
  std::vector<std::pair<std::string, std::string>> pendingAtlases_;  // name, XML
  std::map<std::string, rt::Value> objects_;
  std::map<std::string, std::shared_ptr<rt::Sound>> sounds_;
  std::map<std::string, std::shared_ptr<Texture>> textures_;
  std::map<std::string, std::shared_ptr<TextureAtlas>> atlases_;
  std::map<std::string, rt::ByteArray> bytes_;
  std::map<std::string, std::shared_ptr<const pugi::xml_document>> xmls_;
  std::map<std::string, std::shared_ptr<Texture>> runtimeTextures_;
};

}  // namespace gpu
