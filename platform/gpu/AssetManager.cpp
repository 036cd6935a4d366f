/*
 * Loads queued files and byte blocks into name-keyed stores of textures, atlases, sounds, JSON
 * values and raw bytes. The enqueue calls fill the queue, loadQueue starts the work, and loadNext
 * then takes one entry per timer step, passing it to loadFile and scheduling itself again. Atlas
 * descriptions wait in a pending list until the queue is empty, when finishAtlases joins them with
 * images loaded by then. Lookups go by the short name, without folder and extension, and are of
 * use for atlas regions only after that last step.
 */
#include "gpu/AssetManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "gpu/Log.h"
#include "rt/Error.h"
#include "rt/Json.h"
#include "rt/Loop.h"

namespace gpu {

namespace {

std::string lower(std::string s) {
  // The cast is needed because std::tolower is undefined for negative values, which a plain char
  // can hold for bytes above 127.
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string extension(const std::string& name) {
  auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : lower(name.substr(dot + 1));
}

}  // namespace

// The key an asset is stored under: "img/hero.v2.png?x=1" loses its query and folder and then one
// extension, giving "hero.v2". A path ending in a slash gives an empty name.
std::string AssetManager::shortName(const std::string& path) {
  std::string name = path.substr(0, path.find('?'));
  auto slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  if (name == "." || name == "..") return "";  // a folder, no file
  // Only the last extension goes: a dot after the first character, then letters, digits, "_" or "-".
  auto dot = name.rfind('.');
  // With no dot, a leading dot only (".png") or a trailing dot ("hero.") there is no extension to
  // cut, so the name stays whole.
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return name;
  for (size_t i = dot + 1; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (!(std::isalnum(c) || c == '_' || c == '-')) return name;
  }
  return name.substr(0, dot);
}

void AssetManager::enqueue(const rt::File& f) {
  if (!f.valid()) {
    log("AssetManager: not a valid file: " + f.url());
    return;
  }
  if (!f.isDirectory()) {
    queue_.push_back(f);
    return;
  }
  std::vector<std::string> files;
  std::error_code ec;
  std::filesystem::path base = f.nativePath();
  // The error_code overloads keep an unreadable folder from throwing here: the walk ends, and the
  // files found so far are still queued.
  for (auto it = std::filesystem::recursive_directory_iterator(base, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Links are not followed: a folder's files are its own.
    if (!it->is_regular_file() || it->is_symlink()) continue;
    if (files.size() >= kMaxFolderFiles) {
      log("AssetManager: more than " + std::to_string(kMaxFolderFiles) + " files in " + f.url() + ", the rest left out");
      break;
    }
    files.push_back(std::filesystem::relative(it->path(), base).generic_string());
  }
  // Directory iteration has no specified order. Sorting fixes the load order, and with it which of
  // two files with the same short name and kind wins, as the later one replaces the earlier.
  std::sort(files.begin(), files.end());
  for (const auto& rel : files) queue_.push_back(f.resolvePath(rel));
}

void AssetManager::enqueue(AssetByteArray block) {
  if (shortName(block.fileName).empty()) {
    log("AssetManager: a byte block without a usable file name: \"" + block.fileName + "\"");
    return;
  }
  queue_.push_back(std::move(block));
}

void AssetManager::enqueue(const Resource& resource) {
  if (const auto* f = std::get_if<rt::File>(&resource))
    enqueue(*f);
  else
    enqueue(std::get<AssetByteArray>(resource));
}

void AssetManager::loadQueue(std::function<void(double)> onProgress) {
  if (loading_) {
    log("AssetManager: the queue is loading already");
    return;
  }
  loading_ = true;
  auto files = std::move(queue_);
  queue_.clear();
  // Taken before loading starts, so it stays the divisor for progress even if more entries are
  // queued meanwhile.
  size_t total = files.size();
  // The files to go, last first.
  std::reverse(files.begin(), files.end());
  // Entries A, B, C now stand as C, B, A, so taking from the back in loadNext yields A first. An
  // entry added during loading lands at the back and is taken next.
  queue_.swap(files);
  // The timer holds the manager weakly, so a pending load doesn't keep it alive. The manager must
  // be owned by a shared_ptr, or lock() fails and no step runs.
  std::weak_ptr<AssetManager> weak = weak_from_this();
  rt::setTimeout(
      [weak, total, onProgress] {
        if (auto self = weak.lock()) self->loadNext(0, total, onProgress);
      },
      0);
}

void AssetManager::loadNext(size_t done, size_t total, std::function<void(double)> onProgress) {
  if (queue_.empty()) {
    finishAtlases();
    // Cleared before the final callback, so that the callback may itself call loadQueue.
    loading_ = false;
    if (onProgress) rt::guarded("AssetManager", [&] { onProgress(1); });
    return;
  }
  Resource r = std::move(queue_.back());
  queue_.pop_back();
  loadFile(r);
  ++done;
  // With four files this reports 0.25, 0.5 and 0.75. The value 1 is left to the branch above, so
  // it arrives once the atlases are built, and also for a queue that was empty from the start.
  if (onProgress && done < total) rt::guarded("AssetManager", [&] { onProgress(double(done) / total); });
  std::weak_ptr<AssetManager> weak = weak_from_this();
  rt::setTimeout(
      [weak, done, total, onProgress] {
        if (auto self = weak.lock()) self->loadNext(done, total, onProgress);
      },
      0);
}

void AssetManager::loadFile(const Resource& r) {
  std::string name, ext, where;
  rt::ByteArray bytes;
  if (const auto* block = std::get_if<AssetByteArray>(&r)) {
    name = shortName(block->fileName);
    ext = extension(block->fileName);
    where = name + (ext.empty() ? "" : "." + ext);
    if (block->byteArray.length() > kMaxFileBytes) {
      log("AssetManager: " + where + " is longer than " + std::to_string(kMaxFileBytes) + " bytes");
      return;
    }
    bytes = block->byteArray;
  } else {
    const rt::File& f = std::get<rt::File>(r);
    name = shortName(f.name());
    ext = extension(f.name());
    where = f.url();
    // A read that throws costs this one file; the rest of the queue goes on.
    try {
      bytes = f.readAll(kMaxFileBytes);
    } catch (const std::exception& e) {
      log("AssetManager: cannot read " + f.url() + ": " + e.what());
      return;
    }
  }
  if (ext == "png" || ext == "jpg") {
    if (auto t = Texture::fromPng(bytes.toString(), where)) textures_[name] = t;
  } else if (ext == "atf") {
    if (auto t = Texture::fromAtf(bytes.toString(), where)) textures_[name] = t;
  } else if (ext == "xml") {
    // Parsed later, because the image may come after its description in the queue.
    pendingAtlases_.emplace_back(name, bytes.toString());
  } else if (ext == "mp3") {
    std::string error;
    if (auto s = rt::Sound::fromMp3(bytes.data(), bytes.length(), &error))
      sounds_[name] = s;
    else
      log("AssetManager: " + where + " is no sound: " + error);
  } else if (ext == "json") {
    rt::Value v;
    std::string error;
    if (rt::JSON::tryParse(bytes.toString(), v, &error))
      objects_[name] = v;
    else
      log("AssetManager: " + where + " is no JSON: " + error);
  } else {
    // Rewound so that a reader starts at the first byte, wherever the position stood before.
    bytes.setPosition(0);
    bytes_[name] = std::move(bytes);
  }
}

void AssetManager::addRuntimeLoadTexture(const std::string& name, std::shared_ptr<Texture> t) {
  // Copied here and moved on the next line; the other order would store an empty pointer.
  textures_[name] = t;
  runtimeTextures_[name] = std::move(t);
}

void AssetManager::clearRuntimeLoadTexture() {
  auto runtime = std::move(runtimeTextures_);
  runtimeTextures_.clear();
  for (auto& [n, t] : runtime) {
    t->dispose();
    auto it = textures_.find(n);
    // The name may have been given to another texture since, and that one must stay.
    if (it != textures_.end() && it->second == t) textures_.erase(it);
  }
}

void AssetManager::finishAtlases() {
  auto pending = std::move(pendingAtlases_);
  pendingAtlases_.clear();
  for (auto& [name, xml] : pending) {
    std::string imagePath, error;
    auto regions = TextureAtlas::parse(xml, &imagePath, &error);
    if (!regions) {
      log("AssetManager: " + name + ".xml is no texture atlas: " + error);
      continue;
    }
    // The image path in the description is cut to the same kind of key the image was stored under,
    // so folders need not match.
    auto it = textures_.find(shortName(imagePath));
    if (it == textures_.end()) {
      log("AssetManager: the image of atlas " + name + " is missing: " + imagePath);
      continue;
    }
    atlases_[name] = std::make_shared<TextureAtlas>(it->second, std::move(*regions));
    // The atlas now holds the image, and its name no longer finds the whole sheet through
    // getTexture.
    textures_.erase(it);
  }
}

std::shared_ptr<Texture> AssetManager::getTexture(const std::string& name) const {
  // A texture of its own takes precedence over an atlas region of the same name.
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  for (const auto& [n, atlas] : atlases_)
    if (auto t = atlas->getTexture(name)) return t;
  return nullptr;
}

std::vector<std::shared_ptr<Texture>> AssetManager::getTextures(const std::string& prefix) const {
  std::map<std::string, std::shared_ptr<Texture>> found;
  // Names sharing a prefix are neighbours in the ordered map, so the walk starts at the first and
  // stops at the first mismatch.
  for (auto it = textures_.lower_bound(prefix); it != textures_.end() && it->first.starts_with(prefix); ++it)
    found[it->first] = it->second;
  for (const auto& [n, atlas] : atlases_)
    for (const auto& region : atlas->getNames(prefix))
      if (!found.count(region)) found[region] = atlas->getTexture(region);
  std::vector<std::shared_ptr<Texture>> out;
  // Order is by character, not by number: "walk_10" comes before "walk_2", so frame names need
  // leading zeros to play in sequence.
  for (auto& [n, t] : found) out.push_back(t);
  return out;
}

void AssetManager::removeTexture(const std::string& name, bool dispose) {
  auto it = textures_.find(name);
  if (it == textures_.end()) return;
  if (dispose) it->second->dispose();
  textures_.erase(it);
}

std::shared_ptr<TextureAtlas> AssetManager::getTextureAtlas(const std::string& name) const {
  auto it = atlases_.find(name);
  return it == atlases_.end() ? nullptr : it->second;
}

void AssetManager::removeTextureAtlas(const std::string& name, bool dispose) {
  auto it = atlases_.find(name);
  if (it == atlases_.end()) return;
  if (dispose) it->second->dispose();
  atlases_.erase(it);
}

// The pointer leads into the manager's own store, so it must not be used after purge.
const rt::ByteArray* AssetManager::getByteArray(const std::string& name) const {
  auto it = bytes_.find(name);
  return it == bytes_.end() ? nullptr : &it->second;
}

void AssetManager::purge() {
  for (auto& [n, t] : textures_) t->dispose();
  for (auto& [n, a] : atlases_) a->dispose();
  textures_.clear();
  atlases_.clear();
  sounds_.clear();
  objects_.clear();
  bytes_.clear();
  xmls_.clear();
  // Emptying the queue also ends a running load: its next step finds nothing left and reports 1.
  queue_.clear();
  pendingAtlases_.clear();
}

}  // namespace gpu
