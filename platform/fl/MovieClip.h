// Movie clips (a sprite with a timeline) and simple buttons.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fl/Frames.h"
#include "fl/Sprite.h"

namespace fl {

struct FrameLabel {
  std::string name;
  int frame = 1;  // from 1
};

// One object shown on a frame, with what the frame sets on it (unset fields are left as they are).
struct FramePlacement {
  std::shared_ptr<DisplayObject> object;
  std::optional<Matrix> matrix;
  std::optional<double> alpha;
  std::optional<std::string> name;
};

// Frames count from 1. A clip with a timeline shows, on each frame, the objects its frame lists (in
// depth order, below anything added by code). A playing clip moves on one frame per stage frame and
// wraps from the last frame to the first; frame scripts run when their frame is entered. Going to the
// frame shown changes nothing (no placement, script or frame event).
class MovieClip : public Sprite, private frames::Stepper {
 public:
  MovieClip() = default;
  ~MovieClip() override;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  int currentFrame() const { return current_; }
  int totalFrames() const { return total_; }
  // The label of the current frame or of the nearest labelled frame before it ("" when none).
  std::string currentFrameLabel() const;
  std::string currentLabel() const;
  const std::vector<FrameLabel>& currentLabels() const { return labels_; }
  bool isPlaying() const { return playing_; }

  void play();
  void stop();
  // frame: a number (from 1) or a label; an unknown label raises an error.
  void gotoAndStop(const rt::Value& frame);
  void gotoAndPlay(const rt::Value& frame);
  void nextFrame();
  void prevFrame();
  // Runs fn each time frame (from 0, as the runtime counts scripts) is entered; null removes it.
  void addFrameScript(int frameIndex, std::function<void()> fn);

  // ---- timeline set-up (symbol libraries) ----
  // frames[i] lists the objects of frame i + 1. The clip shows frame 1 at once, playing.
  void setTimeline(std::vector<std::vector<FramePlacement>> frames, std::vector<FrameLabel> labels = {});
  // Events (by frame from 1) dispatched on the clip, not bubbling, each time their frame is entered
  // (after its objects are placed, before its frame script).
  void setFrameEvents(std::map<int, std::string> events);
  // A timeline of n empty frames (a clip whose frames are only labels and scripts).
  void setTotalFrames(int n);

 private:
  void stepFrame() override;
  int resolve(const rt::Value& frame) const;
  void show(int frame);
  void setPlaying(bool p);

  int current_ = 1;
  int total_ = 1;
  bool playing_ = false;
  bool registered_ = false;
  std::vector<std::vector<FramePlacement>> frames_;
  std::vector<FrameLabel> labels_;
  std::map<int, std::function<void()>> scripts_;  // by frame from 1
  std::map<int, std::string> frameEvents_;        // by frame from 1
  unsigned changes_ = 0;                          // frame changes begun, to spot one inside another
  std::vector<std::shared_ptr<DisplayObject>> timelineShown_;
};

class SimpleButton : public InteractiveObject {
 public:
  enum class State { Up, Over, Down };
  SimpleButton(std::shared_ptr<DisplayObject> up = nullptr, std::shared_ptr<DisplayObject> over = nullptr,
               std::shared_ptr<DisplayObject> down = nullptr,
               std::shared_ptr<DisplayObject> hitTest = nullptr)
      : up_(std::move(up)), over_(std::move(over)), down_(std::move(down)), hit_(std::move(hitTest)) {}
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  const std::shared_ptr<DisplayObject>& upState() const { return up_; }
  void setUpState(std::shared_ptr<DisplayObject> s) { changePicture(up_, std::move(s)); }
  const std::shared_ptr<DisplayObject>& overState() const { return over_; }
  void setOverState(std::shared_ptr<DisplayObject> s) { changePicture(over_, std::move(s)); }
  const std::shared_ptr<DisplayObject>& downState() const { return down_; }
  void setDownState(std::shared_ptr<DisplayObject> s) { changePicture(down_, std::move(s)); }
  const std::shared_ptr<DisplayObject>& hitTestState() const { return hit_; }
  void setHitTestState(std::shared_ptr<DisplayObject> s) { hit_ = std::move(s); }
  bool enabled() const { return enabled_; }
  void setEnabled(bool v) { enabled_ = v; }
  bool useHandCursor() const { return useHandCursor_; }
  void setUseHandCursor(bool v) { useHandCursor_ = v; }

  State state() const { return state_; }
  void showState(State s) { changePicture(state_, enabled_ ? s : State::Up); }
  // The state object shown now.
  const std::shared_ptr<DisplayObject>& shownState() const;
  // The mouse moves the button between its states (hitOwn tests the hit-test state).
  void mousePressed() override { showState(State::Down); }
  void mouseReleased() override { showState(State::Up); }
  void rolledOver(bool buttonDown) override { showState(buttonDown ? State::Down : State::Over); }
  void rolledOut() override { showState(State::Up); }

  Rectangle ownBounds() const override;
  bool hitOwn(double x, double y) const override;
  void drawContent(RenderState& rs, cairo_t* cr, const Matrix& m, double alpha) const override;
  void addOwnPath(cairo_t* cr, const Matrix& m) const override;

 private:
  std::shared_ptr<DisplayObject> up_, over_, down_, hit_;
  State state_ = State::Up;
  bool enabled_ = true;
  bool useHandCursor_ = true;
};

}  // namespace fl
