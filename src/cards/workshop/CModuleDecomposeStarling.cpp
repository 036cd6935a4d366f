/*
 * Loads what the decomposition screen needs, then builds it and puts it on the scene stack.
 * onEnter starts four tasks and hands their joint outcome to loaded, which either reports the
 * failure or creates the two views and pushes them as one scene; onExit takes that scene off
 * again. An entry number ties a load to the visit that started it, so a late answer is dropped.
 * The card list travels through the engine's data store: its task writes it and
 * _getFilteredUserCardsArray reads it afterwards.
 */
#include "workshop/CModuleDecomposeStarling.h"

#include <map>
#include <utility>

#include "artlib/StarlingSwfManager.h"
#include "assets/CClass.h"
#include "data/CDataUserInfo.h"
#include "data/DeckData.h"
#include "data/UserCardData.h"
#include "fl/MovieClip.h"
#include "fl/SymbolLibrary.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolAsync.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"
#include "upgrade/CardUpgradeViewStarling.h"
#include "upgrade/WorkshopScreenParts.h"
#include "workshop/CardDecomposeViewAlt.h"

namespace {

constexpr const char* kOverlay = "CModuleNetworkLoading";

rt::Value decomposeDeckContent(const rt::Value& deck) {
  if (auto d = deck.as<DeckData>()) return d->deckcontent();
  return deck.isObject() ? deck.get("deckcontent") : rt::Value(nullptr);
}

// A reply fails on any "errcode" key, 0 included; no object at all fails too.
bool decomposeReplyFailed(const rt::Value& reply) { return !reply.isObject() || reply.has("errcode"); }

// A refusal is handed on as it came (its text, or nothing came back, is what the player is told).
rt::Value failureOf(const std::string& route, const rt::Value& reply) {
  // The code's truthiness picks the shape: errcode 7 passes the whole reply on, while errcode 0
  // becomes the route's name plus " failed (0)" and a null one quotes the reply. Either way the
  // result is truthy, which is what loaded tests; a bare 0 or null would not count as an error
  // there.
  rt::Value code = reply.isObject() ? reply.get("errcode") : rt::Value(nullptr);
  if (code.truthy()) return reply;
  return rt::Value(route + " failed (" + (code.isNullish() ? rt::JSON::stringify(reply) : code.toString()) + ")");
}

}  // namespace

void CModuleDecomposeStarling::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  newEntry();
  // The number is read right after newEntry and copied into the final callback, so leaving, or
  // leaving and entering again, makes the old number stale.
  const unsigned entry = entryNumber();
  CEngine::enterModule(kOverlay);
  std::weak_ptr<CModuleDecomposeStarling> weak =
      std::static_pointer_cast<CModuleDecomposeStarling>(shared_from_this());
  CToolAsync::parallel(
      std::vector<CToolAsync::Task>{
          [](CToolAsync::Done done) {
            // done takes an error first and a value second. This class becomes results[0] in
            // loaded, so the order of the tasks in this list matters.
            CClass::getClassAsync(SYMBOL, FLASH_LIBRARY, nullptr, [done](const rt::ValueList& args) {
              rt::Value cls = args.empty() ? rt::Value(nullptr) : args[0];
              if (!cls.as<fl::SymbolClass>()) {
                done({rt::Value(std::string("no class ") + SYMBOL)});
                return;
              }
              done({nullptr, cls});
            });
          },
          [](CToolAsync::Done done) {
            CRemoteCall::o()->request(FRAGMENT_ROUTE, rt::Value::object(),
                                      CRemoteCall::Action([done](const rt::Value& reply) {
                                        // The count is parsed here just to reject a bad answer
                                        // before the screen is built; loaded reads the number
                                        // again from the reply, which becomes results[1].
                                        uint32_t count = 0;
                                        if (decomposeReplyFailed(reply))
                                          done({failureOf(FRAGMENT_ROUTE, reply)});
                                        else if (!workshop::wholeCount(reply.get("fragmentInfo"), count))
                                          done({rt::Value(std::string(FRAGMENT_ROUTE) + " answered no fragment count (" +
                                                          rt::JSON::stringify(reply.get("fragmentInfo")) + ")")});
                                        else
                                          done({nullptr, reply});
                                      }));
          },
          [](CToolAsync::Done done) {
            StarlingSwfManager::o()->loadStarlingSwf(
                ART_LIBRARY,
                [done] {
                  // The loader's callback carries no outcome, so the manager is asked whether the
                  // art is there.
                  if (StarlingSwfManager::o()->getSwf(ART_LIBRARY))
                    done({});
                  else
                    done({rt::Value(std::string("no art ") + ART_LIBRARY)});
                },
                30, StarlingSwfManager::FORMAT_DEFAULT);
          },
          [](CToolAsync::Done done) {
            CRemoteCall::o()->request(CARDS_ROUTE, rt::Value::object(),
                                      CRemoteCall::Action([done](const rt::Value& reply) {
                                        if (decomposeReplyFailed(reply)) {
                                          done({failureOf(CARDS_ROUTE, reply)});
                                          return;
                                        }
                                        if (!reply.get("allcards").isArray()) {
                                          done({rt::Value(std::string(CARDS_ROUTE) + " carries no card list")});
                                          return;
                                        }
                                        UserCardsParser parser;
                                        rt::Value cards = parser.initWithData(reply, true);
                                        if (!cards.isArray()) cards = rt::Value::array();
                                        // The list is stored before done is called, because loaded
                                        // filters it from the data store once the tasks have
                                        // ended. A parse that gives no array is stored as an empty
                                        // list, which leads to an empty screen and not to a
                                        // failure.
                                        CEngine::setData("CDataCards", cards, true);
                                        done({});
                                      }));
          }},
      [weak, entry](const CToolAsync::Args& args) {
        // The overlay goes first, ahead of the checks below, so it is taken down even if the
        // module is gone or has been left.
        CEngine::exitModule(kOverlay);
        auto self = weak.lock();
        if (!self || !self->inEntry(entry)) return;
        self->loaded(args.empty() ? rt::Value(nullptr) : args[0], args.size() > 1 ? args[1] : rt::Value(nullptr));
      });
}

