/*
 * Draws the arena lobby from one reply object and carries the run from step to step. The
 * constructor only copies the reply's fields; onInitialize wires the art, the reward bar and the
 * listeners. From then on a return to the stage or a push sends QUERY, whose answer replaces three
 * of those fields and is drawn through _refreshAllData. Drawing and clicks read the same
 * _userArenaInfo, so the state that picks the visible buttons also decides what a click does.
 * Callbacks that need the view hold it weakly, and the reply handlers also test _disposed before
 * touching it.
 */
#include "pvp/HallArenaIntroView.h"

#include <cmath>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/CImageUtils.h"
#include "common/HeadImageLoader.h"
#include "common/MessageBox.h"
#include "common/NoMoneyDialog.h"
#include "common/QuestionBox.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "pvp/CHallConsts.h"
#include "pvp/HallArenaRuleView.h"
#include "pvp/ScoreRewardBar.h"
#include "rt/Json.h"

namespace {

// A count as the lobby shows it: a missing one (absent or null in the reply) is 0, never "undefined".
std::string shownCount(const rt::Value& v) { return v.isNullish() ? std::string("0") : v.toString(); }

// Art without the named field is skipped, so callers can hand over a lookup result unchecked.
void writeArenaText(const std::shared_ptr<fl::TextField>& field, const std::string& text) {
  if (field) CFontUtils::setEmbeddedFonts(field, rt::Value(text));
}

uint32_t toUint(const rt::Value& v) { return rt::toUint32(v.toNumber()); }

// The arena handler's failure: a reply with errcode as an own key.
bool arenaFailed(const rt::Value& reply) { return !reply.isObject() || reply.has("errcode"); }

// The number a value compares as with the runtime's loose equality against a number (null and
// undefined equal no number).
double looseNumber(const rt::Value& v) { return v.isNull() || v.isUndefined() ? NAN : v.toNumber(); }

std::string language(const char* key, const rt::Value& params = nullptr) {
  return CToolLanguage::o()->getLanguageString(key, params);
}
}  // namespace

// A reply that is no object leaves both prices at 0 and the other fields empty, which the drawing
// code reads as no run, no best run and no top players.
HallArenaIntroView::HallArenaIntroView(std::shared_ptr<fl::MovieClip> movieClip, const rt::Value& info)
    : VFlashLayer(""), _movieClip(std::move(movieClip)) {
  if (!info.isObject()) return;
  _userArenaInfo = info.get("info");
  _mortalPrice = toUint(info.get("p1"));
  _elitePrice = toUint(info.get("p2"));
  _myScoreData = info.get("myScore");
  _topPlayerList = info.get("topPlayerList");
  _scoreRewardList = info.get("scoreRewardList");
  _rewardTips = info.get("rewardTips");
}

// The wiring waits until here because shared_from_this needs an owning shared_ptr, and there is
// none yet while the constructor runs.
void HallArenaIntroView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
  std::weak_ptr<HallArenaIntroView> me = std::static_pointer_cast<HallArenaIntroView>(shared_from_this());
  // Added while this addition is dispatched: it runs from the next addition on.
  _stageListener = rt::EventListener::bindWeak(me, &HallArenaIntroView::_onAddToStage);
  addEventListener("addedToStage", _stageListener);
  // Kept in a member because onDispose has to hand the same action back to removeEventListener;
  // the weak pointer keeps the shared CRemoteCall object from holding the view alive.
  _pushListener = CRemoteCall::Action([me](const rt::Value& data) {
    if (auto self = me.lock()) self->_onArenaUserDataChanged(data);
  });
  CRemoteCall::o()->addEventListener(PUSH, _pushListener);
}

void HallArenaIntroView::onDispose() {
  // Set before the rest of the teardown: a weak pointer can still be locked while someone holds
  // the view, so clicks and late answers need this flag to be turned away. The listeners are
  // exchanged for null, so a second call skips their removal.
  _disposed = true;
  if (_bar) _bar->dispose();
  if (_pushListener) CRemoteCall::o()->removeEventListener(PUSH, std::exchange(_pushListener, nullptr));
  if (_stageListener) removeEventListener("addedToStage", std::exchange(_stageListener, nullptr));
  VFlashLayer::onDispose();
}

