/*
 * Shows one stage's number, stars, boss mark and head picture from a record, and leads a tap to
 * the difficulty chooser. update stores the record that the tap later reads, so a tap acts on the
 * latest update. On a first visit control passes from onBGClick through the drama to overDrama,
 * which tells the server, and then to chooseHard; a visited stage goes to chooseHard directly.
 * Callbacks that may run late hold the node weakly and also test _disposed, because a disposed
 * node can still be referenced elsewhere.
 */
#include "story/LevelItem.h"

#include "assets/CFontUtils.h"
#include "common/HeadImageLoader.h"
#include "common/MessageBox.h"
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
#include "guide/DramasHelper.h"
#include "guide/GuideManager.h"
#include "story/CModuleWorldMapChapter.h"
#include "story/StoryData.h"
#include "story/WorldMapChapterView.h"
#include "tw/TweenLite.h"
#include "ui/UtilsCToolMovieClip.h"

// The children are looked up here, so update can fill the node before it is initialized. The click
// listener waits for onInitialize, as it needs a weak pointer to the node.
LevelItem::LevelItem(std::shared_ptr<fl::MovieClip> ui) : VFlashNode("LevelItem"), _ui(std::move(ui)) {
  if (_ui) addChild(_ui);
  initUI();
}

void LevelItem::initUI() {
  if (!_ui) return;
  _levelNum = _ui->getChild<fl::TextField>("levelNum");
  _flagMC = _ui->getChild<fl::DisplayObjectContainer>("flagMC");
  for (int i = 0; i < 3; ++i) _starArr[i] = _ui->getChild<fl::MovieClip>("star" + std::to_string(i + 1));
  if (_levelNum) CFontUtils::setEmbeddedFonts(_levelNum);
  if (auto boss = _ui->getChildByName("bossFlag")) boss->setVisible(false);
  for (const auto& s : _starArr)
    if (s) s->setVisible(false);
}

void LevelItem::onInitialize() {
  std::weak_ptr<LevelItem> me = std::static_pointer_cast<LevelItem>(self());
  _onClick = rt::EventListener::bindWeak(me, &LevelItem::onBGClick);
  addEventListener(fl::MouseEvent::CLICK, _onClick);
}

void LevelItem::onDispose() {
  // The delayed call in playStarMovie is not given the star as its target, so killing the star's
  // tweens is not relied on to stop it; this flag makes it return without playing.
  _disposed = true;
  removeEventListener(fl::MouseEvent::CLICK, _onClick);
  for (const auto& s : _starArr)
    if (s) tw::TweenLite::killTweensOf(s.get());
}

// isBossLevel(v) only stores the value; the mark follows at the next show or update.
void LevelItem::setBossFlag() {
  if (auto boss = _ui ? _ui->getChildByName("bossFlag") : nullptr) boss->setVisible(_isBossLevel);
}

void LevelItem::show() {
  setVisible(true);
  setBossFlag();
  addListener();
}

void LevelItem::hide() {
  setVisible(false);
  removeListener();
}

// Switches mouse input only. The click listener itself stays attached from onInitialize to
// onDispose.
void LevelItem::addListener() {
  setMouseChildren(true);
  setMouseEnabled(true);
}

void LevelItem::removeListener() {
  setMouseChildren(false);
  setMouseEnabled(false);
}

// cb is used only with anim: it runs when the newest star's movie ends, or at once when there is
// no star to animate. If the node is disposed during the animation, cb is dropped.
void LevelItem::update(const rt::Value& data, bool anim, std::function<void()> cb) {
  _data = data;
  int chapter = story::cellInt(data.get("mapStageId"));
  int stage = story::cellInt(data.get("stageLevelId"));
  if (_levelNum) _levelNum->setText(std::to_string(chapter) + "-" + std::to_string(stage));
  int stars = story::cellInt(data.get("passHardType"));
  if (stars > 0) {
    // With 2 stars, star1 is full (frame 15), star2 plays its movie or is set full, and star3 is
    // shown empty (frame 1).
    for (int i = 1; i <= 3; ++i) {
      auto s = _starArr[i - 1];
      if (!s) continue;
      s->setVisible(true);
      if (i < stars)
        s->gotoAndStop(15);
      else if (i > stars)
        s->gotoAndStop(1);
      else if (anim)
        playStarMovie(s, cb);
      else
        s->gotoAndStop(15);
    }
    // A star beyond the art (more than three) ends the animation at once.
    if (anim && (stars > 3 || !_starArr[stars - 1]) && cb) cb();
  } else {
    for (const auto& s : _starArr)
      if (s) s->setVisible(false);
    if (anim && cb) cb();
  }
  setBossFlag();
  // The head picture: the previous one goes.
  if (_head) {
    _head->removeFromParent(true);
    _head = nullptr;
  }
  std::string picture = CModuleWorldMapChapter::headPicture(chapter, stage);
  // The old head is already removed, so a stage without a picture does not keep the one from an
  // earlier record.
  if (picture.empty() || !_flagMC) return;
  _head = std::make_shared<HeadImageLoader>(HEAD_SIZE, HEAD_SIZE, -1, nullptr);
  _head->setImageSource(picture);
  _flagMC->addChild(_head);
}

