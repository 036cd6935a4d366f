/*
 * Plays one comic page: builds the clip and the skip overlay, starts the sounds, and tells the
 * controller when to load and when to turn the page. The usual path runs from _initView through
 * the clip's completion callback to _onComplete, then by tap or timer to _end; the skip button
 * goes straight to _end. The flags _completed and _ended let their steps run once, and
 * _typingPlayed starts page 8's clip once. Callbacks given to timers, tweens and the clip hold the
 * view weakly, so a late one does nothing.
 */
#include "guide/ComicView.h"

#include <cmath>
#include <utility>
#include <vector>

#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "assets/CFontUtils.h"
#include "gpu/AssetManager.h"
#include "gpu/Starling.h"
#include "gpu/TextField.h"
#include "gpu/Touch.h"
#include "gpu/Tween.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "guide/ComicController.h"
#include "ui/CToolStarlingMovieClip.h"

namespace {

gpu::Juggler* viewJuggler() {
  auto* engine = gpu::Starling::current();
  return engine ? &engine->juggler() : nullptr;
}

// The frames (counted from 1) of each page's sounds.
const std::vector<std::pair<const char*, int>>& scheduleOf(int page) {
  static const std::vector<std::pair<const char*, int>> pages[ComicController::MAX_PAGE + 1] = {
      {},
      {{"1huo", 1}},
      {{"2guaiwu", 1}},
      {{"3shanchulai1", 1},
       {"3shanchulai1", 9},
       {"3da1", 27},
       {"3da2", 38},
       {"3da3", 48},
       {"3da4", 56},
       {"3jitui", 70},
       {"3da3", 89},
       {"3huairen", 142}},
      {{"4xiaoren", 1}, {"4han", 30}, {"4jianpeng", 88}, {"4jianpeng", 97}, {"4zou", 140}},
      {{"5-1", 16}, {"5-3", 42}, {"3tale", 95}},
      {{"3da1", 1}, {"3da2", 20}, {"3da3", 37}, {"3da4", 55}, {"6chuxian", 79}},
      {{"7-1", 1}, {"7-2", 47}},
      {{"9", 1}, {"9", 90}}};
  // An unknown page falls back to the empty row 0 and so has no sounds.
  return pages[page >= 1 && page <= ComicController::MAX_PAGE ? page : 0];
}

// The first count characters (UTF-8 code points) of text, in bytes.
size_t prefixBytes(const std::string& text, size_t count) {
  size_t i = 0;
  while (i < text.size() && count > 0) {
    // Bytes of the form 10xxxxxx continue a character, so they are taken along and no character is
    // cut in half: for "é" (2 bytes) a count of 1 gives 2.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    --count;
  }
  return i;
}

size_t characters(const std::string& text) {
  size_t n = 0;
  // Counts the bytes that begin a character, so "aé" (3 bytes) gives 2. It must count as
  // prefixBytes does, or page 8 would start its clip before or after the text is whole.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

ComicView::ComicView(int page, std::weak_ptr<ComicController> comicController)
    : VUXSprite("ComicView"), _page(page), _comicController(std::move(comicController)) {}

ComicView::~ComicView() {
  if (auto fade = _fade.lock())
    if (auto* j = viewJuggler()) j->remove(fade.get());
}

void ComicView::initialize() {
  VUXSprite::initialize();
  _initView();
}

void ComicView::_initView() {
  const std::string name = std::to_string(_page);
  _swf = StarlingSwfManager::o()->getSwf(name);
  const std::string clipName = "mc_P" + name;
  if (!_swf || !_swf->hasMovieClip(clipName)) {
    CToolLog::o()->error("ComicView: no clip " + clipName);
    return;
  }
  _content = _swf->createMovieClip(clipName);
  addChild(_content);

  const char* hudName = _page >= 4 && _page <= 6 ? "spr_hud2" : "spr_hud";
  auto skip = StarlingSwfManager::o()->getSwf("skip");
  // The overlay's library is only looked up here, so it must have been loaded beforehand; without
  // it the page runs with no skip button.
  if (skip && skip->hasSprite(hudName)) {
    _hud = skip->createSprite(hudName);
    addChild(_hud);
    if (auto container = std::dynamic_pointer_cast<gpu::DisplayObjectContainer>(_hud))
      _skipButton = container->getChildByName("skipButton");
    if (_skipButton) _skipButton->addEventListener(gpu::Event::TRIGGERED, _skipListener);
  }
  if (!_skipButton) CToolLog::o()->warn(std::string("ComicView: no skip button ") + hudName + " on page " + name);

  _content->setLoop(false);
  // shared_from_this needs an owning shared_ptr, so this work cannot move to the constructor.
  std::weak_ptr<ComicView> weak = std::static_pointer_cast<ComicView>(shared_from_this());
  _content->setCompleteFunction([weak](SwfMovieClip&) {
    if (auto self = weak.lock()) self->_onComplete();
  });
  if (_page == 1 || _page == 2) _fadeIn();
  _playSchedule();
  if (_page == 8) _playPage8();
}

void ComicView::_fadeIn() {
  _content->stop(true);
  setAlpha(0);
  auto* juggler = viewJuggler();
  // With no juggler nothing would advance the tween and the view would stay at alpha 0, so it is
  // shown at once.
  if (!juggler) {
    setAlpha(1);
    _content->play(true);
    return;
  }
  auto fade = std::make_shared<gpu::Tween>(shared_from_this(), 1, gpu::Transitions::LINEAR);
  fade->fadeTo(1);
  std::weak_ptr<ComicView> weak = std::static_pointer_cast<ComicView>(shared_from_this());
  fade->onComplete = [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (auto running = self->_fade.lock())
      if (auto* j = viewJuggler()) j->remove(running.get());
    self->_fade.reset();
    if (self->_content) self->_content->play(true);
  };
  _fade = fade;
  juggler->add(fade);
}

void ComicView::_playSchedule() {
  for (const auto& [sound, frame] : scheduleOf(_page)) _playSoundAt(sound, frame);
}

void ComicView::_playSoundAt(const std::string& soundName, int frame) {
  if (frame <= 1) {
    _playSound(soundName);
    return;
  }
  std::weak_ptr<ComicView> weak = std::static_pointer_cast<ComicView>(shared_from_this());
  // The table counts frames from 1, the target here from 0, so a sound listed at 27 is asked for
  // at 26.
  utils::CToolStarlingMovieClip::playToFrame(_content, static_cast<uint32_t>(frame - 1), false, [weak, soundName] {
    if (auto self = weak.lock()) self->_playSound(soundName);
  });
}

void ComicView::_playSound(const std::string& soundName) {
  auto sound = _swf && _swf->assets() ? _swf->assets()->getSound(soundName) : nullptr;
  if (!sound) {
    CToolLog::o()->warn("ComicView: no sound " + soundName + " on page " + std::to_string(_page));
    return;
  }
  CSoundManager::getInstance()->playSound(sound, 1, 1);
}

void ComicView::_playPage8() {
  _content->stop(true);
  _infoText = _content->getTextField("infoText");
  if (!_infoText) {
    CToolLog::o()->warn("ComicView: page 8 has no infoText");
    _content->play(true);
    return;
  }
  CFontUtils::setStarlingEmbeddedFonts(_infoText);
  _wholeText = _infoText->text();
  _wholeLength = characters(_wholeText);
  _infoText->setText("");
  addEventListener(gpu::Event::ENTER_FRAME, _typingListener);
}

void ComicView::_onTypingFrame(gpu::Event&) {
  // After a skip the listener removes itself here; going on would start the stopped clip again.
  if (_ended) {
    removeEventListener(gpu::Event::ENTER_FRAME, _typingListener);
    return;
  }
  ++_typedFrames;
  // One more character appears every second frame: frame 1 shows 0, frame 2 shows 1, and a text of
  // 10 is whole at frame 20. An empty text lets the clip play on the first frame.
  const auto shown = static_cast<size_t>(std::floor(_typedFrames * 0.5));
  if (_infoText) {
    _infoText->setText(_wholeText.substr(0, prefixBytes(_wholeText, shown)));
    CFontUtils::setStarlingEmbeddedFonts(_infoText);
  }
  if (_typedFrames == SOUND_FRAME_PAGE8) _playSound("9");
  if (!_typingPlayed && shown >= _wholeLength) {
    _typingPlayed = true;
    if (_content) _content->play(true);
  }
  // Nothing is left to do once the text is whole and the sound has played.
  if (_typingPlayed && _typedFrames >= SOUND_FRAME_PAGE8) removeEventListener(gpu::Event::ENTER_FRAME, _typingListener);
}

void ComicView::_onComplete() {
  if (_completed || _ended) return;
  _completed = true;
  // Asking now lets the next page load while this one waits for a tap or the timer.
  if (auto controller = _comicController.lock()) controller->loadNext();
  std::weak_ptr<ComicView> weak = std::static_pointer_cast<ComicView>(shared_from_this());
  _completeTimeout = rt::TimerHandle::timeout(rt::Loop::Callback([weak] {
                                                if (auto self = weak.lock()) self->_end();
                                              }),
                                              COMPLETE_MS);
  // Taps count from here on, so one made while the clip is still playing does not turn the page.
  if (_content) _content->addEventListener(gpu::TouchEvent::TOUCH, _touchListener);
}

void ComicView::_onTouch(gpu::Event& event) {
  auto* touchEvent = dynamic_cast<gpu::TouchEvent*>(&event);
  if (touchEvent && touchEvent->getTouch(this, gpu::Touch::ENDED)) _end();
}

void ComicView::_onClickSkipButton(gpu::Event&) {
  if (_ended) return;
  if (_content) _content->stop(true);
  // skipAll must come before _end: playNext may change the page at once, and _changeToNext reads
  // the flag to finish instead of going on.
  if (auto controller = _comicController.lock()) controller->skipAll();
  _end();
}

void ComicView::_end() {
  // Timer, tap and skip button all lead here; the first one wins, so playNext is called once per
  // view.
  if (_ended) return;
  _ended = true;
  _completeTimeout.cancel();
  setTouchable(false);
  if (_content) _content->removeEventListener(gpu::TouchEvent::TOUCH, _touchListener);
  if (auto controller = _comicController.lock()) controller->playNext();
}
