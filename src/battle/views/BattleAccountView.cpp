/*
 * Shows the result of a finished battle: both players' panels, the player's account, the reward,
 * and the hints that follow a win or a loss. setResultParams stores the record that nearly all the
 * rest reads; onInitialize then builds the view, fills it and starts the hints, in that order,
 * because the hints depend on the win flag set while filling. The reward is filtered before it
 * reaches texts, slots or popups. Missing art or data is mostly logged or skipped, so the rest of
 * the screen still appears. The background and the event hint sit outside this view's own display
 * tree, so dispose takes them off separately.
 */
#include "views/BattleAccountView.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "assets/CFontUtils.h"
#include "assets/CImageUtils.h"
#include "assets/VUXImageLoader.h"
#include "data/ButtonService.h"
#include "data/CardDataManager.h"
#include "data/DataManagers.h"
#include "data/GuideService.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/CToolString.h"
#include "kernel/FPathUtils.h"
#include "model/BattleConsts.h"
#include "model/Duel.h"
#include "model/Player.h"
#include "rt/Error.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "rt/System.h"
#include "services/FeatureServices.h"
#include "services/SpecialEvents.h"
#include "guide/GuideManager.h"
#include "services/StoryNeighbours.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXDirector.h"
#include "ui/common/HeadImageLoader.h"
#include "ui/common/LadderBadgeSprite.h"
#include "ui/common/RewardBoxMsg.h"
#include "ui/rewards/RewardBox.h"

namespace {
// Values of battleType that this screen treats specially. battleType() gives 0 when there is no
// battle record, which matches none of them.
enum Type { Single = 1, Free = 2, Ladder = 3, Tower = 5, GuideLevel = 7, EventFirst = 9 };

std::string lang(const std::string& key, const rt::Value& params = nullptr) {
  return CToolLanguage::o()->getLanguageString(key, params);
}
// Null comes back for a null parent, a missing child or a child of another type, so callers need a
// single check.
template <class T>
std::shared_ptr<T> named(const std::shared_ptr<fl::DisplayObjectContainer>& parent, const std::string& name) {
  return parent ? std::dynamic_pointer_cast<T>(parent->getChildByName(name)) : nullptr;
}
std::shared_ptr<Duel> duelOf(const rt::Value& params) { return params["duel"].as<Duel>(); }
bool isOneOf(const std::string& v, std::initializer_list<const char*> list) {
  for (const char* s : list)
    if (v == s) return true;
  return false;
}

constexpr const char* kRewardRoute = "battle.onBattleCommand onDuelEnd";

void warnReward(const std::string& what) {
  CToolLog::o()->warn("BattleAccountView: " + what + "; left out of the result (" + kRewardRoute + ")");
}

// The reward as it may be shown: every amount a whole number from 0 to 2147483647 (the numbers the
// screen's counters hold), the ratios finite numbers of 0 or more, the free draw a flag (true or false,
// or the server's 1 or 0).
// Anything else is left out, with a warning naming the route it came by; the ladder score is a signed
// delta and stays as sent.
rt::Value shownReward(const rt::Value& sent) {
  rt::Value reward = rt::Value::object();
  if (!sent.isObject()) {
    if (!sent.isNullish()) warnReward("the reward " + rt::JSON::stringify(sent) + " is no record");
    return reward;
  }
  // Keys in none of the three groups below are copied unchanged, so a new amount sent by the
  // server has to be added to a list here to be checked.
  for (const auto& key : sent.keys()) {
    rt::Value v = sent.get(key);
    bool amount = isOneOf(key, {"coin", "exp", "extCoin", "extExp", "diamond", "ldticket", "fragment", "cardid",
                                "viplevel"});
    bool ratio = isOneOf(key, {"vipRatio", "bonusScore"});
    bool ok = true;
    // The type is tested before asNumber is read. 250 passes; 2.5 fails the trunc test, -1 the
    // range test, and a null amount the type test, so it is dropped with a warning.
    if (amount) {
      ok = v.isNumber() && std::isfinite(v.asNumber()) && v.asNumber() >= 0 && v.asNumber() <= 2147483647.0 &&
           std::trunc(v.asNumber()) == v.asNumber();
    } else if (ratio) {
      // Unlike an amount, a null ratio passes; it is not truthy, so the code that shows it later
      // skips it.
      ok = v.isNullish() || (v.isNumber() && std::isfinite(v.asNumber()) && v.asNumber() >= 0);
    } else if (key == "drawCard") {
      ok = v.isNullish() || v.isBool() || (v.isNumber() && (v.asNumber() == 0 || v.asNumber() == 1));
    }
    if (!ok) {
      std::string text;
      // Turning the value into text can itself throw. The error is caught here so that a bad entry
      // costs only its own line and not the whole result.
      try {
        text = rt::JSON::stringify(v);
      } catch (const rt::Error&) {
        text = "?";
      }
      warnReward("the reward's " + key + " " + text + " is no " +
                 (amount  ? "whole number of 0 or more"
                  : ratio ? "number of 0 or more"
                          : "true or false, 1 or 0"));
      continue;
    }
    reward.set(key, v);
  }
  return reward;
}
}  // namespace

