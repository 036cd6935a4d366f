/*
 * Runs the prologue from map to battle, with guide progress in GuideService deciding what each
 * node shows. A tap on a node plays its cut-scene, whose callback asks the prelude module to open
 * the fight panel with that node's row. The panel sends the challenge and enters the battle when
 * the reply carries no error code. The views reach each other only through the module, looked up
 * afresh on each use. A pushed level update advances a guide, and the map shows that at its next
 * reflashUI.
 */
#include "story/PreludeViews.h"

#include <cmath>
#include <string>

#include "assets/CFontUtils.h"
#include "assets/CImageUtils.h"
#include "common/MessageBox.h"
#include "data/GuideService.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"
#include "guide/GuideManager.h"
#include "story/CModulePrelude.h"
#include "story/StoryData.h"
#include "common/HeadImageLoader.h"
#include "common/NoMoneyDialog.h"

namespace {

// Null when the lookup finds nothing or a module of another type, so callers test the result
// before using it.
std::shared_ptr<CModulePrelude> preludeModule() {
  return std::dynamic_pointer_cast<CModulePrelude>(CEngine::sharedEngine()->moduleManager()->getModule(CModulePrelude::NAME));
}

bool preludeDone(const std::string& guide) { return GuideService::inst()->isGuide(guide, 1); }

// Missing and null cells become empty text, so they don't reach the screen as words.
std::string preludeText(const rt::Value& v) { return v.isUndefined() || v.isNull() ? std::string() : v.toString(); }

}  // namespace

// ---- PreludeLevelView ---------------------------------------------------------------------------------

PreludeLevelView::PreludeLevelView(std::shared_ptr<fl::MovieClip> ui, rt::Value data)
    : VFlashNode(""), _ui(std::move(ui)), _data(std::move(data)) {
  if (_ui) addChild(_ui);
}

bool PreludeLevelView::isLast() const { return story::cellInt(_data.get("levelid")) == CDataPrelude::LEVELS; }

void PreludeLevelView::onInitialize() {
  initUI();
  initListeners();
}

void PreludeLevelView::initUI() {
  if (!_ui) return;
  _head = std::make_shared<HeadImageLoader>(HEAD_SIZE, HEAD_SIZE, -1, nullptr);
  _head->setImageSource(preludeText(_data.get("head")), _ui->getChildByName("headMC"));
  _ui->addChildAt(_head, 0);
  // Until this clip is found, setComplete and setUncomplete do nothing; a map node without the
  // flag simply shows no progress.
  _completeMC = _ui->getChildByName("completeFlag");
  if (_completeMC) _completeMC->setVisible(false);
}

void PreludeLevelView::initListeners() {
  // The node stores this listener itself, so it is bound through a weak pointer; a strong one
  // would make the node keep itself alive.
  std::weak_ptr<PreludeLevelView> me = std::static_pointer_cast<PreludeLevelView>(self());
  _onClick = rt::EventListener::bindWeak(me, &PreludeLevelView::onMouseClick);
  addEventListener(fl::MouseEvent::CLICK, _onClick);
}

void PreludeLevelView::onDispose() { removeEventListener(fl::MouseEvent::CLICK, _onClick); }

void PreludeLevelView::setComplete() {
  if (!_completeMC) return;
  _completeMC->setVisible(true);
  // Only the last level's flag is ever greyed, by setUncomplete, so only there is a filter
  // cleared.
  if (isLast()) _completeMC->setFilters({});
}

void PreludeLevelView::setUncomplete() {
  if (!_completeMC) return;
  if (isLast()) {
    _completeMC->setVisible(true);
    _completeMC->setFilters(CImageUtils::GetGreyFilter(0));
  } else {
    _completeMC->setVisible(false);
  }
}

void PreludeLevelView::enableClick() {
  setFilters({});
  setMouseEnabled(true);
  setMouseChildren(true);
}

