/*
 * Fills one difficulty entry from its data record and turns a press into a server request, whose
 * reply either reports a refusal or enters the battle. The constructor only adopts the art and
 * stores the record; children are looked up and listeners attached at initialization. The request
 * is a function value holding three numbers and no pointer to the entry, so a reply can be handled
 * after the entry is gone. The battle receives the same function with the retry flag set, and that
 * flag only changes what a refusal does.
 */
#include "story/DifficultyLevelItem.h"

#include "assets/CFontUtils.h"
#include "common/MessageBox.h"
#include "common/NoMoneyDialog.h"
#include "data/GuideService.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"
#include "guide/GuideManager.h"
#include "services/StoryEvent.h"
#include "story/StoryData.h"
#include "ui/CInteractiveObjUtils.h"

namespace {

// Key of a story row: chapter 3, level 5, difficulty 2 gives "3_5_2". The battle's level string
// uses dashes instead, so the two are not interchangeable.
std::string stageRowId(int chapter, int level, int difficulty) {
  return std::to_string(chapter) + "_" + std::to_string(level) + "_" + std::to_string(difficulty);
}

// A refused fight-again leaves the player on the chapter map: it plays what the last win opened.
void backToMapAfterRefusedRetry(bool isRetry) {
  if (isRetry) CEventBus::sharedBus()->dispatchEventWith(StoryEvent::BACK_TO_MAP);
}

void onChallengeReply(int chapter, int level, int difficulty, bool isRetry, const rt::Value& retry,
                      const rt::Value& reply) {
  // Lowered before any branch, so none of the early returns can leave the wait overlay up.
  CEngine::exitModule(story::OVERLAY);
  // A reply that is not an object is treated as code 500 and takes the general refusal path; an
  // errcode of 0 counts as success.
  rt::Value code = reply.isObject() ? reply.get("errcode") : rt::Value(500);
  if (code.truthy()) {
    // Returns on its own, so a lack of energy shows neither the failure text nor sends the
    // loading-fail event.
    if (story::cellInt(code) == DifficultyLevelItem::NO_ENERGY) {
      CToolLog::o()->warn("DifficultyLevelItem: the challenge was refused for want of energy");
      NoMoneyDialog::popNoEnergyDialog();
      backToMapAfterRefusedRetry(isRetry);
      return;
    }
    CToolLog::o()->warn("DifficultyLevelItem: the challenge was refused: " + rt::JSON::stringify(reply));
    // The server's text, else the general failure text (the connection-failure text when
    // nothing came back): a refused challenge never passes in silence.
    MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)), nullptr, false);
    CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KEvent_Battle_Loading_Fail, false);
    backToMapAfterRefusedRetry(isRetry);
    return;
  }
  // Reached on success only: after a refusal the guide picture and the guide lock stay as they
  // were. The picture may exist without being on display, hence the parent test.
  auto guide5 = GuideManager::inst()->getGuideAsset("guide5");
  if (guide5 && guide5->parent()) guide5->parent()->removeChild(guide5);
  GuideManager::inst()->unlock();
  CEngine::exitModule(CModules::STORY_HARD_CHOOSE);
  // Stays empty when there is no story data or the lookup throws; the battle is entered all the
  // same.
  std::string bgid;
  if (auto data = story::storyData()) {
    try {
      bgid = data->getBgid(chapter, level, difficulty);
    } catch (const std::exception& e) {
      CToolLog::o()->warn(std::string("DifficultyLevelItem: no background for the battle: ") + e.what());
    }
  }
  CEngine::enterModule("CModuleBattle",
                       rt::Value::object({{"level", std::to_string(chapter) + "-" + std::to_string(level) + "-" +
                                                        std::to_string(difficulty)},
                                          {"battleType", 1},
                                          {"onRetry", retry},
                                          {"bgid", bgid}}));
}

}  // namespace

// Data that is not an object becomes an empty one, so the later reads of its fields have an object
// to work on.
DifficultyLevelItem::DifficultyLevelItem(std::shared_ptr<fl::MovieClip> ui, rt::Value data)
    : VFlashNode("DifficultyLevelItem"), _ui(std::move(ui)), _data(data.isObject() ? data : rt::Value::object()) {
  if (_ui) addChild(_ui);
}

// initUI goes first because initListeners attaches to the children it finds.
void DifficultyLevelItem::onInitialize() {
  initUI();
  initListeners();
}

