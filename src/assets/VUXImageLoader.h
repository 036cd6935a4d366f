// The GPU view of one picture by path (relative to the media folder): a PNG or JPEG through the Flash
// picture preload, an ATF file through the ATF preload, turned into a texture that every view of the
// same path shares by count. The last view to let a path go disposes its texture; the entry stays as a
// key whose value is null, and a later view of that path loads it anew.
//
// Until the texture arrives the caller's placeholder shows. The image child is made from the first
// texture and keeps that size for every later one. "EVENT_IMAGE_COMPLETE" (not bubbling, no data) is
// sent when a texture is shown; a failed load shows nothing more and sends nothing. Answers hold the
// view weakly, and only the answer of the view's current load is taken: a view that moved on, or
// found its new path shared already, drops its old load. A cached picture answers inside
// setImageSource, and that answer is taken too.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "assets/VFlashImagePreload.h"
#include "gpu/DisplayObject.h"
#include "gpu/Image.h"
#include "gpu/Texture.h"

class VUXImageLoader : public gpu::Sprite {
 public:
  static constexpr const char* EVENT_IMAGE_COMPLETE = "EVENT_IMAGE_COMPLETE";
  // Defined for callers; never sent.
  static constexpr const char* EVENT_IMAGE_FAIL = "EVENT_IMAGE_FAIL";

  struct TextureEntry {
    int count = 0;
    std::shared_ptr<gpu::Texture> texture;
  };
  // The shared textures by path; a released entry is nullopt and keeps its key. Belongs to the game
  // slot (a fresh runtime starts empty).
  static std::map<std::string, std::optional<TextureEntry>>& _textureDic();

  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  void setImageSource(const std::string& path, std::shared_ptr<gpu::DisplayObject> placeHolder = nullptr);
  // Shows the texture (set only).
  void setSource(std::shared_ptr<gpu::Texture> texture);
  const std::shared_ptr<gpu::Image>& image() const { return _image; }
  bool useMipMap() const { return _useMipMap; }
  void setUseMipMap(bool v) { _useMipMap = v; }
  void dispose() override;

  const std::string& path() const { return _path; }
  const std::shared_ptr<gpu::Texture>& texture() const { return _texture; }
  bool loading() const { return !std::holds_alternative<std::monostate>(_preload); }

 private:
  using Preload = std::variant<std::monostate, std::shared_ptr<VFlashImagePreload>, std::shared_ptr<VUXAtfPreload>>;

  void _diposePlaceHolder();
  void _minusTextureCount();
  void disposePreload();
  const void* preloadId() const;
  // Shows the path's shared texture, if a view made one (counted); false when there is none.
  bool showShared();
  // Makes texture the path's shared one (count 1) and shows it.
  void store(const std::shared_ptr<gpu::Texture>& texture);
  static std::shared_ptr<gpu::Texture> textureFromAtf(const std::shared_ptr<rt::ByteArray>& bytes, bool mipmaps,
                                                      const std::string& path);

  Preload _preload;
  std::string _path;
  std::shared_ptr<gpu::Image> _image;
  std::shared_ptr<gpu::DisplayObject> _placeHolder;
  std::shared_ptr<gpu::Texture> _texture;
  bool _useMipMap = false;
};
