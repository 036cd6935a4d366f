/*
 * Scripts the guide through each prelude level by wrapping the table's tap handlers. A card tap
 * goes to the base handler first, unless the level refuses it, and the guide moves on only when
 * the base reports a chosen card. Explanations are chains of dramas and click guides, each link
 * started by the callback of the one before, and they end in showGuide with the frame for the next
 * wanted tap or in the caller's callback. Sending a fight request hides the guide first, except in
 * level3, which has no override for it.
 */
#include "tutorial/BeforeGuideLevelViews.h"

#include "tutorial/GuidePlayerPanel.h"

namespace beforeguide {

namespace level1 {
// The first chosen card starts the long way round: drama 468, click guide 3, drama 469, then the
// pointer at frame 2. Later choices go straight to frame 2. A tap that chose no card leaves both
// the flag and the guide as they were.
bool BattleGuideView::_onClickMyCard(gpu::Event& e) {
  bool chosen = BattleGuideBaseView::_onClickMyCard(e);
  if (!chosen) return false;
  if (!_hasShowLeadershipGuide) {
    _hasShowLeadershipGuide = true;
    _showLeadershipIntro();
  } else {
    _pointStartButton();
  }
  return true;
}
void BattleGuideView::_onClickCloseChooseNumButton(rt::Event& e) {
  BattleGuideBaseView::_onClickCloseChooseNumButton(e);
  // Closing the panel undoes the choice step, so the pointer returns to the card, but only while
  // the player may act.
  if (isMyTurn()) _pointMyCard1();
}
void BattleGuideView::_startFightRequest(int soldierNum, int cardIndex, bool abuse, bool inspire) {
  hideGuide();
  BattleGuideBaseView::_startFightRequest(soldierNum, cardIndex, abuse, inspire);
}
void BattleGuideView::lockMyCardRound1() {
  drama(467, [this] { _pointMyCard1(); });
}
void BattleGuideView::_pointMyCard1() { showGuide(1); }
void BattleGuideView::_pointStartButton() { showGuide(2); }
// The pointer is hidden before the drama so that it does not stay up beside the dialogue; the last
// link of the chain shows it again.
void BattleGuideView::_showLeadershipIntro() {
  hideGuide();
  drama(468, [this] { clickThen(3, [this] { _showStartButtonIntro(); }); });
}
void BattleGuideView::_showStartButtonIntro() {
  hideGuide();
  drama(469, [this] { _pointStartButton(); });
}
// True tells the round playback that the explanation was taken on, and the playback then waits for
// the callback. Each path through here must therefore end in running it, or the round stands
// still.
bool BattleGuideView::showStrengthGuide(std::function<void()> callback) {
  drama(470, [this, callback] { clickThen(4, callback); });
  return true;
}
}  // namespace level1

namespace level2 {
// After the first choice, which plays the soldier drama, the pointer depends on the slider: with 5
// soldiers remaining, 3 chosen points at the soldiers (frame 5) and 5 chosen points at the start
// button (frame 2).
bool BattleGuideView::_onClickMyCard(gpu::Event& e) {
  bool chosen = BattleGuideBaseView::_onClickMyCard(e);
  if (!chosen) return false;
  if (!_hasShowSoldierGuide) {
    _hasShowSoldierGuide = true;
    _showSoldierIntro();
  } else if (choosedSoliderNum() == remainSoliderNum()) {
    pointStartButton();
  } else {
    pointSoldier();
  }
  return true;
}
void BattleGuideView::_onClickCloseChooseNumButton(rt::Event& e) {
  BattleGuideBaseView::_onClickCloseChooseNumButton(e);
  if (isMyTurn()) _pointMyCard1();
}
void BattleGuideView::_startFightRequest(int soldierNum, int cardIndex, bool abuse, bool inspire) {
  hideGuide();
  BattleGuideBaseView::_startFightRequest(soldierNum, cardIndex, abuse, inspire);
}
void BattleGuideView::_onClickStartFightButton(rt::Event& e) {
  if (choosedSoliderNum() >= remainSoliderNum()) BattleGuideBaseView::_onClickStartFightButton(e);
}
void BattleGuideView::lockMyCardRound1() {
  drama(472, [this] { _pointMyCard1(); });
}
void BattleGuideView::_pointMyCard1() { showGuide(1); }
void BattleGuideView::pointStartButton() { showGuide(2); }
void BattleGuideView::pointSoldier() { showGuide(5); }
void BattleGuideView::_showSoldierIntro() {
  hideGuide();
  drama(473, [this] { pointSoldier(); });
}
void BattleGuideView::showStartFightGuide() {
  if (_hasShowStartFightGuide) {
    pointStartButton();
    return;
  }
  // Set before the drama starts, so a second call while it plays goes straight to the start button
  // instead of starting the drama again.
  _hasShowStartFightGuide = true;
  hideGuide();
  drama(474, [this] { showClickGuide(22, [this] { pointStartButton(); }); });
}
bool BattleGuideView::showStrengthGuide(std::function<void()> callback) {
  drama(475, [this, callback] { clickThen(21, callback); });
  return true;
}
}  // namespace level2

namespace level3 {
void BattleGuideView::_onClickStartFightButton(rt::Event& e) {
  // With 5 soldiers remaining, 4 chosen plays the drama and returns before the base handler; 5
  // goes through to it.
  if (choosedSoliderNum() < remainSoliderNum()) {
    drama(477);
    return;
  }
  BattleGuideBaseView::_onClickStartFightButton(e);
}
}  // namespace level3

namespace level4 {
// This level puts its own panel class in the table; the base table asks for panels through this
// factory method.
std::shared_ptr<PlayerPanel> BattleGuideView::newPlayerPanel(const std::string& className,
                                                             const std::string& starlingClassName) {
  return std::make_shared<GuidePlayerPanel>(className, starlingClassName);
}
bool BattleGuideView::_onClickMyCard(gpu::Event& e) {
  bool chosen = BattleGuideBaseView::_onClickMyCard(e);
  if (chosen) _pointStartButton();
  return chosen;
}
void BattleGuideView::_onClickCloseChooseNumButton(rt::Event& e) {
  BattleGuideBaseView::_onClickCloseChooseNumButton(e);
  if (isMyTurn()) _pointMyCard1();
}
void BattleGuideView::_startFightRequest(int soldierNum, int cardIndex, bool abuse, bool inspire) {
  hideGuide();
  BattleGuideBaseView::_startFightRequest(soldierNum, cardIndex, abuse, inspire);
}
void BattleGuideView::lockMyCardRound1() {
  // Two dramas with a tap between them: 479, click guide 41, 480, then the pointer at the card.
  // The pointer comes last, so the player is not shown a card to tap before both are over.
  drama(479, [this] { clickThen(41, [this] { drama(480, [this] { _pointMyCard1(); }); }); });
}
void BattleGuideView::_pointMyCard1() { showGuide(1); }
void BattleGuideView::_pointStartButton() { showGuide(2); }
bool BattleGuideView::showPowerGuide(std::function<void()> callback) {
  drama(481, [this, callback] { clickThen(42, callback); });
  return true;
}
}  // namespace level4

namespace level5 {
std::shared_ptr<PlayerPanel> BattleGuideView::newPlayerPanel(const std::string& className,
                                                             const std::string& starlingClassName) {
  return std::make_shared<GuidePlayerPanel>(className, starlingClassName);
}
bool BattleGuideView::_onClickMyCard(gpu::Event& e) {
  // The index counts from 0, so only the first card passes in round 1. The test stands before the
  // base call because the base handler would already have acted on the tap. From round 2 on, any
  // card goes to the base.
  if (roundNum() == 1 && myCardIndexOf(e) != 0) return false;
  bool chosen = BattleGuideBaseView::_onClickMyCard(e);
  if (chosen) _pointStartButton();
  return chosen;
}
void BattleGuideView::_onClickCloseChooseNumButton(rt::Event& e) {
  BattleGuideBaseView::_onClickCloseChooseNumButton(e);
  // The round picks the card pointed at: round 1 gives frame 51, rounds 2, 3 and later give frame
  // 52, and round 0 gives no pointer. Unlike the other levels, this does not ask whose turn it is.
  int round = roundNum();
  if (round == 1)
    _pointMyCard1();
  else if (round > 1)
    _pointMyCard2();
}
void BattleGuideView::_startFightRequest(int soldierNum, int cardIndex, bool abuse, bool inspire) {
  hideGuide();
  BattleGuideBaseView::_startFightRequest(soldierNum, cardIndex, abuse, inspire);
}
void BattleGuideView::lockMyCardRound1() {
  drama(483, [this] { _pointMyCard1(); });
}
void BattleGuideView::lockMyCardRound2() {
  drama(485, [this] { _pointMyCard2(); });
}
void BattleGuideView::_pointMyCard1() { showGuide(51); }
void BattleGuideView::_pointMyCard2() { showGuide(52); }
void BattleGuideView::_pointStartButton() { showGuide(2); }
}  // namespace level5

namespace level6 {
bool BattleGuideView::_onClickMyCard(gpu::Event& e) {
  // Index 1 is the second card. With the panel in its normal state no card is chosen yet, so the
  // refusal leads back to that card; in another state it leads to the start button. Both dramas
  // end in a pointer, and the base handler is not reached.
  if (roundNum() == 1 && myCardIndexOf(e) != 1) {
    if (_panelState == Panel_State_Normal)
      drama(489, [this] { _pointMyCard2(); });
    else
      drama(490, [this] { _pointStartButton(); });
    return false;
  }
  bool chosen = BattleGuideBaseView::_onClickMyCard(e);
  // The pointer helps in round 1 only; later rounds take the choice without one.
  if (chosen && roundNum() == 1) _pointStartButton();
  return chosen;
}
void BattleGuideView::_onClickCloseChooseNumButton(rt::Event& e) {
  BattleGuideBaseView::_onClickCloseChooseNumButton(e);
  if (roundNum() == 1 && isMyTurn()) _pointMyCard2();
}
void BattleGuideView::_onClickStartFightButton(rt::Event& e) {
  if (choosedSoliderNum() < remainSoliderNum()) {
    // The pointer moves to the soldiers once the drama is over, since raising their number is what
    // lets the next tap through.
    drama(491, [this] { pointSoldier(); });
    return;
  }
  BattleGuideBaseView::_onClickStartFightButton(e);
}
void BattleGuideView::_startFightRequest(int soldierNum, int cardIndex, bool abuse, bool inspire) {
  hideGuide();
  BattleGuideBaseView::_startFightRequest(soldierNum, cardIndex, abuse, inspire);
}
void BattleGuideView::lockMyCardRound1() {
  drama(488, [this] { _pointMyCard2(); });
}
void BattleGuideView::_pointMyCard2() { showGuide(52); }
void BattleGuideView::_pointStartButton() { showGuide(2); }
void BattleGuideView::pointSoldier() { showGuide(5); }
}  // namespace level6

}  // namespace beforeguide
