/*
 * Fills, shows and dismisses the views for the lines of a drama. A view builds its symbol once,
 * hidden; after that setInfo stores a line and writes its texts, show() makes it visible, and a
 * click reaches the view's own onClick through the base listener. That path ends in sendNext,
 * whose listener may call setInfo and show() on the same view before it returns, so hiding and
 * flag changes come first. View 1 adds an entrance and an exit animation around its first card,
 * and views 2 and 4 each own a DramaBackground.
 */
#include "guide/DramaDialogViews.h"

#include <utility>

#include "assets/CFontUtils.h"
#include "assets/VUXImageLoader.h"
#include "fl/Display.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"
#include "guide/DramaDialogView6.h"
#include "guide/DramaHeadLoader.h"
#include "guide/GuideArt.h"
#include "tw/Ease.h"
#include "tw/TweenLite.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"
#include "ui/common/HeadImageLoader.h"

namespace {
constexpr const char* kDramaLibrary = "drama.swf";
// A head picture's lower edge sits at y 504, whatever its height.
constexpr double kStageWidth = 960, kStageHeight = 640, kHeadBaseline = 504;

// Takes the handle by reference so that the caller's pointer is cleared too; an empty handle is
// accepted.
void killTween(std::shared_ptr<tw::TweenLite>& t) {
  if (t) t->kill();
  t = nullptr;
}
}  // namespace

// ---- DramaDialogBase --------------------------------------------------------------------------------

DramaDialogBase::DramaDialogBase(const std::string& name, const std::string& symbol) : VFlashLayer(name) {
  setVisible(false);
  // A line says "tap to go on": a press anywhere on the stage dismisses it, and none reaches the screen
  // under the drama (its art alone covers only the panel, the bars or the text).
  graphics().beginFill(0x000000, 0);
  graphics().drawRect(0, 0, kStageWidth, kStageHeight);
  graphics().endFill();
  // If the symbol is missing or is no container, _ui stays null, field() gives null and the views
  // skip those parts. Clicks still work, because the clear rectangle belongs to this layer and not
  // to the symbol.
  _ui = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(makeLoadedSymbol(symbol, kDramaLibrary, name));
  if (_ui) addChild(_ui);
  _contentTxt = field("contentTxt");
  listenClicks(true);
}

// _onClick is bound to this object, so it must come off the dispatcher even if onDispose never
// ran.
DramaDialogBase::~DramaDialogBase() { listenClicks(false); }

void DramaDialogBase::show() { setVisible(true); }

void DramaDialogBase::hide() { setVisible(false); }

// _listening keeps at most one registration and makes repeated calls do nothing, so onClick, hide,
// onDispose and the destructor can each switch clicks off without knowing who did it first.
void DramaDialogBase::listenClicks(bool on) {
  if (on == _listening) return;
  _listening = on;
  if (on)
    addEventListener(fl::MouseEvent::CLICK, _onClick);
  else
    removeEventListener(fl::MouseEvent::CLICK, _onClick);
}

void DramaDialogBase::onDispose() { listenClicks(false); }

// Null when the symbol, its "titleMC" or the field itself is missing, so callers test the result
// before use.
std::shared_ptr<fl::TextField> DramaDialogBase::field(const std::string& name, bool inTitle) const {
  if (!_ui) return nullptr;
  std::shared_ptr<fl::DisplayObjectContainer> holder = _ui;
  if (inTitle) holder = _ui->getChild<fl::DisplayObjectContainer>("titleMC");
  auto tf = holder ? holder->getChild<fl::TextField>(name) : nullptr;
  if (tf) CFontUtils::setEmbeddedFonts(tf);
  return tf;
}

// A line that is no object and a key that is absent or null both give an empty string. Other
// values become text, so ids can be compared with literals such as "503".
std::string DramaDialogBase::textOf(const rt::Value& info, const char* key) {
  rt::Value v = info.isObject() ? info.get(key) : rt::Value();
  return v.isNullish() ? std::string() : v.toString();
}

void DramaDialogBase::sendNext() { CEventBus::sharedBus()->dispatchEventWith(DramaEvents::DIALOG_NEXT); }

// ---- DramaBackground --------------------------------------------------------------------------------

