/*
 * Plays a clip by rebuilding its child list from the records of one frame at a time.
 * setCurrentFrame clears the clip, runs showRecord for each record and sends the frame's event.
 * The library's ticker drives update, which walks _currentFrame from _startFrame to _endFrame and
 * handles completion; goTo sets that range, play and stop switch _isPlay and the ticker
 * registration. Listeners and callbacks may re-enter the clip in the middle of a step, so the
 * order of state changes matters throughout.
 */
#include "artlib/SwfMovieClip.h"

#include "artlib/Swf.h"
#include "artlib/SwfBlendMode.h"
#include "artlib/SwfScale9Image.h"
#include "artlib/SwfShapeImage.h"
#include "ctl/Check.h"
#include "gpu/TextField.h"
#include "rt/Error.h"

const rt::ClassInfo& SwfMovieClip::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<SwfMovieClip>("tqv.starling.display.SwfMovieClip", &SwfSprite::cls())
          .prop("currentFrame", &SwfMovieClip::currentFrame, &SwfMovieClip::setCurrentFrame)
          .prop("loop", &SwfMovieClip::loop, &SwfMovieClip::setLoop)
          .prop("autoUpdate", &SwfMovieClip::autoUpdate, &SwfMovieClip::setAutoUpdate)
          .prop("startFrame", &SwfMovieClip::startFrame, &SwfMovieClip::setStartFrame)
          .prop("endFrame", &SwfMovieClip::endFrame, &SwfMovieClip::setEndFrame)
          .prop("isPlay", &SwfMovieClip::isPlay, nullptr)
          .prop("totalFrames", &SwfMovieClip::totalFrames, nullptr);
  return c;
}

SwfMovieClip::SwfMovieClip(std::vector<std::vector<rt::SymbolRecord>> frames,
                           std::vector<rt::ClipLabel> labels, Instances displayObjects,
                           const std::shared_ptr<Swf>& ownerSwf, std::map<int, std::string> frameEvents)
    : _ownerSwf(ownerSwf),
      _frames(std::move(frames)),
      _labels(std::move(labels)),
      _frameEvents(std::move(frameEvents)),
      _displayObjects(std::move(displayObjects)) {
  // The range starts as the whole clip. With no frames _endFrame becomes -1, and create() then
  // raises at frame 0.
  _startFrame = 0;
  _endFrame = totalFrames() - 1;
}

std::shared_ptr<SwfMovieClip> SwfMovieClip::create(std::vector<std::vector<rt::SymbolRecord>> frames,
                                                   std::vector<rt::ClipLabel> labels,
                                                   Instances displayObjects,
                                                   const std::shared_ptr<Swf>& ownerSwf,
                                                   std::map<int, std::string> frameEvents) {
  auto clip = std::make_shared<SwfMovieClip>(std::move(frames), std::move(labels), std::move(displayObjects),
                                             ownerSwf, std::move(frameEvents));
  // Both calls use shared_from_this, which works once make_shared has returned, so they cannot
  // move into the constructor. play also registers with the ticker and raises if the library is
  // gone.
  clip->setCurrentFrame(0);
  clip->play(true);
  return clip;
}

// ---------------------------------------------------------------- the frame step

void SwfMovieClip::showRecord(const rt::SymbolRecord& r) {
  auto it = _displayObjects.find(r.symbol);
  // An unknown symbol, an index outside its list and a null instance all raise. The sign is tested
  // before the cast, which would turn -1 into a huge index.
  if (it == _displayObjects.end() || r.instance < 0 || size_t(r.instance) >= it->second.size() ||
      !it->second[size_t(r.instance)])
    throw rt::Error("clip " + classLink + " has no instance " + std::to_string(r.instance) + " of " +
                    r.symbol);
  std::shared_ptr<gpu::DisplayObject> obj = it->second[size_t(r.instance)];
  // Records hold skew in degrees: 90 * ANGLE_TO_RADIAN is about 1.5708.
  obj->setSkewX(r.skewX * ANGLE_TO_RADIAN);
  obj->setSkewY(r.skewY * ANGLE_TO_RADIAN);
  obj->setAlpha(r.alpha);
  obj->setName(r.name);
  if (r.kind == "particle") {
    if (auto* p = dynamic_cast<ISwfParticlePosition*>(obj.get())) p->setPostion(r.x, r.y);
  } else {
    obj->setX(r.x);
    obj->setY(r.y);
  }
  // Scale9, shape and text records carry a size, and their scale fields are not applied. Other
  // kinds, particles included, take the scale instead.
  if (r.kind == "s9") {
    obj->setWidth(r.width);
    obj->setHeight(r.height);
  } else if (r.kind == "shapeImg") {
    if (auto* t = dynamic_cast<ctl::TiledImage*>(obj.get())) t->setSize(r.width, r.height);
  } else if (r.kind == "text") {
    if (auto* t = dynamic_cast<gpu::TextField*>(obj.get())) {
      t->setWidth(r.text.width);
      t->setHeight(r.text.height);
      t->setFontName(r.text.fontName);
      t->setColor(r.text.color);
      t->setFontSize(r.text.fontSize);
      t->setHAlign(r.text.hAlign);
      t->setItalic(r.text.italic);
      t->setBold(r.text.bold);
      if (rt::recordReplacesText(r.text.text)) t->setText(r.text.text);
    }
  } else {
    obj->setScaleX(r.scaleX);
    obj->setScaleY(r.scaleY);
  }
  SwfBlendMode::setBlendMode(*obj, r.blend);
  if (ctl::isToolkitControl(obj.get())) {
    addChild(obj);
  } else {
    addQuickChild(obj);
  }
  if (!r.name.empty()) setEntry(r.name, obj);
}

