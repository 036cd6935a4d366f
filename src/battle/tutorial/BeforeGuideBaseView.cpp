/*
 * Gives the prelude levels' tables their common guide handling. One clip, fetched from
 * GuideManager, is passed between tables, so each show records the table as its last owner and
 * takeOffClip removes the clip only for that owner. showGuide and showClickGuide place the clip,
 * while clickThen and drama string steps together through callbacks that run only while the table
 * lives. Small static helpers read the current duel's round for the level scripts.
 */
#include "tutorial/BeforeGuideBaseView.h"

#include "artlib/SwfSprite.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "model/CDataModuleDuel.h"
#include "model/Duel.h"
#include "model/Round.h"
#include "guide/GuideManager.h"
#include "ui/VFlashRootNode.h"
#include "views/BattleBigCardView.h"
#include "views/BattleCardView.h"
#include "views/BattleStarlingView.h"

namespace beforeguide {

namespace {
// The table that showed the shared clip last (its place is that table's until another shows it).
struct PreludeClipOwner {
  // Only compared with this, never dereferenced, so it may outlive the table it names.
  const void* table = nullptr;
};
// Returns a reference into the game slot's single record, so assigning to the result changes the
// owner for all tables.
const void*& clipOwner() {
  return GameSlot::current().single<PreludeClipOwner>([] { return std::make_shared<PreludeClipOwner>(); }).table;
}
}  // namespace

BattleGuideBaseView::BattleGuideBaseView(std::shared_ptr<fl::DisplayObject> movieclip)
    : BattleView(std::move(movieclip)) {}

// Covers a table that goes without dispose; after dispose _shownClip is already empty and the clip
// is left alone.
BattleGuideBaseView::~BattleGuideBaseView() { takeOffClip(); }

std::shared_ptr<fl::MovieClip> BattleGuideBaseView::guideClip() {
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset(GUIDE_ASSET));
  if (!clip) CToolLog::o()->warn(std::string("prelude battle: no guide clip ") + GUIDE_ASSET + "; the step shows nothing");
  return clip;
}

void BattleGuideBaseView::_initView() {
  // Set before the base builds the table, so it already holds during that build.
  hasGuide = true;
  BattleView::_initView();
  if (auto overlay = battleStarlingView(); overlay && overlay->contentSprite()) {
    for (const char* name : {"entrustButton", "cancelEntrustButton", "escapeButton"})
      if (auto button = overlay->contentSprite()->getChildByName(name)) button->setVisible(false);
  } else {
    CToolLog::o()->debug("BattleGuideBaseView: no overlay buttons to hide");
  }
  if (_chooseNumPanel) {
    // These two leave the display tree altogether, while the overlay's buttons above are only made
    // invisible.
    for (const char* name : {"abuseButton", "inspireButton"})
      if (auto button = _chooseNumPanel->getChildByName(name); button && button->parent())
        button->parent()->removeChild(button);
  }
  if (_bigCard && _bigCard->skillTip()) _bigCard->skillTip()->setVisible(false);
}

void BattleGuideBaseView::_entrust() {
  BattleView::_entrust();
  hideGuide();
}

// Contrary to its name it hides the tip, on every card of both rows.
void BattleGuideBaseView::showNoGroupTip() {
  for (const auto* row : {&_myCardViewList, &_oppoCardViewList})
    for (const auto& card : *row)
      if (card) card->hideNoGroupTip();
}

std::shared_ptr<fl::MovieClip> BattleGuideBaseView::showGuide(int frame) {
  auto clip = guideClip();
  if (!clip) return nullptr;
  clip->gotoAndStop(frame);
  // The clip is shared and showClickGuide turns presses on, so both flags are set at every show
  // rather than assumed.
  clip->setMouseEnabled(false);
  clip->setMouseChildren(false);
  addChild(clip);
  _shownClip = clip;
  clipOwner() = this;
  return clip;
}

void BattleGuideBaseView::showClickGuide(int frame, std::function<void()> callback) {
  auto clip = guideClip();
  if (!clip) return;
  clip->gotoAndStop(frame);
  clip->setMouseEnabled(true);
  clip->setMouseChildren(true);
  if (auto root = VFlashRootNode::o()) root->aboveLayer()->addChild(clip);
  _shownClip = clip;
  clipOwner() = this;
  _addOnceClickListener(clip, std::move(callback));
}

