/*
 * Shows a shared guide clip for several holds and cleans up without disturbing another hold. point
 * and clickGuide set frame, position and mouse state, then placed() records the clip, its
 * container and this hold as the name's last owner in the game slot. release() checks that record
 * before it touches the display, whereas hide() ignores it.
 */
#include "tutorial/StoryGuideClip.h"

#include <map>

#include "fl/MovieClip.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "guide/GuideManager.h"
#include "ui/VFlashRootNode.h"

namespace newLevelGuide {

namespace {
// Per clip name: the hold that showed it last.
struct StoryClipOwners {
  std::map<std::string, const GuideClipHold*> owners;
};
// Returns a reference into the map so callers can assign through it; a name asked for the first
// time gets a null entry.
const GuideClipHold*& storyClipOwner(const std::string& asset) {
  return GameSlot::current()
      .single<StoryClipOwners>([] { return std::make_shared<StoryClipOwners>(); })
      .owners[asset];
}
}  // namespace

GuideClipHold::~GuideClipHold() { release(); }

std::shared_ptr<fl::MovieClip> GuideClipHold::clip() const {
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset(_asset));
  if (!clip) CToolLog::o()->warn("story battle: no guide clip " + _asset + "; the step shows nothing");
  return clip;
}

void GuideClipHold::placed(const std::shared_ptr<fl::MovieClip>& clip, const fl::DisplayObjectContainer* parent) {
  _shownClip = clip;
  _placedIn = parent;
  storyClipOwner(_asset) = this;
}

std::shared_ptr<fl::MovieClip> GuideClipHold::point(int frame, fl::DisplayObjectContainer* parent, double x) {
  auto clip = this->clip();
  if (!clip || !parent) return clip;
  clip->gotoAndStop(frame);
  clip->setX(x);
  // The clip may come from a click guide that left it taking presses, so both modes set both flags
  // every time.
  clip->setMouseEnabled(false);
  clip->setMouseChildren(false);
  parent->addChild(clip);
  placed(clip, parent);
  return clip;
}

std::shared_ptr<fl::MovieClip> GuideClipHold::clickGuide(int frame, std::function<void()> callback) {
  auto clip = this->clip();
  auto root = VFlashRootNode::o();
  if (!clip || !root) return clip;
  clip->gotoAndStop(frame);
  clip->setX(0);
  clip->setMouseEnabled(true);
  clip->setMouseChildren(true);
  root->aboveLayer()->addChild(clip);
  placed(clip, root->aboveLayer().get());
  armOnce(clip, std::move(callback));
  return clip;
}

void GuideClipHold::armOnce(const std::shared_ptr<fl::MovieClip>& clip, std::function<void()> callback) {
  _click.arm(clip, std::move(callback));
}

void GuideClipHold::hide() {
  auto clip = _shownClip.lock();
  // Nothing shown by this hold yet, or the clip is gone: fall back to the shared clip by name.
  if (!clip) clip = this->clip();
  if (clip && clip->parent()) clip->parent()->removeChild(clip);
}

void GuideClipHold::release() {
  // The click goes first and without an owner check, because it belongs to this hold even when
  // another one has since shown the clip.
  _click.drop();
  auto clip = _shownClip.lock();
  const auto* placedIn = _placedIn;
  _shownClip.reset();
  _placedIn = nullptr;
  if (!clip) return;
  auto& owner = storyClipOwner(_asset);
  if (owner != this) return;
  owner = nullptr;
  // placedIn is only compared, never dereferenced, so the container may already have been
  // destroyed.
  if (clip->parent() && clip->parent() == placedIn) clip->parent()->removeChild(clip);
}

}  // namespace newLevelGuide
