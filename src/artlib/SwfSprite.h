// A sprite of an art library: its children come from child records and are reachable by instance
// name through the sprite's named entries (name -> object; an entry may hold null). The getters
// answer the first direct child of that name when it is of the asked type.
//
// A component that is not a display object is no child: it is reachable only as a component entry.
//
// Tinting (color, setDisplayColor) reaches the objects present at the call: an image takes the
// colour, a text field and a tiled image take it as a tint, a container passes it to its children.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gpu/DisplayObject.h"
#include "gpu/TextField.h"
#include "rt/Value.h"

class ISwfComponent;
class SwfButton;
class SwfMovieClip;
class SwfImage;
class SwfScale9Image;
class SwfShapeImage;

class SwfSprite : public gpu::Sprite {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  std::string classLink;
  rt::Value data;        // the child record it was placed with, or null
  rt::Value spriteData;  // the records its children were built from

  // Named entries.
  std::shared_ptr<rt::Object> entry(const std::string& name) const;
  bool hasEntry(const std::string& name) const { return entries_.count(name) != 0; }
  void setEntry(const std::string& name, std::shared_ptr<rt::Object> value) {
    entries_[name] = std::move(value);
  }
  template <class T>
  std::shared_ptr<T> entryAs(const std::string& name) const {
    return std::dynamic_pointer_cast<T>(entry(name));
  }

  std::shared_ptr<gpu::TextField> getTextField(const std::string& name) const;
  std::shared_ptr<SwfButton> getButton(const std::string& name) const;
  std::shared_ptr<SwfMovieClip> getMovie(const std::string& name) const;
  std::shared_ptr<SwfSprite> getSprite(const std::string& name) const;
  std::shared_ptr<SwfImage> getImage(const std::string& name) const;
  std::shared_ptr<SwfScale9Image> getScale9Image(const std::string& name) const;
  std::shared_ptr<SwfShapeImage> getShapeImage(const std::string& name) const;
  // A component that is not a display object: addComponent keeps nothing; the factory keeps a named
  // one as the sprite's component entry of that name.
  void addComponent(const std::shared_ptr<void>&) {}
  std::shared_ptr<ISwfComponent> componentEntry(const std::string& name) const;
  void setComponentEntry(const std::string& name, std::shared_ptr<ISwfComponent> component) {
    componentEntries_[name] = std::move(component);
  }
  std::shared_ptr<rt::Object> getComponent(const std::string&) const { return nullptr; }

  uint32_t color() const { return _color; }
  virtual void setColor(uint32_t v);
  static void setDisplayColor(gpu::DisplayObject* display, uint32_t color);

 protected:
  std::map<std::string, std::shared_ptr<rt::Object>> entries_;
  std::map<std::string, std::shared_ptr<ISwfComponent>> componentEntries_;

 private:
  template <class T>
  std::shared_ptr<T> child(const std::string& name) const {
    return std::dynamic_pointer_cast<T>(getChildByName(name));
  }
  uint32_t _color = 0;
};
