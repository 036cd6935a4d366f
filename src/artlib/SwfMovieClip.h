// A frame animation of an art library. Every child it will show is built beforehand (instances by
// symbol, index = instance index); showing a frame drops all children (no events) and, for each frame
// record, writes the instance's transform fields directly (skew, position, scale; particle origins
// through setPostion), alpha, sizes and text through their setters, applies the blend name, and adds it
// on top: toolkit controls by the full add (they initialise on their first "addedToStage"), everything
// else by addQuickChild. Named entries are all set to null first (those the game stored too), then to
// the instances shown under their names. The frame's event, if any, is dispatched last.
//
// Playing: the library's ticker calls update() once per library frame. A range of N frames shows them
// on N updates, the next one completes it (completion callback, then "complete" while a listener
// exists); a looping range then shows its start frame (period N + 1), a non-looping or one-frame range
// stops. Fields are read again after callbacks and events return, which may jump, stop or dispose the
// clip. play/stop start and stop the pre-built children whose symbol begins with "mc".
//
// Made with create() (the clip shows frame 0 and plays at once). The clip holds its library weakly.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "artlib/ISwfAnimation.h"
#include "artlib/SwfSprite.h"
#include "rt/SymbolRecords.h"
#include "ui/IFrameClip.h"

class Swf;

// What a particle node offers the frame step: its emitter's origin.
class ISwfParticlePosition {
 public:
  virtual ~ISwfParticlePosition() = default;
  virtual void setPostion(double x, double y) = 0;
};

class SwfMovieClip : public SwfSprite, public ISwfAnimation, public IFrameClip {
 public:
  using Instances = std::map<std::string, std::vector<std::shared_ptr<gpu::DisplayObject>>>;
  using CompleteFunction = std::function<void(SwfMovieClip&)>;
  static constexpr double ANGLE_TO_RADIAN = 0.017453292519943295;

  static std::shared_ptr<SwfMovieClip> create(std::vector<std::vector<rt::SymbolRecord>> frames,
                                              std::vector<rt::ClipLabel> labels, Instances displayObjects,
                                              const std::shared_ptr<Swf>& ownerSwf,
                                              std::map<int, std::string> frameEvents = {});
  SwfMovieClip(std::vector<std::vector<rt::SymbolRecord>> frames, std::vector<rt::ClipLabel> labels,
               Instances displayObjects, const std::shared_ptr<Swf>& ownerSwf,
               std::map<int, std::string> frameEvents);
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  // ISwfAnimation
  void update() override;
  gpu::Stage* animationStage() override { return stage(); }
  std::string animationName() const override { return classLink; }

  int currentFrame() const override { return _currentFrame; }
  // Shows frame f at once (the range is kept).
  void setCurrentFrame(int f);
  void play(bool rePlayChildMovie = true);
  void stop(bool stopChild = true) override;
  void gotoAndStop(const std::string& label, bool stopChild = true);
  void gotoAndStop(int frame, bool stopChild = true);
  void gotoAndPlay(const std::string& label, bool rePlayChildMovie = true);
  void gotoAndPlay(int frame, bool rePlayChildMovie = true);
  void goTo(const std::string& label);
  void goTo(int frame);
  std::optional<rt::ClipLabel> getLabelData(const std::string& label) const;
  bool hasLabel(const std::string& label);
  const std::vector<std::string>& labels();
  const std::optional<std::string>& currentLabel() const { return _currentLabel; }
  int totalFrames() const { return static_cast<int>(_frames.size()); }
  bool isPlay() const { return _isPlay; }
  bool loop() const { return _loop; }
  void setLoop(bool v) { _loop = v; }
  const CompleteFunction& completeFunction() const { return _completeFunction; }
  void setCompleteFunction(CompleteFunction f) { _completeFunction = std::move(f); }
  bool autoUpdate() const { return _autoUpdate; }
  void setAutoUpdate(bool v);
  int startFrame() const { return _startFrame; }
  void setStartFrame(int v);
  int endFrame() const { return _endFrame; }
  void setEndFrame(int v);
  bool hasCompleteListener() const { return _hasCompleteListener; }
  const Instances& displayObjects() const { return _displayObjects; }
  std::shared_ptr<Swf> ownerSwf() const { return _ownerSwf.lock(); }

  void setColor(uint32_t v) override;
  void addEventListener(const std::string& type, gpu::EventListener listener) override;
  void removeEventListener(const std::string& type, const gpu::EventListener& listener) override;
  void removeEventListeners(const std::string& type = std::string()) override;
  void dispose() override;
  void dispatchEvent(gpu::Event& event) override;

 private:
  void raiseFrameEvent();
  void registerWithTicker();
  void unregisterFromTicker();
  void eachChildClip(const std::function<void(SwfMovieClip&)>& fn);
  void showRecord(const rt::SymbolRecord& r);

  std::weak_ptr<Swf> _ownerSwf;
  std::vector<std::vector<rt::SymbolRecord>> _frames;
  std::vector<rt::ClipLabel> _labels;
  std::map<int, std::string> _frameEvents;
  std::optional<std::vector<std::string>> _labelStrings;
  Instances _displayObjects;
  int _startFrame = 0, _endFrame = 0, _currentFrame = 0;
  std::optional<std::string> _currentLabel;
  bool _isPlay = false, _loop = true, _hasCompleteListener = false, _autoUpdate = true;
  CompleteFunction _completeFunction;
  int frameInfos_ = -1;  // the frame shown last
  // Per-frame events sent by updates since the stage's last one, and one being sent.
  bool framesRaised_ = false, raising_ = false;
};