void LevelItem::playStarMovie(const std::shared_ptr<fl::MovieClip>& star, std::function<void()> cb) {
  // Holds the star empty for the half second before its movie starts.
  star->gotoAndStop(1);
  std::weak_ptr<LevelItem> me = std::static_pointer_cast<LevelItem>(self());
  std::weak_ptr<fl::MovieClip> weakStar = star;
  tw::TweenLite::delayedCall(0.5, [me, weakStar, cb] {
    auto self = me.lock();
    auto s = weakStar.lock();
    if (!self || self->_disposed || !s) return;
    utils::CToolMovieClip::play(s, [me, cb] {
      auto owner = me.lock();
      if (owner && !owner->_disposed && cb) cb();
    }, 60);
  });
}

// The event carries the current record, which tells the receiver the chapter and stage.
void LevelItem::chooseHard() { CEventBus::sharedBus()->dispatchEventWith(CHOOSE_HARD_EVENT, false, _data); }

// Probes the row of difficulty 1, such as "3_5_1" for stage 3-5; getConfig throwing means there is
// none. A missing record also counts as invalid, so a tap before the first update gets the "not
// open" message.
bool LevelItem::levelInvalid() const {
  auto data = story::storyData();
  if (!data || !_data.isObject()) return true;
  try {
    data->getConfig(std::to_string(story::cellInt(_data.get("mapStageId"))) + "_" +
                    std::to_string(story::cellInt(_data.get("stageLevelId"))) + "_1");
  } catch (const std::exception&) {
    return true;
  }
  return false;
}

void LevelItem::onBGClick(rt::Event& e) {
  e.stopPropagation();
  // Comes first because the steps below read _data as an object, and so that checkFn is not asked
  // about a closed stage.
  if (levelInvalid()) {
    MessageBox::popWithData("关卡尚未开放！");
    return;
  }
  if (_checkFn && _checkFn()) return;
  if (!GuideService::inst()->isGuide("guide6", 1) && WorldMapChapterView::_isGuiding6) overGuide6_1();
  rt::Value first = _data.get("isFirstLoad");
  // Only a number or string that reads as 0 starts a first visit. Undefined, 1 or a value of
  // another type, such as null, goes straight to the chooser.
  if (first.isUndefined() || story::cellInt(first) != 0 || (!first.isNumber() && !first.isString())) {
    chooseHard();
    return;
  }
  int chapter = story::cellInt(_data.get("mapStageId"));
  int stage = story::cellInt(_data.get("stageLevelId"));
  std::string name = "story_" + std::to_string(chapter) + "_" + std::to_string(stage);
  rt::Value drama = DramasHelper::getDramaByName(name);
  std::weak_ptr<LevelItem> me = std::static_pointer_cast<LevelItem>(self());
  if (!drama.isObject()) {
    CToolLog::o()->warn("LevelItem: no drama " + name + "; the stage goes on as after it");
    overDrama();
  } else {
    CEngine::enterModule(CModules::DRAMA,
                         rt::Value::object({{"dramaID", drama.get("dramaid").toString()},
                                            {"callback", rt::Value::function([me](const rt::ValueList&) {
                                               if (auto self = me.lock(); self && !self->_disposed) self->overDrama();
                                               return rt::Value();
                                             })}}));
  }
  // Reached on first visits only, since a visited stage has returned above.
  if (chapter == 1) {
    if (stage == 6) UmengameManager::Event("EVENT_C1_GOTOSEARCH3");
    if (stage == 8) UmengameManager::Event("EVENT_C1_FREEFIGHT3");
    if (stage == 7) UmengameManager::Event("EVENT_C1_8CARD2");
  }
}

void LevelItem::overDrama() {
  CEngine::enterModule(story::OVERLAY);
  std::weak_ptr<LevelItem> me = std::static_pointer_cast<LevelItem>(self());
  // Taken before the request, so the reply marks the stage it was sent for even if update has
  // stored another record since.
  rt::Value record = _data;
  CRemoteCall::o()->request(
      FIRST_LOAD_ROUTE,
      rt::Value::object({{"chapterId", record.get("mapStageId")}, {"levelId", record.get("stageLevelId")}}),
      CRemoteCall::Action([me, record](const rt::Value& reply) {
        // Done before the node is checked, so the overlay comes down even when the node has gone.
        CEngine::exitModule(story::OVERLAY);
        auto self = me.lock();
        if (!self || self->_disposed) return;
        if (!reply.isObject() || reply.get("errcode").truthy()) {
          // The stage stays unvisited (its next tap plays the drama again); the player is told the
          // server's text, else the general failure text (the connection-failure text for 201 to 203).
          CToolLog::o()->warn(std::string("LevelItem: ") + FIRST_LOAD_ROUTE +
                              " refused: " + rt::JSON::stringify(reply));
          MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
          return;
        }
        // Set only after the server agrees, so that the next tap skips the drama.
        record.set("isFirstLoad", 1);
        self->chooseHard();
      }));
}

// For a stage other than 1-2 the flag stays set and the guide keeps waiting. Clearing it on 1-2
// keeps later taps from advancing the guide again.
void LevelItem::overGuide6_1() {
  if (!_data.isObject() || story::cellInt(_data.get("mapStageId")) != 1 || story::cellInt(_data.get("stageLevelId")) != 2)
    return;
  WorldMapChapterView::_isGuiding6 = false;
  GuideService::inst()->nextGuide("guide6", [] { GuideManager::inst()->hideAutoPoint(); });
}
