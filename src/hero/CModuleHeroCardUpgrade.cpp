#include "hero/CModuleHeroCardUpgrade.h"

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
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

void CModuleHeroCardUpgrade::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  _isNetworkLoaded = _uiLoaded = _isHeroDataLoaded = _isAchievementDataLoaded = false;
  _view = nullptr;
  _mc = nullptr;
  if (!params.isNullish()) {
    _heroInfo = params["heroCard"].as<CHeroCardInfo>();
    if (!_heroInfo) CToolLog::o()->warn("CModuleHeroCardUpgrade: the parameter hands over no hero record");
    _isHeroDataLoaded = true;
  }
  _loadUI();
  _onRemoteCall();
}

void CModuleHeroCardUpgrade::_loadUI() {
  std::weak_ptr<CModuleHeroCardUpgrade> me = std::static_pointer_cast<CModuleHeroCardUpgrade>(shared_from_this());
  CClass::getClassAsync(SYMBOL, LIBRARY, nullptr, [me](const rt::ValueList& args) {
    auto self = me.lock();
    if (!self) return;
    auto cls = args.empty() ? nullptr : args[0].as<fl::SymbolClass>();
    self->_mc = cls ? cls->createAs<fl::MovieClip>() : nullptr;
    if (!self->_mc) {
      CToolLog::o()->error(std::string("CModuleHeroCardUpgrade: ") + SYMBOL + " of " + LIBRARY + " cannot be had");
      return;
    }
    self->_uiLoaded = true;
    self->_checkAll();
  });
}

void CModuleHeroCardUpgrade::_onRemoteCall() {
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<CModuleHeroCardUpgrade> me = std::static_pointer_cast<CModuleHeroCardUpgrade>(shared_from_this());
  CRemoteCall::o()->request(COST_EXP_ROUTE, rt::Value::object(), CRemoteCall::Action([me](const rt::Value& reply) {
                              auto self = me.lock();
                              if (!self) return;
                              if (NetWorkCheckUtil::checkObjectData(reply)) {
                                CEngine::exitModule("CModuleNetworkLoading");
                                MessageBox::popWithData(reply["errmsg"]);
                                return;
                              }
                              if (self->_isNetworkLoaded) return;
                              const rt::Value cost = reply["costExp"];
                              CHeroCard::attriCostExp = cost["attrcostexp"].toUint();
                              CHeroCard::skillCostExp = cost["skillcostexp"].toUint();
                              self->_isNetworkLoaded = true;
                              self->_checkAll();
                            }));
  if (!_isHeroDataLoaded)
    CRemoteCall::o()->request(HERO_ROUTE, rt::Value::object(), CRemoteCall::Action([me](const rt::Value& reply) {
                                auto self = me.lock();
                                if (!self) return;
                                if (NetWorkCheckUtil::checkObjectData(reply)) {
                                  CEngine::exitModule("CModuleNetworkLoading");
                                  NetWorkCheckUtil::showErrorTip(reply);
                                  return;
                                }
                                self->_heroInfo = std::make_shared<CHeroCardInfo>();
                                self->_heroInfo->initWithData(reply["heroCard"]);
                                self->_isHeroDataLoaded = true;
                                CEngine::setData("CHeroCard",
                                                 rt::Value(std::static_pointer_cast<rt::Object>(self->_heroInfo->convertToCard())),
                                                 false);
                                self->_checkAll();
                              }));
  CRemoteCall::o()->request(ACHIEVEMENT_ROUTE, rt::Value::object(), CRemoteCall::Action([me](const rt::Value& reply) {
                              auto self = me.lock();
                              if (!self) return;
                              if (NetWorkCheckUtil::checkObjectData(reply)) {
                                CEngine::exitModule("CModuleNetworkLoading");
                                NetWorkCheckUtil::showErrorTip(reply);
                                return;
                              }
                              if (self->_isAchievementDataLoaded) return;
                              rt::Value ids = rt::Value::array();
                              const rt::Value data = reply["achData"];
                              if (data.isObject() || data.isArray()) {
                                for (const auto& [key, value] : data.entries()) {
                                  (void)key;
                                  // Achievement ids are whole numbers; anything else is left out.
                                  const rt::Value aid = value.isObject() ? value["aid"] : rt::Value();
                                  if (aid.isNumber())
                                    ids.push(rt::Value(static_cast<double>(aid.toInt())));
                                  else
                                    CToolLog::o()->warn("CModuleHeroCardUpgrade: an achievement without a numeric aid: " +
                                                        rt::JSON::stringify(value));
                                }
                              }
                              self->_aidArr = ids;
                              self->_isAchievementDataLoaded = true;
                              self->_checkAll();
                            }));
}

void CModuleHeroCardUpgrade::_checkAll() {
  if (!_uiLoaded || !_isNetworkLoaded || !_isHeroDataLoaded || !_isAchievementDataLoaded) return;
  CEngine::exitModule("CModuleNetworkLoading");
  if (_view) return;
  _view = std::make_shared<CardHeroUpgradeView>(_mc, _aidArr);
  auto scene = std::make_shared<VFlashLayerScene>();
  scene->normalLayer()->addChild(_view);
  VUXDirector::o()->pushScene(scene, nullptr, true);
}

void CModuleHeroCardUpgrade::onExit(const rt::Value& params) {
  CModuleBase::onExit(params);
  // Only a shown screen has a scene of this module's on the stack; an entry that failed left none.
  if (!_view) return;
  std::weak_ptr<CModuleHeroCardUpgrade> me = std::static_pointer_cast<CModuleHeroCardUpgrade>(shared_from_this());
  VUXDirector::o()->popScene([me] {
    auto self = me.lock();
    if (!self) return;
    // The art goes with the screen: nothing of a disposed scene is kept.
    self->_view = nullptr;
    self->_mc = nullptr;
  });
}
