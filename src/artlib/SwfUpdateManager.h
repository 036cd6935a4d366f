// A library's ticker: listens for "enterFrame" on the GPU root while it has registered animations
// (one listener), converts display frames into library frames (FPSUtil) and gives every registered
// animation on a stage one update per library frame, in order of registration.
//
// The list may change during a pass: an animation removed is not visited afterwards and skips nobody,
// one added is visited in the same pass after the others. The ticker does not keep its animations
// alive: one that its owners drop without stopping it (a screen let go with its clips still playing)
// goes with them and is left out from then on; each one visited is held until its update returns, and
// the ticker stops listening once none is left. An update that throws is reported once to the uncaught-error
// hook with the library and symbol names, and that animation is unregistered; the pass goes on.
// After dispose, registering raises an error and unregistering does nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "artlib/FPSUtil.h"
#include "artlib/ISwfAnimation.h"
#include "gpu/DisplayObject.h"

class SwfUpdateManager : public std::enable_shared_from_this<SwfUpdateManager> {
 public:
  SwfUpdateManager(int fps, std::shared_ptr<gpu::DisplayObjectContainer> starlingRoot,
                   std::string library = "");
  ~SwfUpdateManager();

  void addSwfAnimation(const std::shared_ptr<ISwfAnimation>& animation);
  void removeSwfAnimation(const ISwfAnimation* animation);
  bool hasSwfAnimation(const ISwfAnimation* animation) const;
  size_t animationCount() const;
  bool listening() const { return listening_; }
  void enterFrame(gpu::Event& e);
  int fps() const { return _fpsUtil ? _fpsUtil->fps() : 0; }
  void setFps(int v);
  void dispose();
  bool disposed() const { return disposed_; }

 private:
  void listen(bool on);
  void compact();

  std::shared_ptr<gpu::DisplayObjectContainer> _starlingRoot;
  std::unique_ptr<FPSUtil> _fpsUtil;
  std::vector<std::weak_ptr<ISwfAnimation>> _animations;  // empty: removed during a pass, or gone
  std::string library_;
  int passing_ = 0;
  bool listening_ = false, disposed_ = false;
  gpu::EventListener onFrame_;
};