BattleAccountView::BattleAccountView(std::shared_ptr<fl::MovieClip> content, const std::string&, rt::Value)
    : VFlashLayer("CBattleAccountView"), _contentMovie(std::move(content)) {
  // A new result screen ends an earlier fight-again choice.
  BattleAccountFlags::isChallengeAgine(false);
}

BattleAccountView::~BattleAccountView() = default;

// Anything but an object becomes an empty one, so later lookups find nothing instead of failing.
// Set this before onInitialize, which fills the screen from it once.
void BattleAccountView::setResultParams(const rt::Value& params) {
  _resultParams = params.isObject() ? params : rt::Value::object();
}

std::shared_ptr<fl::DisplayObject> BattleAccountView::child(const std::string& name) const {
  return _contentMovie ? _contentMovie->getChildByName(name) : nullptr;
}

int BattleAccountView::battleType() const {
  rt::Value p = _resultParams["battleParam"];
  return p.isObject() ? p["battleType"].toInt() : 0;
}

std::string BattleAccountView::bgImageName() const {
  // The entry object of the battle, kept in the result parameters: the battle root has cleared its own
  // reference by the time this view may first show.
  rt::Value battleParam = _resultParams["battleParam"];
  if (!battleParam.isObject() || !battleParam["bgImageName"].truthy()) return DEFAULT_BG;
  std::string name = battleParam["bgImageName"].toString();
  // The name comes from the battle's entry parameters, so it is used as an image source only if it
  // passes the key check; otherwise the default picture is shown.
  if (FPathUtils::isValidKey(name)) return name;
  CToolLog::o()->warn("BattleAccountView: refused background name " + name);
  return DEFAULT_BG;
}

// An empty string means that no level is known; _submitGuide reports nothing in that case.
std::string BattleAccountView::level() const {
  rt::Value p = _resultParams["battleParam"];
  return p.isObject() && p["level"].truthy() ? p["level"].toString() : std::string();
}

void BattleAccountView::setText(const std::string& name, const std::string& text) {
  if (auto t = std::dynamic_pointer_cast<fl::TextField>(child(name))) {
    CFontUtils::setEmbeddedFonts(t, text);
  } else {
    CToolLog::o()->debug("BattleAccountView: no text " + name);
  }
}

void BattleAccountView::show(const std::string& name, bool visible) {
  if (auto c = child(name)) c->setVisible(visible);
}

void BattleAccountView::onInitialize() {
  VFlashLayer::onInitialize();
  // Covers a view that is initialized without setResultParams having been called.
  if (_resultParams.isNullish()) _resultParams = rt::Value::object();
  _initView();
  _refreshData();
  _dealGuide();
}

