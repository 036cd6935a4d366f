/*
 * Collects four independent results and opens the skill-tree screen when the last one is in.
 * onEnter resets the state and starts the loads; each callback stores its result, raises its flag
 * and calls _checkAll, so the order of arrival does not matter. Callbacks are bound to their entry
 * by forThisEntry, and newEntry, called on entering and on leaving, cuts off the earlier ones. A
 * reply that cannot be used goes to _fail, which closes the module.
 */
#include "hero/CModuleHeroCardUpgrade.h"

#include <string>
#include <utility>

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "data/CDataCards.h"
#include "fl/MovieClip.h"
#include "hero/CHeroCardInfo.h"
#include "hero/CardHeroUpgradeView.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"
#include "ui/DropScreen.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

void CModuleHeroCardUpgrade::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  newEntry();
  _isNetworkLoaded = _uiLoaded = _isHeroDataLoaded = _isAchievementDataLoaded = false;
  _overlayUp = false;
  // _checkAll builds nothing while _view is set, so a screen left from an earlier entry has to go
  // before the new loads start.
  dropScreen(_view, _scene);
  _mc = nullptr;
  if (!params.isNullish()) {
    _heroInfo = params["heroCard"].as<CHeroCardInfo>();
    if (!_heroInfo) CToolLog::o()->warn("CModuleHeroCardUpgrade: the parameter hands over no hero record");
    // Raised before _onRemoteCall, which requests the hero only while this flag is down. On this
    // path no card is stored under "CHeroCard"; only _onHero does that.
    _isHeroDataLoaded = true;
  }
  _loadUI();
  _onRemoteCall();
}

void CModuleHeroCardUpgrade::_loadUI() {
  auto loaded = forThisEntry([](CModuleHeroCardUpgrade& self, const rt::Value& cls) {
    auto symbol = cls.as<fl::SymbolClass>();
    self._mc = symbol ? symbol->createAs<fl::MovieClip>() : nullptr;
    if (!self._mc) {
      CToolLog::o()->error(std::string("CModuleHeroCardUpgrade: ") + SYMBOL + " of " + LIBRARY + " cannot be had");
      return;
    }
    self._uiLoaded = true;
    self._checkAll();
  });
  CClass::getClassAsync(SYMBOL, LIBRARY, nullptr, [loaded](const rt::ValueList& args) {
    // An empty argument list becomes null, so a failed load ends in the same branch as a symbol
    // that is missing.
    loaded(args.empty() ? rt::Value(nullptr) : args[0]);
  });
}

void CModuleHeroCardUpgrade::_onRemoteCall() {
  CEngine::enterModule("CModuleNetworkLoading");
  // Set before the first request goes out, so that even a reply arriving at once can take the
  // overlay down.
  _overlayUp = true;
  CRemoteCall::o()->request(COST_EXP_ROUTE, rt::Value::object(),
                            CRemoteCall::Action(forThisEntry([](CModuleHeroCardUpgrade& self, const rt::Value& reply) {
                              self._onCostExp(reply);
                            })));
  if (!_isHeroDataLoaded)
    CRemoteCall::o()->request(HERO_ROUTE, rt::Value::object(),
                              CRemoteCall::Action(forThisEntry([](CModuleHeroCardUpgrade& self, const rt::Value& reply) {
                                self._onHero(reply);
                              })));
  CRemoteCall::o()->request(ACHIEVEMENT_ROUTE, rt::Value::object(),
                            CRemoteCall::Action(forThisEntry([](CModuleHeroCardUpgrade& self, const rt::Value& reply) {
                              self._onAchievements(reply);
                            })));
}

void CModuleHeroCardUpgrade::_fail(const rt::Value& reply, const std::string& why) {
  // The tree has nothing to show: the player is told (the server's text, else the connection-failure
  // text) and the module leaves; the entry's other replies are dropped with it.
  CToolLog::o()->warn("CModuleHeroCardUpgrade: " + why + ": " + rt::JSON::stringify(reply));
  // The overlay goes first, so that it does not stay over the message. The flag is then down, and
  // the call in onExit does nothing.
  _overlayDown();
  MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
  CEngine::exitModule(NAME);
}

void CModuleHeroCardUpgrade::_overlayDown() {
  // Reads and clears the flag in one step, so each overlay raised here is taken down once, whether
  // success, failure or leaving comes first.
  if (!std::exchange(_overlayUp, false)) return;
  CEngine::exitModule("CModuleNetworkLoading");
}

