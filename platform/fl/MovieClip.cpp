/*
 * Moves clips along their timelines and shows a button's state objects. Frame changes, whether
 * from the stage's frame broadcast through stepFrame(), from the goto calls or from setTimeline(),
 * meet in show(), which swaps the timeline's objects, then sends the frame event, then runs the
 * frame script. Those steps can call back into the clip, so show() counts changes and gives up
 * once a newer one has begun. setPlaying() keeps the clip's registration with the broadcast in
 * step with its play state and length. A button has no timeline: it draws and measures the object
 * of its state but tests hits against a separate one.
 */
#include "fl/MovieClip.h"

#include <algorithm>
#include <cmath>

#include "fl/Render.h"
#include "rt/Error.h"

namespace fl {

// ---------------------------------------------------------------- MovieClip

const rt::ClassInfo& MovieClip::cls() {
  static const rt::ClassInfo c = rt::ClassInfo::make<MovieClip>("flash.display.MovieClip", &Sprite::cls())
                                     .prop("currentFrame", &MovieClip::currentFrame, nullptr)
                                     .prop("totalFrames", &MovieClip::totalFrames, nullptr)
                                     .prop("currentLabel", &MovieClip::currentLabel, nullptr)
                                     .prop("currentFrameLabel", &MovieClip::currentFrameLabel, nullptr)
                                     .prop("isPlaying", &MovieClip::isPlaying, nullptr);
  return c;
}

MovieClip::~MovieClip() {
  // The broadcast holds a bare pointer to the clip, which must be gone before the object is.
  if (registered_) frames::removeStepper(this);
}

void MovieClip::setPlaying(bool p) {
  playing_ = p;
  // A clip of one frame has nowhere to go, so it reports isPlaying() as true without taking a
  // place in the broadcast. registered_ keeps adds and removes paired.
  bool want = p && total_ > 1;
  if (want && !registered_) frames::addStepper(this);
  if (!want && registered_) frames::removeStepper(this);
  registered_ = want;
}

std::string MovieClip::currentFrameLabel() const {
  for (const auto& l : labels_)
    if (l.frame == current_) return l.name;
  return "";
}

std::string MovieClip::currentLabel() const {
  const FrameLabel* best = nullptr;
  // The list need not be sorted. With labels on frames 1 and 5, frame 7 gives the one on 5; of two
  // labels on the same frame the later in the list wins, whereas currentFrameLabel() takes the
  // first.
  for (const auto& l : labels_)
    if (l.frame <= current_ && (!best || l.frame >= best->frame)) best = &l;
  return best ? best->name : "";
}

int MovieClip::resolve(const rt::Value& frame) const {
  if (frame.isString()) {
    for (const auto& l : labels_)
      if (l.name == frame.asString()) return l.frame;
    double n = rt::parseFloat(frame.asString());
    // Text counts as a number only if it reads back exactly the same, so "12abc", parsed as 12, is
    // an unknown label. Labels are tried first, so one named "5" beats frame 5.
    if (!std::isnan(n) && rt::numberToText(n) == frame.asString())
      return int(std::clamp(n, 1.0, double(total_)));
    throw rt::Error("Frame label " + frame.asString() + " not found in scene.", 2109, "ArgumentError");
  }
  double n = frame.toNumber();
  // Not a number means staying put: show() then returns at once, though the goto call still starts
  // or stops the clip.
  if (std::isnan(n)) return current_;
  // Clamped first, then cut to a whole number: in a clip of 10 frames 2.7 gives 2, 99 gives 10 and
  // -3 gives 1.
  return int(std::clamp(n, 1.0, double(total_)));
}

void MovieClip::play() { setPlaying(true); }
void MovieClip::stop() { setPlaying(false); }

void MovieClip::gotoAndStop(const rt::Value& frame) {
  // Resolved before anything changes, so an unknown label throws and leaves the clip playing or
  // stopped as it was.
  int f = resolve(frame);
  setPlaying(false);
  show(f);
}

void MovieClip::gotoAndPlay(const rt::Value& frame) {
  int f = resolve(frame);
  // Set before the frame shows, so a stop() in that frame's script is not undone afterwards.
  setPlaying(true);
  show(f);
}

void MovieClip::nextFrame() {
  setPlaying(false);
  if (current_ < total_) show(current_ + 1);
}

void MovieClip::prevFrame() {
  setPlaying(false);
  if (current_ > 1) show(current_ - 1);
}

void MovieClip::addFrameScript(int frameIndex, std::function<void()> fn) {
  // The index counts from 0 but the map from 1: index 0 is stored under frame 1. A script added
  // for the frame already shown waits until that frame is entered again.
  if (fn)
    scripts_[frameIndex + 1] = std::move(fn);
  else
    scripts_.erase(frameIndex + 1);
}

void MovieClip::setTimeline(std::vector<std::vector<FramePlacement>> frames, std::vector<FrameLabel> labels) {
  frames_ = std::move(frames);
  labels_ = std::move(labels);
  total_ = std::max<int>(1, static_cast<int>(frames_.size()));
  // No frame has number 0, so show(1) does not take frame 1 as already shown. timelineShown_ is
  // kept, which lets show() remove the objects of the previous timeline.
  current_ = 0;
  setPlaying(true);  // before frame 1 shows, so that a stop() there holds
  show(1);
}

void MovieClip::setFrameEvents(std::map<int, std::string> events) { frameEvents_ = std::move(events); }

void MovieClip::setTotalFrames(int n) {
  total_ = std::max(1, n);
  // Only the number moves when the clip gets shorter; no placement, event or script runs for the
  // new frame.
  current_ = std::clamp(current_, 1, total_);
  // The play state is unchanged, but the new length may mean that the clip must join or leave the
  // broadcast.
  setPlaying(playing_);
}

void MovieClip::show(int frame) {
  // Going to the frame shown changes nothing: what code did to the timeline's objects stays.
  if (frame == current_) return;
  current_ = frame;
  // Listeners of "removed", "added", the frame event and the frame script may change the frame
  // again (or give the clip a new timeline). The latest change wins: once one has started inside
  // this one, this one stops where it is. The lists are copies for the same reason.
  const unsigned change = ++changes_;
  auto superseded = [&] { return changes_ != change; };
  // A listener may drop the last outside reference to the clip; this one keeps it alive until the
  // change ends. It is null for a clip that no shared_ptr owns.
  auto keep = weak_from_this().lock();
  if (!frames_.empty()) {
    const std::vector<FramePlacement> list = frames_[static_cast<size_t>(frame - 1)];
    auto shownHere = [&](const DisplayObject* o) {
      return std::any_of(list.begin(), list.end(),
                         [&](const FramePlacement& p) { return p.object.get() == o; });
    };
    // Objects of the old frame that the new one does not show leave. timelineShown_ always lists the
    // objects the timeline has put in, so a change that starts inside this one sees the truth.
    const std::vector<std::shared_ptr<DisplayObject>> old = timelineShown_;
    for (const auto& o : old) {
      if (shownHere(o.get())) continue;
      std::erase(timelineShown_, o);
      // An object that code has moved to another parent is only forgotten here, not pulled out of
      // its new place.
      if (o->parent() == this) {
        doRemoveChildAt(getChildIndex(o.get()));
        if (superseded()) return;
      }
    }
    // Counts the places of the timeline's objects from the bottom, which pushes children added by
    // code upwards: with children A, X and a frame listing A, B, B goes in at 1 and the order
    // becomes A, B, X.
    int depth = 0;
    for (const auto& p : list) {
      if (!p.object) continue;
      // Set before the object is added, so listeners of "added" see it with this frame's values.
      if (p.matrix) p.object->setMatrix(*p.matrix);
      if (p.alpha) p.object->setAlpha(*p.alpha);
      if (p.name) p.object->setName(*p.name);
      if (std::find(timelineShown_.begin(), timelineShown_.end(), p.object) == timelineShown_.end())
        timelineShown_.push_back(p.object);
      if (p.object->parent() != this) {
        doAddChildAt(p.object, std::min(depth, numChildren()));
        if (superseded()) return;
      } else if (getChildIndex(p.object.get()) != depth) {
        // The limit matters when a frame lists the same object twice: the second entry asks for
        // place 1, but an only child can only have place 0.
        setChildIndex(p.object, std::min(depth, numChildren() - 1));
      }
      ++depth;
    }
  }
  if (auto ev = frameEvents_.find(frame); ev != frameEvents_.end()) {
    rt::Event e(ev->second, false);
    dispatchEvent(e);
    // An event listener that moved the clip on has made this frame's script obsolete, so it does
    // not run.
    if (superseded()) return;
  }
  if (auto it = scripts_.find(frame); it != scripts_.end()) {
    auto fn = it->second;  // the script may replace itself
    rt::guarded("frame script", fn);
  }
}

void MovieClip::stepFrame() {
  if (!playing_) return;
  auto keep = weak_from_this().lock();
  // A clip of 3 frames goes 1, 2, 3, 1.
  show(current_ >= total_ ? 1 : current_ + 1);
}

// ---------------------------------------------------------------- SimpleButton

const rt::ClassInfo& SimpleButton::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<SimpleButton>("flash.display.SimpleButton", &InteractiveObject::cls())
          .prop("enabled", &SimpleButton::enabled, &SimpleButton::setEnabled)
          .prop("useHandCursor", &SimpleButton::useHandCursor, &SimpleButton::setUseHandCursor);
  return c;
}

