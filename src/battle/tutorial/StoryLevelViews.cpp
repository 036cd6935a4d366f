/*
 * Scripts the tables of five story stages as a cycle of pointing at a card, at the soldier choice
 * and at the start button. Card taps and start presses pass the checks in StoryStageView before
 * they reach the base table; the stage's hooks then choose the next pointer. A turn's start and
 * changes of the soldier count come in through onPlayerStartChoose and onSoldierNumChanged. Longer
 * explanations pair a voice with a click guide whose tap moves the script on. Flags in the table
 * keep one-time explanations from repeating.
 */
#include "tutorial/StoryLevelViews.h"

#include <algorithm>

#include "assets/CImageUtils.h"
#include "data/Card.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "model/CDataModuleDuel.h"
#include "model/Duel.h"
#include "model/Player.h"
#include "model/Round.h"
#include "tutorial/GuidePlayerPanel.h"
#include "views/BattleCardView.h"
#include "views/BattleTableRows.h"
#include "views/SSmallCardView.h"

namespace newLevelGuide {

namespace {
void storyVoice(int id, double start = GuideController::START_TIME) { GuideController::playGuideSound(id, start); }
}  // namespace

// ---------------------------------------------------------------- the shared cycle

int StoryStageView::roundNumber() {
  // Unlike myTurnRound, this gives the number in the opponent's turn too; 0 means there is no
  // round.
  auto round = currentRound();
  return round ? round->roundNum() : 0;
}

bool StoryStageView::_onClickMyCard(gpu::Event& e) {
  // A stage answers with the one card allowed in round 1, or a negative index to allow them all.
  // The hook below runs only after the base table has accepted the tap, so a refused tap leaves
  // the pointer as it was.
  int card = roundOneCard();
  if (card >= 0 && roundNumber() == 1 && tappedCard(e) != card) return false;  // nothing at all
  if (!BattleView::_onClickMyCard(e)) return false;
  afterCardTap(roundNumber());
  return true;
}

void StoryStageView::_onClickCloseChooseNumButton(rt::Event& e) {
  BattleView::_onClickCloseChooseNumButton(e);
  afterPanelClosed();
}

void StoryStageView::_onClickStartFightButton(rt::Event& e) {
  if (!mayStart(roundNumber())) return;  // dropped; the pointing stays
  BattleView::_onClickStartFightButton(e);
}

bool StoryStageView::choosable(size_t i) const {
  if (i >= _myCardViewList.size() || !_myCardViewList[i] || !_myCardViewList[i]->cardContent()) return false;
  auto card = _myCardViewList[i]->cardContent()->cardinfo();
  return card && !card->used();
}

// Points at the wanted card, or at the first unused one when that card is spent or absent. The
// frame is drawn for the wanted card, so the clip moves by the distance between the two places in
// the row: with card 1 used and card 0 free, by rowX(n, 0) - rowX(n, 1). If no card can be chosen,
// target stays and the shift is 0.
void StoryStageView::pointAtCard(int frame, int card) {
  size_t target = size_t(std::max(card, 0));
  if (!choosable(target)) {
    for (size_t i = 0; i < _myCardViewList.size(); ++i)
      if (choosable(i)) {
        target = i;
        break;
      }
  }
  size_t n = _myCardViewList.size();
  _hold.point(frame, this, BattleTableRows::rowX(n, target) - BattleTableRows::rowX(n, size_t(std::max(card, 0))));
}

void StoryStageView::_startFightRequest(int soldierNum, int cardIndex, bool abuse, bool inspire) {
  // The guide goes before the request, so no pointer stays over the table while the round plays.
  hideGuide();
  BattleView::_startFightRequest(soldierNum, cardIndex, abuse, inspire);
}

// ---------------------------------------------------------------- "1-1-1"

namespace level1 {

void BattleGuideView::_initView() {
  StoryStageView::_initView();
  hideSkillTip();
}

void BattleGuideView::lockMyCardRound1() {
  storyVoice(1);
  _pointMyCard1();
}

void BattleGuideView::_showSoldierIntro() {
  hideGuide();
  storyVoice(2);
  pointSoldier();
}

// The first full choice gets the voice and a click guide, whose tap leads to the start button;
// later ones point at the button directly. The event is reported both times.
void BattleGuideView::showStartFightGuide() {
  UmengameManager::Event("EVENT_BEGIN_1_SOLDIER");
  if (_hasShowStartFightGuide) {
    pointStartButton();
    return;
  }
  _hasShowStartFightGuide = true;
  hideGuide();
  storyVoice(3);
  showClickGuide(3, whileAlive([](BattleGuideBaseView& v) { static_cast<BattleGuideView&>(v).pointStartButton(); }));
}

bool BattleGuideView::showStrengthGuide(std::function<void()> callback) {
  UmengameManager::Event("EVENT_BEGIN_1_ZHANDOULI");
  storyVoice(4);
  // The playback's callback sits inside whileAlive, so a tap that comes after the table is gone
  // resumes nothing.
  showClickGuide(4, whileAlive([callback](BattleGuideBaseView& v) {
                   v.hideGuide();
                   if (callback) callback();
                 }));
  return true;
}

void BattleGuideView::afterCardTap(int) {
  UmengameManager::Event("EVENT_BEGIN_1_CARD");
  // The first accepted tap explains the soldiers; after that the pointer depends on the count.
  // With 5 remaining, 3 chosen points at the soldiers and 5 at the start button.
  if (!_hasShowSoldierGuide) {
    _hasShowSoldierGuide = true;
    _showSoldierIntro();
  } else if (allSoldiersChosen()) {
    pointStartButton();
  } else {
    pointSoldier();
  }
}

void BattleGuideView::_startFightRequest(int soldierNum, int cardIndex, bool abuse, bool inspire) {
  hideGuide();
  UmengameManager::Event("EVENT_BEGIN_1_FIGHT");
  // Calls BattleView directly and so bypasses StoryStageView's version, which is why the guide is
  // hidden here as well.
  BattleView::_startFightRequest(soldierNum, cardIndex, abuse, inspire);
}

void BattleGuideView::afterPanelClosed() {
  // The panel can close outside the player's turn, when pointing at a card would be misleading.
  if (myTurnRound()) _pointMyCard1();
}

void BattleGuideView::onPlayerStartChoose(int) { lockMyCardRound1(); }

void BattleGuideView::onSoldierNumChanged(int n, int) {
  // Reaching the limit also sets the count to it: with 5 remaining, n = 7 becomes 5 before the
  // script goes on.
  if (n >= remainSoliderNum()) {
    choosedSoliderNum(remainSoliderNum());
    showStartFightGuide();
  } else {
    pointSoldier();
  }
}

}  // namespace level1

// ---------------------------------------------------------------- "1-2-1"

namespace level2 {

void BattleGuideView::_initView() {
  StoryStageView::_initView();
  hideSkillTip();
}

void BattleGuideView::lockMyCardRound1() {
  storyVoice(5);
  // Two steps in a row: voice 5 plays with frame 11, and the tap brings voice 6 and the card
  // pointer. Voice 6 cuts voice 5 off if it is still playing.
  showClickGuide(11, whileAlive([](BattleGuideBaseView& v) {
                   v.hideGuide();
                   storyVoice(6);
                   static_cast<BattleGuideView&>(v)._pointMyCard1();
                 }));
}

bool BattleGuideView::showPowerGuide(std::function<void()> callback) {
  storyVoice(7);
  showClickGuide(13, whileAlive([callback](BattleGuideBaseView& v) {
                   v.hideGuide();
                   if (callback) callback();
                 }));
  return true;
}

std::shared_ptr<PlayerPanel> BattleGuideView::newPlayerPanel(const std::string& className,
                                                             const std::string& starlingClassName) {
  // Puts the slowed panel in place of the ordinary one; both class names are passed on unchanged.
  return std::make_shared<beforeguide::GuidePlayerPanel>(className, starlingClassName);
}

void BattleGuideView::afterCardTap(int) {
  if (allSoldiersChosen())
    pointStartButton();
  else
    pointSoldier();
}

void BattleGuideView::afterPanelClosed() {
  if (myTurnRound()) _pointMyCard1();
}

void BattleGuideView::onPlayerStartChoose(int) { lockMyCardRound1(); }

void BattleGuideView::onSoldierNumChanged(int n, int) {
  if (n >= remainSoliderNum()) {
    choosedSoliderNum(remainSoliderNum());
    pointStartButton();
  } else {
    pointSoldier();
  }
}

}  // namespace level2

// ---------------------------------------------------------------- "1-3-1"

namespace level3 {

void BattleGuideView::_initView() {
  StoryStageView::_initView();
  hideSkillTip();
}

void BattleGuideView::lockMyCardRound1() {
  storyVoice(8);
  _pointMyCard2();
}

void BattleGuideView::lockMyCardRound2() {
  storyVoice(10);
  _pointMyCard1();
}

// Greys the slider button and the plus and minus buttons and stops their mouse input, or undoes
// both. A control that is absent is skipped, and one that is not interactive still gets the
// filter.
void BattleGuideView::lockSoldierControls(bool locked) {
  auto lock = [locked](const std::shared_ptr<fl::DisplayObject>& o) {
    if (!o) return;
    if (auto input = std::dynamic_pointer_cast<fl::InteractiveObject>(o)) input->setMouseEnabled(!locked);
    o->setFilters(locked ? CImageUtils::GetGreyFilter(0) : CImageUtils::FilterList{});
  };
  lock(_soldierSliderButton);
  for (const char* name : {"plusButton", "minusButton"})
    lock(_chooseNumPanel ? _chooseNumPanel->getChildByName(name) : nullptr);
}

void BattleGuideView::_onClickAddSoldierNum(rt::Event& e) {
  if (roundNumber() == 1) return;  // the count stays 0
  StoryStageView::_onClickAddSoldierNum(e);
}

void BattleGuideView::_onClickReduceSoldierNum(rt::Event& e) {
  if (roundNumber() == 1) return;
  StoryStageView::_onClickReduceSoldierNum(e);
}

void BattleGuideView::afterCardTap(int round) {
  // Runs on each accepted tap, so the lock set in round 1 is lifted by the first card tap of a
  // later round.
  lockSoldierControls(round == 1);
  if (round == 1) {
    pointStartButton();
    return;
  }
  if (allSoldiersChosen())
    pointStartButton();
  else
    pointSoldier();
}

// Round 1 must be fought with no soldiers and later rounds with all of them: with 5 remaining, a
// start with 4 in round 2 is dropped. Without a current round the press goes through to the base
// table.
bool BattleGuideView::mayStart(int round) const {
  if (round == 0) return true;
  return round == 1 ? choosedSoliderNum() == 0 : allSoldiersChosen();
}

void BattleGuideView::afterPanelClosed() {
  int round = roundNumber();
  if (round == 1)
    _pointMyCard2();
  else if (round)
    _pointMyCard1();
}

void BattleGuideView::onPlayerStartChoose(int round) {
  if (round == 1)
    lockMyCardRound1();
  else
    lockMyCardRound2();
}

void BattleGuideView::onSoldierNumChanged(int n, int round) {
  // Round 1 is left out because its count has to stay 0 for mayStart to let the fight begin.
  if (round != 1 && n >= remainSoliderNum()) choosedSoliderNum(remainSoliderNum());
  if (round == 1 || n >= remainSoliderNum())
    pointStartButton();
  else
    pointSoldier();
}

}  // namespace level3

// ---------------------------------------------------------------- "1-4-1"

namespace level4 {

void BattleGuideView::lockMyCardRound1() {
  storyVoice(11);
  showClickGuide(34, whileAlive([](BattleGuideBaseView& v) {
                   v.hideGuide();
                   static_cast<BattleGuideView&>(v)._pointMyCard1();
                 }));
}

void BattleGuideView::lockMyCardRound2() {
  // Starts at an offset of its own instead of the default START_TIME.
  storyVoice(14, ROUND2_START_TIME);
  _pointMyCard2();
}

bool BattleGuideView::showSkillGuide(std::function<void()> callback) {
  storyVoice(13);
  showClickGuide(36, whileAlive([callback](BattleGuideBaseView& v) {
                   v.hideGuide();
                   if (callback) callback();
                 }));
  return true;
}

void BattleGuideView::afterCardTap(int round) {
  // The reverse of level3: soldiers are needed in round 1 and none afterwards, so later rounds go
  // straight to the start button.
  if (round == 1 && !allSoldiersChosen())
    pointSoldier();
  else
    pointStartButton();
}

bool BattleGuideView::mayStart(int round) const {
  if (round == 0) return true;
  // With 5 remaining, round 1 starts only at 5 chosen and round 2 only at 0; any other press is
  // dropped and the pointer stays.
  return round == 1 ? allSoldiersChosen() : choosedSoliderNum() == 0;
}

void BattleGuideView::afterPanelClosed() {
  int round = roundNumber();
  if (round == 1)
    _pointMyCard1();
  else if (round)
    _pointMyCard2();
}

void BattleGuideView::onPlayerStartChoose(int round) {
  if (round == 1)
    lockMyCardRound1();
  else
    lockMyCardRound2();
}

void BattleGuideView::onSoldierNumChanged(int n, int round) {
  // The count is brought back to the limit in round 1 only; later rounds leave it alone and
  // mayStart checks it.
  if (round == 1 && n >= remainSoliderNum()) choosedSoliderNum(remainSoliderNum());
  if (round != 1 || n >= remainSoliderNum())
    pointStartButton();
  else
    pointSoldier();
}

}  // namespace level4

// ---------------------------------------------------------------- "1-5-1"

namespace level5 {

// Falls to what is left when fewer than SOLDIERS remain, so the target can be reached; with none
// left it is 0.
int BattleGuideView::soldierTarget() const { return std::min(SOLDIERS, remainSoliderNum()); }

void BattleGuideView::lockMyCardRound2() {
  auto duel = CDataModuleDuel::current();
  auto me = duel ? duel->myself() : nullptr;
  auto first = me ? me->cardAt(0) : nullptr;
  // Picks the card still in hand: if the first was played in round 1, the second is shown. With no
  // duel, player or first card, the pointer falls back to card 1.
  if (first && first->used())
    _pointMyCard2();
  else
    _pointMyCard1();
}

void BattleGuideView::_showElementalGuide() {
  storyVoice(15);
  showClickGuide(33, whileAlive([](BattleGuideBaseView& v) {
                   v.hideGuide();
                   static_cast<BattleGuideView&>(v).pointSoldierHalf();
                 }));
}

void BattleGuideView::afterCardTap(int round) {
  if (!_hasShowElementalGuide) {
    // Set before the guide is shown, so later taps take the branches below. The explanation
    // therefore comes once per table, whichever round the first tap falls in.
    _hasShowElementalGuide = true;
    _showElementalGuide();
  } else if (choosedSoliderNum() == soldierTarget()) {
    pointStartButton();
  } else if (round == 1) {
    pointSoldierHalf();
  } else {
    pointSoldier();
  }
}

void BattleGuideView::afterPanelClosed() {
  int round = roundNumber();
  // Closing the panel replays the round's opening step, the same one that onPlayerStartChoose
  // runs.
  if (round == 1)
    lockMyCardRound1();
  else if (round)
    lockMyCardRound2();
}

void BattleGuideView::onPlayerStartChoose(int round) {
  if (round == 1)
    lockMyCardRound1();
  else
    lockMyCardRound2();
}

void BattleGuideView::onSoldierNumChanged(int n, int round) {
  int target = soldierTarget();
  // The limit holds in all rounds, unlike in level3 and level4: with a target of 3, n = 5 is set
  // back to 3 and the pointer moves to the start button. Below it, round 1 and later rounds differ
  // only in the pointer used.
  if (n >= target) {
    choosedSoliderNum(target);
    pointStartButton();
  } else if (round == 1) {
    pointSoldierHalf();
  } else {
    pointSoldier();
  }
}

}  // namespace level5

}  // namespace newLevelGuide