void BattleAccountView::_initView() {
  if (!_contentMovie) {
    CToolLog::o()->debug("BattleAccountView: no content clip");
    return;
  }
  _contentMovie->setX(0);
  _contentMovie->setY(0);
  addChild(_contentMovie);
  _bg = std::make_shared<VUXImageLoader>();
  _bg->setImageSource(bgImageName());
  // The picture goes into the GPU scene's normal layer and not under this view, so removing the
  // view does not remove it; dispose does that through _bg.
  if (auto scene = VUXDirector::o()->currentStarlingScene()) {
    if (scene->normalLayer()) scene->normalLayer()->addChild(_bg);
  } else {
    CToolLog::o()->debug("BattleAccountView: no GPU scene for the background");
  }
  // The listeners are members, passed by address, because dispose has to hand the same objects to
  // removeEventListener.
  for (auto [name, listener] : {std::pair{"addFriendBtn", &_onAddFriend}, std::pair{"challengeAgainBtn", &_onChallenge},
                                std::pair{"backToHallBtn", &_onBack}}) {
    if (auto b = child(name)) {
      b->addEventListener("click", *listener);
    } else {
      CToolLog::o()->debug(std::string("BattleAccountView: no ") + name);
    }
  }
}

void BattleAccountView::_refreshData() {
  // Must come first: the buttons, tips, panels and reward below all read _isMyWIN.
  _isMyWIN = _resultParams["win"].truthy();
  _refreshButtons();
  _refreshMyPlayerInfo();
  _refreshTips();
  _refreshPlayerInfo();
  changeWinnerLoserPanel();
  _refreshReward();
  // The player's own panel is the winner's after a win and the loser's after a loss, so the click
  // handlers are paired with the panels only once the result is known.
  auto oppo = child(_isMyWIN ? "loserPanel" : "winnerPanel");
  auto mine = child(_isMyWIN ? "winnerPanel" : "loserPanel");
  if (oppo) oppo->addEventListener("click", _onOppoPanel);
  if (mine) mine->addEventListener("click", _onMyPanel);
}

void BattleAccountView::_refreshButtons() {
  int type = battleType();
  rt::Value battleParam = _resultParams["battleParam"];
  bool retry = battleParam.isObject() && battleParam["onRetry"].isFunction();
  show("addFriendBtn", type == Free || type == Ladder);
  // A retry needs a function supplied by the battle. After a loss that is enough; after a win the
  // unlock must hold as well.
  show("challengeAgainBtn", retry && (!_isMyWIN || ButtonService::inst()->cardEightUnlocked()));
  show("backToHallBtn", true);
}

void BattleAccountView::_refreshMyPlayerInfo() {
  rt::Value user = CEngine::getData("CDataUserInfo");
  if (!user.isObject()) {
    CToolLog::o()->debug("BattleAccountView: no user record; the account shows zeros");
    user = rt::Value::object();
  }
  // The bar shows progress within the current level, not total experience. With a previous
  // threshold of 100, a next one of 300 and 150 experience, the ratio is (150 - 100) / (300 - 100)
  // = 0.25. Below level 2 the previous threshold is 0.
  int64_t exp = user["exp"].toInt(), level = user["level"].toInt(), coin = user["coin"].toInt();
  double next = LevelDataManager::GetNextLevelExp(uint32_t(std::max<int64_t>(level, 0)));
  double prev = level >= 2 ? LevelDataManager::GetNextLevelExp(uint32_t(level - 1)) : 0;
  // At the top level (no row ahead) the bar is full; a ratio that is not a number is empty.
  double ratio = next > prev ? (double(exp) - prev) / (next - prev) : 1;
  _cutBar(child("expBar"), ratio);
  _cutBar(child("coinBar"), 1);
  setText("myExpText", lang("BATTLE_RESULT_EXP") + CToolNumberChange::numberToString(rt::Value(double(exp)), 10000000));
  setText("myLevelText", std::to_string(level));
  setText("myCoinText", CToolNumberChange::numberToString(rt::Value(double(coin)), 10000000));
}