const std::shared_ptr<DisplayObject>& SimpleButton::shownState() const {
  // A missing over or down object falls back to the up state. That one may be null too, so callers
  // test the result.
  switch (state_) {
    case State::Over:
      if (over_) return over_;
      break;
    case State::Down:
      if (down_) return down_;
      break;
    case State::Up:
      break;
  }
  return up_;
}

Rectangle SimpleButton::ownBounds() const {
  const auto& s = shownState();
  return s ? s->boundsIn(s->matrix()) : Rectangle{};
}

bool SimpleButton::hitOwn(double x, double y) const {
  // Without a hit-test object the button itself is never hit, whatever it shows.
  if (!hit_) return false;
  // The point arrives in the button's space and the shape is tested in its own, so the object's
  // matrix is undone: if it sits at x = 10, a point at 15 is tested at 5.
  Point l = hit_->matrix().inverted().apply(x, y);
  return hit_->hitShape(l.x, l.y);
}

void SimpleButton::drawContent(RenderState& rs, cairo_t* cr, const Matrix& m, double alpha) const {
  if (const auto& s = shownState()) Renderer::render(rs, cr, *s, m, alpha);
}

void SimpleButton::addOwnPath(cairo_t* cr, const Matrix& m) const {
  // The state's own matrix applies first, then m, which places the path where ownBounds() measures
  // it within the button.
  if (const auto& s = shownState()) Renderer::addShape(cr, *s, m * s->matrix());
}

}  // namespace fl
