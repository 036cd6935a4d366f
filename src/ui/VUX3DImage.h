// A texture drawn as a flat card turned in 3D with perspective, through a shader program of its own on
// the engine's GPU context (made at construction, with the two buffers) and a draw call of its own.
//
// It works in clip space: -1..1 across the stage on both axes, y up, so one clip unit is half the stage
// width across and half the stage height down. x, y, pivotX, pivotY, skewX and skewY are kept in clip
// units in the scene graph's fields (y, pivotY and skewY negated) and read back in stage points, y down,
// through this class and by name; the scene graph's own getters answer the clip units. Every write takes
// stage points: by name, through this class or through the scene graph's (virtual) setters.
//
// Each frame: the vertex matrix turns the card by rotationX, then rotationY, then rotationZ (degrees,
// about the centre point), pushes it 1 / tan(pi / 8) deep (where the projection keeps clip units one to
// one), projects it, and places it with the object's own transformation (its parents' play no part):
// at x = y = 0 without pivot the texture's top-left corner lies on the stage's. The image's alpha is not
// applied. A texture cut from a larger one draws that larger texture whole, at its size.
//
// Its bounds are always empty (0, 0, 0, 0): it adds nothing to its parent's bounds and no hit test finds
// it. dispose() frees the buffers and the program, and the texture when the image owns it; a second
// dispose does nothing. An image whose context was lost draws nothing (logged once).
#pragma once

#include <memory>

#include "gpu/Context3D.h"
#include "gpu/DisplayObject.h"
#include "gpu/Matrix3D.h"
#include "gpu/RenderSupport.h"
#include "gpu/Texture.h"

class VUX3DImage : public gpu::DisplayObject {
 public:
  // centerX, centerY: the rotation centre in texture points; 0 or NaN takes the texture's middle. A
  // null texture raises an ArgumentError; without a GPU context the missing-context error is raised.
  explicit VUX3DImage(std::shared_ptr<gpu::Texture> texture, bool ownTexture = false, double centerX = 0,
                      double centerY = 0);
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  void dispose() override;
  void render(gpu::RenderSupport& support, double parentAlpha);
  gpu::Rectangle boundsIn(const gpu::Matrix&) const override { return {}; }
  // The projected picture lies outside the (empty) bounds.
  gpu::Rectangle damageBoundsIn(const gpu::Matrix&) const override { return everywhere(); }
  gpu::DisplayObject* hitTest(const gpu::Point&, bool = false) override { return nullptr; }
  // The scene graph draws through here: the support carries the image's clip space onto the target.
  void render(cairo_t* cr, const gpu::Matrix& m, double alpha) const override;

  double rotationX() const { return _rotationX; }
  void setRotationX(double degrees) { changePicture(_rotationX, degrees); }
  double rotationY() const { return _rotationY; }
  void setRotationY(double degrees) { changePicture(_rotationY, degrees); }
  double x() const;
  void setX(double v) override;
  double pivotX() const;
  void setPivotX(double v) override;
  double skewX() const;
  void setSkewX(double v) override;
  double pivotY() const;
  void setPivotY(double v) override;
  double y() const;
  void setY(double v) override;
  double skewY() const;
  void setSkewY(double v) override;
  double rotationZ() const { return _rotationZ; }
  void setRotationZ(double degrees) { changePicture(_rotationZ, degrees); }
  const std::shared_ptr<gpu::Texture>& starlingTexture() const { return _starlingTexture; }

 private:
  void initProgram();
  gpu::Matrix3D vertexMatrix() const;

  std::shared_ptr<gpu::Context3D> context3D;
  std::shared_ptr<gpu::VertexBuffer3D> vertexbuffer;
  std::shared_ptr<gpu::IndexBuffer3D> indexBuffer;
  std::shared_ptr<gpu::Program3D> program;
  gpu::PerspectiveMatrix3D projectionTransform;
  std::shared_ptr<gpu::Texture> _starlingTexture;
  double _rotationX = 0, _rotationY = 0, _rotationZ = 0;
  double _halfTextureWidth = 0, _halfTextureHeight = 0;
  double _centerX = 0, _centerY = 0;
  bool _ownTexture = false;
  bool _lostLogged = false;

  static inline double _halfStageWidth = 480, _halfStageHeight = 320;
};
