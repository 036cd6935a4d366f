// The GPU engine's asset manager: named textures, sounds, XML documents and objects (JSON tables).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "rt/Sound.h"
#include "rt/Value.h"

namespace gpu {

class AssetManager {
 public:
  AssetManager(double scaleFactor = 1, bool useMipmaps = false)
      : scaleFactor_(scaleFactor), useMipmaps_(useMipmaps) {}
  virtual ~AssetManager() = default;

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

  double scaleFactor() const { return scaleFactor_; }
  bool useMipmaps() const { return useMipmaps_; }
  bool verbose = false;

 private:
  double scaleFactor_;
  bool useMipmaps_;
  std::map<std::string, rt::Value> objects_;
  std::map<std::string, std::shared_ptr<rt::Sound>> sounds_;
};

}  // namespace gpu