// The fill keeps its size and only its mask is narrowed: a fill 200 wide at ratio 0.25 gets a mask
// 50 wide. Ratios outside 0 to 1 are clamped, so experience beyond the threshold cannot overrun
// the bar.
void BattleAccountView::_cutBar(const std::shared_ptr<fl::DisplayObject>& bar, double ratio) {
  auto clip = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(bar);
  auto fill = named<fl::DisplayObject>(clip, "bar");
  auto mask = named<fl::DisplayObject>(clip, "mask");
  if (!fill || !mask) {
    CToolLog::o()->debug("BattleAccountView: a bar without its bar or mask");
    return;
  }
  if (fill->mask() != mask) fill->setMask(mask);
  // Has to precede the clamp, which would pass a NaN through to the width.
  if (std::isnan(ratio)) ratio = 0;
  mask->setWidth(std::clamp(ratio, 0.0, 1.0) * fill->width());
}

void BattleAccountView::_refreshTips() {
  const char* prefix = _isMyWIN ? "WINNER_TIPS_" : "LOSER_TIPS_";
  // The number of tips is itself a language text. With 5 tips and a random value of 0.5,
  // floor(2.5) + 1 picks tip 3; the result runs from 1 to 5. A text that is no number picks tip 1.
  double n = rt::parseInt(lang(std::string(prefix) + "NUM"));
  int k = std::isnan(n) ? 1 : rt::toInt32(std::floor(n * rt::random())) + 1;
  setText("playerTips", lang(prefix + std::to_string(k)));
  if (auto t = std::dynamic_pointer_cast<fl::TextField>(child("playerTipsTitle"))) CFontUtils::setEmbeddedFonts(t);
}

void BattleAccountView::_refreshPlayerInfo() {
  auto duel = duelOf(_resultParams);
  if (!duel) {
    CToolLog::o()->debug("BattleAccountView: no duel; the panels stay as drawn");
    return;
  }
  auto winner = std::dynamic_pointer_cast<fl::MovieClip>(child("winnerPanel"));
  auto loser = std::dynamic_pointer_cast<fl::MovieClip>(child("loserPanel"));
  // The panels are named by result and the duel's players by side, so the win flag maps one to the
  // other. The last argument tells the panel whether it shows the player himself.
  _refreshPlayerPanel(_isMyWIN ? duel->myself() : duel->opponent(), winner, _isMyWIN);
  _refreshPlayerPanel(_isMyWIN ? duel->opponent() : duel->myself(), loser, !_isMyWIN);
}

// After a win the two panels are placed so that the player's own, now the winner's, has the larger
// y. After a loss they stay where the art has them. Either way the banner and name plate of the
// other result are hidden.
void BattleAccountView::changeWinnerLoserPanel() {
  if (_isMyWIN) {
    if (auto w = child("winnerPanel")) {
      w->setX(30.95);
      w->setY(374.4);
    }
    if (auto l = child("loserPanel")) {
      l->setX(30.95);
      l->setY(85.45);
    }
    show("youLose", false);
    show("playerBlackPanel", false);
  } else {
    show("playerYellowPanel", false);
    show("youWin", false);
  }
}

