#include "hero/CModuleHeroCardEdit.h"

#include <utility>
#include <vector>

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "data/CAccountInfo.h"
#include "data/CDataCards.h"
#include "fl/MovieClip.h"
#include "hero/CHeroCardInfo.h"
#include "hero/CardHeroEditView.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolAsync.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {

// A task that loads a symbol class; its result is the class (null when it cannot be had).
CToolAsync::Task classTask(const char* symbol, const char* library) {
  return [symbol, library](CToolAsync::Done done) {
    CClass::getClassAsync(symbol, library, nullptr, [done](const rt::ValueList& args) {
      done({nullptr, args.empty() ? rt::Value(nullptr) : args[0]});
    });
  };
}

// A task that sends one request; an "errcode" key of any value fails it.
CToolAsync::Task requestTask(const char* route) {
  return [route](CToolAsync::Done done) {
    CRemoteCall::o()->request(route, rt::Value::object(), CRemoteCall::Action([done, route](const rt::Value& reply) {
                                if (!reply.isObject() || reply.has("errcode")) {
                                  CToolLog::o()->warn(std::string("CModuleHeroCardEdit: ") + route +
                                                      " failed: " + rt::JSON::stringify(reply));
                                  // The refusal itself is the error handed on: its text tells the player.
                                  done({reply.isObject() ? reply : rt::Value(true), reply});
                                  return;
                                }
                                done({nullptr, reply});
                              }));
  };
}

}  // namespace

void CModuleHeroCardEdit::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  if (params.isArray() && params.size() == 1 && params[0].isFunction()) _afterEnterCallBack = params[0];
  _userData = std::make_shared<CAccountInfo>();
  _userData->initWithData(CEngine::getData("CDataUserInfo"));
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<CModuleHeroCardEdit> me = std::static_pointer_cast<CModuleHeroCardEdit>(shared_from_this());
  CToolAsync::parallel(std::vector<CToolAsync::Task>{classTask(SYMBOL, LIBRARY), classTask(PHOTO_SYMBOL, PHOTO_LIBRARY),
                                                     requestTask(FREE_RESET_ROUTE), requestTask(COST_EXP_ROUTE),
                                                     requestTask(HERO_ROUTE)},
                       [me](const CToolAsync::Args& args) {
                         CEngine::exitModule("CModuleNetworkLoading");
                         if (auto self = me.lock()) self->loaded(args);
                       });
}

void CModuleHeroCardEdit::loaded(const rt::ValueList& args) {
  if (!args.empty() && args[0].truthy()) {
    // A failed request: the player is told (the server's text, else the general failure text) and the
    // editor, which has nothing to show, leaves.
    MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(args[0])));
    CEngine::exitModule(NAME);
    return;
  }
  const rt::Value results = args.size() > 1 ? args[1] : rt::Value(nullptr);
  if (!results.isArray() || results.size() != 5) {
    CToolLog::o()->warn("CModuleHeroCardEdit: not five results; nothing shown");
    return;
  }
  auto cls = results[0].as<fl::SymbolClass>();
  _mc = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!_mc) {
    CToolLog::o()->error(std::string("CModuleHeroCardEdit: ") + SYMBOL + " of " + LIBRARY + " cannot be had; nothing shown");
    return;
  }
  // A hero reply without its record opens no empty hero that offers paid upgrades: the editor leaves.
  if (!results[4]["heroCard"].isObject()) {
    CToolLog::o()->warn(std::string("CModuleHeroCardEdit: ") + HERO_ROUTE + " answered without a heroCard: " +
                        rt::JSON::stringify(results[4]));
    MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(nullptr)));
    CEngine::exitModule(NAME);
    return;
  }
  const rt::Value freeReset = results[2];
  const double status = freeReset["status"].toNumber();
  if (status == -1)
    _freeResetTimes = 0;
  else if (status == 200)
    _freeResetTimes = freeReset["leftTimes"].toInt();
  const rt::Value costExp = results[3]["costExp"];
  CHeroCard::attriCostExp = costExp["attrcostexp"].toUint();
  CHeroCard::skillCostExp = costExp["skillcostexp"].toUint();
  _heroCard = std::make_shared<CHeroCardInfo>();
  _heroCard->initWithData(results[4]["heroCard"]);
  CEngine::setData("CHeroCard", rt::Value(std::static_pointer_cast<rt::Object>(_heroCard->convertToCard())), nullptr);
  _view = std::make_shared<CardHeroEditView>(_mc, _userData, _heroCard, _freeResetTimes);
  auto scene = std::make_shared<VFlashLayerScene>();
  scene->normalLayer()->addChild(_view);
  VUXDirector::o()->pushScene(scene, nullptr, true);
  ++_pushedScenes;
  if (_afterEnterCallBack.isFunction()) _afterEnterCallBack.call();
}

void CModuleHeroCardEdit::onExit(const rt::Value& params) {
  CModuleBase::onExit(params);
  // Only a shown screen has a scene of this module's on the stack; an entry that failed left none.
  if (_pushedScenes == 0) return;
  --_pushedScenes;
  VUXDirector::o()->popScene();
}

void CModuleHeroCardEdit::onDestroy(const rt::Value& params) {
  _mc = nullptr;
  _userData = nullptr;
  _view = nullptr;
  CModuleBase::onDestroy(params);
}
