#include "tw/TweenLite.h"

#include <algorithm>

#include "rt/CallbackList.h"
#include "rt/DynamicObject.h"
#include "rt/Error.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"
#include "rt/Sound.h"

namespace tw {

namespace {

// The current runtime's running tweens. It goes with the game's objects (the tweens hold display
// objects and callbacks of the game), before the stage and the frame register.
struct Register : rt::Runtime::Service {
  std::vector<std::shared_ptr<TweenLite>> tweens;
  uint64_t handler = 0;
  void tearDown() override {
    auto gone = std::move(tweens);
    tweens.clear();
    for (auto& t : gone) t->kill();
  }
};

Register& reg() { return rt::Runtime::current().service<Register>(rt::Runtime::Rank::Game); }
Register* regIfAny() { return rt::Runtime::current().find<Register>(); }

void runFrame() {
  Register& r = reg();
  if (r.tweens.empty()) return;
  double now = rt::Loop::main().now();
  auto snapshot = r.tweens;
  for (auto& t : snapshot)
    if (t->active() && !t->inTimeline()) t->step(now);
  // Drop what completed or was killed (a callback may have changed the list: read it again).
  Register* after = regIfAny();
  if (!after) return;
  std::erase_if(after->tweens, [](const std::shared_ptr<TweenLite>& t) { return !t->active(); });
}

// Puts the frame handler on the loop when it is not there; a loop that was reset dropped it, and the
// tweens of before the reset go with it.
Register& installed() {
  Register& r = reg();
  auto& loop = rt::Loop::main();
  if (r.handler && loop.hasFrameHandler(r.handler)) return r;
  if (r.handler) r.tearDown();
  r.handler = loop.addFrameHandler([] { runFrame(); });
  return r;
}

void call(const std::function<void()>& f) {
  if (f) rt::guarded("TweenLite", f);
}

std::vector<const TweenPlugin*>& plugins() {
  static std::vector<const TweenPlugin*> p;
  return p;
}

const TweenPlugin* findPlugin(const std::string& name) {
  for (const TweenPlugin* p : plugins())
    if (p->name == name) return p;
  return nullptr;
}

}  // namespace

void TweenPlugin::activate(std::initializer_list<const TweenPlugin*> list) {
  for (const TweenPlugin* p : list)
    if (p && !findPlugin(p->name)) plugins().push_back(p);
}

const TweenPlugin& VolumePlugin::plugin() {
  static const TweenPlugin p{
      "volume",
      [](const rt::Object& o) -> std::optional<double> {
        auto* c = dynamic_cast<const rt::SoundChannel*>(&o);
        if (!c) return std::nullopt;
        return c->soundTransform().volume;
      },
      [](rt::Object& o, double v) {
        auto& c = static_cast<rt::SoundChannel&>(o);
        auto t = c.soundTransform();
        t.volume = v;
        c.setSoundTransform(t);
      }};
  return p;
}

TweenLite::TweenLite(std::shared_ptr<rt::Object> target, double seconds, Vars vars, double now)
    : target_(std::move(target)),
      ease_(vars.ease ? vars.ease : defaultEase),
      onUpdate_(std::move(vars.onUpdate)),
      onComplete_(std::move(vars.onComplete)),
      startMs_(now),
      durationMs_(seconds > 0 ? seconds * 1000 : 0),
      delayMs_(vars.delay > 0 ? vars.delay * 1000 : 0),
      startsRead_(!(vars.delay > 0)) {
  if (!target_) return;
  auto* record = dynamic_cast<rt::DynamicObject*>(target_.get());
  for (auto& [name, end] : vars.props) {
    if (const TweenPlugin* plugin = findPlugin(name)) {
      if (auto v = plugin->get(*target_)) {
        props_.push_back({name, *v, end, plugin});
        continue;
      }
    }
    const rt::Property* declared = target_->classInfo().find(name);
    if (!declared && record) {
      // An open record's own key that holds a number.
      rt::Value v = record->get(name);
      if (v.isNumber()) props_.push_back({name, v.toNumber(), end, nullptr, true});
      continue;
    }
    auto start = target_->getProperty(name);
    if (!start || !declared->set) continue;
    props_.push_back({name, start->toNumber(), end});
  }
}

double TweenLite::read(const Prop& p, const rt::Object& target) {
  if (p.plugin) return p.plugin->get(target).value_or(p.start);
  if (p.own) return static_cast<const rt::DynamicObject&>(target).get(p.name).toNumber();
  auto v = target.getProperty(p.name);
  return v ? v->toNumber() : p.start;
}

void TweenLite::write(const Prop& p, rt::Object& target, double v) {
  if (p.plugin)
    p.plugin->set(target, v);
  else if (p.own)
    static_cast<rt::DynamicObject&>(target).set(p.name, rt::Value(v));
  else
    target.setProperty(p.name, rt::Value(v));
}

void TweenLite::track(const std::shared_ptr<TweenLite>& t) { installed().tweens.push_back(t); }

void TweenLite::placeAt(double startMs) {
  inTimeline_ = true;
  startMs_ = startMs;
  startsRead_ = false;
}

std::shared_ptr<TweenLite> TweenLite::to(std::shared_ptr<rt::Object> target, double seconds, Vars vars) {
  Register& r = installed();
  const double now = rt::Loop::main().now();
  const bool immediate = target && !(seconds > 0) && !(vars.delay > 0);
  if (vars.overwrite && target) killTweensOf(target.get());
  auto t = std::make_shared<TweenLite>(std::move(target), seconds, std::move(vars), now);
  r.tweens.push_back(t);
  // A tween of no length sets its end values and completes inside the call.
  if (immediate) t->step(now);
  return t;
}

std::shared_ptr<TweenLite> TweenLite::delayedCall(double seconds, std::function<void()> f) {
  Vars v;
  v.ease = &Linear::easeNone;
  v.onComplete = std::move(f);
  return to(nullptr, seconds, std::move(v));
}

void TweenLite::killAll() {
  Register* r = regIfAny();
  if (!r) return;
  auto all = r->tweens;
  for (auto& t : all) t->kill();
}

void TweenLite::killTweensOf(const rt::Object* target) {
  Register* r = regIfAny();
  if (!r || !target) return;
  auto snapshot = r->tweens;
  for (auto& t : snapshot)
    if (t->target_.get() == target) t->kill();
}

size_t TweenLite::activeCount() {
  Register* r = regIfAny();
  if (!r) return 0;
  size_t n = 0;
  for (auto& t : r->tweens) n += t->active() ? 1 : 0;
  return n;
}

void TweenLite::kill() {
  if (!active_) return;
  active_ = false;
  release();
}

void TweenLite::release() {
  // Moved out first: what the callbacks hold may reach this tween again while it goes.
  auto target = std::move(target_);
  auto update = std::move(onUpdate_);
  auto complete = std::move(onComplete_);
  onUpdate_ = nullptr;
  onComplete_ = nullptr;
}

void TweenLite::overwriteOthers() {
  Register* r = regIfAny();
  if (!r || !target_) return;
  auto snapshot = r->tweens;
  for (auto& t : snapshot) {
    if (t.get() == this || !t->active_ || !t->started_ || t->target_ != target_) continue;
    const auto taken = std::erase_if(t->props_, [this](const Prop& p) {
      return std::any_of(props_.begin(), props_.end(), [&](const Prop& q) { return q.name == p.name; });
    });
    if (taken > 0 && t->props_.empty()) t->kill();
  }
}

void TweenLite::step(double now) {
  if (!active_) return;
  double elapsed = now - startMs_ - delayMs_;
  if (elapsed + 1e-6 < 0) return;  // still in its delay
  auto keep = shared_from_this();
  auto target = target_;  // a setter may kill the tween, which lets go of its own
  if (!startsRead_) {
    startsRead_ = true;
    if (target)
      for (auto& p : props_) p.start = read(p, *target);
  }
  if (!started_) {
    started_ = true;
    overwriteOthers();
  }
  elapsed = std::max(elapsed, 0.0);
  bool done = elapsed + 1e-6 >= durationMs_;
  double share = done ? 1 : ease_(durationMs_ > 0 ? elapsed / durationMs_ : 1);
  if (target)
    for (const auto& p : props_) write(p, *target, done ? p.end : p.start + (p.end - p.start) * share);
  // Copies: a callback that kills this tween lets go of the tween's own.
  if (onUpdate_) call(std::function<void()>(onUpdate_));
  if (!done || !active_) return;
  active_ = false;
  auto complete = std::move(onComplete_);
  onComplete_ = nullptr;
  call(complete);
  release();
}

}  // namespace tw
