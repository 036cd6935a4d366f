#include "gpu/CoverPlan.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "fl/Render.h"
#include "gpu/Image.h"

namespace gpu {

namespace {

// At most this many covers are tried for each child: the largest ones.
constexpr size_t kMostCovers = 8;

// Whether an object in this blend mode, under a parent drawing with op, paints with OVER.
bool paintsOver(const std::string& mode, cairo_operator_t op) {
  if (mode == "normal") return true;
  for (const char* other : {"none", "add", "multiply", "screen", "erase", "below"})
    if (mode == other) return false;
  return op == CAIRO_OPERATOR_OVER;  // "auto", and names outside the modes, keep the parent's
}

struct Cover {
  size_t index;
  Matrix toTexels;  // device -> the texture's texels, 0..width x 0..height
  double width, height;
  double area;  // in device pixels
};

std::optional<Cover> coverOf(const DisplayObject& child, size_t index, const Matrix& m, double alpha,
                             cairo_operator_t op) {
  const auto* image = dynamic_cast<const Image*>(&child);
  if (!image || !child.visible() || child.filter() || alpha * child.alpha() < 1 ||
      !paintsOver(child.blendMode(), op))
    return std::nullopt;
  const auto& texture = image->texture();
  if (!texture || !image->plainTexCoords()) return std::nullopt;
  // Where the texture's pixels lie in the image (a trimmed region's, within its frame).
  const Rectangle area = image->textureArea();
  const double tw = texture->width(), th = texture->height();
  // Less than a texel inside every edge leaves nothing to cover.
  if (area.width <= 0 || area.height <= 0 || tw <= 2 || th <= 2) return std::nullopt;
  const Matrix cm = m * child.transformationMatrix();
  if (!fl::drawableTransform(cm) || !texture->regionOpaque()) return std::nullopt;
  const Matrix toTexels =
      Matrix::scaling(tw / area.width, th / area.height) * Matrix::translation(-area.x, -area.y) * cm.inverted();
  return Cover{index, toTexels, tw, th, tw * th / std::fabs(toTexels.determinant())};
}

// Whether the whole pixels of r, and one more around them, lie a texel inside the cover's texture.
bool inside(const Cover& cover, const Rectangle& r) {
  const double x0 = std::floor(r.x) - 1, y0 = std::floor(r.y) - 1;
  const double x1 = std::ceil(r.right()) + 1, y1 = std::ceil(r.bottom()) + 1;
  for (const Point& corner : {Point{x0, y0}, Point{x1, y0}, Point{x0, y1}, Point{x1, y1}}) {
    const Point t = cover.toTexels.apply(corner);
    if (!(t.x >= 1 && t.x <= cover.width - 1 && t.y >= 1 && t.y <= cover.height - 1)) return false;
  }
  return true;
}

}  // namespace

CoverPlan::CoverPlan(const DisplayObjectContainer& container, const Matrix& m, double alpha, cairo_operator_t op,
                     const Rectangle& shown) {
  if (!container.drawsChildrenInOrder() || shown.isEmpty()) return;
  const auto& children = container.children();
  std::vector<Cover> covers;
  for (size_t i = 1; i < children.size(); ++i)
    if (auto cover = coverOf(*children[i], i, m, alpha, op)) covers.push_back(*cover);
  if (covers.empty()) return;
  if (covers.size() > kMostCovers) {
    std::nth_element(covers.begin(), covers.begin() + kMostCovers - 1, covers.end(),
                     [](const Cover& a, const Cover& b) { return a.area > b.area; });
    covers.resize(kMostCovers);
  }
  size_t last = 0;
  for (const auto& cover : covers) last = std::max(last, cover.index);
  for (size_t i = 0; i < last; ++i) {
    const DisplayObject& child = *children[i];
    if (!child.visible()) continue;
    const Matrix cm = m * child.transformationMatrix();
    if (!fl::drawableTransform(cm)) continue;
    const Rectangle touched = child.damageBoundsIn(cm).intersection(shown);
    if (touched.isEmpty()) continue;
    for (const auto& cover : covers)
      if (cover.index > i && inside(cover, touched)) {
        if (covered_.empty()) covered_.resize(children.size());
        covered_[i] = true;
        break;
      }
  }
}

}  // namespace gpu