void DramaBackground::set(VFlashLayer& owner, const std::string& bg) {
  if (bg.empty()) return;
  if (!FPathUtils::isValidKey(CApplicationConfig::o()->RESOURCE_PATH_MEDIA + bg)) {
    CToolLog::o()->warn("drama: refused background name \"" + bg + "\"");
    return;
  }
  // The search starts at index 1 and looks for a substring, not an extension: "bg/a.atf" and
  // "bg/atf_1.png" go to the GPU side, while "atf/a.png" matches only at index 0 and becomes an
  // ordinary picture.
  if (bg.find("atf", 1) != std::string::npos) {
    // At most one GPU picture is held, so the earlier one is disposed before its pointer is
    // replaced.
    hideGpu();
    _bgStarling = std::make_shared<VUXImageLoader>();
    _bgStarling->setImageSource(bg);
    if (auto scene = VUXDirector::o()->currentStarlingScene()) scene->aboveLayer()->addChild(_bgStarling);
    return;
  }
  auto picture = std::make_shared<HeadImageLoader>(kStageWidth, kStageHeight);
  picture->setImageSource(bg);
  owner.addChildAt(picture, 0);
}

void DramaBackground::hideGpu() {
  if (!_bgStarling) return;
  // The member is emptied before the disposal, so a nested or later call finds nothing left to
  // dispose.
  auto bg = std::move(_bgStarling);
  _bgStarling = nullptr;
  // removeFromParent(true) detaches and disposes in one step; a picture made while no GPU scene
  // was running has no parent and is disposed directly.
  if (bg->parent())
    bg->removeFromParent(true);
  else
    bg->dispose();
}

// ---- DramaDialogView1: the title card ---------------------------------------------------------------

DramaDialogView1::DramaDialogView1() : DramaDialogBase("DramaDialogView1", SYMBOL) {
  listenClicks(false);  // clicks are heard once the first card has faded in
  if (_ui) {
    _titleMC = _ui->getChild<fl::DisplayObjectContainer>("titleMC");
    _topBar = _ui->getChildByName("topBar");
    _bottomBar = _ui->getChildByName("bottomBar");
  }
  _speakerNameTxt = field("speakNameTxt", true);
}

// While _hasTween is false the card gets the entrance: bars start off the stage, texts start
// transparent, and clicks wait for the text to fade in. Once finishHide has set _hasTween, later
// cards skip all that and hear clicks at once.
void DramaDialogView1::setInfo(const rt::Value& info) {
  _data = info;
  _hiding = false;
  _tid.cancel();
  if (!_hasTween) {
    // A second setInfo before the first card is dismissed restarts the entrance; tweens left over
    // from the first call would otherwise move the same objects.
    killTweens();
    if (_topBar) _topBar->setY(-63);
    // At 640 the bar lies just below the stage; the tween to 560 brings 80 units of it into view.
    if (_bottomBar) _bottomBar->setY(640);
    for (const auto& tf : {_contentTxt, _speakerNameTxt})
      if (tf) tf->setAlpha(0);
    // The delayed call and the tweens can outlast the view, so their callbacks hold it weakly and
    // do nothing once it is gone.
    std::weak_ptr<DramaDialogView1> weak = std::static_pointer_cast<DramaDialogView1>(self());
    _delay = tw::TweenLite::delayedCall(0.1, [weak] {
      auto me = weak.lock();
      if (!me) return;
      me->_delay = nullptr;
      if (me->_topBar) me->_topTween = tw::TweenLite::to(me->_topBar, 0.5, tw::Vars{{"y", 0}});
      if (me->_bottomBar) me->_bottomTween = tw::TweenLite::to(me->_bottomBar, 0.5, tw::Vars{{"y", 560}});
      if (me->_speakerNameTxt)
        me->_speakerFade =
            tw::TweenLite::to(me->_speakerNameTxt, 1, tw::Vars{{"alpha", 1}}.setEase(&tw::Sine::easeIn));
      // Runs when the text fade ends, about 1.1 s after setInfo (0.1 s delay plus 1 s fade).
      // Without a text field it runs right after the delay, so the card can still be dismissed.
      auto heard = [weak] {
        if (auto view = weak.lock()) {
          view->_contentFade = nullptr;
          // If hide() has begun in the meantime, clicks must stay off.
          if (!view->_hiding) view->listenClicks(true);
        }
      };
      if (me->_contentTxt)
        me->_contentFade =
            tw::TweenLite::to(me->_contentTxt, 1, tw::Vars{{"alpha", 1}}.setEase(&tw::Sine::easeIn).setOnComplete(heard));
      else
        heard();
    });
  } else {
    for (const auto& tf : {_contentTxt, _speakerNameTxt})
      if (tf) tf->setAlpha(1);
    // A later card is dismissed by a click too (without one it would wait for ever).
    listenClicks(true);
  }
  if (_speakerNameTxt) _speakerNameTxt->setText(textOf(info, "speakername"));
  if (_contentTxt) _contentTxt->setText(dramaLineBreaks(textOf(info, "text")));
  // This line goes on by itself: the timer calls hide() unless a click or a new line cancels it
  // first.
  if (textOf(info, "id") == "503") {
    std::weak_ptr<DramaDialogView1> weak = std::static_pointer_cast<DramaDialogView1>(self());
    _tid = rt::TimerHandle::timeout(rt::Loop::Callback([weak] {
                                      if (auto me = weak.lock()) me->hide();
                                    }),
                                    5000);
  }
}