// mouseEnabled covers the node itself and mouseChildren the clip inside it, so both go off
// together; enableClick reverts both and the grey filter.
void PreludeLevelView::disableClick() {
  setFilters(CImageUtils::GetGreyFilter(0));
  setMouseEnabled(false);
  setMouseChildren(false);
}

void PreludeLevelView::onMouseClick(rt::Event&) {
  GuideManager::inst()->hideAutoPoint();
  if (auto m = preludeModule()) m->hideBottomTxt();
  // The cut-scene can outlast this node. The callback holds it weakly and opens no fight panel if
  // it is gone by then.
  std::weak_ptr<PreludeLevelView> me = std::static_pointer_cast<PreludeLevelView>(self());
  CEngine::enterModule("CModuleDRAMA", rt::Value::object({{"dramaID", _data.get("dramaid")},
                                                          {"callback", rt::Value::function([me](const rt::ValueList&) {
                                                             if (auto self = me.lock()) self->showFightView();
                                                             return rt::Value();
                                                           })}}));
}

void PreludeLevelView::showFightView() {
  if (auto m = preludeModule()) m->showFightView(_data);
}

// ---- PreludeMainView ----------------------------------------------------------------------------------

PreludeMainView::PreludeMainView(std::shared_ptr<fl::MovieClip> ui) : VFlashLayer("CPreludeMain"), _ui(std::move(ui)) {
  if (_ui) addChild(_ui);
}

// Level 3 gives "guide_prelude_3_1"; preludeDone then asks whether step 1 of that guide has been
// reached.
std::string PreludeMainView::endGuide(int n) { return "guide_prelude_" + std::to_string(n) + "_1"; }

void PreludeMainView::onInitialize() {
  initUI();
  initListeners();
}

void PreludeMainView::initUI() {
  // The data module has to be entered before its rows are read on the next line.
  CEngine::enterDataModule(CDataPrelude::NAME);
  rt::Value rows = CEngine::getData(CDataPrelude::NAME);
  if (!_ui) return;
  _closeBtn = _ui->getChild<fl::InteractiveObject>("closeBtn");
  for (int n = 1; n <= 6; ++n) {
    auto clip = _ui->getChild<fl::MovieClip>("g" + std::to_string(n));
    // Rows are matched to nodes by position, so g4 takes rows[3]. With too few rows the node gets
    // an empty object, whose level id reads as 0, and isLast is then false for it.
    rt::Value row = rows.isArray() && rows.size() >= static_cast<size_t>(n) ? rows[n - 1] : rt::Value::object();
    if (!clip) CToolLog::o()->warn("PreludeMainView: the map has no node g" + std::to_string(n));
    // A node is made even when its clip is missing, so the array has no gaps and the later loops
    // can go on using neighbouring entries.
    _levels[n - 1] = std::make_shared<PreludeLevelView>(clip, row);
  }
  _bottomDesc = _ui->getChild<fl::TextField>("descBottom");
  auto titleMC = _ui->getChild<fl::DisplayObjectContainer>("titleMC");
  auto title = titleMC ? titleMC->getChild<fl::TextField>("title") : nullptr;
  for (const auto& t : {_bottomDesc, title})
    if (t) CFontUtils::setEmbeddedFonts(t);
  if (_bottomDesc) _bottomDesc->setVisible(false);
  for (const auto& node : _levels) _ui->addChild(node);
  // This comes last because it works on the nodes, the bottom text and the close button gathered
  // above.
  reflashUI();
}

