/*
 * Loads the two libraries of the screen side by side, then shows either the upgrade or the
 * awakening of one owned card. Entering takes an array of card record, awaken flag and optional
 * callback, and gives the entry a number. The load ends later, so its result is used only if that
 * number is still current; leaving or entering again makes it stale. The screen has a Flash part
 * and a Starling part, pushed as one scene, and leaving takes that scene off the stack. The cards
 * offered as material come from the player's cards, less those in use.
 */
#include "upgrade/CModuleCardUpgraderStarling.h"

#include <map>
#include <utility>

#include "artlib/StarlingSwfManager.h"
#include "assets/CClass.h"
#include "assets/CLoaderInfo.h"
#include "data/DeckData.h"
#include "data/UserCardData.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CToolAsync.h"
#include "kernel/CToolLog.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"
#include "upgrade/CardUpgradeScreens.h"
#include "upgrade/CardUpgradeViewStarling.h"

namespace {

// A deck may be a DeckData or a plain object. Anything else gives null, which the caller skips
// because it is not an array.
rt::Value deckContentOf(const rt::Value& deck) {
  if (auto d = deck.as<DeckData>()) return d->deckcontent();
  return deck.isObject() ? deck.get("deckcontent") : rt::Value(nullptr);
}

}  // namespace

void CModuleCardUpgraderStarling::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // Makes any load still running for an earlier entry stale before this one starts.
  newEntry();
  const unsigned entry = entryNumber();
  _params = params;
  _afterEnterCallBack = nullptr;
  if (params.isArray() && params.size() == 3 && params[2].isFunction()) _afterEnterCallBack = params[2];
  // Checked before the loading overlay is entered, so this early return leaves no overlay behind.
  auto target = params.isArray() && params.size() > 0 ? params[0].as<UserCardData>() : nullptr;
  if (!target) {
    CToolLog::o()->warn("CModuleCardUpgraderStarling: entered without a card record; nothing shown");
    return;
  }
  const bool awaken = params.size() > 1 && params[1].truthy();
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<CModuleCardUpgraderStarling> weak =
      std::static_pointer_cast<CModuleCardUpgraderStarling>(shared_from_this());
  CToolAsync::parallel(
      std::vector<CToolAsync::Task>{
          [](CToolAsync::Done done) {
            CClass::loadSwf({FLASH_LIBRARY}, nullptr, [done](const rt::ValueList&) {
              // The loader's arguments are ignored; success means that the library can be found
              // afterwards. The art task below judges itself the same way.
              const bool ok = CLoaderInfo::hasLoaderInfo(CClass::pathOf(FLASH_LIBRARY));
              done({ok ? rt::Value(nullptr) : rt::Value(std::string("no library ") + FLASH_LIBRARY), ok});
            });
          },
          [](CToolAsync::Done done) {
            StarlingSwfManager::o()->loadStarlingSwf(
                ART_LIBRARY,
                [done] {
                  const bool ok = StarlingSwfManager::o()->getSwf(ART_LIBRARY) != nullptr;
                  done({ok ? rt::Value(nullptr) : rt::Value(std::string("no art ") + ART_LIBRARY), ok});
                },
                30, StarlingSwfManager::FORMAT_DEFAULT);
          }},
      [weak, entry, target, awaken](const CToolAsync::Args& args) {
        // Comes before the checks on the module and the entry, because the overlay must go even
        // when the result is no longer wanted.
        CEngine::exitModule("CModuleNetworkLoading");
        auto self = weak.lock();
        if (!self || !self->inEntry(entry)) return;
        const bool failed = !args.empty() && !args[0].isNullish();
        const rt::Value results = args.size() > 1 ? args[1] : rt::Value(nullptr);
        // Both results must be present and truthy, so a half-loaded pair does not build a screen.
        const bool both = results.isArray() && results.size() == 2 && results[0].truthy() && results[1].truthy();
        if (failed) CToolLog::o()->error("CModuleCardUpgraderStarling: " + args[0].toString() + "; nothing shown");
        self->loaded(target, awaken, !failed && both);
      });
}