void HallArenaIntroView::_initView() {
  if (!_movieClip) {
    CToolLog::o()->error("HallArenaIntroView: built without its art; nothing shown");
    return;
  }
  addChild(_movieClip);
  std::weak_ptr<HallArenaIntroView> me = std::static_pointer_cast<HallArenaIntroView>(shared_from_this());
  // The lambda stores the pointer, not a copy of the text; that works because these names are
  // string literals, which last as long as the program.
  for (const char* name : {"closeBtn", "enterBtn", "drawBtn", "startBtn", "abortBtn", "rewardBtn", "myCardBtn",
                           "ruleBtn", "seasonBtn"})
    if (auto button = _movieClip->getChild<fl::DisplayObject>(name))
      button->addEventListener("click", rt::EventListener([me, name](rt::Event&) {
                                 if (auto self = me.lock()) self->onButton(name);
                               }),
                               false, 0, true);
  // The head loaders must exist before _refreshAllData runs at the end of this method, since
  // _refreshTopPlayer leaves out the picture of a slot that has no loader.
  _initTopPlayerView();
  ScoreRewardBar::Options options;
  options.tipEnding = "场胜利";
  options.claimRoute = "main.arenaHandler.acceptUserScoreReward";
  options.hideWithoutList = true;
  // The bar gets a function instead of a number, so a call made after a query has replaced
  // _myScoreData reads the new monthwin. It gives 0 when the view is gone or the score is no
  // object.
  options.value = [me] {
    auto self = me.lock();
    rt::Value score = self ? self->_myScoreData : rt::Value();
    return double(score.isObject() ? score.get("monthwin").toInt() : 0);
  };
  _bar = std::make_shared<ScoreRewardBar>(_movieClip->getChild<fl::MovieClip>("scoreRewardBar"),
                                          std::static_pointer_cast<fl::DisplayObjectContainer>(shared_from_this()),
                                          std::move(options));
  _bar->init();
  _bar->setTips(_rewardTips);
  _bar->refresh(_scoreRewardList);
  _refreshAllData();
}

void HallArenaIntroView::_initTopPlayerView() {
  std::weak_ptr<HallArenaIntroView> me = std::static_pointer_cast<HallArenaIntroView>(shared_from_this());
  // Index 0 to 2 stands for the art's item1 to item3, and the same index is used for _heads and
  // _playerInfo. An item missing from the art gets neither a loader nor a listener.
  for (int i = 0; i < 3; ++i) {
    auto item = _movieClip->getChild<fl::MovieClip>("item" + std::to_string(i + 1));
    if (!item) continue;
    _heads[size_t(i)] = std::make_shared<HeadImageLoader>(92, 92, -1);
    if (auto pos = item->getChild<fl::DisplayObjectContainer>("rankHeadPos")) pos->addChild(_heads[size_t(i)]);
    // With its children out of mouse handling, a click on the head or a text counts as a click on
    // the whole item.
    item->setMouseChildren(false);
    item->addEventListener("click", rt::EventListener([me, i](rt::Event&) {
                             if (auto self = me.lock()) self->_onClickItem(i);
                           }),
                           false, 0, true);
  }
}

void HallArenaIntroView::_refreshAllData() {
  // onInitialize adds the listeners even when the view has no art, so a query answer can still
  // arrive here; the refresh methods below use _movieClip without testing it.
  if (!_movieClip) return;
  _refreshButonStateView();
  _refreshMyScore();
  _refreshTopPlayers();
  // A query brings no new reward list, so the bar is handed back the list it already has; the call
  // is still needed because monthwin may have changed.
  if (_bar) _bar->refresh(_bar->list());
}