// Only takes the clip from its parent, whichever table put it there. The armed click and the
// ownership stay; takeOffClip clears those.
void BattleGuideBaseView::hideGuide() {
  auto clip = guideClip();
  if (clip && clip->parent()) clip->parent()->removeChild(clip);
}

// Needs a table already owned by a shared_ptr. Another holder can keep the object after its end,
// so alive() is asked as well as the lock.
void BattleGuideBaseView::_addOnceClickListener(const std::shared_ptr<fl::MovieClip>& mc, std::function<void()> cb) {
  auto weak = std::weak_ptr<BattleGuideBaseView>(std::static_pointer_cast<BattleGuideBaseView>(shared_from_this()));
  _click.arm(mc, [weak, cb] {
    auto self = weak.lock();
    if (self && self->alive() && cb) cb();
  });
}

void BattleGuideBaseView::takeOffClip() {
  // Only while this table showed the clip last: in the table, or on the root where its guide put it.
  auto clip = _shownClip.lock();
  // Dropped before the owner test, so a table that has lost the clip to another still stops
  // listening. If A shows the clip and then B does, A's call drops A's click and leaves the clip
  // with B.
  _click.drop();
  _shownClip.reset();
  if (!clip || clipOwner() != this) return;
  clipOwner() = nullptr;
  if (!clip->parent()) return;
  auto root = VFlashRootNode::o();
  bool onRoot = root && clip->parent() == root->aboveLayer().get();
  if (clip->parent() == this || onRoot) clip->parent()->removeChild(clip);
}

bool BattleGuideBaseView::showStrengthGuide(std::function<void()>) { return false; }
bool BattleGuideBaseView::showPowerGuide(std::function<void()>) { return false; }

// The result holds the table weakly, so whoever stores it does not prolong the table's life, and f
// may use the table's raw this.
std::function<void()> BattleGuideBaseView::whileAlive(std::function<void()> f) {
  std::weak_ptr<BattleView> weak = weakSelf();
  return [weak, f = std::move(f)] {
    auto self = weak.lock();
    if (self && self->alive() && f) f();
  };
}

void BattleGuideBaseView::drama(int id, std::function<void()> then) {
  rt::Value params = rt::Value::object({{"dramaID", id}});
  // The dialogue may outlast the table, hence the whileAlive wrapper around then.
  if (then)
    params.set("callback", rt::Value::function([then = whileAlive(std::move(then))](const rt::ValueList&) -> rt::Value {
                 then();
                 return rt::Value();
               }));
  CEngine::enterModule(CModules::DRAMA, params);
}

void BattleGuideBaseView::clickThen(int frame, std::function<void()> then) {
  // Capturing this is sound because _addOnceClickListener locks the table before calling. The clip
  // goes first, so that a guide shown by then is not taken away again.
  showClickGuide(frame, [this, then = std::move(then)] {
    hideGuide();
    if (then) then();
  });
}

std::shared_ptr<Round> BattleGuideBaseView::currentRound() {
  auto duel = CDataModuleDuel::current();
  return duel ? duel->getCurrentRound() : nullptr;
}

bool BattleGuideBaseView::isMyTurn() {
  auto round = currentRound();
  return round && round->isMyTurn();
}

int BattleGuideBaseView::roundNum() {
  auto round = currentRound();
  return round ? round->roundNum() : 0;
}

int BattleGuideBaseView::myCardIndexOf(gpu::Event& e) const {
  BattleCardView* view = cardViewOf(e);
  // The test on view keeps a tap on no card from matching an empty entry in the list.
  for (size_t i = 0; view && i < _myCardViewList.size(); ++i)
    if (_myCardViewList[i].get() == view) return int(i);
  return -1;
}

void BattleGuideBaseView::dispose() {
  // Done before the base takes the table down, so the shared clip is no longer among its children.
  takeOffClip();
  BattleView::dispose();
}

}  // namespace beforeguide
