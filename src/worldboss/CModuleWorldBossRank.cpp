/*
 * Shows the boss award table over the running scene. Entering the module makes a view around the
 * art, attaches it to a layer that suits the scene type, then fills it from the JSON table and the
 * card id in the params. The view keeps the rows for a scrolling grid, whose items turn each row's
 * prize and band texts into clip frames, and shows the award card apart from them. Leaving the
 * module removes and disposes of the view.
 */
#include "worldboss/CModuleWorldBossRank.h"

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "data/Card.h"
#include "assets/JsonManager.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "rewards/CardFaces.h"
#include "rt/Json.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {
// One lookup row: a text key and the frames it selects on two clips. Which clips these are depends
// on the table.
struct Frames {
  const char* key;
  int first, second;
};
// Prize kind → ("iconMC", "prizeMC") frames.
constexpr Frames kKinds[] = {{"fragment", 1, 1}, {"diamond", 2, 2}, {"ldticket", 3, 4}, {"coin", 4, 3}};
// Band → ("rankMC", "bgMC") frames.
constexpr Frames kBands[] = {{"r2", 1, 1},     {"r3", 2, 2},     {"r4-6", 3, 3},   {"r7-10", 4, 3},
                             {"d100", 5, 3},   {"d5-100", 6, 3}, {"d25-50", 7, 3}, {"d10-25", 8, 3},
                             {"d1-10", 9, 3},  {"l", 10, 3}};

// Answers null after logging when the class or its clip can't be had, so callers must test the
// result; who only labels the log line.
std::shared_ptr<fl::MovieClip> makeSymbol(const char* symbol, const char* who) {
  auto cls = CClass::getClassDirect(symbol, CModuleWorldBossRank::LIBRARY);
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!clip) CToolLog::o()->error(std::string(who) + ": no " + symbol + " in boss.swf; nothing shown");
  return clip;
}
// Accepts null, so art that lacks one of the named children still shows the others.
void stop(const std::shared_ptr<fl::MovieClip>& mc, int frame) {
  if (mc) mc->gotoAndStop(frame);
}
}  // namespace

void WorldBossRankItem::onInitialize() {
  CListItemRender::onInitialize();
  _init();
}

void WorldBossRankItem::_init() {
  // Art already built is kept; after a failed attempt _contentMC is still null, so a later call
  // tries again.
  if (_contentMC) return;
  _contentMC = makeSymbol(SYMBOL, "WorldBossRankItem");
  if (!_contentMC) return;
  _contentMC->setY(0);
  addChild(_contentMC);
  _typeMC = _contentMC->getChild<fl::MovieClip>("iconMC");
  _rankMC = _contentMC->getChild<fl::MovieClip>("rankMC");
  _bgMC = _contentMC->getChild<fl::MovieClip>("bgMC");
  _prizeMC = _contentMC->getChild<fl::MovieClip>("prizeMC");
  _prizeValue = _contentMC->getChild<fl::TextField>("prizeTxt");
  if (_prizeValue) CFontUtils::setEmbeddedFonts(_prizeValue);
  for (const auto& mc : {_typeMC, _rankMC, _bgMC, _prizeMC}) stop(mc, 1);
  // Data may have been set before the art existed, when refreshData returns early, so it is
  // applied now.
  refreshData();
}

void WorldBossRankItem::refreshData() {
  if (!_contentMC || !data().isObject()) return;
  const std::string prize = data().get("prize").isNullish() ? "" : data().get("prize").toString();
  // The prize text is split at its first colon: "coin:500" gives kind "coin" and amount "500",
  // which puts iconMC on frame 4 and prizeMC on frame 3. Without a colon the amount is empty and
  // no kind is matched.
  const auto colon = prize.find(':');
  const std::string kind = colon == std::string::npos ? prize : prize.substr(0, colon);
  const std::string amount = colon == std::string::npos ? "" : prize.substr(colon + 1);
  if (colon == std::string::npos) CToolLog::o()->warn("WorldBossRankItem: prize without amount: " + prize);
  for (const auto& k : kKinds)
    if (colon != std::string::npos && kind == k.key) {
      stop(_typeMC, k.first);
      stop(_prizeMC, k.second);
    }
  if (_prizeValue) CFontUtils::setEmbeddedFonts(_prizeValue, rt::Value(amount));
  const std::string band = data().get("type").isString() ? data().get("type").toString() : "";
  // For example, "r7-10" puts rankMC on frame 4 and bgMC on frame 3; the bands from there on share
  // that background.
  for (const auto& b : kBands)
    if (band == b.key) {
      stop(_rankMC, b.first);
      stop(_bgMC, b.second);
    }
}

WorldBossRankView::WorldBossRankView(std::shared_ptr<fl::MovieClip> content)
    : VFlashLayer("WorldBossRankView"), _contentMovieClip(std::move(content)) {}

void WorldBossRankView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

