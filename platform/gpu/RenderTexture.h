// A texture that display objects are drawn into. It starts transparent; a persistent one keeps what
// was drawn before, any other is cleared before each draw. Its pixels are held as "bgra" (premultiplied
// ARGB, the surfaces' own layout), and sub-textures cut from it show later drawings too.
#pragma once

#include <string>

#include "gpu/DisplayObject.h"
#include "gpu/Texture.h"

namespace gpu {

class RenderTexture : public Texture {
 public:
  // A side below 1 is made 1 (a texture has at least one pixel).
  RenderTexture(int width, int height, bool persistent = true, double scale = 1,
                const std::string& format = "bgra", bool repeat = false, bool mipMaps = false);
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  bool isPersistent() const { return persistent_; }

  // Draws object as its parent would: through matrix in place of its own transformation (null: its
  // own), at alpha times its own alpha, in its blend mode and through its filter; an invisible object
  // draws nothing. What falls outside the texture is cut off. antiAliasing is accepted and not used.
  void draw(const DisplayObject& object, const Matrix* matrix = nullptr, double alpha = 1.0,
            int antiAliasing = 0);
  // Makes every pixel transparent.
  void clear();

 private:
  bool persistent_;
};

}  // namespace gpu