void PreludeMainView::initListeners() {
  std::weak_ptr<PreludeMainView> me = std::static_pointer_cast<PreludeMainView>(self());
  _onClose = rt::EventListener::bindWeak(me, &PreludeMainView::onCloseBtnClick);
  if (_closeBtn) _closeBtn->addEventListener(fl::MouseEvent::CLICK, _onClose);
  // The remote call channel is shared and can outlive this view, so the handler holds it weakly
  // and drops a push that arrives after it is gone.
  _onPush = rt::Fn<void(const rt::Value&)>([me](const rt::Value& body) {
    if (auto self = me.lock()) self->onUpdate(body);
  });
  CRemoteCall::o()->addEventListener(NEW_LEVEL_PUSH, _onPush);
  _onAdded = rt::EventListener([me](rt::Event&) {
    if (auto self = me.lock()) self->reflashUI();
  });
  addEventListener(rt::Event::ADDED_TO_STAGE, _onAdded);
  _listening = true;
}

void PreludeMainView::onDispose() {
  // Nothing is removed if initListeners has not run, and a second dispose returns here.
  if (!_listening) return;
  _listening = false;
  if (_closeBtn) _closeBtn->removeEventListener(fl::MouseEvent::CLICK, _onClose);
  CRemoteCall::o()->removeEventListener(NEW_LEVEL_PUSH, _onPush);
  removeEventListener(rt::Event::ADDED_TO_STAGE, _onAdded);
}

void PreludeMainView::reflashUI(rt::Event*) {
  // Each pass marks node n and unlocks or locks node n + 1 from the same guide. With guides 1 and
  // 2 done, nodes 1 and 2 are complete, nodes 2 and 3 take taps, and nodes 4 to 6 are locked. Node
  // 1 is never locked here.
  for (int n = 1; n <= 5; ++n) {
    auto node = _levels[n - 1], next = _levels[n];
    if (preludeDone(endGuide(n))) {
      if (node) node->setComplete();
      if (next) next->enableClick();
    } else {
      if (node) node->setUncomplete();
      if (next) next->disableClick();
    }
  }
  // The loop stops at 5 because level 6 has no next node to unlock, so its flag is set separately.
  if (auto last = _levels[5]) {
    if (preludeDone(endGuide(6)))
      last->setComplete();
    else
      last->setUncomplete();
  }
  setGesture();
}

void PreludeMainView::setGesture() {
  // The text is hidden first and comes back only if a node to point at is found below, so a stale
  // hint doesn't stay up.
  if (_bottomDesc) _bottomDesc->setVisible(false);
  if (preludeDone(endGuide(6)) && !preludeDone("guide_prelude_7_0")) {
    CEngine::enterModule("CModuleDRAMA", rt::Value::object({{"dramaID", CLOSING_DRAMA},
                                                            {"callback", rt::Value::function([](const rt::ValueList&) {
                                                               // afterClosingDrama is static and the callback
                                                               // captures nothing, so it works even if this view
                                                               // has been disposed meanwhile.
                                                               afterClosingDrama();
                                                               return rt::Value();
                                                             })}}));
  } else {
    std::shared_ptr<fl::DisplayObject> target;
    // Looks for the level whose predecessor is done but which is not done itself. With guides 1 to
    // 3 done, 6 and 5 fail on their predecessors and 4 matches, so the hand goes to node 4. Level
    // 1 has no predecessor, hence the separate test below.
    for (int n = 6; n >= 2 && !target; --n)
      if (preludeDone(endGuide(n - 1)) && !preludeDone(endGuide(n)) && _levels[n - 1]) target = _levels[n - 1]->ui();
    // "g1" is the first node's clip (the node holds it now).
    if (!target && preludeDone("guide_prelude_0_0") && !preludeDone(endGuide(1)) && _levels[0]) target = _levels[0]->ui();
    if (target) {
      GuideManager::inst()->autoPoint(target, 1, false, false, self());
      if (_bottomDesc) _bottomDesc->setVisible(true);
    }
  }
  if (_closeBtn) _closeBtn->setVisible(true);
}