// An incomplete load returns before the callback, so the screen that asked for this one is not
// closed with nothing to replace it.
void CModuleCardUpgraderStarling::loaded(const std::shared_ptr<UserCardData>& target, bool awaken, bool complete) {
  if (!complete) {
    CToolLog::o()->error("CModuleCardUpgraderStarling: the screen's libraries did not load; nothing shown");
    return;
  }
  _viewStarling = std::make_shared<CardUpgradeViewStarling>();
  if (awaken) {
    _cardData = rt::Value::array({rt::Value(target), _getDeeperFilteredUserCardArray(*target)});
    _view = std::make_shared<CardAwakenViewAlt>(_cardData, _viewStarling);
  } else {
    _cardData = rt::Value::array({rt::Value(target), _getFilteredUserCardsArray(target->cardOrderId())});
    _view = std::make_shared<CardUpgradeViewAlt>(_cardData, _viewStarling);
  }
  _pushScene(_view, _viewStarling);
  // Called after the push, so the former screen leaves only when the new one is in place. The
  // member is emptied first, so the callback runs once at most.
  rt::Value callback = std::exchange(_afterEnterCallBack, rt::Value(nullptr));
  if (callback.isFunction()) callback.call();
}

void CModuleCardUpgraderStarling::_pushScene(const std::shared_ptr<VFlashLayer>& view,
                                             const std::shared_ptr<VUXSprite>& viewStarling) {
  auto scene = std::make_shared<VFlashStarlingScene>();
  scene->flashScene->normalLayer()->addChild(view);
  scene->starlingScene->normalLayer()->addChild(viewStarling);
  _scene = scene;
  VUXDirector::o()->pushScene(scene, nullptr, true);
}

void CModuleCardUpgraderStarling::onExit(const rt::Value& params) {
  // A second exit does nothing, so the scene is not taken off the stack twice.
  if (!isEnter()) return;
  newEntry();
  _afterEnterCallBack = nullptr;
  auto scene = std::exchange(_scene, nullptr);
  if (scene) {
    std::weak_ptr<CModuleCardUpgraderStarling> weak =
        std::static_pointer_cast<CModuleCardUpgraderStarling>(shared_from_this());
    // The view is let go only when the director reports back, so it is kept while its scene is
    // being taken down. The weak reference covers a module that is gone by then.
    auto drop = [weak] {
      if (auto self = weak.lock()) self->_view = nullptr;
    };
    auto* director = VUXDirector::o();
    // Popping takes whatever scene is on top, so it is used only when that is the screen's own.
    if (director->runningScene() == std::static_pointer_cast<IScene>(scene)) {
      director->popScene(drop);
    } else {
      // Another scene went over the screen's: only the screen's own scene leaves the stack.
      CToolLog::o()->warn("CModuleCardUpgraderStarling: the screen's scene is not running; it is removed");
      director->removeScene(scene, drop);
    }
  } else {
    _view = nullptr;
  }
  CModuleBase::onExit(params);
}

// The map sorts by order id and keeps one entry for each id, the last one read. Hero and vipcard
// records are left out, then the ids found in any deck, then the target itself. With cards 12, 7
// and 9, target 9 and 12 in a deck, only 7 remains.
rt::Value CModuleCardUpgraderStarling::_getFilteredUserCardsArray(double cardOrderId) {
  std::map<double, rt::Value> byOrderId;
  rt::Value cards = CEngine::getData("CDataCards");
  if (cards.isArray())
    for (const auto& v : cards.items()) {
      auto card = v.as<UserCardData>();
      if (!card || card->cardType() == CGameConsts::CARD_TYPE_HERO || card->vipcard) continue;
      byOrderId[card->cardOrderId()] = v;
    }
  rt::Value decks = CEngine::getData("CDataDeck");
  if (decks.isArray())
    for (const auto& deck : decks.items()) {
      rt::Value content = deckContentOf(deck);
      if (!content.isArray()) continue;
      // An id that is not among the candidates erases nothing, so deck entries need no check.
      for (const auto& id : content.items()) byOrderId.erase(id.toNumber());
    }
  byOrderId.erase(cardOrderId);
  rt::Value out = rt::Value::array();
  for (const auto& [id, card] : byOrderId) out.push(card);
  return out;
}

rt::Value CModuleCardUpgraderStarling::_getDeeperFilteredUserCardArray(const UserCardData& cardInfo) {
  rt::Value out = rt::Value::array();
  const rt::Value candidates = _getFilteredUserCardsArray(cardInfo.cardOrderId());
  for (const auto& v : candidates.items()) {
    // Needs no null check, because the first filter lets through only values that are
    // UserCardData.
    auto card = v.as<UserCardData>();
    // Either faction of the candidate may match, but only the first faction of the target is
    // compared. For a target of group 2 and rarity 4, a candidate of groups 5 and 2 with rarity 4
    // is kept, while one of group 2 with rarity 3 is dropped.
    const bool race = card->groupid() == cardInfo.groupid() || card->groupid2() == cardInfo.groupid();
    if (race && card->rarity() == cardInfo.rarity()) out.push(v);
  }
  return out;
}