void BattleAccountView::_refreshPlayerPanel(const std::shared_ptr<Player>& player,
                                            const std::shared_ptr<fl::MovieClip>& panel, bool mine) {
  if (!player || !panel) return;
  auto text = [&](const std::string& name, const std::string& value) {
    if (auto t = named<fl::TextField>(panel, name)) CFontUtils::setEmbeddedFonts(t, value);
  };
  // A missing or zero start value gives a full bar.
  auto cut = [&](const std::string& name, double now, const rt::Value& start) {
    // With 15 soldiers left of 20 the bar is cut to 0.75.
    double s = start.toNumber();
    _cutBar(panel->getChildByName(name), std::isnan(s) || s == 0 ? 1 : now / s);
  };
  text("nameText", player->nickname());
  text("soldierNumText", std::to_string(player->remainSoldierNum()));
  text("lifeText", std::to_string(player->life()));
  cut("soldierBar", player->remainSoldierNum(), player->get("soldierStart"));
  cut("lifeBar", player->life(), player->get("lifeStart"));
  rt::Value title = player->get("titleid");
  text("titleText", lang("TITLE_" + std::to_string(title.truthy() ? title.toInt() : 0)));
  if (auto pos = named<fl::DisplayObjectContainer>(panel, "headPic")) {
    auto head = std::make_shared<HeadImageLoader>(100, 100, player->get("viplevel").toInt());
    pos->addChild(head);
    head->setImageSource(player->headpic());
  }
  if (auto sex = named<fl::MovieClip>(panel, "sexMC"))
    sex->gotoAndStop(rt::Value::looseEquals(player->get("gender"), 0) ? 1 : 2);
  rt::Value badge = player->get("ladderBadge");
  if (badge.truthy()) {
    auto sprite = std::make_shared<LadderBadgeSprite>(badge.toInt());
    sprite->setX(270.5);
    sprite->setY(mine ? 82.05 : 65);
    panel->addChild(sprite);
    // The badge is first made from the duel's player record. In a ladder battle the player's own
    // is then switched to the one in the ladder score data, if that holds one.
    if (mine && battleType() == Ladder) {
      rt::Value score = CEngine::getData("CDataLadderMyScore");
      if (score.truthy() && score.isObject() && score["ladderBadge"].truthy())
        sprite->refreshBadge(score["ladderBadge"].toInt());
    }
  }
}

