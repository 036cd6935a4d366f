/*
 * Packs pictures into one render texture and remembers where each one lies. Both add methods go
 * the same way: reserve asks the packer for a place, the region is recorded under the name, and
 * the picture is drawn there. The map gives the current region of a name, while the array keeps
 * the order of adding. Reserving comes first, so an entry without a place leaves map, array and
 * pixels as they were.
 */
#include "artlib/DynamicTextureAtlas.h"

#include <algorithm>
#include <cctype>

#include "artlib/STLConstant.h"
#include "gpu/Image.h"

DynamicTextureAtlas::DynamicTextureAtlas(int width, int height, int padding, bool useMipMap)
    : gpu::RenderTexture(width, height, true, STLConstant::scale, "bgra", false, useMipMap),
      _maxRect(kPackingSide, kPackingSide, false),
      _padding(padding) {}

void DynamicTextureAtlas::fitPackingArea(int width, int height) {
  _maxRect.init(packingSide(width), packingSide(height), false);
}

int DynamicTextureAtlas::packingSide(int side) {
  // Sides of 512, 513 and 1200 give 512, 1024 and 2048. The bound of 1 << 30 stops the doubling
  // before an int would overflow.
  int p = kPackingSide;
  while (p < side && p < (1 << 30)) p *= 2;
  return p;
}

std::optional<fl::Rectangle> DynamicTextureAtlas::reserve(double width, double height) {
  // The padding is added before the cut to whole pixels: a width of 30.6 with padding 1 reserves
  // 31. The packer reports a failure as a region of size 0.
  fl::Rectangle region =
      _maxRect.insert(int(width + _padding), int(height + _padding), MaxRectsBinPack::BESTSHORTSIDEFIT);
  if (region.width == 0 || region.height == 0) return std::nullopt;
  return region;
}

std::optional<fl::Rectangle> DynamicTextureAtlas::addTexture(const std::string& name,
                                                             const std::shared_ptr<gpu::Texture>& texture) {
  if (!texture) return std::nullopt;
  auto region = reserve(texture->width(), texture->height());
  if (!region) return std::nullopt;
  auto image = std::make_shared<gpu::Image>(texture);
  image->setX(region->x);
  image->setY(region->y);
  // The padding stays reserved in the packer but leaves the region, so a sub-texture does not
  // include the gap.
  region->width -= _padding;
  region->height -= _padding;
  _testureRegionDictionary[name] = *region;
  _textureRegionArray.push_back(name);
  draw(*image, nullptr, 1.0, 0);
  return region;
}

std::optional<fl::Rectangle> DynamicTextureAtlas::addTextureFromDisplayobject(const std::string& name,
                                                                              gpu::DisplayObject& object) {
  auto region = reserve(object.width(), object.height());
  if (!region) return std::nullopt;
  region->width -= _padding;
  region->height -= _padding;
  _testureRegionDictionary[name] = *region;
  _textureRegionArray.push_back(name);
  // With the pivot at 0 the object's own origin lands on the region's corner. The old values are
  // saved first, because the caller's object may be on display and must end up where it was.
  double x = object.x(), y = object.y(), pivotX = object.pivotX(), pivotY = object.pivotY();
  object.setX(region->x);
  object.setY(region->y);
  object.setPivotX(0);
  object.setPivotY(0);
  draw(object, nullptr, 1.0, 0);
  object.setX(x);
  object.setY(y);
  object.setPivotX(pivotX);
  object.setPivotY(pivotY);
  return region;
}

std::shared_ptr<gpu::Texture> DynamicTextureAtlas::getTexture(const std::string& name) {
  auto it = _testureRegionDictionary.find(name);
  if (it == _testureRegionDictionary.end()) return nullptr;
  // shared_from_this needs an atlas already held by a shared_ptr; otherwise it throws.
  return gpu::Texture::fromTexture(std::static_pointer_cast<gpu::Texture>(shared_from_this()), it->second);
}

std::vector<std::shared_ptr<gpu::Texture>> DynamicTextureAtlas::getTextures(const std::string& prefix) {
  std::vector<std::shared_ptr<gpu::Texture>> out;
  // A name added twice gives two sub-textures here, both over its latest region.
  for (const auto& name : _textureRegionArray)
    if (name.starts_with(prefix)) out.push_back(getTexture(name));
  return out;
}

std::vector<std::string> DynamicTextureAtlas::getNames(const std::string& prefix,
                                                       std::vector<std::string>* result) const {
  std::vector<std::string> names = result ? *result : std::vector<std::string>();
  for (const auto& name : _textureRegionArray)
    if (name.starts_with(prefix)) names.push_back(name);
  // The stable sort keeps names that differ just in case, such as "Ab" and "ab", in their earlier
  // order. The characters are compared as unsigned, because tolower is undefined for negative
  // values.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
  });
  if (result) *result = names;
  return names;
}