void CModuleDecomposeStarling::loaded(const rt::Value& err, const rt::Value& results) {
  // Two results are the least needed: the class at 0 and the fragment reply at 1. The other two
  // tasks pass no value.
  if (err.truthy() || !results.isArray() || results.size() < 2) {
    CToolLog::o()->error("CModuleDecomposeStarling: " + (!err.truthy() ? std::string("no results") : err.isString() ? err.asString() : rt::JSON::stringify(err)) +
                         "; nothing shown");
    NetWorkCheckUtil::showErrorTip(err);  // the player is told: no dead tap
    return;
  }
  auto cls = results[0].as<fl::SymbolClass>();
  const rt::Value fragmentInfo = results[1].get("fragmentInfo");
  _movieClip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  const uint32_t fragment = fragmentInfo.toUint();
  if (auto user = std::dynamic_pointer_cast<CDataUserInfo>(
          CEngine::sharedEngine()->dataManager()->getDataModule("CDataUserInfo")))
    user->fragment(fragment);
  else
    CToolLog::o()->warn("CModuleDecomposeStarling: no CDataUserInfo to hold the fragment count");
  _viewStarling = std::make_shared<CardUpgradeViewStarling>();
  _cardInfoArray = _getFilteredUserCardsArray();
  _view = std::make_shared<CardDecomposeViewAlt>(_movieClip, _viewStarling, fragment, _cardInfoArray);
  auto scene = std::make_shared<VFlashStarlingScene>();
  scene->flashScene->normalLayer()->addChild(_view);
  scene->starlingScene->normalLayer()->addChild(_viewStarling);
  _scene = scene;
  VUXDirector::o()->pushScene(scene, nullptr, true);
}

void CModuleDecomposeStarling::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  newEntry();
  // Emptying the field while taking the scene means a second exit cannot pop it twice.
  auto scene = std::exchange(_scene, nullptr);
  if (scene) {
    std::weak_ptr<CModuleDecomposeStarling> weak =
        std::static_pointer_cast<CModuleDecomposeStarling>(shared_from_this());
    // The view and clip are released in a callback given to the director rather than at once, so
    // they stay held while the scene is being taken down.
    auto drop = [weak] {
      if (auto self = weak.lock()) {
        self->_view = nullptr;
        self->_movieClip = nullptr;
      }
    };
    auto* director = VUXDirector::o();
    if (director->runningScene() == std::static_pointer_cast<IScene>(scene)) {
      director->popScene(drop);
    } else {
      // Another scene went over the screen's: only the screen's own scene leaves the stack.
      CToolLog::o()->warn("CModuleDecomposeStarling: the screen's scene is not running; it is removed");
      director->removeScene(scene, drop);
    }
  } else {
    _view = nullptr;
    _movieClip = nullptr;
  }
  CModuleBase::onExit(params);
}

rt::Value CModuleDecomposeStarling::_getFilteredUserCardsArray() {
  // The map does two jobs: it sorts by order id and lets deck cards be struck out by key. Cards
  // 12, 7 and 30 with 12 in a deck come out as 7, 30. A repeated order id keeps the later record.
  std::map<double, rt::Value> byOrderId;
  rt::Value cards = CEngine::getData("CDataCards");
  if (cards.isArray())
    for (const auto& v : cards.items()) {
      auto card = v.as<UserCardData>();
      if (!card || card->cardType() == CGameConsts::CARD_TYPE_HERO || card->vipcard || card->bossCard ||
          !(card->rarity() > 3))
        continue;
      byOrderId[card->cardOrderId()] = v;
    }
  rt::Value decks = CEngine::getData("CDataDeck");
  if (decks.isArray())
    for (const auto& deck : decks.items()) {
      rt::Value content = decomposeDeckContent(deck);
      if (!content.isArray()) continue;
      // Deck entries are turned into numbers to match the map's keys, so an id sent as the text
      // "12" also removes card 12; an id that is not in the map changes nothing.
      for (const auto& id : content.items()) byOrderId.erase(id.toNumber());
    }
  rt::Value out = rt::Value::array();
  for (const auto& [id, card] : byOrderId) out.push(card);
  return out;
}