void BattleAccountView::_refreshReward() {
  // Everything below reads this filtered copy. Going back to _resultParams["reward"] would bring
  // in the values that were refused.
  rt::Value reward = shownReward(_resultParams["reward"]);
  int type = battleType();
  if (auto tip = std::dynamic_pointer_cast<fl::MovieClip>(child("rewardTipMC")))
    tip->gotoAndStop(type == Single || type == Tower ? 2 : 1);
  setText("playerGoldNum", "+" + std::to_string(reward["coin"].toInt()));
  setText("playerExpNum", "+" + std::to_string(reward["exp"].toInt()));
  // The extras are hidden first and shown again only for a value that is there and not zero.
  show("vipTipText", false);
  show("extCoinText", false);
  show("extExpText", false);
  // The ratio is a fraction: 0.5 is shown as 50%.
  if (reward["vipRatio"].truthy()) {
    show("vipTipText", true);
    setText("vipTipText", "VIP" + std::to_string(reward["viplevel"].toInt()) + "加成" +
                              rt::numberToText(reward["vipRatio"].toNumber() * 100) + "%");
  }
  if (reward["extCoin"].truthy()) {
    show("extCoinText", true);
    setText("extCoinText", "+" + reward["extCoin"].toString());
  }
  if (reward["extExp"].truthy()) {
    show("extExpText", true);
    setText("extExpText", "+" + reward["extExp"].toString());
  }
  // Counts the slots filled so far and so also names the next one: at 1 the next is "reward2". It
  // decides at the end whether the no-reward text appears.
  int counter = 0;
  rt::Value items = rt::Value::array();
  show("reward1", false);
  show("reward2", false);
  // The next slot, shown at frame with text; false when the art has no slot left.
  auto fillSlot = [&](int frame, const std::string& text) {
    auto slot = std::dynamic_pointer_cast<fl::MovieClip>(child("reward" + std::to_string(counter + 1)));
    // Without a free slot the counter stays as it is and the reward is not drawn in the row; its
    // popup does not depend on the slot.
    if (!slot) return;
    slot->setVisible(true);
    slot->gotoAndStop(frame);
    if (auto t = named<fl::TextField>(slot, "rewardText")) CFontUtils::setEmbeddedFonts(t, text);
    ++counter;
  };
  // The order here, followed by the ladder score and the card, decides which rewards get the few
  // slots first. Zero and missing amounts take none.
  for (auto [key, name, frame] : {std::tuple{"diamond", "diamond", 1}, std::tuple{"ldticket", "ticket", 3},
                                  std::tuple{"fragment", "fragment", 4}}) {
    rt::Value v = reward[key];
    if (!v.truthy()) continue;
    items.push(rt::Value::object({{"name", name}, {"value", v}}));
    fillSlot(frame, "x" + v.toString());
  }
  // These three kinds share one popup, while the ladder score and the card each open their own
  // below.
  if (!items.empty()) RewardBox::popWithData(lang("BATTLE_SINGLE_REWARD"), items);
  if (auto events = featureService<ISpecialEventCompletion>("CModuleSpecialEvent")) events->showComplete();
  // Tested by presence and not by value, so a ladder score of 0 is still announced, unlike the
  // amounts above.
  if (reward.has("ladderScore")) {
    int32_t v = rt::toInt32(rt::parseInt(reward["ladderScore"].toString()));  // int(): NaN is 0, large wraps
    // 12 becomes "+12" and -5 stays "-5", since a negative number brings its own sign. Zero takes
    // its sign from the result on the next line.
    std::string delta = v < 1 ? std::to_string(v) : "+" + std::to_string(v);
    if (v == 0) delta = _isMyWIN ? "+0" : "-0";
    if (reward["bonusScore"].truthy())
      delta += lang(_isMyWIN ? "BATTLE_RESULT_WIN_BONUS" : "BATTLE_RESULT_FAIL_BONUS",
                    rt::Value::object({{"percent", reward["bonusScore"].toNumber() * 100}}));
    RewardBoxMsg::popWithData(lang("BATTLE_RESULT_REWARD_LADDERSCORE", rt::Value::object({{"delta", delta}})));
    fillSlot(5, delta);
  }
  if (reward["cardid"].truthy()) {
    // If the card has no row, the name stays empty, but the popup still opens and the slot is
    // still filled.
    rt::Value row = CardDataManager::getCardEnhancedInfoByCardID(reward["cardid"].toUint());
    std::string name;
    if (row.isObject() && !row["cardname"].isNullish()) {
      name = row["cardname"].toString();
    } else {
      CToolLog::o()->debug("BattleAccountView: no card row for cardid " + reward["cardid"].toString());
    }
    RewardBox::popWithData(nullptr, rt::Value::array({rt::Value::object({{"name", "cardid"}, {"value", reward["cardid"]}})}));
    fillSlot(2, name);
  }
  // Has to follow the last fillSlot call, since each one can raise the counter.
  show("norewardText", counter == 0);
  if (auto t = std::dynamic_pointer_cast<fl::TextField>(child("norewardText"))) CFontUtils::setEmbeddedFonts(t);
  if (reward["drawCard"].truthy()) {
    // The name is copied into the timer's function, which therefore needs nothing from this view
    // when it runs. The timeout of 0 lets the current setup finish before the next module is
    // entered.
    std::string bg = bgImageName();
    rt::setTimeout([bg] { CEngine::enterModule("CModuleGetCard", rt::Value::object({{"bgImageName", bg}})); }, 0);
  }
}

void BattleAccountView::_dealGuide() {
  auto duel = duelOf(_resultParams);
  int type = battleType();
  // Only a lost Single or Tower battle takes this branch; a loss in any other mode sends the same
  // event as a win.
  if (!_isMyWIN && (type == Single || type == Tower)) {
    if (!GuideService::inst()->isGuide("gudie_card_up_unlock", 4))
      CEventBus::sharedBus()->dispatchEventWith("lose_chabnggle");
  } else {
    CEventBus::sharedBus()->dispatchEventWith("win_chabnggle");
  }
  // The event hint is for a first event battle whose opponent still has life left.
  if (duel && duel->opponent() && duel->opponent()->life() > 0 && type == EventFirst) _eventGuide();
  if (_isMyWIN) {
    _winGuide();
    _submitGuide();
  } else {
    _loseGuide();
  }
}

