// A GPU sprite holding named frame animations cut from texture atlases, showing one at a time.
//
// Each animation is a timed texture clip (gpu::MovieClip) named after it, whose frames are the atlas
// regions whose names begin with the animation's name, in the atlas's name order (so "huoqiu" also
// takes "huoqiu_big"), each shown for 1 / fps; the pivot of the first region, when the atlas has one,
// becomes the clip's pivot. Only the clip shown is a child of the sequence and in the GPU engine's
// juggler; the others cost nothing per frame. When the shown clip completes (each wrap when it loops),
// the sequence sends EVENT_COMPLETE on itself, not bubbling, with the animation's name as its data.
//
// Errors (rt::Error, id 0): a name the atlas has no region for ("<atlas> doesn't have the <name>
// animation in its TextureAtlas"), and a name that is not held ("<parent's name> doesn't have the
// <name> animation set up in its animations' array"); a change that throws leaves the clip shown as it
// was. A constructor that throws leaves nothing behind.
//
// The sequence owns its clips and disposes them (dispose, or its destruction); the atlases and their
// textures belong to the caller and are never disposed here. After dispose, changeAnimation does
// nothing and the other operations must not be called.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gpu/DisplayObject.h"
#include "gpu/MovieClip.h"
#include "gpu/TextureAtlas.h"

class VUXAnimationSequence : public gpu::Sprite {
 public:
  static constexpr const char* EVENT_COMPLETE = "VUX_ANIM_COMPLETE";
  using Atlas = std::shared_ptr<gpu::TextureAtlas>;
  using Clips = std::map<std::string, std::shared_ptr<gpu::MovieClip>>;

  // Builds a clip per name (in list order) at animFps and shows firstAnimation, looping or not; a
  // firstAnimation that is not among them throws the runtime's null-child error.
  VUXAnimationSequence(Atlas textureAtlas, std::vector<std::string> animations, std::string firstAnimation,
                       double animFps = 30, bool firstAnimLoop = false, std::string smoothing = "bilinear");
  ~VUXAnimationSequence() override;

  // Null for an empty name or one that is not held.
  std::shared_ptr<gpu::MovieClip> getAnimationMovieClip(const std::string& animation) const;
  // Builds (and holds, replacing a clip of the same name without disposing it) clips from another atlas
  // at animFps, or at the constructor's rate when animFps is 0 or not a number. They are not shown and
  // not carried by clone; a clip replacing the one shown takes its place (child, juggler, loop flag).
  void addTextureAtlasWithAnimations(const Atlas& textureAtlas, const std::vector<std::string>& animations,
                                     double animFps = 0);
  // Disposes and forgets the named clips, in order; a name not held throws (those before it stay
  // removed). The clip shown must not be among them.
  void removeAnimations(const std::vector<std::string>& animations);
  // Shows animation from frame 0 with animLoop (the one shown restarts).
  void changeAnimation(const std::string& animation, bool animLoop);
  // true: the clip shown advances (in the juggler); false: it stands still on its frame.
  void pauseAnimation(bool value);
  void dispose() override;
  // Every clip by name; null after dispose.
  const Clips* mcSequences() const { return _mcSequences.get(); }
  // A new sequence from the constructor's values.
  std::shared_ptr<VUXAnimationSequence> clone() const;

  const std::string& currentAnimation() const { return _previousAnimation; }

 private:
  void _animationComplete(gpu::Event& e);
  void build(const Atlas& atlas, const std::vector<std::string>& animations, double fps);
  void replace(const std::shared_ptr<gpu::MovieClip>& old, const std::shared_ptr<gpu::MovieClip>& clip);
  // Takes the clip shown off the juggler (and off the children with detach), drops the clips.
  void release(bool detach);
  [[noreturn]] void throwNotHeld(const std::string& animation) const;

  Atlas _textureAtlas;
  std::vector<std::string> _animations;
  std::string _firstAnimation;
  double _animFps;
  bool _firstAnimLoop;
  std::string _smoothing;
  std::unique_ptr<Clips> _mcSequences;
  std::string _previousAnimation;
  gpu::EventListener _onComplete = gpu::EventListener::bind(this, &VUXAnimationSequence::_animationComplete);
};
