/*
 * Drives a library's animations from the GPU root's frame event. Registration keeps weak
 * references and switches the one listener on with the first live animation and off after the
 * last. Each frame event asks the FPS converter how many library frames are due and walks the list
 * once for each. While a walk is running the list may grow but its slots keep their positions, and
 * dead slots are swept out afterwards.
 */
#include "artlib/SwfUpdateManager.h"

#include <algorithm>

#include "rt/Error.h"

SwfUpdateManager::SwfUpdateManager(int fps, std::shared_ptr<gpu::DisplayObjectContainer> starlingRoot,
                                   std::string library)
    : _starlingRoot(std::move(starlingRoot)),
      _fpsUtil(std::make_unique<FPSUtil>(fps)),
      library_(std::move(library)) {
  // Bound once, so that adding and removing pass the same listener.
  onFrame_ = gpu::EventListener::bind(this, &SwfUpdateManager::enterFrame);
}

SwfUpdateManager::~SwfUpdateManager() { listen(false); }

void SwfUpdateManager::listen(bool on) {
  if (on == listening_ || !_starlingRoot) return;
  listening_ = on;
  if (on) {
    _starlingRoot->addEventListener(gpu::Event::ENTER_FRAME, onFrame_);
  } else {
    _starlingRoot->removeEventListener(gpu::Event::ENTER_FRAME, onFrame_);
  }
}

size_t SwfUpdateManager::animationCount() const {
  return size_t(std::count_if(_animations.begin(), _animations.end(), [](const auto& a) { return !a.expired(); }));
}

// The null check matters: an expired slot also locks to null and would match.
bool SwfUpdateManager::hasSwfAnimation(const ISwfAnimation* animation) const {
  return animation && std::any_of(_animations.begin(), _animations.end(),
                                  [&](const auto& a) { return a.lock().get() == animation; });
}

void SwfUpdateManager::addSwfAnimation(const std::shared_ptr<ISwfAnimation>& animation) {
  if (disposed_) throw rt::Error("The ticker of art library " + library_ + " is disposed");
  if (!animation || hasSwfAnimation(animation.get())) return;
  // Compacting shifts the slots, which would make a running pass skip animations.
  if (!passing_) compact();
  _animations.push_back(animation);
  if (animationCount() == 1) listen(true);
}

void SwfUpdateManager::removeSwfAnimation(const ISwfAnimation* animation) {
  if (disposed_ || !animation) return;
  auto it = std::find_if(_animations.begin(), _animations.end(),
                         [&](const auto& a) { return a.lock().get() == animation; });
  if (it == _animations.end()) return;
  if (passing_) {
    it->reset();  // the pass goes on by index; compacted after it
  } else {
    _animations.erase(it);
  }
  if (animationCount() == 0) listen(false);
}

void SwfUpdateManager::compact() {
  _animations.erase(std::remove_if(_animations.begin(), _animations.end(), [](const auto& a) { return a.expired(); }),
                    _animations.end());
}

void SwfUpdateManager::enterFrame(gpu::Event&) {
  if (disposed_ || !_fpsUtil) return;
  // An update may drop the last outside owner of this ticker; this reference keeps it alive until
  // the method returns. The ticker must therefore be owned by a shared_ptr.
  auto keep = shared_from_this();
  // With n = 2 the whole list is walked twice, so the animations stay in step; with n = 0 none is
  // updated.
  int n = _fpsUtil->update();
  for (int pass = 0; pass < n && !disposed_; ++pass) {
    ++passing_;
    // The size is read again at each step, which lets animations added by an update join this
    // pass.
    for (size_t i = 0; i < _animations.size() && !disposed_; ++i) {
      std::shared_ptr<ISwfAnimation> a = _animations[i].lock();
      // An animation off the stage is skipped but stays registered.
      if (!a || !a->animationStage()) continue;
      try {
        a->update();
      } catch (const std::exception& ex) {
        rt::Error report("art library " + library_ + ": animation " + a->animationName() +
                         " failed and is stopped: " + ex.what());
        removeSwfAnimation(a.get());
        rt::reportUncaught(report);
      }
    }
    --passing_;
    if (!passing_) compact();
  }
  // The last animations went with their owners: nothing is left to tick.
  if (!disposed_ && !passing_ && animationCount() == 0) listen(false);
}

void SwfUpdateManager::setFps(int v) {
  if (_fpsUtil) _fpsUtil->setFps(v);
}

void SwfUpdateManager::dispose() {
  if (disposed_) return;
  // Must come first: listen does nothing once the root is released.
  listen(false);
  disposed_ = true;
  _animations.clear();
  _starlingRoot.reset();
  _fpsUtil.reset();
}
