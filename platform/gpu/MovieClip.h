// A timed texture clip: an image that shows its textures one after another, each for 1 / fps seconds.
//
// The clip moves on only when a juggler advances it (add it to one; take it off and it stands still).
// Frames count from 0; setting currentFrame shows that frame from its start. The last frame, once it has
// had its time, sends "complete" (not bubbling): a looping clip then wraps to frame 0 and sends it again
// at each wrap; a clip that does not loop stays on its last frame and sends it once, until it is moved
// or set to loop. A listener may move, stop or drop the clip: the rest of that advance is then dropped.
// The clip keeps its first frame's size: a later frame's texture is stretched over it. The textures belong
// to the caller.
#pragma once

#include <memory>
#include <vector>

#include "gpu/Image.h"
#include "gpu/Juggler.h"

namespace gpu {

class MovieClip : public Image, public IAnimatable {
 public:
  // A clip of no textures, or whose fps is not a positive number, never moves.
  explicit MovieClip(std::vector<std::shared_ptr<Texture>> textures = {}, double fps = 12);
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  int numFrames() const { return static_cast<int>(textures_.size()); }
  double fps() const { return fps_; }
  bool loop() const { return loop_; }
  void setLoop(bool v) { loop_ = v; }
  int currentFrame() const { return current_; }
  // Clamped to the frames held.
  void setCurrentFrame(int frame);

  void advanceTime(double seconds) override;

 private:
  void show(int frame);

  std::vector<std::shared_ptr<Texture>> textures_;
  double fps_;
  bool loop_ = true;
  int current_ = 0;
  double time_ = 0;         // spent on the current frame
  bool completed_ = false;  // a clip that does not loop has sent "complete" on its last frame
  unsigned moves_ = 0;      // frame changes from outside, to spot one made by a listener
};

}  // namespace gpu