// Jumps to the end of the entrance. Killed tweens leave their targets wherever they were, so bars
// and texts get the values the tweens were heading for before hide() runs.
void DramaDialogView1::onClick(rt::Event&) {
  listenClicks(false);
  killTweens();
  if (_topBar) _topBar->setY(0);
  if (_bottomBar) _bottomBar->setY(560);
  for (const auto& tf : {_contentTxt, _speakerNameTxt})
    if (tf) tf->setAlpha(1);
  _tid.cancel();
  hide();
}

// Reached from a click or from the timer. _hiding lets only the first call through until setInfo
// clears it, so a line sends DIALOG_NEXT once.
void DramaDialogView1::hide() {
  if (_hiding) return;
  _hiding = true;
  listenClicks(false);
  _tid.cancel();
  if (_contentTxt) _contentTxt->setVisible(false);
  const std::string id = textOf(_data, "id");
  const bool fixedTitle = id == "503" || id == "504" || id == "505" || id == "506";
  // The title moves only on the first dismissal, and not for ids 503 to 506; otherwise the line
  // ends at once. When it does move, DIALOG_NEXT waits for the 0.5 s tween.
  if (_hasTween || fixedTitle || !_titleMC) {
    finishHide();
    return;
  }
  std::weak_ptr<DramaDialogView1> weak = std::static_pointer_cast<DramaDialogView1>(self());
  _titleMove = tw::TweenLite::to(_titleMC, 0.5,
                                 tw::Vars{{"x", 480}, {"y", 31}, {"scaleX", 0.71}, {"scaleY", 0.71}}.setOnComplete([weak] {
                                   if (auto me = weak.lock()) {
                                     me->_titleMove = nullptr;
                                     me->finishHide();
                                   }
                                 }));
}

// sendNext comes last because the player may put the next line into this same view during the
// dispatch: setInfo must already see _hasTween set, and a later setVisible(false) would hide the
// new line.
void DramaDialogView1::finishHide() {
  _hasTween = true;
  setVisible(false);
  sendNext();
}

void DramaDialogView1::killTweens() {
  // Looping over pointers to the members clears the handles themselves instead of copies.
  for (auto* t : {&_delay, &_topTween, &_bottomTween, &_contentFade, &_speakerFade, &_titleMove}) killTween(*t);
}

void DramaDialogView1::onDispose() {
  DramaDialogBase::onDispose();
  killTweens();
  _tid.cancel();
}

// ---- DramaDialogView2: a speaker with a head picture ------------------------------------------------

DramaDialogView2::DramaDialogView2(const std::string& className)
    : DramaDialogBase("DramaDialogView2", className), _className(className) {
  // These two classes have the head on the left, mirrored; any other name, such as DramaType3 or
  // DramaType10, puts it on the right.
  _left = className == "vux.game.view.drama.DramaType2" || className == "vux.game.view.drama.DramaType9";
  _speakNameTxt = field("speakerNameTxt");
  _title = field("title", true);
  // A picture arriving after the view was disposed places nothing.
  auto alive = _alive;
  // The callback holds a raw this and its own share of the _alive flag. The flag can therefore be
  // read after the view is gone, and false keeps this from being touched.
  _headPic = std::make_shared<DramaHeadLoader>([this, alive] {
    if (*alive) placeHead();
  });
  addChild(_headPic);
}