// Redraws the run's counts, loss marks, buttons and progress from _userArenaInfo, and the best run
// from the first hiscore entry. It is also called alone after an abort, when nothing else has
// changed.
void HallArenaIntroView::_refreshButonStateView() {
  auto& art = *_movieClip;
  const rt::Value& info = _userArenaInfo;
  // A run counts only with both numbers present: an info with win 5 and no lose shows 0 wins and
  // no loss. The best run below follows the same rule.
  bool hasRun = info.isObject() && info.has("win") && info.has("lose");
  uint32_t win = hasRun ? toUint(info.get("win")) : 0, lose = hasRun ? toUint(info.get("lose")) : 0;
  rt::Value hiscore = _myScoreData.isObject() ? _myScoreData.get("hiscore") : rt::Value();
  rt::Value best = hiscore.isArray() && hiscore.size() > 0 ? hiscore[0] : rt::Value();
  bool hasBest = best.isObject() && best.has("win") && best.has("lose");
  uint32_t bestWin = hasBest ? toUint(best.get("win")) : 0, bestLose = hasBest ? toUint(best.get("lose")) : 0;
  writeArenaText(art.getChild<fl::TextField>("winTF"), language("ARENA_WIN", rt::Value::object({{"value1", bestWin}})));
  writeArenaText(art.getChild<fl::TextField>("loseTF"),
                 language("ARENA_LOSE", rt::Value::object({{"value1", bestLose}})));
  writeArenaText(art.getChild<fl::TextField>("cwinTF"), "× " + std::to_string(win));
  // With lose at 2, lose1MC and lose2MC stop at frame 1 and lose3MC at frame 2.
  for (uint32_t k = 1; k <= 3; ++k)
    if (auto mark = art.getChild<fl::MovieClip>("lose" + std::to_string(k) + "MC")) mark->gotoAndStop(lose >= k ? 1 : 2);
  uint32_t pt = info.isObject() && info.has("pt") ? toUint(info.get("pt")) : 0;
  auto show = [&](const char* name, bool visible) {
    if (auto o = art.getChild<fl::DisplayObject>(name)) o->setVisible(visible);
  };
  // The step buttons start hidden and the abort button shown, then the state changes what it
  // needs, so nothing of the former step stays visible after a redraw. A missing state is NaN,
  // which equals no number: it matches no branch and leaves only the abort button of these six.
  for (const char* name : {"enterBtn", "drawBtn", "startBtn", "rewardBtn", "myCardBtn"}) show(name, false);
  show("abortBtn", true);
  rt::Value stateValue = info.isObject() ? info.get("state") : rt::Value();
  double state = looseNumber(stateValue);  // "-1" as a text matches -1
  auto enter = art.getChild<fl::DisplayObject>("enterBtn");
  if (state == 0) {
    show("enterBtn", true);
    show("abortBtn", false);
    // State 1 greys this same button, so the filter has to be cleared here or a change from 1 to 0
    // would leave it grey.
    if (enter) enter->setFilters({});
  } else if (state == 1) {
    show("enterBtn", true);
    show("abortBtn", false);
    // Only the look changes: the button still takes clicks, and onButton answers them in this
    // state with a message instead of the chooser.
    if (enter) enter->setFilters(CImageUtils::GetGreyFilter(0));
  } else if (state == -3 || state == -2) {
    show("drawBtn", true);
  } else if (state == -1) {
    show("startBtn", true);
    show("myCardBtn", true);
  } else if (state == 2) {
    show("rewardBtn", true);
    show("abortBtn", false);
  }
  rt::Value px = info.isObject() ? info.get("px") : rt::Value();
  // In state 1 both numbers come from px, so the progress reads as full: with px 3 it shows "3 /
  // 3" whatever pt says. In other states pt 1 and px 3 show "1 / 3".
  uint32_t n = state == 1 ? toUint(px) : pt;
  writeArenaText(art.getChild<fl::TextField>("progressTF"), std::to_string(n) + " / " + shownCount(px));
}

// The month's wins go to two places, the circle on the reward bar and a field of their own. Both
// are written from the same value so that they agree, and a missing one shows as 0.
void HallArenaIntroView::_refreshMyScore() {
  auto& art = *_movieClip;
  rt::Value score = _myScoreData.isObject() ? _myScoreData.get("score") : rt::Value();
  rt::Value monthwin = _myScoreData.isObject() ? _myScoreData.get("monthwin") : rt::Value();
  writeArenaText(art.getChild<fl::TextField>("myScoreText"), shownCount(score));
  if (auto bar = art.getChild<fl::DisplayObjectContainer>("scoreRewardBar"))
    if (auto circle = bar->getChild<fl::DisplayObjectContainer>("barCircle"))
      writeArenaText(circle->getChild<fl::TextField>("scoreText"), "胜利" + shownCount(monthwin) + "场");
  writeArenaText(art.getChild<fl::TextField>("monthwinTF"), shownCount(monthwin));
}

void HallArenaIntroView::_refreshTopPlayers() {
  if (!_topPlayerList.isArray()) return;
  // The slot arrays hold three entries, so a list of ten rows draws its first three and a list of
  // two draws two.
  size_t n = std::min<size_t>(_topPlayerList.size(), 3);
  for (size_t i = 0; i < n; ++i) _refreshTopPlayer(_topPlayerList[i], int(i));
}