void PreludeMainView::afterClosingDrama() {
  GuideService::inst()->nextGuide("guide_prelude_7_0");
  auto map = CEngine::sharedEngine()->moduleManager()->getModule("CModuleWorldMap");
  // If the world map is already entered, leaving the prologue is enough. Otherwise the prologue
  // stays until the map calls "cb", so that it is not closed before there is something to replace
  // it.
  if (map && map->isEnter()) {
    CEngine::exitModule(CModulePrelude::NAME);
    return;
  }
  CEngine::enterModule("CModuleWorldMap", rt::Value::object({{"cb", rt::Value::function([](const rt::ValueList&) {
                                                                CEngine::exitModule(CModulePrelude::NAME);
                                                                return rt::Value();
                                                              })}}));
}

void PreludeMainView::onUpdate(const rt::Value& body) {
  rt::Value data = body.isObject() ? body.get("data") : rt::Value();
  double id = data.isObject() ? data.get("levelid").toNumber() : NAN;
  // These checks must come before the id is cast to an index. A missing id becomes NAN and is
  // stopped here, as are 2.5, 0 and 7, while 4 goes on to rows[3].
  if (!std::isfinite(id) || id != std::trunc(id) || id < 1 || id > CDataPrelude::LEVELS) {
    CToolLog::o()->warn("PreludeMainView: a level update without a level 1 to 6: " + rt::JSON::stringify(body));
    return;
  }
  rt::Value rows = CEngine::getData(CDataPrelude::NAME);
  rt::Value row = rows.isArray() && rows.size() >= static_cast<size_t>(id) ? rows[static_cast<size_t>(id) - 1] : rt::Value();
  // The guide's name comes from the table, while reflashUI builds its own with endGuide(n). The
  // two have to agree for the advance to show as a completed node.
  rt::Value guide = row.isObject() ? row.get("endguideid") : rt::Value();
  if (!guide.isString()) {
    CToolLog::o()->warn("PreludeMainView: level " + rt::numberToText(id) + " has no end guide");
    return;
  }
  // A repeated push for a finished level must not advance its guide a second time.
  if (preludeDone(guide.asString())) return;
  GuideService::inst()->nextGuide(guide.asString());
}

void PreludeMainView::onCloseBtnClick(rt::Event&) { CEngine::exitModule(CModulePrelude::NAME); }

void PreludeMainView::hideBottomTxt() {
  if (_bottomDesc) _bottomDesc->setVisible(false);
}

// ---- PreludeFightView ---------------------------------------------------------------------------------

PreludeFightView::PreludeFightView(std::shared_ptr<fl::MovieClip> ui) : VFlashNode(""), _ui(std::move(ui)) {
  if (_ui) addChild(_ui);
  // The panel is built hidden; refreshUI only fills it, and show() is what makes it appear.
  setVisible(false);
}

void PreludeFightView::onInitialize() {
  initUI();
  initListeners();
}

void PreludeFightView::initUI() {
  if (!_ui) return;
  _descTxt = _ui->getChild<fl::TextField>("descTxt");
  _closeBtn = _ui->getChild<fl::InteractiveObject>("closeBtn");
  _titleTxt = _ui->getChild<fl::TextField>("titleTxt");
  _headMC = _ui->getChild<fl::MovieClip>("headMC");
  _nameTxt = _ui->getChild<fl::TextField>("nameTxt");
  _fightBtn = _ui->getChild<fl::InteractiveObject>("fightBtn");
  for (const auto& t : {_descTxt, _titleTxt, _nameTxt})
    if (t) CFontUtils::setEmbeddedFonts(t);
}

void PreludeFightView::initListeners() {
  std::weak_ptr<PreludeFightView> me = std::static_pointer_cast<PreludeFightView>(self());
  _onCloseClick = rt::EventListener([me](rt::Event& e) {
    if (auto self = me.lock()) self->onClose(&e);
  });
  _onFightClick = rt::EventListener([me](rt::Event& e) {
    if (auto self = me.lock()) self->onFight(&e);
  });
  // The listeners are kept in members because onDispose has to pass the same ones to remove them.
  if (_closeBtn) _closeBtn->addEventListener(fl::MouseEvent::CLICK, _onCloseClick);
  if (_fightBtn) _fightBtn->addEventListener(fl::MouseEvent::CLICK, _onFightClick);
}

