/*
 * Drives the new player's opening through a chain of asynchronous steps: two class loads, the
 * movie, the mascot's drama, the story brief and at last the change of state. The entry number
 * made in onEnter travels along the chain, and each late step checks it with current() before it
 * acts, so leaving or entering again cuts the old chain off. pig_speak is where the paths with and
 * without a movie meet. The brief can end by running out or by skip, and _briefDone lets the first
 * of the two win.
 */
#include "guide/CModuleFirstGuide.h"

#include "assets/CClass.h"
#include "assets/CImageUtils.h"
#include "assets/JsonManager.h"
#include "data/GuideService.h"
#include "extensions/UmengameManager.h"
#include "fl/Bitmap.h"
#include "fl/Display.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "kernel/CEngine.h"
#include "kernel/CEventConsts.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolAsync.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "guide/GuideManager.h"
#include "ui/CToolMovieClip.h"
#include "ui/VFlashRootNode.h"

namespace {
constexpr int kHeroIntroFrame = 420, kMascotFrame = 480;
constexpr double kFastFrameRate = 45, kFrameRate = 30;
constexpr const char* kGuide = "guide0";
constexpr const char* kMascotDrama = "494";
constexpr const char* kGuideLibrary = "guide.swf";

// Turns the arguments of a class load into an instance. No arguments, no class or an instance of
// another type all give null, so callers need just one test for a failed load.
template <class T = fl::DisplayObject>
std::shared_ptr<T> made(const rt::ValueList& args) {
  auto cls = args.empty() ? nullptr : args[0].as<fl::SymbolClass>();
  return cls ? std::dynamic_pointer_cast<T>(cls->create()) : nullptr;
}
}  // namespace

// The value may be anything truthy, but comic has to be a real boolean false. {eye_open: 1, comic:
// false} switches eye_open on; with comic 0 or missing it stays off.
bool CModuleFirstGuide::isOn(const std::string& key) {
  rt::Value table = JsonManager::o()->getJson("xdataDic");
  if (!table.isObject()) return false;
  rt::Value comic = table.get("comic");
  return table.get(key).truthy() && comic.isBool() && !comic.asBool();
}

void CModuleFirstGuide::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // A movie left from an entry that never exited is taken down before the new one starts.
  removeMovie();
  _entered = true;
  _briefDone = false;
  _eyeOpen = isOn("eye_open");
  _pigSpeak = isOn("pig_speak");
  newEntry();
  // The number is read after newEntry, so it belongs to this entry; the steps below carry it
  // along.
  loadGameOpenMCAndPlay(entryNumber());
}

void CModuleFirstGuide::loadGameOpenMCAndPlay(unsigned entry) {
  std::weak_ptr<CModuleFirstGuide> me = std::static_pointer_cast<CModuleFirstGuide>(shared_from_this());
  // The loads run one after the other. A failed background arrives as null and does not stop the
  // movie from being loaded.
  CClass::getClassAsync(DAY_BG, DAY_BG_LIBRARY, nullptr, [me, entry](const rt::ValueList& args) {
    auto self = me.lock();
    if (!self || !self->current(entry)) return;
    auto dayBg = made(args);
    CClass::getClassAsync(MOVIE, MOVIE_LIBRARY, nullptr, [me, entry, dayBg](const rt::ValueList& movieArgs) {
      if (auto self = me.lock(); self && self->current(entry))
        self->movieClassesArrived(entry, dayBg, made<fl::MovieClip>(movieArgs));
    });
  });
}

