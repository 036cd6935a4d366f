/*
 * Uploads a four-corner card and a small shader program once, then redraws it with a fresh matrix
 * whenever the scene graph asks. The constructor fixes the stage halves and the rotation centre
 * first, because the vertices are computed from them. Drawing enters through the cairo overload,
 * which recovers the stage's matrix and hands a support object to the other render. The accessors
 * at the end convert between stage points and the clip units held by the base class.
 */
#include "ui/VUX3DImage.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "gpu/Starling.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CToolLog.h"
#include "rt/Error.h"

namespace {

// Attribute 0 is the position, multiplied by the matrix at constants 0 to 3; attribute 2 is the
// texture coordinate, passed on to the fragment program. The buffer slots set in render must match
// these numbers.
const char* const kVertexProgram = "m44 op, va0, vc0\nmov v0, va2";
const char* const kFragmentProgram = "tex oc, v0, fs0 <2d,linear,nomip>\n";

}  // namespace

const rt::ClassInfo& VUX3DImage::cls() {
  // Access by name goes through this class's getters, so it answers stage points where the base
  // getters would answer clip units.
  static const rt::ClassInfo c =
      rt::ClassInfo::make<VUX3DImage>("vuxt.engine.ui.starling3d.VUX3DImage", &gpu::DisplayObject::cls())
          .prop("rotationX", &VUX3DImage::rotationX, &VUX3DImage::setRotationX)
          .prop("rotationY", &VUX3DImage::rotationY, &VUX3DImage::setRotationY)
          .prop("x", &VUX3DImage::x, &VUX3DImage::setX)
          .prop("pivotX", &VUX3DImage::pivotX, &VUX3DImage::setPivotX)
          .prop("skewX", &VUX3DImage::skewX, &VUX3DImage::setSkewX)
          .prop("pivotY", &VUX3DImage::pivotY, &VUX3DImage::setPivotY)
          .prop("y", &VUX3DImage::y, &VUX3DImage::setY)
          .prop("skewY", &VUX3DImage::skewY, &VUX3DImage::setSkewY)
          .prop("rotationZ", &VUX3DImage::rotationZ, &VUX3DImage::setRotationZ);
  return c;
}

VUX3DImage::VUX3DImage(std::shared_ptr<gpu::Texture> texture, bool ownTexture, double centerX, double centerY)
    : _starlingTexture(std::move(texture)), _ownTexture(ownTexture) {
  if (!_starlingTexture) throw rt::Error("Texture cannot be null", 2007, "ArgumentError");
  CApplicationConfig* config = CApplicationConfig::o();
  // Both halves are static, so they are shared by all images and written again at each
  // construction.
  _halfStageWidth = config->STAGE_WIDTH * 0.5;
  _halfStageHeight = config->STAGE_HEIGHT * 0.5;
  _centerX = centerX == 0 || std::isnan(centerX) ? _starlingTexture->width() * 0.5 : centerX;
  _centerY = centerY == 0 || std::isnan(centerY) ? _starlingTexture->height() * 0.5 : centerY;
  initProgram();
}

void VUX3DImage::dispose() {
  gpu::DisplayObject::dispose();
  if (_ownTexture && _starlingTexture) _starlingTexture->dispose();
  // Dropping the pointers makes a second call harmless, and render tests them to draw nothing.
  // context3D is kept, because the cairo overload still reads it.
  _starlingTexture.reset();
  if (vertexbuffer) vertexbuffer->dispose();
  if (indexBuffer) indexBuffer->dispose();
  if (program) program->dispose();
  vertexbuffer.reset();
  indexBuffer.reset();
  program.reset();
}

void VUX3DImage::initProgram() {
  gpu::Starling* engine = gpu::Starling::current();
  if (!engine || !engine->context() || engine->context()->disposed()) gpu::throwMissingContext();
  context3D = engine->context();
  // The centre in clip units: a centerX of 120 on a stage half of 480 gives 0.25.
  _halfTextureWidth = _centerX / _halfStageWidth;
  _halfTextureHeight = _centerY / _halfStageHeight;
  // A region draws the texture it was cut from, whole.
  const gpu::Texture& drawn = _starlingTexture->parent() ? *_starlingTexture->parent() : *_starlingTexture;
  // The full size in clip units, so a 240 wide texture gives w = 0.5; with hw = 0.25 the card runs
  // from -0.25 to 0.25 and turns about its middle.
  float w = float(drawn.width() / _halfStageWidth), h = float(drawn.height() / _halfStageHeight);
  float hw = float(_halfTextureWidth), hh = float(_halfTextureHeight);
  // x, y, u, v: top left, bottom left, bottom right, top right.
  std::vector<float> vertices = {-hw, hh, 0, 0, -hw, hh - h, 0, 1, w - hw, hh - h, 1, 1, w - hw, hh, 1, 0};
  vertexbuffer = context3D->createVertexBuffer(4, 4);
  vertexbuffer->uploadFromVector(vertices, 0, 4);
  indexBuffer = context3D->createIndexBuffer(6);
  // Two triangles sharing the diagonal from top left to bottom right.
  indexBuffer->uploadFromVector({0, 1, 2, 2, 3, 0}, 0, 6);
  gpu::AGALMiniAssembler vertexAssembler, fragmentAssembler;
  vertexAssembler.assemble("vertex", kVertexProgram, 1);
  fragmentAssembler.assemble("fragment", kFragmentProgram, 1);
  program = context3D->createProgram();
  program->upload(vertexAssembler.agalcode(), fragmentAssembler.agalcode());
  projectionTransform.perspectiveFieldOfViewLH(std::numbers::pi / 4, 1, 0.1, 1000);
}

