/*
 * Keeps a map of prepared clips and moves one of them at a time into the child list and the
 * engine's juggler. _previousAnimation names the clip shown, and switching, pausing and releasing
 * all find it through that name, so it must change together with the child. Completion travels
 * from the clip to a listener here and leaves as the sequence's own event. Releasing drops the
 * map, and a null map marks the sequence as disposed.
 */
#include "ui/VUXAnimationSequence.h"

#include <algorithm>
#include <cmath>

#include "gpu/Starling.h"
#include "rt/Error.h"

namespace {

// Null without a current engine; callers then skip the juggler step, and the clip is shown without
// being advanced by it.
gpu::Juggler* defaultJuggler() {
  gpu::Starling* engine = gpu::Starling::current();
  return engine ? &engine->juggler() : nullptr;
}

}  // namespace

VUXAnimationSequence::VUXAnimationSequence(Atlas textureAtlas, std::vector<std::string> animations,
                                           std::string firstAnimation, double animFps, bool firstAnimLoop,
                                           std::string smoothing)
    : _textureAtlas(std::move(textureAtlas)),
      _animations(std::move(animations)),
      _firstAnimation(std::move(firstAnimation)),
      _animFps(animFps),
      _firstAnimLoop(firstAnimLoop),
      _smoothing(std::move(smoothing)),
      _mcSequences(std::make_unique<Clips>()) {
  build(_textureAtlas, _animations, _animFps);
  auto first = getAnimationMovieClip(_firstAnimation);
  if (!first) rt::throwNullParameter("child");
  addChild(first);
  if (auto* juggler = defaultJuggler()) juggler->add(first);
  first->setLoop(_firstAnimLoop);
  _previousAnimation = _firstAnimation;
}

// Leaves the child list to the base class, but the juggler must let go of the clip here.
VUXAnimationSequence::~VUXAnimationSequence() { release(false); }

void VUXAnimationSequence::build(const Atlas& atlas, const std::vector<std::string>& animations, double fps) {
  for (const auto& name : animations) {
    auto found = atlas ? atlas->getTexturesAndPivot(name) : gpu::TextureAtlas::TexturesAndPivot{};
    // Clips built for earlier names in the list stay held when a later name throws.
    if (found.texture.empty())
      throw rt::Error("[object TextureAtlas] doesn't have the " + name + " animation in its TextureAtlas", 0);
    auto clip = std::make_shared<gpu::MovieClip>(std::move(found.texture), fps);
    std::shared_ptr<gpu::MovieClip> replaced;
    // Taken before the map entry is overwritten, which also keeps the old clip alive for replace.
    if (auto it = _mcSequences->find(name); it != _mcSequences->end()) replaced = it->second;
    (*_mcSequences)[name] = clip;
    if (found.pivot) {
      clip->setPivotX(found.pivot->x);
      clip->setPivotY(found.pivot->y);
    }
    // _animationComplete sends this name as the event's data.
    clip->setName(name);
    clip->addEventListener(gpu::Event::COMPLETE, _onComplete);
    clip->setTextureSmoothing(_smoothing);
    // Comes last, so the new clip is fully set up before it can be shown.
    if (replaced) replace(replaced, clip);
  }
}

void VUXAnimationSequence::replace(const std::shared_ptr<gpu::MovieClip>& old,
                                   const std::shared_ptr<gpu::MovieClip>& clip) {
  // The old clip is not disposed, so without this it could still report completion here.
  old->removeEventListener(gpu::Event::COMPLETE, _onComplete);
  if (old->parent() != this) return;
  // The clip shown is replaced in place: the new one shows from its first frame with the same loop.
  int index = getChildIndex(old.get());
  removeChild(old);
  if (auto* juggler = defaultJuggler()) {
    // The new clip joins the juggler only if the old one was in it, so a paused animation stays
    // paused.
    if (juggler->contains(old.get())) juggler->add(clip);
    juggler->remove(old.get());
  }
  clip->setLoop(old->loop());
  // The index was read before the removal, so it is capped at the present child count.
  addChildAt(clip, std::min(index, numChildren()));
}