void CModuleFirstGuide::movieClassesArrived(unsigned entry, const std::shared_ptr<fl::DisplayObject>& dayBg,
                                            const std::shared_ptr<fl::MovieClip>& movie) {
  CSoundManager::getInstance()->stopSound(true, 13);
  if (!movie) {
    CToolLog::o()->error(std::string("CModuleFirstGuide: no opening movie ") + MOVIE + " in " + MOVIE_LIBRARY +
                         "; the opening goes on without it");
    pig_speak(entry);
    return;
  }
  _openMC = movie;
  auto background = _openMC->getChild<fl::DisplayObjectContainer>("background");
  // The snapshot is taken from a Sprite, so a background of another display type counts as
  // missing. The movie then plays without it.
  auto daySprite = std::dynamic_pointer_cast<fl::Sprite>(dayBg);
  if (background && daySprite)
    background->addChild(CImageUtils::CreateSnapShot(daySprite));
  else
    CToolLog::o()->warn("CModuleFirstGuide: the movie shows no day background");
  VFlashRootNode::o()->aboveLayer()->addChild(_openMC);
  if (!_eyeOpen) {
    _openMC->gotoAndStop(kMascotFrame);
    pig_speak(entry);
    return;
  }
  _openMC->gotoAndPlay(1);
  // The rate is set on the main stage, not on this movie alone, so it must be put back. At 45
  // frames a second frame 420 comes after about 9.3 seconds instead of 14; the 60 frames from
  // there to the mascot take 2 seconds at 30.
  fl::Stage::main()->setFrameRate(kFastFrameRate);
  // Tells onExit that the stage still runs at the fast rate. It is cleared when frame 420 is
  // reached.
  _fast = true;
  std::weak_ptr<CModuleFirstGuide> me = std::static_pointer_cast<CModuleFirstGuide>(shared_from_this());
  CToolMovieClip::o()->playToFrame(_openMC, kHeroIntroFrame, false, [me, entry] {
    auto self = me.lock();
    if (!self || !self->current(entry)) return;
    fl::Stage::main()->setFrameRate(kFrameRate);
    self->_fast = false;
    UmengameManager::Event(rt::Value("EVENT_REG_HEROINTRO"));
    CSoundManager::getInstance()->LoadAndPlayBackgroundMusic(false);
  });
  CToolMovieClip::o()->playToFrame(_openMC, kMascotFrame, true, [me, entry] {
    if (auto self = me.lock(); self && self->current(entry)) self->pig_speak(entry);
  });
}

// Reached with or without a movie. With the switch off, the movie goes and the brief follows at
// once.
void CModuleFirstGuide::pig_speak(unsigned entry) {
  if (!_pigSpeak) {
    removeMovie();
    showStoryBrief(entry);
    return;
  }
  UmengameManager::Event(rt::Value("EVENT_REG_PIGSTORY"));
  std::weak_ptr<CModuleFirstGuide> me = std::static_pointer_cast<CModuleFirstGuide>(shared_from_this());
  auto ended = rt::Value::function([me, entry](const rt::ValueList&) {
    auto self = me.lock();
    if (!self || !self->current(entry)) return rt::Value();
    // The last part plays only when the movie ran from its start. A movie that stood still, or
    // that was never made, goes straight to the brief.
    if (self->_eyeOpen && self->_openMC) {
      // Goes on from frame 481, one past the frame where the mascot came in.
      self->_openMC->gotoAndPlay(kMascotFrame + 1);
      CToolMovieClip::o()->playToEnd(self->_openMC, [me, entry] {
        auto self = me.lock();
        if (!self || !self->current(entry)) return;
        self->removeMovie();
        self->showStoryBrief(entry);
        UmengameManager::Event(rt::Value("EVENT_TUTORIAL_ANIMATION"));
      });
    } else {
      self->removeMovie();
      self->showStoryBrief(entry);
    }
    return rt::Value();
  });
  CEngine::enterModule(CModules::DRAMA, rt::Value::object({{"dramaID", kMascotDrama}, {"callback", ended}}));
}

void CModuleFirstGuide::removeMovie() {
  if (!_openMC) return;
  // The member is emptied first, so openMC() already gives null while the clip is stopped and
  // detached, and a nested call does nothing.
  auto movie = std::move(_openMC);
  _openMC = nullptr;
  movie->stop();
  if (auto parent = movie->parent()) parent->removeChild(movie);
}

