/*
 * Adapts the battle table to guided story stages and gives the stage scripts their common tools.
 * Guide calls go through _hold, which tracks where the clip was put. The static helpers read the
 * current battle's level and round and answer "", null or 0 when there is none, so scripts need no
 * checks of their own. Callbacks that may outlive the table pass through whileAlive. The voice
 * part keeps the last sound in the game slot, so a new stage can still stop it.
 */
#include "tutorial/StoryGuideBaseView.h"

#include <algorithm>

#include "artlib/SwfButton.h"
#include "artlib/SwfSprite.h"
#include "fl/MovieClip.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "model/BattleConsts.h"
#include "model/CDataModuleDuel.h"
#include "model/Duel.h"
#include "model/Round.h"
#include "views/BattleBigCardView.h"
#include "views/BattleCardView.h"
#include "views/BattleStarlingView.h"

namespace newLevelGuide {

BattleGuideBaseView::BattleGuideBaseView(std::shared_ptr<fl::DisplayObject> movieclip)
    : BattleView(std::move(movieclip)) {}

void BattleGuideBaseView::_initView() {
  // Set before the base set-up runs, so that set-up already sees a guided table.
  hasGuide = true;
  BattleView::_initView();
  if (auto overlay = battleStarlingView(); overlay && overlay->contentSprite()) {
    for (const char* name : {"entrustButton", "cancelEntrustButton"})
      if (auto button = overlay->contentSprite()->getButton(name)) button->setVisible(false);
  } else {
    CToolLog::o()->debug("story battle table: no overlay buttons to hide");
  }
  if (_chooseNumPanel) {
    // These two are taken out of their parent, not just made invisible as the overlay buttons are;
    // getChildByName may find nothing, hence the test.
    for (const char* name : {"abuseButton", "inspireButton"})
      if (auto button = _chooseNumPanel->getChildByName(name); button && button->parent())
        button->parent()->removeChild(button);
  }
}

void BattleGuideBaseView::hideSkillTip() {
  if (_bigCard && _bigCard->skillTip()) _bigCard->skillTip()->setVisible(false);
}

void BattleGuideBaseView::_entrust() {
  BattleView::_entrust();
  hideGuide();
}

void BattleGuideBaseView::showNoGroupTip() {
  std::string lv = level();
  if (lv != "1-1-1" && lv != "1-2-1" && lv != "1-3-1") {
    BattleView::showNoGroupTip();
    return;
  }
  // The three stages do more than skip the base call: a tip already showing on a card is taken
  // down as well.
  for (const auto& card : _myCardViewList)
    if (card) card->hideNoGroupTip();
}

std::shared_ptr<fl::MovieClip> BattleGuideBaseView::showGuide(int frame) { return _hold.point(frame, this); }

void BattleGuideBaseView::showClickGuide(int frame, std::function<void()> callback) {
  _hold.clickGuide(frame, std::move(callback));
}

void BattleGuideBaseView::hideGuide() { _hold.hide(); }

void BattleGuideBaseView::dispose() {
  _hold.release();
  BattleView::dispose();
}

std::string BattleGuideBaseView::level() {
  rt::Value params = BattleParams::params();
  return params.isObject() && params["level"].isString() ? params["level"].asString() : std::string();
}

std::shared_ptr<Round> BattleGuideBaseView::currentRound() {
  auto duel = CDataModuleDuel::current();
  return duel ? duel->getCurrentRound() : nullptr;
}

int BattleGuideBaseView::myTurnRound() {
  auto round = currentRound();
  // Rounds are used as truth values by the callers, so 0 stands both for no round and for the
  // opponent's turn.
  return round && round->isMyTurn() ? round->roundNum() : 0;
}

int BattleGuideBaseView::tappedCard(gpu::Event& e) const {
  BattleCardView* view = cardViewOf(e);
  auto it = std::find_if(_myCardViewList.begin(), _myCardViewList.end(),
                         [view](const auto& v) { return v.get() == view; });
  // A tap that hit no card gives a null view, which would match an empty slot in the row; testing
  // view first makes that -1. A tap on the third card gives 2.
  return view && it != _myCardViewList.end() ? int(it - _myCardViewList.begin()) : -1;
}

std::function<void()> BattleGuideBaseView::whileAlive(std::function<void(BattleGuideBaseView&)> f) {
  // The weak pointer keeps a waiting callback from holding the table in memory. While f runs, the
  // locked pointer keeps the table from being destroyed, even if f ends the battle; a table that
  // still exists but is no longer alive() is skipped too.
  auto weak = std::weak_ptr<BattleGuideBaseView>(std::static_pointer_cast<BattleGuideBaseView>(shared_from_this()));
  return [weak, f = std::move(f)] {
    auto self = weak.lock();
    if (self && self->alive()) f(*self);
  };
}

// ---------------------------------------------------------------- voice

namespace {
struct StoryVoiceSlot {
  std::shared_ptr<VUXSoundLoader> last;
};
StoryVoiceSlot& storyVoice() {
  return GameSlot::current().single<StoryVoiceSlot>([] { return std::make_shared<StoryVoiceSlot>(); });
}
}  // namespace

std::shared_ptr<VUXSoundLoader> GuideController::playGuideSound(int soundid, double starttime) {
  auto& slot = storyVoice();
  if (slot.last) slot.last->stop();
  auto loader = std::make_shared<VUXSoundLoader>();
  // Stored before playback is tried, so the slot refers to the newest request even when no channel
  // comes back; the loader then simply has a null soundChannel.
  slot.last = loader;
  auto channel = CSoundManager::getInstance()->playSoundByName("guide" + std::to_string(soundid), 1, 1, starttime);
  loader->soundChannel = channel;
  if (!channel) CToolLog::o()->debug("story battle: guide" + std::to_string(soundid) + " not heard (muted or missing)");
  return loader;
}

std::shared_ptr<VUXSoundLoader> GuideController::lastGuideSound() { return storyVoice().last; }

}  // namespace newLevelGuide