void PreludeFightView::onDispose() {
  if (_closeBtn) _closeBtn->removeEventListener(fl::MouseEvent::CLICK, _onCloseClick);
  if (_fightBtn) _fightBtn->removeEventListener(fl::MouseEvent::CLICK, _onFightClick);
}

void PreludeFightView::show() { setVisible(true); }
void PreludeFightView::hide() { setVisible(false); }

void PreludeFightView::refreshUI(const rt::Value& row) {
  // onFight sends the level id from this row, so a refresh has to come before a fight.
  _data = row;
  if (_descTxt) _descTxt->setText(preludeText(row.get("desc")));
  if (_nameTxt) _nameTxt->setText(preludeText(row.get("name")));
  if (_titleTxt) _titleTxt->setText(preludeText(row.get("title")));
  auto head = std::make_shared<HeadImageLoader>(HEAD_SIZE, HEAD_SIZE, -1, nullptr);
  head->setImageSource(preludeText(row.get("head")));
  if (_headMC) _headMC->addChild(head);
}

void PreludeFightView::onClose(rt::Event*) {
  CSoundManager::getInstance()->playClickSound();
  hide();
  // The panel is hidden first, then the module is asked to refresh, which brings the guide state
  // up to date.
  if (auto m = preludeModule()) m->reflashUI();
}

void PreludeFightView::onFight(rt::Event*) {
  CSoundManager::getInstance()->playClickSound();
  CEngine::enterModule(story::OVERLAY);
  // The level is copied into the callback because refreshUI can replace _data while the request is
  // out; the battle then still matches the level that was sent.
  const int level = story::cellInt(_data.get("levelid"));
  std::weak_ptr<PreludeFightView> me = std::static_pointer_cast<PreludeFightView>(self());
  CRemoteCall::o()->request(
      CHALLENGE_ROUTE, rt::Value::object({{"levelId", _data.get("levelid")}}),
      CRemoteCall::Action([me, level](const rt::Value& reply) {
        // The overlay comes down before the reply is looked at, so refusals and successes alike
        // give the screen back.
        CEngine::exitModule(story::OVERLAY);
        // A reply that is not an object counts as error 500. In an object, a missing or zero
        // errcode is not truthy and means success.
        rt::Value code = reply.isObject() ? reply.get("errcode") : rt::Value(500);
        if (code.truthy()) {
          // Lack of energy gets its own dialog and returns early, so neither the message box nor
          // the loading-fail event follows.
          if (story::cellInt(code) == NO_ENERGY) {
            NoMoneyDialog::popNoEnergyDialog();
            return;
          }
          CToolLog::o()->warn("PreludeFightView: the challenge was refused: " + rt::JSON::stringify(reply));
          // The server's text, else the general failure text (the channel's own 201 to 203
          // carry none).
          MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)), nullptr, false);
          CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KEvent_Battle_Loading_Fail, false);
          return;
        }
        // Only hiding depends on the panel still existing; the battle is entered either way.
        if (auto self = me.lock()) self->hide();
        std::string bgid;
        if (auto data = story::storyData()) {
          // The background is optional: without the story table, or when getBgid throws a standard
          // exception, bgid stays empty and the battle still starts.
          try {
            bgid = data->getBgid(0, level, 0);
          } catch (const std::exception& e) {
            CToolLog::o()->warn(std::string("PreludeFightView: no background for the battle: ") + e.what());
          }
        }
        CEngine::enterModule("CModuleBattle", rt::Value::object({{"level", "0-" + std::to_string(level) + "-0"},
                                                                 {"battleType", GUIDE_LEVEL},
                                                                 {"onRetry", nullptr},
                                                                 {"bgid", bgid}}));
      }));
}