std::shared_ptr<gpu::MovieClip> VUXAnimationSequence::getAnimationMovieClip(
    const std::string& animation) const {
  if (animation.empty() || !_mcSequences) return nullptr;
  auto it = _mcSequences->find(animation);
  return it == _mcSequences->end() ? nullptr : it->second;
}

void VUXAnimationSequence::addTextureAtlasWithAnimations(const Atlas& textureAtlas,
                                                         const std::vector<std::string>& animations,
                                                         double animFps) {
  build(textureAtlas, animations, animFps != 0 && !std::isnan(animFps) ? animFps : _animFps);
}

void VUXAnimationSequence::throwNotHeld(const std::string& animation) const {
  std::string owner = parent() && !parent()->name().empty() ? parent()->name() : "null";
  throw rt::Error(owner + " doesn't have the " + animation + " animation set up in its animations' array", 0);
}

void VUXAnimationSequence::removeAnimations(const std::vector<std::string>& animations) {
  for (const auto& name : animations) {
    auto clip = getAnimationMovieClip(name);
    if (!clip) throwNotHeld(name);
    clip->removeEventListener(gpu::Event::COMPLETE, _onComplete);
    clip->dispose();
    _mcSequences->erase(name);
  }
}

void VUXAnimationSequence::changeAnimation(const std::string& animation, bool animLoop) {
  if (!_mcSequences) return;
  auto next = getAnimationMovieClip(animation);
  // Checked before anything is touched, so an unknown name leaves the current clip running.
  if (!next) throwNotHeld(animation);
  auto* juggler = defaultJuggler();
  // Also taken when the same animation is asked for again: its clip is removed, added back and
  // rewound. Nothing is found if the clip shown has been dropped from the map.
  if (auto shown = getAnimationMovieClip(_previousAnimation)) {
    removeChild(shown);
    if (juggler) juggler->remove(shown.get());
  }
  addChild(next);
  if (juggler) juggler->add(next);
  next->setLoop(animLoop);
  next->setCurrentFrame(0);
  _previousAnimation = animation;
}

void VUXAnimationSequence::pauseAnimation(bool value) {
  // Only juggler membership changes; the clip stays a child and remains visible.
  auto shown = getAnimationMovieClip(_previousAnimation);
  auto* juggler = defaultJuggler();
  if (!shown || !juggler) return;
  if (value)
    juggler->add(shown);
  else
    juggler->remove(shown.get());
}

void VUXAnimationSequence::_animationComplete(gpu::Event& e) {
  auto* clip = dynamic_cast<gpu::MovieClip*>(e.target());
  if (!clip) return;
  dispatchEventWith(EVENT_COMPLETE, false, rt::Value(clip->name()));
}

void VUXAnimationSequence::release(bool detach) {
  if (!_mcSequences) return;
  // Must run while the map still exists, since the clip shown is looked up in it.
  if (auto shown = getAnimationMovieClip(_previousAnimation)) {
    if (detach) removeChild(shown);
    if (auto* juggler = defaultJuggler()) juggler->remove(shown.get());
  }
  for (const auto& [name, clip] : *_mcSequences) {
    // Unhooked before disposal, so no clip can call back into a sequence that is going away.
    clip->removeEventListener(gpu::Event::COMPLETE, _onComplete);
    clip->dispose();
  }
  _mcSequences.reset();
}

void VUXAnimationSequence::dispose() {
  // Runs before the base disposal, so the clip shown is already detached and is not reached again
  // as a child.
  release(true);
  gpu::Sprite::dispose();
}

std::shared_ptr<VUXAnimationSequence> VUXAnimationSequence::clone() const {
  // Starts on the first animation with its original loop flag, whatever is shown now; the atlas is
  // shared, while the clips are built anew.
  return std::make_shared<VUXAnimationSequence>(_textureAtlas, _animations, _firstAnimation, _animFps,
                                                _firstAnimLoop, _smoothing);
}