void SwfMovieClip::setCurrentFrame(int f) {
  // Clearing comes before the range check, so a frame outside 0 to totalFrames() - 1 raises with
  // the old children already gone.
  clearChild();
  for (auto& [name, value] : entries_) value.reset();
  _currentFrame = f;
  if (f < 0 || f >= totalFrames())
    throw rt::Error("clip " + classLink + " has no frame " + std::to_string(f), 2006, "RangeError");
  frameInfos_ = f;
  // Holds the clip alive to the end of the call, since a listener of the frame event may drop the
  // last other reference.
  auto keep = std::static_pointer_cast<SwfMovieClip>(shared_from_this());
  const auto& frame = _frames[size_t(f)];
  for (const auto& r : frame) showRecord(r);
  auto ev = _frameEvents.find(f);
  if (ev != _frameEvents.end()) dispatchEventWith(ev->second);
}

// ---------------------------------------------------------------- playing

void SwfMovieClip::update() {
  if (!_isPlay) return;
  auto keep = std::static_pointer_cast<SwfMovieClip>(shared_from_this());
  // During play _currentFrame is the frame to show next. For the range 0 to 2, three updates show
  // 0, 1 and 2 and leave it at 3; the fourth completes and shows 0 again without advancing, so the
  // fifth shows 0 once more and moves on to 1.
  if (_currentFrame > _endFrame) {
    if (_completeFunction) {
      // Called through a copy, because the callback may replace _completeFunction while it runs.
      auto f = _completeFunction;
      f(*this);
    }
    if (_hasCompleteListener) dispatchEventWith(gpu::Event::COMPLETE);
    // _startFrame is read after the callbacks, so a goTo(5) made in one of them rewinds to 5 and
    // not to the old start.
    _currentFrame = _startFrame;
    if (!_loop || _startFrame == _endFrame) {
      // Child clips keep playing. The last frame stays on show although _currentFrame is back at
      // the start, so a later play() begins there. A clip disposed in a callback has no library
      // left and skips the stop.
      if (ownerSwf()) stop(false);
      return;
    }
    setCurrentFrame(_startFrame);
  } else {
    setCurrentFrame(_currentFrame);
    // Added to whatever the frame event left behind: if a listener jumped to frame 7, that frame
    // is already shown and the next update goes on with 8.
    _currentFrame += 1;
  }
  raiseFrameEvent();
}

void SwfMovieClip::raiseFrameEvent() {
  if (!hasEventListener(gpu::Event::ENTER_FRAME)) return;
  framesRaised_ = true;
  // While this is set, dispatchEvent lets ENTER_FRAME through. It must be cleared on an exception
  // too, or the stage's later events would no longer be held back.
  raising_ = true;
  gpu::Event e(gpu::Event::ENTER_FRAME);
  try {
    SwfSprite::dispatchEvent(e);
  } catch (...) {
    raising_ = false;
    throw;
  }
  raising_ = false;
}

void SwfMovieClip::dispatchEvent(gpu::Event& event) {
  // Two updates within a display frame raise two events, and the stage's one after them is
  // swallowed. With no update since the last swallowed event, the stage's own event passes.
  if (!raising_ && framesRaised_ && event.type() == gpu::Event::ENTER_FRAME) {
    framesRaised_ = false;  // the stage's event of a display frame whose updates already raised theirs
    return;
  }
  SwfSprite::dispatchEvent(event);
}

void SwfMovieClip::registerWithTicker() {
  auto swf = ownerSwf();
  if (!swf || !swf->swfUpdateManager())
    throw rt::Error("clip " + classLink + ": its art library is gone or disposed");
  swf->swfUpdateManager()->addSwfAnimation(std::static_pointer_cast<SwfMovieClip>(shared_from_this()));
}

void SwfMovieClip::unregisterFromTicker() {
  // A missing library is accepted here, unlike when registering, so stop and dispose still work
  // after it has gone.
  auto swf = ownerSwf();
  if (swf && swf->swfUpdateManager()) swf->swfUpdateManager()->removeSwfAnimation(this);
}

void SwfMovieClip::eachChildClip(const std::function<void(SwfMovieClip&)>& fn) {
  auto all = _displayObjects;  // a callback may change the clip
  for (const auto& [symbol, list] : all) {
    if (symbol.compare(0, 2, "mc") != 0) continue;
    for (const auto& o : list) {
      auto* clip = dynamic_cast<SwfMovieClip*>(o.get());
      // A null instance fails the cast as well and raises the same error.
      if (!clip)
        throw rt::Error("clip " + classLink + ": " + symbol + " is not a movie clip", 1034, "TypeError");
      fn(*clip);
    }
  }
}