void DifficultyLevelItem::initUI() {
  _main = _ui ? _ui->getChild<fl::MovieClip>("main") : nullptr;
  if (!_main) {
    CToolLog::o()->error("DifficultyLevelItem: the entry art has no main clip");
    return;
  }
  _challengeBtn = _main->getChild<fl::InteractiveObject>("challengeBtn");
  _boxMC = _main->getChild<fl::MovieClip>("boxMC");
  _descTxt = _main->getChild<fl::TextField>("descTxt");
  const int chapter = story::cellInt(_data.get("chapter"));
  const int level = story::cellInt(_data.get("level"));
  const int difficulty = story::cellInt(_data.get("difficulty"));
  auto data = story::storyData();
  if (_boxMC) {
    int frame = 1;
    // With nowPass 1, difficulty 2 shows its row's box frame (1 < 2) and difficulty 1 shows frame
    // 1. If the row lookup throws, the assignment does not happen and frame 1 stays.
    if (story::cellInt(_data.get("nowPass")) < difficulty && data) {
      try {
        frame = story::cellInt(data->getConfig(stageRowId(chapter, level, difficulty)).get("box"));
      } catch (const std::exception& e) {
        CToolLog::o()->warn(std::string("DifficultyLevelItem: ") + e.what());
      }
    }
    _boxMC->gotoAndStop(frame);
  }
  if (_descTxt) {
    CFontUtils::setEmbeddedFonts(_descTxt);
    std::string cond;
    if (data) {
      try {
        cond = data->getBarrierCond(chapter, level, difficulty);
      } catch (const std::exception& e) {
        CToolLog::o()->warn(std::string("DifficultyLevelItem: ") + e.what());
      }
    }
    // Also set when the condition is empty, which clears any text the art came with.
    _descTxt->setText(cond);
  }
  // isPassed decides whether the entry can be played; whether this difficulty has been won is read
  // from nowPass above.
  CInteractiveObjUtils::setGreyAndDisable(_main, _data.get("isPassed").truthy());
}

void DifficultyLevelItem::initListeners() {
  // The weak binding keeps the listener from holding the entry alive. shared_from_this needs an
  // owning shared_ptr, so this cannot move into the constructor.
  std::weak_ptr<DifficultyLevelItem> me = std::static_pointer_cast<DifficultyLevelItem>(shared_from_this());
  _onChallenge = rt::EventListener::bindWeak(me, &DifficultyLevelItem::onChallenge);
  if (_challengeBtn) _challengeBtn->addEventListener(fl::MouseEvent::CLICK, _onChallenge);
  if (_main) _main->addEventListener(fl::MouseEvent::CLICK, _onChallenge);
}

void DifficultyLevelItem::onDispose() {
  if (_challengeBtn) _challengeBtn->removeEventListener(fl::MouseEvent::CLICK, _onChallenge);
  if (_main) _main->removeEventListener(fl::MouseEvent::CLICK, _onChallenge);
}

// Captures by value, so each call sends the same three values again. The overlay raised here is
// lowered in onChallengeReply. The retry function is built only when a reply arrives, and with
// isRetry true, so a retry of a retry is still marked as one.
rt::Value DifficultyLevelItem::requestFunction(int chapter, int level, int difficulty, bool isRetry) {
  return rt::Value::function([chapter, level, difficulty, isRetry](const rt::ValueList&) {
    CEngine::enterModule(story::OVERLAY);
    CRemoteCall::o()->request(
        CHALLENGE_ROUTE,
        rt::Value::object({{"chapterId", chapter}, {"levelId", level}, {"hardType", difficulty}}),
        CRemoteCall::Action([chapter, level, difficulty, isRetry](const rt::Value& reply) {
          // The battle's retry: a request function of the same three values.
          onChallengeReply(chapter, level, difficulty, isRetry, requestFunction(chapter, level, difficulty, true),
                           reply);
        }));
    return rt::Value();
  });
}

void DifficultyLevelItem::onChallenge(rt::Event& e) {
  // The button lies inside _main and both carry this listener; without the stop, a click on the
  // button would bubble up and send a second request.
  e.stopPropagation();
  rt::Value request = requestFunction(story::cellInt(_data.get("chapter")), story::cellInt(_data.get("level")),
                                      story::cellInt(_data.get("difficulty")));
  request.call({});
}

void DifficultyLevelItem::overGuide3_2() {
  UmengameManager::Event("EVENT_BEGIN_YIGUAN_NANDU");
  // Hiding the hand is left to the callback, so it waits for the guide service's answer.
  GuideService::inst()->nextGuide("guide3", [] { GuideManager::inst()->hideAutoPoint(); });
}
