#include "ui/UtilsCToolMovieClip.h"

#include <map>

#include "kernel/GameSlot.h"
#include "rt/Event.h"
#include "rt/Loop.h"

namespace utils {

namespace {

// One run: the record of the clip's callback and, in stepped mode, its rate and last step.
class Run {
 public:
  Run(const fl::MovieClip* clip, CToolMovieClip::Callback cb, int frame)
      : key_(clip), cb_(std::move(cb)), frame_(frame), lastTime_(rt::getTimer()) {}

  bool stepped() const { return frame_ >= 1; }
  rt::EventListener listener() {
    return stepped() ? rt::EventListener::bind(this, &Run::onEnterFrame2)
                     : rt::EventListener::bind(this, &Run::onEnterFrame);
  }

  void onEnterFrame(rt::Event& e);
  void onEnterFrame2(rt::Event& e);

 private:
  void finish(fl::MovieClip& clip);

  const fl::MovieClip* key_;
  CToolMovieClip::Callback cb_;
  int frame_;
  int lastTime_;
};

// The game's runs by clip (weakly: the clip's listener owns its run).
struct Runs {
  std::map<const fl::MovieClip*, std::weak_ptr<Run>> mcMap;

  static Runs& o() {
    return GameSlot::current().single<Runs>([] { return std::make_shared<Runs>(); });
  }
};

void Run::onEnterFrame(rt::Event& e) {
  auto* clip = dynamic_cast<fl::MovieClip*>(e.target());
  if (!clip || clip->currentFrame() != clip->totalFrames()) return;
  finish(*clip);
}

void Run::onEnterFrame2(rt::Event& e) {
  auto* clip = dynamic_cast<fl::MovieClip*>(e.target());
  if (!clip) return;
  const int now = rt::getTimer();
  if (now - lastTime_ <= 1000.0 / frame_) return;
  lastTime_ = now;
  clip->gotoAndStop(rt::Value(clip->currentFrame() + 1));
  if (clip->currentFrame() < clip->totalFrames()) return;
  finish(*clip);
}

void Run::finish(fl::MovieClip& clip) {
  clip.stop();
  // The dispatch keeps this run alive until the call returns.
  clip.removeEventListener(rt::Event::ENTER_FRAME, listener());
  auto& map = Runs::o().mcMap;
  if (auto it = map.find(key_); it != map.end() && it->second.lock().get() == this) map.erase(it);
  if (auto cb = std::move(cb_)) cb();
}

}  // namespace

void CToolMovieClip::play(const std::shared_ptr<fl::MovieClip>& mc, Callback cb, int setFrame) {
  const bool stepped = setFrame >= 1;
  if (stepped)
    mc->gotoAndStop(rt::Value(1));
  else
    mc->gotoAndPlay(rt::Value(1));
  // The run going on (also one that a frame script of frame 1 has just started) ends here.
  auto& map = Runs::o().mcMap;
  std::erase_if(map, [](const auto& entry) { return entry.second.expired(); });
  if (auto it = map.find(mc.get()); it != map.end()) {
    if (auto old = it->second.lock()) mc->removeEventListener(rt::Event::ENTER_FRAME, old->listener());
    map.erase(it);
  }
  auto run = std::make_shared<Run>(mc.get(), std::move(cb), setFrame);
  map[mc.get()] = run;
  mc->addEventListener(rt::Event::ENTER_FRAME, stepped ? rt::EventListener::bind(run, &Run::onEnterFrame2)
                                                       : rt::EventListener::bind(run, &Run::onEnterFrame));
}

}  // namespace utils