void BattleAccountView::_eventGuide() {
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset("guide5"));
  auto root = VFlashRootNode::o();
  if (!clip || !root || !root->aboveLayer()) return;
  // The clip goes into the root's layer above and not into this view, so a weak reference is kept
  // for dispose to take it off if it was never clicked.
  root->aboveLayer()->addChild(clip);
  clip->gotoAndStop(22);
  _eventGuideClip = clip;
  // The stored click holds the clip weakly; a strong copy would keep the clip alive for as long as
  // this view keeps the click.
  std::weak_ptr<fl::MovieClip> weak = clip;
  _addOnceClickListener(clip, [weak] {
    if (auto c = weak.lock())
      if (c->parent()) c->parent()->removeChild(c);
  });
}

void BattleAccountView::pointAt(const std::string& button) {
  auto me = std::static_pointer_cast<fl::DisplayObject>(shared_from_this());
  GuideManager::inst()->autoPoint(child(button), 1, false, false, me);
}

void BattleAccountView::_winGuide() {
  if (battleType() == Single && isOneOf(level(), {"1-1-1", "1-2-1", "1-3-1", "1-4-1", "1-5-1", "1-6-1"}))
    pointAt("backToHallBtn");
}

void BattleAccountView::_submitGuide() {
  int type = battleType();
  std::string lv = level();
  if (!(type == Single || type == GuideLevel) || lv.empty()) return;
  // Each known level won in these two modes is reported, while the guide record below moves only
  // for the listed ones.
  UmengameManager::finishLevel(rt::Value(lv));
  if (!isOneOf(lv, {"1-1-1", "1-2-1", "1-3-1", "1-4-1", "1-7-1"})) return;
  std::string guide = "battle" + lv;
  // The check keeps a repeated win from advancing the guide again once isGuide holds for step 1.
  if (!GuideService::inst()->isGuide(guide, 1)) GuideService::inst()->nextGuide(guide);
}

void BattleAccountView::_loseGuide() {
  int type = battleType();
  if (!(type == Single || type == GuideLevel)) return;
  std::string lv = level();
  UmengameManager::failLevel(rt::Value(lv));
  if (isOneOf(lv, {"1-1-1", "1-2-1", "1-3-1", "1-4-1", "1-5-1", "1-6-1"})) pointAt("challengeAgainBtn");
  // "1-1-1" and "1-2-1" get the pointer but no hint picture: frame 0 means none, and the method
  // ends there.
  int frame = lv == "1-3-1" ? 12 : lv == "1-4-1" || lv == "1-5-1" ? 13 : lv == "1-6-1" ? 14 : 0;
  if (!frame) return;
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset("battleGuide1_1"));
  if (!clip) return;
  clip->setX(0);
  clip->setY(0);
  clip->gotoAndStop(frame);
  addChild(clip);
  _hint = clip;
  std::weak_ptr<fl::MovieClip> weak = clip;
  _addOnceClickListener(clip, [weak] {
    if (auto c = weak.lock())
      if (c->parent()) c->parent()->removeChild(c);
  });
}

// The view owns each armed click in _onceClicks until dispose, so a click waits as long as the
// view needs it. A null object arms nothing.
void BattleAccountView::_addOnceClickListener(const std::shared_ptr<fl::DisplayObject>& mc, std::function<void()> cb) {
  if (!mc) return;
  _onceClicks.push_back(std::make_unique<OnceClick>());
  _onceClicks.back()->arm(mc, std::move(cb));
}

void BattleAccountView::_onClickOppentPlayerPanel(rt::Event&) {
  auto duel = duelOf(_resultParams);
  if (!duel || !duel->opponent()) return;
  int uid = duel->opponent()->get("uid").toInt();
  // Opponents with uid 0 or the computer's uid have no profile to open.
  if (uid == 0 || uid == CBattleConsts::COMPUTER_UID) return;
  CEngine::enterModule("CModuleUserInfo", rt::Value::object({{"uid", uid}}));
}

