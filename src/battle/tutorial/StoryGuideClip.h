// One owner's hold on a guide clip that lives for the run ("battleGuideNew", "battleGuide1_1"): the
// clip is shown pointing (a child of a given container, taking no presses, so the control beneath
// takes them) or as a click guide (the top child of the root's above layer, taking presses) with one
// armed click; the first click drops the listener, then calls the callback.
//
// Several owners share one clip and the last one to show it owns its place. release() (also from the
// destructor) drops the click this hold armed and takes the clip off when this hold showed it last and
// it is still where this hold put it, so a battle that ends leaves nothing on the root listening into
// objects that are gone.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/OnceClick.h"

namespace fl {
class MovieClip;
class DisplayObjectContainer;
}  // namespace fl

namespace newLevelGuide {

class GuideClipHold {
 public:
  explicit GuideClipHold(std::string asset) : _asset(std::move(asset)) {}
  ~GuideClipHold();
  GuideClipHold(const GuideClipHold&) = delete;
  GuideClipHold& operator=(const GuideClipHold&) = delete;

  // The shared clip (null when its art is missing, logged).
  std::shared_ptr<fl::MovieClip> clip() const;
  // Frame, then the top child of parent, taking no presses; the picture moved x to the right of its
  // place (0: where it was drawn).
  std::shared_ptr<fl::MovieClip> point(int frame, fl::DisplayObjectContainer* parent, double x = 0);
  // Frame, then the top child of the root's above layer with one click armed, at its place.
  std::shared_ptr<fl::MovieClip> clickGuide(int frame, std::function<void()> callback);
  // Arms one click on the clip where it is (a previous armed click of this hold is dropped).
  void armOnce(const std::shared_ptr<fl::MovieClip>& clip, std::function<void()> callback);
  // Off its parent, whoever showed it.
  void hide();
  void release();
  bool armed() const { return _click.armed(); }

 private:
  void placed(const std::shared_ptr<fl::MovieClip>& clip, const fl::DisplayObjectContainer* parent);

  std::string _asset;
  OnceClick _click;
  std::weak_ptr<fl::MovieClip> _shownClip;
  const fl::DisplayObjectContainer* _placedIn = nullptr;
};

}  // namespace newLevelGuide