void HallArenaIntroView::_refreshTopPlayer(rt::Value row, int i) {
  if (!row.isObject()) return;
  // Absent keys get a default first, so that toString below does not write the text of an
  // undefined value into the art.
  for (const char* key : {"nickname", "headpic"})
    if (!row.has(key)) row.set(key, "");
  if (!row.has("score")) row.set("score", "0");
  auto item = _movieClip->getChild<fl::MovieClip>("item" + std::to_string(i + 1));
  if (!item) return;
  writeArenaText(item->getChild<fl::TextField>("rankNameText"), row.get("nickname").toString());
  writeArenaText(item->getChild<fl::TextField>("rankScoreText"), row.get("score").toString());
  if (auto head = _heads[size_t(i)]) {
    head->setVip(row.get("viplevel"));
    head->setImageSource(row.get("headpic").toString());
  }
  // Kept for _onClickItem, which needs the uid of the row shown in this slot.
  _playerInfo[size_t(i)] = row;
}

// A slot that no row has filled, or a row without a uid, ignores the click.
void HallArenaIntroView::_onClickItem(int i) {
  rt::Value info = _playerInfo[size_t(i)];
  rt::Value uid = info.isObject() ? info.get("uid") : rt::Value();
  if (uid.truthy()) CEngine::enterModule("CModuleUserInfo", rt::Value::object({{"uid", uid}}));
}

// Handles the nine buttons wired in _initView, told apart by name. The state is read afresh on
// each click, so a click acts on the newest answer; without an info object it is NaN and the
// branches that depend on a state do nothing.
void HallArenaIntroView::onButton(const char* name) {
  if (_disposed) return;
  std::string button = name;
  rt::Value info = _userArenaInfo;
  double state = info.isObject() ? looseNumber(info.get("state")) : NAN;
  std::weak_ptr<HallArenaIntroView> me = std::static_pointer_cast<HallArenaIntroView>(shared_from_this());
  if (button == "closeBtn") {
    CEngine::exitModule("CModuleHallArena");
  } else if (button == "enterBtn") {
    if (state == 1) MessageBox::popWithData(rt::Value(std::string("今天的参赛资格已经用完了哦~") + "\n" + "请明天再来"));
    else if (state == 0) _showModeChooseView();
  } else if (button == "drawBtn") {
    // One button serves two steps: state -2 opens the card editor with the drafted list, state -3
    // goes on with the draft. Neither branch tests info again, because a state equal to -2 or -3
    // can only have been read from an object.
    if (state == -2) {
      rt::Value text = info.get("drawlist"), list;
      std::string why;
      // The list arrives as JSON text inside the reply, so it is parsed before the editor is
      // entered; the type test comes first because asString is meant for a text.
      if (!text.isString() || !rt::JSON::tryParse(text.asString(), list, &why)) {
        CToolLog::o()->warn("HallArenaIntroView: the drafted list is missing or not JSON (" + why + "); no deck editor");
        return;
      }
      CEngine::enterModule("CModuleArenaCardEdit", rt::Value::object({{"cardlist", list}}));
    } else if (state == -3) {
      // An absent type equals no number, so it comes out as elite, as does 1.
      rt::Value type = info.get("type");
      // type != 0 with the runtime's loose equality: "0" and 0 are mortal.
      bool elite = !(looseNumber(type) == 0);
      CEngine::enterModule("CModuleArenaDraw", rt::Value::object({{"elite", elite}}));
    }
  } else if (button == "startBtn") {
    // The battle is entered from the load's callback. That callback holds nothing of this view, so
    // it runs the same whether or not the lobby still exists by then.
    CClass::loadSwf({"hall.swf"}, nullptr, [](const rt::ValueList&) {
      CEngine::enterModule("CModuleBattleDouble", rt::Value::object({{"type", CHallConsts::Type_Arena}}));
    });
  } else if (button == "abortBtn") {
    QuestionBox::popWithData(rt::Value("确定要放弃吗？"), [me] {
      // The question may be answered after the lobby is gone; then no abort is sent.
      if (!me.lock()) return;
      CEngine::enterModule("CModuleNetworkLoading");
      CRemoteCall::o()->request("main.arenaHandler.abort", rt::Value::object(), CRemoteCall::Action([me](const rt::Value& reply) {
                                  // The overlay goes before the view is checked, otherwise an
                                  // answer to a lobby already gone would leave it covering the
                                  // screen. The other requests with an overlay keep this order
                                  // too.
                                  CEngine::exitModule("CModuleNetworkLoading");
                                  auto self = me.lock();
                                  if (!self || self->_disposed) return;
                                  // A success without the run's new state (an empty or unreadable
                                  // reply) is a failure too: nothing would say where the run stands.
                                  const rt::Value state = reply.isObject() ? reply.get("state") : rt::Value();
                                  // A state of -1 or "-1" passes. A value of another type is
                                  // refused by the type test even if it could be converted to a
                                  // number, and a text that is no number by isfinite.
                                  const bool readable = (state.isNumber() || state.isString()) &&
                                                        std::isfinite(looseNumber(state));
                                  if (arenaFailed(reply) || !readable) {
                                    CToolLog::o()->warn(
                                        "HallArenaIntroView: main.arenaHandler.abort failed or answered no "
                                        "state: " +
                                        rt::JSON::stringify(reply));
                                    MessageBox::popWithData(
                                        rt::Value(std::string("服务器开小差~") + "\n" + "请稍后再试一次！"));
                                    return;
                                  }
                                  MessageBox::popWithData(rt::Value("弃权成功！"));
                                  // Only the state is taken over, which is enough to switch the
                                  // buttons; wins, losses and entries stay as they were until the
                                  // next query.
                                  if (self->_userArenaInfo.isObject())
                                    self->_userArenaInfo.set("state", reply.get("state"));
                                  self->_refreshButonStateView();
                                }));
    });
  } else if (button == "rewardBtn") {
    CEngine::enterModule("CModuleArenaReward", rt::Value::object({{"info", info}}));
  } else if (button == "myCardBtn") {
    CEngine::enterModule("CModuleArenaCardGroup");
  } else if (button == "ruleBtn") {
    addChild(std::make_shared<HallArenaRuleView>(0));
  } else if (button == "seasonBtn") {
    CEngine::enterModule("CModuleNetworkLoading");
    CRemoteCall::o()->request("main.arenaHandler.getSeasonRewards", rt::Value::object(),
                              CRemoteCall::Action([me](const rt::Value& reply) {
                                CEngine::exitModule("CModuleNetworkLoading");
                                auto self = me.lock();
                                if (!self || self->_disposed) return;
                                // arenaFailed would refuse a reply that is no object, while the
                                // pop-up reads its rows from a list, so only an errcode counts as
                                // a failure here.
                                if (reply.isObject() && reply.has("errcode")) {
                                  CToolLog::o()->warn("HallArenaIntroView: the season rewards failed: " +
                                                      rt::JSON::stringify(reply));
                                  return;
                                }
                                self->addChild(std::make_shared<HallArenaSeasonReward>(reply));
                              }));
  }
}