void BattleAccountView::_onClickMyPlayerPanel(rt::Event&) {
  CEngine::enterModule("CModulePlayerInfo", rt::Value::object({{"noEdit", true}}));
}

void BattleAccountView::exitDramaModule() {
  if (auto drama = registeredModule("CModuleDRAMA"); drama && drama->isEnter()) CEngine::exitModule("CModuleDRAMA");
}

void BattleAccountView::onBackToHallBtnClick(rt::Event&) {
  // The drama module is left before the result screen, and the event goes out last, when the exit
  // calls have been made.
  exitDramaModule();
  CEngine::exitModule("CModuleBattleAccount");
  CEventBus::sharedBus()->dispatchEventWith("KEvent_Battle_End_Back");
}

void BattleAccountView::onChallengeAgainBtnClick(rt::Event&) {
  rt::Value battleParam = _resultParams["battleParam"];
  // Taken into a local before the module is left: dispose clears _resultParams, and the call at
  // the end must not depend on this view still being there.
  rt::Value retry = battleParam.isObject() ? battleParam["onRetry"] : rt::Value();
  // Set before the result module leaves, so that the story map ignores the "back_to_map" of this exit.
  BattleAccountFlags::isChallengeAgine(true);
  CEngine::exitModule("CModuleBattleAccount");
  if (retry.isFunction()) retry.call({});
}

void BattleAccountView::onAddFriendBtnClick(rt::Event&) {
  if (_friendAsked) return;
  auto friends = featureService<IFriendRequester>("CModulFriend");
  auto duel = duelOf(_resultParams);
  if (!friends || !duel || !duel->opponent()) {
    CToolLog::o()->debug("BattleAccountView: no friends module or no opponent; no friend request");
    return;
  }
  // Set only once the request can really be made, so a click without a friends module or opponent
  // may be repeated. From here on further clicks do nothing, even before an answer arrives.
  _friendAsked = true;
  std::weak_ptr<fl::DisplayObject> button = child("addFriendBtn");
  std::weak_ptr<BattleAccountView> self = std::static_pointer_cast<BattleAccountView>(shared_from_this());
  // The answer may come after the screen has closed, so both the button and the view are held
  // weakly and checked. Only then is the button greyed and its listener removed.
  friends->requestBeFriend(duel->opponent()->get("uid").toString(), [button, self] {
    auto b = button.lock();
    auto me = self.lock();
    if (!b || !me) return;
    b->setFilters(CImageUtils::GetGreyFilter(0));
    b->removeEventListener("click", me->_onAddFriend);
    if (auto i = std::dynamic_pointer_cast<fl::InteractiveObject>(b)) i->setMouseEnabled(false);
  });
}

void BattleAccountView::dispose() {
  // Which panel got which listener depended on the result, so both are removed from both panels.
  // This runs before the base dispose, while the children can still be looked up by name.
  for (auto [name, listener] : {std::pair{"addFriendBtn", &_onAddFriend}, std::pair{"challengeAgainBtn", &_onChallenge},
                                std::pair{"backToHallBtn", &_onBack}, std::pair{"winnerPanel", &_onOppoPanel},
                                std::pair{"loserPanel", &_onOppoPanel}, std::pair{"winnerPanel", &_onMyPanel},
                                std::pair{"loserPanel", &_onMyPanel}})
    if (auto b = child(name)) b->removeEventListener("click", *listener);
  _onceClicks.clear();  // each drops its click
  if (auto clip = _eventGuideClip.lock())
    if (clip->parent()) clip->parent()->removeChild(clip);
  if (_bg) {
    _bg->removeFromParent(true);
    _bg = nullptr;
  }
  VFlashLayer::dispose();
  // Cleared last, which also lets go of the duel and the retry function that the record may hold.
  _resultParams = nullptr;
}
