/*
 * Shows one picture by path and counts the views that use each shared texture. setImageSource
 * gives back the old path's count, then takes the new texture from the game slot's table or starts
 * a preload chosen by the file extension. An answer tries showShared first and otherwise goes
 * through store; both end in setSource, which swaps the placeholder for the image and sends the
 * event. Each count they add is given back by _minusTextureCount, on a path change or on dispose.
 */
#include "assets/VUXImageLoader.h"

#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"
#include "kernel/GameSlot.h"

namespace {
struct TextureDic {
  std::map<std::string, std::optional<VUXImageLoader::TextureEntry>> entries;
};
}  // namespace

std::map<std::string, std::optional<VUXImageLoader::TextureEntry>>& VUXImageLoader::_textureDic() {
  return GameSlot::current().single<TextureDic>([] { return std::make_shared<TextureDic>(); }).entries;
}

const rt::ClassInfo& VUXImageLoader::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<VUXImageLoader>("vuxt.engine.ui.VUXImageLoader", &gpu::Sprite::cls())
          .prop("useMipMap", &VUXImageLoader::useMipMap, &VUXImageLoader::setUseMipMap);
  return c;
}

void VUXImageLoader::_diposePlaceHolder() {
  if (_placeHolder) _placeHolder->removeFromParent(true);
  _placeHolder = nullptr;
}

void VUXImageLoader::setImageSource(const std::string& path, std::shared_ptr<gpu::DisplayObject> placeHolder) {
  // A new placeholder replaces the old one even when the path turns out unchanged; passing none
  // keeps the one held.
  if (placeHolder) {
    _diposePlaceHolder();
    _placeHolder = std::move(placeHolder);
  }
  if (path == _path) return;
  // Must run before _path changes, because the count is given back under the old path.
  _minusTextureCount();
  _path = path;
  if (_image) removeChild(_image);
  if (_placeHolder) addChild(_placeHolder);
  auto& dic = _textureDic();
  if (auto it = dic.find(path); it != dic.end() && it->second) {
    // A load still running for an earlier path would answer under this one.
    disposePreload();
    ++it->second->count;
    setSource(it->second->texture);
    return;
  }
  disposePreload();
  std::weak_ptr<VUXImageLoader> me = std::static_pointer_cast<VUXImageLoader>(shared_from_this());
  if (FPathUtils::getPathExt(path) == "atf") {
    auto preload = VUXAtfPreload::create();
    // Set before preload() is called: a cached picture answers inside that call, and the answer is
    // taken only while preloadId() equals id.
    _preload = preload;
    const void* id = preload.get();
    preload->preload(path, [me, id](const rt::Value&, const std::shared_ptr<rt::ByteArray>& bytes) {
      auto self = me.lock();
      // showShared comes last in the test because it is more than a question: when it finds a
      // texture it counts it and shows it.
      if (!self || self->preloadId() != id || !bytes || self->showShared()) return;
      // _useMipMap is read when the bytes arrive, so a change during the load still applies.
      if (auto t = textureFromAtf(bytes, self->_useMipMap, self->_path)) self->store(t);
    });
  } else {
    auto preload = VFlashImagePreload::create();
    _preload = preload;
    const void* id = preload.get();
    preload->preload(path, [me, id](const rt::Value&, const std::shared_ptr<fl::Bitmap>& bitmap) {
      auto self = me.lock();
      if (!self || self->preloadId() != id || !bitmap || self->showShared()) return;
      if (auto t = gpu::Texture::fromBitmap(*bitmap, self->_useMipMap, false, 1, "bgra", false)) self->store(t);
    });
  }
}

// Covers two views loading the same path at once: the first stores its texture with count 1, the
// second finds it here and makes it 2 instead of overwriting an entry still in use.
bool VUXImageLoader::showShared() {
  auto& dic = _textureDic();
  auto it = dic.find(_path);
  if (it == dic.end() || !it->second) return false;
  ++it->second->count;
  setSource(it->second->texture);
  return true;
}

void VUXImageLoader::store(const std::shared_ptr<gpu::Texture>& texture) {
  _textureDic()[_path] = TextureEntry{1, texture};
  setSource(texture);
}

void VUXImageLoader::setSource(std::shared_ptr<gpu::Texture> texture) {
  _texture = texture;
  if (_image)
    _image->setTexture(texture);
  else
    _image = std::make_shared<gpu::Image>(texture);
  if (_placeHolder) removeChild(_placeHolder);
  addChild(_image);
  // The runs' steps wait for a picture of the GPU tree by this line.
  CToolLog::o()->debug("VUXImageLoader: the texture of " + _path + " is in place");
  dispatchEventWith(EVENT_IMAGE_COMPLETE, false);
}

// A view without _texture holds no count, so one still loading must not lower the others' count.
// With two views, the first release goes from 2 to 1 and keeps the texture; the second reaches 0
// and disposes it.
void VUXImageLoader::_minusTextureCount() {
  auto& dic = _textureDic();
  auto it = _texture && !_path.empty() ? dic.find(_path) : dic.end();
  if (it == dic.end() || !it->second) {
    _texture = nullptr;
    return;
  }
  if (--it->second->count > 0) {
    _texture = nullptr;
    return;
  }
  it->second->texture->dispose();
  it->second = std::nullopt;
  _texture = nullptr;
}

void VUXImageLoader::disposePreload() {
  if (auto* p = std::get_if<std::shared_ptr<VFlashImagePreload>>(&_preload)) (*p)->dispose();
  if (auto* p = std::get_if<std::shared_ptr<VUXAtfPreload>>(&_preload)) (*p)->dispose();
  // The ATF preload's dispose does nothing, so clearing _preload is what makes its late answer
  // fail the id check.
  _preload = std::monostate();
}

const void* VUXImageLoader::preloadId() const {
  if (auto* p = std::get_if<std::shared_ptr<VFlashImagePreload>>(&_preload)) return p->get();
  if (auto* p = std::get_if<std::shared_ptr<VUXAtfPreload>>(&_preload)) return p->get();
  return nullptr;
}

std::shared_ptr<gpu::Texture> VUXImageLoader::textureFromAtf(const std::shared_ptr<rt::ByteArray>& bytes, bool mipmaps,
                                                             const std::string& path) {
  std::string why;
  auto texture = gpu::Texture::fromAtfData(bytes->toString(), 1, mipmaps, false, &why);
  if (!texture) CToolLog::o()->error("VUXImageLoader: " + path + " is not an ATF texture we read: " + why);
  return texture;
}

void VUXImageLoader::dispose() {
  // Holds the view until the end, in case the clean-up drops its last other reference. _texture is
  // null afterwards, so a second dispose lowers no count.
  auto keep = shared_from_this();
  gpu::Sprite::dispose();
  disposePreload();
  _diposePlaceHolder();
  _minusTextureCount();
}
