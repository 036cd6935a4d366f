// The GPU engine's asset manager: named textures, atlases, sounds, objects (JSON) and byte arrays.
//
// enqueue takes files and folders (a folder's files, recursively, in path order); loadQueue reads them
// one a loop turn: PNG and ATF (gpu/Atf.h) -> texture, XML -> texture atlas (its image is a picture of
// the same queue, which then answers only through the atlas), MP3 -> sound, JSON -> object, anything else -> byte array. Each
// is registered under its short name: the file name cut at its first character that is not a letter,
// digit, "_", "-" or white space. onProgress gets the share done after each file, and exactly 1 once
// all are. A file that cannot be read or decoded is logged and counted done.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "gpu/Texture.h"
#include "gpu/TextureAtlas.h"
#include "rt/ByteArray.h"
#include "rt/File.h"
#include "rt/Sound.h"
#include "rt/Value.h"

namespace gpu {

class AssetManager : public std::enable_shared_from_this<AssetManager> {
 public:
  // The largest file the manager reads, and the most files one folder may give.
  static constexpr size_t kMaxFileBytes = 64 * 1024 * 1024;
  static constexpr size_t kMaxFolderFiles = 4096;

  AssetManager(double scaleFactor = 1, bool useMipmaps = false)
      : scaleFactor_(scaleFactor), useMipmaps_(useMipmaps) {}
  virtual ~AssetManager() = default;

  static std::string shortName(const std::string& path);

  void enqueue(const rt::File& fileOrFolder);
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

  double scaleFactor() const { return scaleFactor_; }
  bool useMipmaps() const { return useMipmaps_; }
  bool verbose = false;

 private:
  void loadNext(size_t done, size_t total, std::function<void(double)> onProgress);
  void loadFile(const rt::File& f);
  void finishAtlases();

  double scaleFactor_;
  bool useMipmaps_;
  bool loading_ = false;
  std::vector<rt::File> queue_;
  std::vector<std::pair<std::string, std::string>> pendingAtlases_;  // name, XML
  std::map<std::string, rt::Value> objects_;
  std::map<std::string, std::shared_ptr<rt::Sound>> sounds_;
  std::map<std::string, std::shared_ptr<Texture>> textures_;
  std::map<std::string, std::shared_ptr<TextureAtlas>> atlases_;
  std::map<std::string, rt::ByteArray> bytes_;
  std::map<std::string, std::shared_ptr<const pugi::xml_document>> xmls_;
};

}  // namespace gpu
