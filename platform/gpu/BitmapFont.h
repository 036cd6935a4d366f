// Bitmap fonts: a character is a texture drawn at an offset and followed by an advance. A text field
// whose font name is registered as a bitmap font (TextField::registerBitmapFont) draws each character's
// texture scaled by its font size over the font's size, tinted by its colour; characters the font lacks
// are skipped. A font is read from its textures alone: no font description is parsed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace gpu {

class Texture;

class BitmapChar {
 public:
  BitmapChar(int charID, std::shared_ptr<Texture> texture, double xOffset, double yOffset, double xAdvance)
      : charID_(charID),
        texture_(std::move(texture)),
        xOffset_(xOffset),
        yOffset_(yOffset),
        xAdvance_(xAdvance) {}
  int charID() const { return charID_; }
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  double xOffset() const { return xOffset_; }
  double yOffset() const { return yOffset_; }
  double xAdvance() const { return xAdvance_; }

 private:
  int charID_;
  std::shared_ptr<Texture> texture_;
  double xOffset_, yOffset_, xAdvance_;
};

class BitmapFont {
 public:
  // texture: the picture the characters are cut from (kept only for the font's owner).
  explicit BitmapFont(std::shared_ptr<Texture> texture = nullptr);
  const std::string& name() const { return name_; }
  void setName(const std::string& n) { name_ = n; }
  double size() const { return size_; }
  void setSize(double s) { size_ = s > 0 ? s : 1; }
  double lineHeight() const { return lineHeight_; }
  void setLineHeight(double h) { lineHeight_ = h; }
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  void addChar(int charID, std::shared_ptr<BitmapChar> bitmapChar);
  // Null for a character the font lacks.
  std::shared_ptr<BitmapChar> getChar(int charID) const;
  size_t charCount() const { return chars_.size(); }

 private:
  std::shared_ptr<Texture> texture_;
  std::string name_ = "unknown";
  double size_ = 12, lineHeight_ = 12;
  std::map<int, std::shared_ptr<BitmapChar>> chars_;
};

}  // namespace gpu