void SwfMovieClip::play(bool rePlayChildMovie) {
  _isPlay = true;
  // Moves the counter only; the picture changes at the next update. At the last frame of the
  // range, play starts over.
  if (_currentFrame >= _endFrame) _currentFrame = _startFrame;
  if (_autoUpdate) registerWithTicker();
  if (rePlayChildMovie)
    eachChildClip([](SwfMovieClip& c) {
      c.setCurrentFrame(0);
      c.play(true);
    });
}

void SwfMovieClip::stop(bool stopChild) {
  _isPlay = false;
  unregisterFromTicker();
  if (stopChild) eachChildClip([](SwfMovieClip& c) { c.stop(true); });
}

void SwfMovieClip::goTo(const std::string& label) {
  auto data = getLabelData(label);
  if (!data) throw rt::Error("clip " + classLink + " has no label " + label);
  _currentLabel = data->name;
  // The label's span becomes the play range, so a loop stays inside it. An unknown label has
  // raised before any state changes.
  _startFrame = _currentFrame = data->start;
  _endFrame = data->end;
  setCurrentFrame(_currentFrame);
}

void SwfMovieClip::goTo(int frame) {
  _startFrame = _currentFrame = frame;
  // The range runs from the given frame to the clip's end: in a 10-frame clip goTo(4) plays 4 to 9
  // and loops back to 4. _currentLabel keeps its old value.
  _endFrame = totalFrames() - 1;
  setCurrentFrame(_currentFrame);
}

void SwfMovieClip::gotoAndStop(const std::string& label, bool stopChild) {
  goTo(label);
  stop(stopChild);
}
void SwfMovieClip::gotoAndStop(int frame, bool stopChild) {
  goTo(frame);
  stop(stopChild);
}
void SwfMovieClip::gotoAndPlay(const std::string& label, bool rePlayChildMovie) {
  goTo(label);
  play(rePlayChildMovie);
}
void SwfMovieClip::gotoAndPlay(int frame, bool rePlayChildMovie) {
  goTo(frame);
  play(rePlayChildMovie);
}

std::optional<rt::ClipLabel> SwfMovieClip::getLabelData(const std::string& label) const {
  for (const auto& l : _labels)
    if (l.name == label) return l;
  return std::nullopt;
}

const std::vector<std::string>& SwfMovieClip::labels() {
  // Built on the first call and kept; _labels does not change after construction.
  if (!_labelStrings) {
    _labelStrings.emplace();
    for (const auto& l : _labels) _labelStrings->push_back(l.name);
  }
  return *_labelStrings;
}

bool SwfMovieClip::hasLabel(const std::string& label) {
  for (const auto& l : labels())
    if (l == label) return true;
  return false;
}

void SwfMovieClip::setAutoUpdate(bool v) {
  _autoUpdate = v;
  if (v) {
    // Registers even a stopped clip, whose update then returns at once until play sets _isPlay.
    registerWithTicker();
  } else {
    unregisterFromTicker();
  }
}

// Both setters clamp against the other bound, so order matters: to move 0 to 3 up to 5 to 8, set
// the end first, or the start is held at 3.
void SwfMovieClip::setStartFrame(int v) { _startFrame = std::min(_endFrame, std::max(0, v)); }

void SwfMovieClip::setEndFrame(int v) { _endFrame = std::max(_startFrame, std::min(v, totalFrames() - 1)); }

// ---------------------------------------------------------------- the rest

void SwfMovieClip::setColor(uint32_t v) {
  SwfSprite::setColor(v);
  // Colours the pre-built instances of all frames, not just those on show. A text record writes
  // its own colour again when it is next shown.
  for (const auto& [symbol, list] : _displayObjects)
    for (const auto& o : list) setDisplayColor(o.get(), v);
}

void SwfMovieClip::addEventListener(const std::string& type, gpu::EventListener listener) {
  SwfSprite::addEventListener(type, std::move(listener));
  // update reads this cached flag, so each override that changes listeners has to refresh it.
  _hasCompleteListener = hasEventListener(gpu::Event::COMPLETE);
}

void SwfMovieClip::removeEventListener(const std::string& type, const gpu::EventListener& listener) {
  SwfSprite::removeEventListener(type, listener);
  _hasCompleteListener = hasEventListener(gpu::Event::COMPLETE);
}

void SwfMovieClip::removeEventListeners(const std::string& type) {
  SwfSprite::removeEventListeners(type);
  _hasCompleteListener = hasEventListener(gpu::Event::COMPLETE);
}

void SwfMovieClip::dispose() {
  // Must come before the reset below, as unregistering reaches the ticker through the library.
  unregisterFromTicker();
  _ownerSwf.reset();
  // Goes over a copy of all pre-built instances, since those absent from the current frame are not
  // children of the clip.
  auto all = _displayObjects;
  for (const auto& [symbol, list] : all)
    for (const auto& o : list)
      if (o) o->removeFromParent(true);
  SwfSprite::dispose();
}