void DramaDialogView2::placeHead() {
  ++_headPlacements;
  // An earlier left placement leaves the scale at -1, so it goes back to 1 before the picture is
  // measured.
  _headPic->setScaleX(1);
  const double w = _headPic->width(), h = _headPic->height();
  // A 300 x 400 picture gets y = 504 - 400 = 104; on the right side its x is 960 - 300 = 660.
  _headPic->setY(kHeadBaseline - h);
  if (_left) {
    _headPic->setScaleX(-1);
    // A mirrored picture extends to the left of its x, so x = w makes it cover 0 to w.
    _headPic->setX(w);
  } else {
    _headPic->setX(kStageWidth - w);
  }
}

void DramaDialogView2::setInfo(const rt::Value& info) {
  _data = info;
  _nextd = false;
  if (_title) _title->setText(textOf(info, "title"));
  if (_speakNameTxt) _speakNameTxt->setText(textOf(info, "speakername"));
  if (_contentTxt) CFontUtils::setEmbeddedFontsForHtmlTxt(_contentTxt, rt::Value(textOf(info, "text")));
  // For a cached picture placeHead runs inside this call; for the name already set it does not
  // run, and the earlier placement stays.
  _headPic->setImageSource(textOf(info, "headpic"));
  _bg.set(*this, textOf(info, "bg"));
}

// Hides without advancing the dialogue, which lets the player call it when the drama ends; next()
// is the way to advance.
void DramaDialogView2::hide() {
  DramaDialogBase::hide();
  _bg.hideGpu();
}

// _nextd is set before the event goes out, because setInfo may clear it for a new line during that
// very dispatch; setting it afterwards would block the new line's click.
void DramaDialogView2::next() {
  if (_nextd) return;
  _nextd = true;
  hide();
  sendNext();
}

void DramaDialogView2::onClick(rt::Event&) { next(); }

DramaDialogView2::~DramaDialogView2() { *_alive = false; }

void DramaDialogView2::onDispose() {
  DramaDialogBase::onDispose();
  *_alive = false;
  // A view disposed while its line is up has not been through hide(), so the GPU picture is taken
  // away here as well.
  _bg.hideGpu();
}

// ---- DramaDialogView3: plain text -------------------------------------------------------------------

DramaDialogView3::DramaDialogView3() : DramaDialogBase("DramaDialogView3", SYMBOL) {}

void DramaDialogView3::setInfo(const rt::Value& info) {
  _data = info;
  if (_contentTxt) _contentTxt->setText(textOf(info, "text"));
}

// Here hide() itself advances the dialogue, unlike in views 2, 4 and 5, so calling it just to
// conceal the view would also move the player on.
void DramaDialogView3::hide() {
  DramaDialogBase::hide();
  sendNext();
}

void DramaDialogView3::onClick(rt::Event&) { hide(); }

// ---- DramaDialogView4: title, text and background ---------------------------------------------------

DramaDialogView4::DramaDialogView4() : DramaDialogBase("DramaDialogView4", SYMBOL) { _title = field("title", true); }

void DramaDialogView4::setInfo(const rt::Value& info) {
  _data = info;
  _nextd = false;
  if (_title) _title->setText(textOf(info, "title"));
  if (_contentTxt) _contentTxt->setText(textOf(info, "text"));
  _bg.set(*this, textOf(info, "bg"));
}

void DramaDialogView4::hide() {
  DramaDialogBase::hide();
  // The GPU picture is a child of the scene's layer, not of this view, so hiding the view alone
  // would leave it on screen.
  _bg.hideGpu();
}

void DramaDialogView4::next() {
  if (_nextd) return;
  _nextd = true;
  hide();
  sendNext();
}

void DramaDialogView4::onClick(rt::Event&) { next(); }

void DramaDialogView4::onDispose() {
  DramaDialogBase::onDispose();
  _bg.hideGpu();
}

// ---- DramaDialogView5: plain text, second style -----------------------------------------------------

DramaDialogView5::DramaDialogView5() : DramaDialogBase("DramaDialogView5", SYMBOL) {}

void DramaDialogView5::setInfo(const rt::Value& info) {
  _data = info;
  _nextd = false;
  if (_contentTxt) _contentTxt->setText(textOf(info, "text"));
}

// Keeps the same order as view 2: flag, hide, then event. hide() is the base's and only clears the
// visibility.
void DramaDialogView5::next() {
  if (_nextd) return;
  _nextd = true;
  hide();
  sendNext();
}

void DramaDialogView5::onClick(rt::Event&) { next(); }