// Runs from both onInitialize and refreshWithData, whichever comes first; _built makes the later
// call return at once. It needs a shared owner for the weak listeners, so it can't be called from
// the constructor.
void WorldBossRankView::_initView() {
  if (_built || !_contentMovieClip) return;
  _built = true;
  addChild(_contentMovieClip);
  std::weak_ptr<WorldBossRankView> me = std::static_pointer_cast<WorldBossRankView>(shared_from_this());
  _cardView = CardFaces::newCardView(nullptr);
  if (_cardView) {
    _cardView->setScaleX(CARD_SCALE);
    _cardView->setScaleY(CARD_SCALE);
    _cardView->setVisible(false);
    if (auto pos = _contentMovieClip->getChild<fl::DisplayObjectContainer>("cardPos")) pos->addChild(_cardView);
  }
  if (auto close = _contentMovieClip->getChild<fl::DisplayObject>("closeBtn"))
    close->addEventListener("click", rt::EventListener::bindWeak(me, &WorldBossRankView::_onClose), false, 0, true);
  auto area = _contentMovieClip->getChild<fl::DisplayObjectContainer>("prizeList");
  // The grid takes its size from the prizeList area, or 0 by 0 when the art has none, in which
  // case it is not attached either.
  int w = area ? static_cast<int>(area->width()) : 0, h = area ? static_cast<int>(area->height()) : 0;
  _list = std::make_shared<CReuseScrollGrid>(w, h, 2, 1, 494, 83, 0, 10, true);
  if (area) area->addChild(_list);
  _list->itemRendererFactory = [] { return std::make_shared<WorldBossRankItem>(); };
  _list->initReuseItem(10);
  _list->dataProvider = rt::Value::array();
  _list->reload();
}

void WorldBossRankView::refreshWithData(const rt::Value& data, const rt::Value& awardCardId) {
  _initView();
  rt::Value rows = rt::Value::array();
  if (data.isArray())
    for (size_t i = 0; i < data.size(); ++i) {
      rt::Value row = data.at(i);
      rt::Value type = row.isObject() ? row.get("type") : rt::Value();
      // Rows of type "r1" and "r1b" stay out of the list, and kBands has no frames for them. Rows
      // without a text type are kept.
      if (type.isString() && (type.toString() == "r1" || type.toString() == "r1b")) continue;
      rows.push(row);
    }
  // A new Card is made on each refresh, and _onCard reads the member at click time, so a click
  // opens the card of the latest refresh.
  _cardInfo = std::make_shared<Card>();
  const bool hasCard = !awardCardId.isNullish();
  if (hasCard && _cardView) {
    _cardInfo->initWithCardid(awardCardId.toInt());
    _cardView->refreshWithData(_cardInfo);
    // The card view outlives a refresh, so it is hooked once; otherwise each refresh would add a
    // listener and one click would open the card several times.
    if (!_cardHooked) {
      _cardHooked = true;
      std::weak_ptr<WorldBossRankView> me = std::static_pointer_cast<WorldBossRankView>(shared_from_this());
      _cardView->addEventListener("click", rt::EventListener::bindWeak(me, &WorldBossRankView::_onCard), false, 0, true);
    }
  }
  // A null card id hides the card, including one left from an earlier refresh.
  if (_cardView) _cardView->setVisible(hasCard);
  if (_list) {
    _list->dataProvider = rows;
    _list->reload();
  }
}

void WorldBossRankView::_onClose(rt::Event&) { CEngine::exitModule("CModuleWorldBossRank"); }
void WorldBossRankView::_onCard(rt::Event&) { CEngine::enterModule("CModuleCardShow", rt::Value(_cardInfo)); }

void CModuleWorldBossRank::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  _params = params;
  auto clip = makeSymbol(SYMBOL, "CModuleWorldBossRank");
  _view = std::make_shared<WorldBossRankView>(clip);
  auto running = VUXDirector::o()->runningScene();
  // A plain flash scene takes the view on its normal layer, a combined scene on the above layer of
  // its flash part.
  if (auto flash = std::dynamic_pointer_cast<VFlashLayerScene>(running)) {
    flash->normalLayer()->addChild(_view);
  } else if (auto both = std::dynamic_pointer_cast<VFlashStarlingScene>(running); both && both->flashScene) {
    both->flashScene->aboveLayer()->addChild(_view);
  } else {
    CToolLog::o()->warn("CModuleWorldBossRank: the running scene takes no award table; none shown");
  }
  // Params that are not an object give a null id, so the table shows without a card.
  rt::Value cardid = params.isObject() ? params.get("cardid") : rt::Value();
  _view->refreshWithData(JsonManager::o()->getJson(TABLE, true), cardid);
}

void CModuleWorldBossRank::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  _params = rt::Value();
  // _view is emptied before the removal, so mid-disposal code that looks at the member finds null.
  if (auto v = std::exchange(_view, nullptr)) v->removeFromParent(true);
  CModuleBase::onExit(params);
}