void CModuleHeroCardUpgrade::_onCostExp(const rt::Value& reply) {
  if (NetWorkCheckUtil::checkObjectData(reply)) return _fail(reply, "the spent experience request failed");
  if (_isNetworkLoaded) return;
  const rt::Value cost = reply.isObject() ? reply["costExp"] : rt::Value();
  // Without both prices every node would look free to learn.
  const rt::Value attri = cost.isObject() ? cost["attrcostexp"] : rt::Value();
  const rt::Value skill = cost.isObject() ? cost["skillcostexp"] : rt::Value();
  // The type is tested instead of converting the value: a price sent as text is refused, while a
  // numeric 0 is accepted.
  if (!attri.isNumber() || !skill.isNumber()) return _fail(reply, "the spent experience reply carries no prices");
  // These counters are static members of CHeroCard, shared with the attribute upgrades of the hero
  // editor, which subtract them from the player's experience.
  CHeroCard::attriCostExp = attri.toUint();
  CHeroCard::skillCostExp = skill.toUint();
  _isNetworkLoaded = true;
  _checkAll();
}

void CModuleHeroCardUpgrade::_onHero(const rt::Value& reply) {
  if (NetWorkCheckUtil::checkObjectData(reply)) return _fail(reply, "the hero request failed");
  if (_isHeroDataLoaded) return;
  if (!(reply.isObject() && reply["heroCard"].isObject())) return _fail(reply, "the hero reply carries no heroCard");
  _heroInfo = std::make_shared<CHeroCardInfo>();
  _heroInfo->initWithData(reply["heroCard"]);
  _isHeroDataLoaded = true;
  // The card is stored before _checkAll can build the view, and it shares its skill-tree array
  // with _heroInfo.
  CEngine::setData("CHeroCard", rt::Value(std::static_pointer_cast<rt::Object>(_heroInfo->convertToCard())), false);
  _checkAll();
}

void CModuleHeroCardUpgrade::_onAchievements(const rt::Value& reply) {
  if (NetWorkCheckUtil::checkObjectData(reply)) return _fail(reply, "the achievement request failed");
  if (_isAchievementDataLoaded) return;
  const rt::Value data = reply.isObject() ? reply["achData"] : rt::Value();
  // An array and a keyed object are both accepted, since only the values are read. An empty one
  // passes and leaves the player with no ids.
  if (!data.isObject() && !data.isArray()) return _fail(reply, "the achievement reply carries no achData");
  rt::Value ids = rt::Value::array();
  for (const auto& [key, value] : data.entries()) {
    (void)key;
    // Achievement ids are whole numbers; anything else is left out.
    const rt::Value aid = value.isObject() ? value["aid"] : rt::Value();
    // One bad entry is skipped without failing the reply: an aid of 12 is kept, the text "12" is
    // logged and left out.
    if (aid.isNumber())
      ids.push(rt::Value(static_cast<double>(aid.toInt())));
    else
      CToolLog::o()->warn("CModuleHeroCardUpgrade: an achievement without a numeric aid: " + rt::JSON::stringify(value));
  }
  _aidArr = ids;
  _isAchievementDataLoaded = true;
  _checkAll();
}

void CModuleHeroCardUpgrade::_checkAll() {
  if (!_uiLoaded || !_isNetworkLoaded || !_isHeroDataLoaded || !_isAchievementDataLoaded) return;
  _overlayDown();
  // Keeps a second pass from pushing another scene for the same entry.
  if (_view) return;
  _view = std::make_shared<CardHeroUpgradeView>(_mc, _aidArr);
  _scene = std::make_shared<VFlashLayerScene>();
  _scene->normalLayer()->addChild(_view);
  VUXDirector::o()->pushScene(_scene, nullptr, true);
}

void CModuleHeroCardUpgrade::onExit(const rt::Value& params) {
  CModuleBase::onExit(params);
  // Done before the test for a view, because leaving during the loads must also cut off the
  // replies still on their way.
  newEntry();
  _overlayDown();
  // Only a shown screen has a scene of this module's on the stack; an entry that failed left none.
  if (!_view) return;
  std::weak_ptr<CModuleHeroCardUpgrade> me = std::static_pointer_cast<CModuleHeroCardUpgrade>(shared_from_this());
  // The members are released only when the pop reports back, so view and art outlast the pop
  // itself. The weak pointer covers a module that is gone by then.
  VUXDirector::o()->popScene([me] {
    auto self = me.lock();
    if (!self) return;
    // The art goes with the screen: nothing of a disposed scene is kept.
    self->_view = nullptr;
    self->_scene = nullptr;
    self->_mc = nullptr;
  });
}