void HallArenaIntroView::_showModeChooseView() {
  // The pointer doubles as the sign that the chooser is open, so a second click adds no second
  // one. It stays null when the symbol cannot be made, and the next click tries again.
  if (_modeViewMC) return;
  auto cls = CClass::getClassDirect(MODE_SYMBOL, "hall.swf");
  _modeViewMC = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!_modeViewMC) {
    CToolLog::o()->error("HallArenaIntroView: no symbol hall.arena.mode in hall.swf; no chooser");
    return;
  }
  addChild(_modeViewMC);
  std::weak_ptr<HallArenaIntroView> me = std::static_pointer_cast<HallArenaIntroView>(shared_from_this());
  // Connects a chooser button to a function on the view. The locked pointer keeps the view alive
  // while f runs, and f is copied into the listener because it is called long after this method
  // has returned.
  auto wire = [&](const char* name, std::function<void(HallArenaIntroView&)> f) {
    if (auto button = _modeViewMC->getChild<fl::DisplayObject>(name))
      button->addEventListener("click", rt::EventListener([me, f](rt::Event& e) {
                                 if (auto self = me.lock()) {
                                   (void)e;
                                   f(*self);
                                 }
                               }));
  };
  wire("closeBtn", [](HallArenaIntroView& v) {
    CSoundManager::getInstance()->playClickSound();
    v._onModeViewCloseClicked(nullptr);
  });
  // Asks for confirmation with the price and currency of the chosen run: _elitePrice in diamonds
  // or _mortalPrice in coins. It captures nothing, so the copies in the two listeners do not
  // depend on this method's locals.
  auto ask = [](HallArenaIntroView& v, bool elite) {
    CSoundManager::getInstance()->playClickSound();
    std::weak_ptr<HallArenaIntroView> weak = std::static_pointer_cast<HallArenaIntroView>(v.shared_from_this());
    rt::Value params = rt::Value::object({{"value1", elite ? v._elitePrice : v._mortalPrice},
                                          {"value2", language(elite ? "COMMON_DIAMAND" : "COMMON_COIN")}});
    QuestionBox::popWithData(rt::Value(language("ARENA_JOIN_MSG", params)), [weak, elite] {
      if (auto self = weak.lock(); self && !self->_disposed) self->_join(elite);
    });
  };
  wire("mortal", [ask](HallArenaIntroView& v) { ask(v, false); });
  wire("elite", [ask](HallArenaIntroView& v) { ask(v, true); });
  // qBtn1 opens the rules at tab 1 and qBtn2 at tab 2; tab 0, the rule text, belongs to ruleBtn.
  for (unsigned tab : {1u, 2u})
    wire(tab == 1 ? "qBtn1" : "qBtn2", [tab](HallArenaIntroView& v) {
      CSoundManager::getInstance()->playClickSound();
      v.addChild(std::make_shared<HallArenaRuleView>(tab));
    });
  for (auto [field, price] : {std::pair{"p1", _mortalPrice}, std::pair{"p2", _elitePrice}})
    if (auto text = _modeViewMC->getChild<fl::TextField>(field)) {
      writeArenaText(text, std::to_string(price));
      // The price field takes no mouse input, so it does not catch clicks meant for the art around
      // it.
      text->setMouseEnabled(false);
    }
}