gpu::Matrix3D VUX3DImage::vertexMatrix() const {
  gpu::Matrix3D m;
  // The card is still centred on the origin here, so the turns must come before the push in depth;
  // afterwards they would swing it around the eye.
  m.appendRotation(_rotationX, gpu::Vector3D::X_AXIS);
  m.appendRotation(_rotationY, gpu::Vector3D::Y_AXIS);
  m.appendRotation(_rotationZ, gpu::Vector3D::Z_AXIS);
  // About 2.414, the same factor by which a 45 degree field of view enlarges x and y, so the
  // division by depth cancels it for an unturned card.
  m.appendTranslation(0, 0, 1 / std::tan(std::numbers::pi / 8));
  m.append(projectionTransform);
  // The placement, on the projected (normalised) coordinates: the own transformation after the shift
  // that puts the centre where the texture's corner would be.
  gpu::Matrix placement = gpu::Matrix::translation(_halfTextureWidth - 1, 1 - _halfTextureHeight);
  // With a half width of 0.25 and no own transformation, the centre moves to x = -0.75 and the
  // left edge to -1, the stage's left side.
  placement = placement * transformationMatrix();
  m.append(gpu::MatrixUtil::convertTo3D(placement));
  return m;
}

void VUX3DImage::render(gpu::RenderSupport& support, double) {
  // Flushes the quads batched so far, so that what was drawn earlier stays beneath this image.
  support.finishQuadBatch();
  if (!_starlingTexture || !program) return;
  if (context3D->disposed()) {
    if (!_lostLogged) CToolLog::o()->error("VUX3DImage: its GPU context was lost; it draws nothing");
    _lostLogged = true;
    return;
  }
  context3D->bindSurface(support.cairo());
  // Each vertex is four floats: position at offset 0, texture coordinate at offset 2.
  context3D->setVertexBufferAt(0, vertexbuffer, 0, "float2");
  context3D->setVertexBufferAt(2, vertexbuffer, 2, "float2");
  context3D->setTextureAt(0, _starlingTexture);
  context3D->setProgram(program);
  // The software context's clip space is its whole target; the support's matrix carries the image's
  // clip space (the stage) onto it.
  gpu::Matrix3D m = vertexMatrix();
  m.append(support.mvpMatrix3D());
  // Transposed, because m44 takes one matrix row per constant register.
  context3D->setProgramConstantsFromMatrix("vertex", 0, m, true);
  context3D->drawTriangles(indexBuffer, 0, 2);
  support.raiseDrawCount();
  // The slots and the surface are released again, so the shared context keeps no reference to this
  // image's resources or to the cairo target.
  context3D->setTextureAt(0, nullptr);
  context3D->setVertexBufferAt(0, nullptr);
  context3D->setVertexBufferAt(2, nullptr);
  context3D->bindSurface(nullptr);
}

void VUX3DImage::render(cairo_t* cr, const gpu::Matrix& m, double alpha) const {
  // m is this object's matrix to the device: without its own and its parents' part, it is the tree's.
  gpu::Matrix global = getTransformationMatrix(nullptr);
  // A zero scale, for instance, leaves no inverse to take, and nothing would be visible anyway.
  if (global.determinant() == 0) return;
  // Maps clip x from -1..1 to 0..stage width, and clip y = 1 to 0, the top: with halves 480 and
  // 320, (-1, 1) becomes (0, 0) and (1, -1) becomes (960, 640).
  gpu::Matrix clipToStage{_halfStageWidth, 0, 0, -_halfStageHeight, _halfStageWidth, _halfStageHeight};
  gpu::RenderSupport support = gpu::RenderSupport::forCairo(cr, m * global.inverted() * clipToStage);
  // The engine's batches leave the context blending normally; the image draws with what it finds.
  auto* self = const_cast<VUX3DImage*>(this);
  // These factors suit colours already multiplied by their alpha.
  if (!self->context3D->disposed()) self->context3D->setBlendFactors("one", "oneMinusSourceAlpha");
  self->render(support, alpha);
}

double VUX3DImage::x() const { return gpu::DisplayObject::x() * _halfStageWidth; }
// 240 points on a half width of 480 is stored as 0.5 and read back as 240.
void VUX3DImage::setX(double v) { gpu::DisplayObject::setX(v / _halfStageWidth); }
double VUX3DImage::pivotX() const { return gpu::DisplayObject::pivotX() * _halfStageWidth; }
void VUX3DImage::setPivotX(double v) { gpu::DisplayObject::setPivotX(v / _halfStageWidth); }
double VUX3DImage::skewX() const { return gpu::DisplayObject::skewX() * _halfStageWidth; }
void VUX3DImage::setSkewX(double v) { gpu::DisplayObject::setSkewX(v / _halfStageWidth); }
double VUX3DImage::pivotY() const { return -gpu::DisplayObject::pivotY() * _halfStageHeight; }
void VUX3DImage::setPivotY(double v) { gpu::DisplayObject::setPivotY(-v / _halfStageHeight); }
double VUX3DImage::y() const { return -gpu::DisplayObject::y() * _halfStageHeight; }
// The sign flips because clip space points up: 160 points down on a half height of 320 is stored
// as -0.5.
void VUX3DImage::setY(double v) { gpu::DisplayObject::setY(-v / _halfStageHeight); }
double VUX3DImage::skewY() const { return -gpu::DisplayObject::skewY() * _halfStageHeight; }
void VUX3DImage::setSkewY(double v) { gpu::DisplayObject::setSkewY(-v / _halfStageHeight); }
