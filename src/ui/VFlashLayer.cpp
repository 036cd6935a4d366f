/*
 * Gives a layer's buttons their sounds by walking its display tree after the view has built
 * itself. An object that listens for clicks by then goes to addButtonSound, which picks the sound
 * by name, and setSound attaches the shared listener. The modal layer adds a barrier for mouse
 * presses on top.
 */
#include "ui/VFlashLayer.h"

#include "fl/DisplayObject.h"
#include "kernel/CEngine.h"
#include "kernel/CSoundManager.h"

namespace {

// One shared listener per sound, so that removing before adding finds the same one.
const rt::EventListener& soundListener(const char* sound) {
  static const rt::EventListener click = [](rt::Event&) { CSoundManager::getInstance()->playClickSound(); };
  static const rt::EventListener close = [](rt::Event&) { CSoundManager::getInstance()->playClosePanelSound(); };
  static const rt::EventListener open = [](rt::Event&) { CSoundManager::getInstance()->playOpenPanelSound(); };
  // As a std::string, == compares text rather than pointers. An unknown name falls through to the
  // click sound.
  std::string s = sound;
  if (s == VFlashLayer::CLOSE_SOUND) return close;
  if (s == VFlashLayer::OPEN_SOUND) return open;
  return click;
}

void setSound(const std::shared_ptr<fl::DisplayObject>& o, const char* sound) {
  if (!o) return;
  const auto& l = soundListener(sound);
  // Taking the same listener off first keeps it from being registered twice; a different sound's
  // listener stays on.
  o->removeEventListener(fl::MouseEvent::CLICK, l);
  o->addEventListener(fl::MouseEvent::CLICK, l, false, 0, true);
}

}  // namespace

std::shared_ptr<fl::DisplayObject> VFlashLayer::addChildTo(std::shared_ptr<fl::DisplayObject> child, double x,
                                                           double y) {
  if (child) {
    child->setX(x);
    child->setY(y);
  }
  return addChild(std::move(child));
}

void VFlashLayer::initialize() {
  // The base call runs onInitialize, so click listeners added there exist when the walk looks for
  // them.
  VFlashNode::initialize();
  _dealDisplayObject(self());
}

void VFlashLayer::_dealDisplayObject(const std::shared_ptr<fl::DisplayObject>& displayObject) {
  if (!displayObject) return;
  if (displayObject->hasEventListener(fl::MouseEvent::CLICK)) addButtonSound(displayObject);
  auto sprite = std::dynamic_pointer_cast<fl::Sprite>(displayObject);
  if (!sprite) return;
  int count = sprite->numChildren();
  for (int i = 0; i < count; ++i) {
    // The count is read again because the virtual sound methods may remove children; an index past
    // the end is skipped.
    if (i >= sprite->numChildren()) continue;
    auto child = sprite->getChildAt(i);
    if (std::dynamic_pointer_cast<VFlashLayer>(child)) continue;  // it deals with its own subtree
    _dealDisplayObject(child);
  }
}

// The search is case-sensitive: "btn_close" gets the close sound, "btnClose" the click sound.
void VFlashLayer::addButtonSound(const std::shared_ptr<fl::DisplayObject>& displayObject) {
  if (!displayObject) return;
  if (displayObject->name().find("close") != std::string::npos)
    addCloseSound(displayObject);
  else
    addClickSound(displayObject);
}

void VFlashLayer::addOpenSound(const std::shared_ptr<fl::DisplayObject>& o) { setSound(o, OPEN_SOUND); }
void VFlashLayer::addCloseSound(const std::shared_ptr<fl::DisplayObject>& o) { setSound(o, CLOSE_SOUND); }
void VFlashLayer::addClickSound(const std::shared_ptr<fl::DisplayObject>& o) { setSound(o, CLICK_SOUND); }

void VFlashModalLayer::initialize() {
  VFlashLayer::initialize();
  addEventListener(fl::MouseEvent::MOUSE_DOWN,
                   rt::EventListener::bind(this, &VFlashModalLayer::_onClickLayer));
}

// The immediate form also holds back this layer's own remaining press listeners, besides those of
// its ancestors.
void VFlashModalLayer::_onClickLayer(rt::Event& e) { e.stopImmediatePropagation(); }