// Buys an entry and moves on to the draft once the server confirms it with status 200. The overlay
// is up while the answer is awaited.
void HallArenaIntroView::_join(bool elite) {
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<HallArenaIntroView> me = std::static_pointer_cast<HallArenaIntroView>(shared_from_this());
  CRemoteCall::o()->request(elite ? "main.arenaHandler.buyElite" : "main.arenaHandler.buyMortal", rt::Value::object(),
                            CRemoteCall::Action([me, elite](const rt::Value& reply) {
                              CEngine::exitModule("CModuleNetworkLoading");
                              auto self = me.lock();
                              if (!self || self->_disposed) return;
                              // Closed on a refusal as well as on success, so another try starts
                              // again from the enter button.
                              self->_onModeViewCloseClicked(nullptr);
                              // A refused join is silent but for the no-money dialog; it is logged.
                              if (arenaFailed(reply) || reply.get("status").toNumber() != 200) {
                                CToolLog::o()->warn(
                                    std::string("HallArenaIntroView: ") +
                                    (elite ? "main.arenaHandler.buyElite" : "main.arenaHandler.buyMortal") +
                                    " refused or not bought: " + rt::JSON::stringify(reply));
                                // Only errcode 2002 brings a dialog, the diamond one for an elite
                                // run and the coin one for a mortal run. The object test is needed
                                // again because arenaFailed is also true for a reply that is no
                                // object.
                                if (arenaFailed(reply) && reply.isObject() &&
                                    reply.get("errcode").toNumber() == 2002) {
                                  if (elite) NoMoneyDialog::popNoDiamondDialog();
                                  else NoMoneyDialog::popNoCoinDialog();
                                }
                                return;
                              }
                              if (elite) CEngine::enterModule("CModuleArenaDraw", rt::Value::object({{"elite", true}}));
                              else CEngine::enterModule("CModuleArenaDraw");
                            }));
}

// Works with no chooser open, which _join relies on when the player has closed it before the
// answer came. The member is cleared before the removal, while the local pointer keeps the clip
// alive until it is done.
void HallArenaIntroView::_onModeViewCloseClicked(rt::Event*) {
  if (auto chooser = std::exchange(_modeViewMC, nullptr))
    if (chooser->parent()) chooser->parent()->removeChild(chooser);
}

void HallArenaIntroView::_onAddToStage(rt::Event&) { refreshFromServer(); }

// The push only signals a change: its data is ignored and the whole state is asked for again.
void HallArenaIntroView::_onArenaUserDataChanged(const rt::Value&) { refreshFromServer(); }

// Runs without overlay or message, so a failed answer simply leaves the lobby as it was drawn. On
// success the three fields are replaced as a whole, not merged: a reply without info or myScore
// makes their counts read 0.
void HallArenaIntroView::refreshFromServer() {
  if (_disposed) return;
  std::weak_ptr<HallArenaIntroView> me = std::static_pointer_cast<HallArenaIntroView>(shared_from_this());
  CRemoteCall::o()->request(QUERY, rt::Value::object(), CRemoteCall::Action([me](const rt::Value& reply) {
                              auto self = me.lock();
                              if (!self || self->_disposed || arenaFailed(reply)) return;
                              self->_userArenaInfo = reply.get("info");
                              self->_myScoreData = reply.get("myScore");
                              self->_topPlayerList = reply.get("topPlayerList");
                              self->_refreshAllData();
                            }));
}