void CModuleFirstGuide::showStoryBrief(unsigned entry) {
  UmengameManager::Event(rt::Value("EVENT_BEGIN_QIANYAN"));
  GuideManager* guides = GuideManager::inst();
  // An existing button is kept, so the click listener is not added twice. If the symbol is
  // missing, the brief runs without a way to skip.
  if (!_skipBtn) {
    auto cls = CClass::getClassDirect(SKIP_BUTTON, kGuideLibrary);
    _skipBtn = cls ? cls->create() : nullptr;
    if (_skipBtn) {
      _skipBtn->setX(439);
      _skipBtn->setY(480.6);
      VFlashRootNode::o()->aboveLayer()->addChild(_skipBtn);
      _skipBtn->addEventListener(fl::MouseEvent::CLICK, _onSkip);
    } else {
      CToolLog::o()->error(std::string("CModuleFirstGuide: no skip button ") + SKIP_BUTTON);
    }
  }
  auto* lang = CToolLanguage::o();
  const std::string text = lang->getLanguageString("DRAMA_022") + "\n" + lang->getLanguageString("DRAMA_022b") + "\n" +
                           lang->getLanguageString("DRAMA_023") + "\n" + lang->getLanguageString("DRAMA_023b");
  std::weak_ptr<CModuleFirstGuide> me = std::static_pointer_cast<CModuleFirstGuide>(shared_from_this());
  // The tasks run in order, each going on when it calls done: first the introduction, then the
  // recording of the guide step, and last the change of state.
  CToolAsync::series(
      std::vector<CToolAsync::Task>{
          [guides, text](CToolAsync::Done done) { guides->showIntroduce(text, [done] { done({}); }, true); },
          [me, entry](CToolAsync::Done done) {
            auto self = me.lock();
            // Returning without calling done leaves the series unfinished, so its final step never
            // runs. That is how an introduction ending after a skip is kept from recording the
            // step and changing the state again.
            if (!self || !self->current(entry) || self->_briefDone) return;
            self->_briefDone = true;
            GuideService::inst()->nextGuide(kGuide, [done] { done({}); });
          }},
      [me, entry](const CToolAsync::Args&) {
        if (auto self = me.lock(); self && self->current(entry)) self->enterGameState();
      });
}

void CModuleFirstGuide::skipStoryBrief(rt::Event&) {
  CSoundManager::getInstance()->playClickSound();
  if (!_entered || _briefDone) return;
  // Set before the guide step is recorded, so a second click or the introduction's end in the
  // meantime does nothing. The click sound still plays for an ignored click.
  _briefDone = true;
  std::weak_ptr<CModuleFirstGuide> me = std::static_pointer_cast<CModuleFirstGuide>(shared_from_this());
  const unsigned entry = entryNumber();
  GuideService::inst()->nextGuide(kGuide, [me, entry] {
    // Stands before the entry check, so the introduction is stopped even if the module was left
    // while the step was being recorded.
    GuideManager::inst()->stopIntroduce();
    if (auto self = me.lock(); self && self->current(entry)) self->enterGameState();
  });
}

void CModuleFirstGuide::enterGameState() { CEngine::changeState(CModules::STATE_GAMEING); }

// Has no guard of its own: each step tests whether there is something to undo, so it also works
// when the exit comes before the movie or the button was made.
void CModuleFirstGuide::onExit(const rt::Value& params) {
  if (_skipBtn) {
    _skipBtn->removeEventListener(fl::MouseEvent::CLICK, _onSkip);
    if (auto parent = _skipBtn->parent()) parent->removeChild(_skipBtn);
    _skipBtn = nullptr;
  }
  removeMovie();
  // Left while the movie ran fast: the game goes on at its own rate.
  if (_fast) fl::Stage::main()->setFrameRate(kFrameRate);
  _fast = false;
  _entered = false;
  // Together with the cleared _entered this makes current() false for the steps still pending.
  newEntry();
  CModuleBase::onExit(params);
}
