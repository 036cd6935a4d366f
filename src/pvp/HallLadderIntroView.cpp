/*
 * Runs the ladder lobby: the player's own score, rank and badge, the three top players, the barred
 * group and the score reward bar. The work comes in two stages: onInitialize builds the widgets
 * and subscribes to score changes, then initWithData fills them from the lobby's reply and the
 * engine's stored records. Later score events refresh the player's own part and, for a rank within
 * the top three, fetch the top players again. Most refreshers skip an art child that is missing,
 * so incomplete art leaves gaps instead of stopping the rest.
 */
#include "pvp/HallLadderIntroView.h"

#include <cmath>

#include "assets/CFontUtils.h"
#include "assets/VFlashImageLoader.h"
#include "common/HeadImageLoader.h"
#include "common/LadderBadgeSprite.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "pvp/CHallConsts.h"
#include "pvp/HallLadderRewardView.h"
#include "pvp/ScoreRewardBar.h"
#include "rt/Json.h"
#include "rt/ToFixed.h"

namespace {
constexpr const char* kTopPlayers = "main.ladderHandler.getTopPlayers";

// Accepts a null field, so callers can pass the result of getChild unchecked.
void writeLobbyText(const std::shared_ptr<fl::TextField>& field, const rt::Value& text) {
  if (field) CFontUtils::setEmbeddedFonts(field, rt::Value(text.toString()));
}

// Reads the engine's stored record at each call, so callers get its present state and need not
// keep a copy.
rt::Value ladderRecord() { return CEngine::getData("CDataLadderMyScore"); }
}  // namespace

HallLadderIntroView::HallLadderIntroView(std::shared_ptr<fl::MovieClip> content)
    : VFlashLayer(""), _contentMovieClip(std::move(content)) {}

void HallLadderIntroView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
  std::weak_ptr<HallLadderIntroView> me = std::static_pointer_cast<HallLadderIntroView>(shared_from_this());
  // The bus holds this listener, so it captures the view weakly; the member keeps it so that
  // dispose can remove the same one.
  _scoreListener = gpu::EventListener([me](gpu::Event& e) {
    if (auto self = me.lock()) self->_onMyScoreChanged(e);
  });
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataLadderMyScore, _scoreListener);
}

void HallLadderIntroView::dispose() {
  // Set first, because a pending top-player request can still lock its weak pointer while
  // something else holds the view. The reply and the score handler both test this flag before
  // touching the art.
  _disposed = true;
  // The bar was given this layer as its container, so it is disposed while the layer is still
  // intact.
  if (_bar) _bar->dispose();
  VFlashLayer::dispose();
  if (_scoreListener)
    CEventBus::sharedBus()->removeEventListener(CDataEventConsts::KDataLadderMyScore,
                                                std::exchange(_scoreListener, nullptr));
}

void HallLadderIntroView::_initView() {
  if (!_contentMovieClip) {
    CToolLog::o()->error("HallLadderIntroView: built without its art; nothing shown");
    return;
  }
  auto& art = *_contentMovieClip;
  addChild(_contentMovieClip);
  std::weak_ptr<HallLadderIntroView> me = std::static_pointer_cast<HallLadderIntroView>(shared_from_this());
  auto listen = [&](const char* name, void (HallLadderIntroView::*method)(rt::Event&)) {
    if (auto button = art.getChild<fl::DisplayObject>(name))
      button->addEventListener("click", rt::EventListener::bindWeak(me, method), false, 0, true);
  };
  listen("closeButton", &HallLadderIntroView::_onClickClose);
  listen("startButton", &HallLadderIntroView::_onClickStart);
  listen("rankButton", &HallLadderIntroView::_onClickRank);
  listen("rewardButton", &HallLadderIntroView::_onClickReward);
  listen("cardBtn", &HallLadderIntroView::_onClickCard);
  listen("ruleBtn", &HallLadderIntroView::_onClickRule);
  writeLobbyText(art.getChild<fl::TextField>("introText"), CToolLanguage::o()->getLanguageString("HALL_LADDER_TIP"));
  writeLobbyText(art.getChild<fl::TextField>("timeText"), CToolLanguage::o()->getLanguageString("HALL_LADDER_TIME"));
  if (auto rate = art.getChild<fl::TextField>("rateText")) CFontUtils::setEmbeddedFonts(rate);
  for (int i = 0; i < 3; ++i) {
    // The art counts its items from 1 and the arrays from 0: slot 0 belongs to "item1", slot 2 to
    // "item3".
    auto item = art.getChild<fl::MovieClip>("item" + std::to_string(i + 1));
    if (!item) continue;
    _heads[size_t(i)] = std::make_shared<HeadImageLoader>(92, 92, -1);
    if (auto pos = item->getChild<fl::DisplayObjectContainer>("rankHeadPos")) pos->addChild(_heads[size_t(i)]);
    // With its children out of mouse handling, the whole item is the target of a tap, wherever on
    // it the tap lands.
    item->setMouseChildren(false);
    // The slot index is captured by value, so each item reports its own slot after the loop has
    // ended.
    item->addEventListener("click", rt::EventListener([me, i](rt::Event&) {
                             if (auto self = me.lock()) self->_onClickItem(i);
                           }),
                           false, 0, true);
  }
  _ladderBadgeSprite = std::make_shared<LadderBadgeSprite>(11);  // HeiTie3
  if (auto pos = art.getChild<fl::DisplayObjectContainer>("ladderBadgePos")) pos->addChild(_ladderBadgeSprite);
  ScoreRewardBar::Options options;
  options.tipEnding = "积分";
  options.claimRoute = "main.ladderHandler.acceptUserScoreReward";
  // The bar asks for the score through this callback, which reads the stored record each time and
  // captures nothing of the view.
  options.value = [] { return double(ladderRecord()["score"].toInt()); };
  _bar = std::make_shared<ScoreRewardBar>(art.getChild<fl::MovieClip>("scoreRewardBar"),
                                          std::static_pointer_cast<fl::DisplayObjectContainer>(shared_from_this()),
                                          std::move(options));
  _bar->init();
}

// Expects _initView to have run: before that the head loaders, the badge and the bar do not exist,
// and their share of the data is skipped. The data is kept even when there is no art.
void HallLadderIntroView::initWithData(const rt::Value& data) {
  _data = data;
  if (!_contentMovieClip) return;
  _refreshTopPlayers(data["topPlayerList"]);
  _initDenyGroup(data["denyGroup"]);
  _refreshMyScore(ladderRecord());
  rt::Value user = CEngine::getData("CDataUserInfo");
  rt::Value total = user.isObject() ? user.get("battletotal") : rt::Value();
  // The truthy test keeps a missing or zero total out of the division and gives a rate of 0. With
  // 37 wins in 60 battles the rate is 61.66..., shown as "61.7%".
  double rate = total.truthy() ? user.get("battlewin").toNumber() / total.toNumber() * 100 : 0;
  writeLobbyText(_contentMovieClip->getChild<fl::TextField>("rateText"), rt::Value(rt::toFixed(rate, 1) + "%"));
  if (_bar) {
    _bar->setTips(data["rewardTips"]);
    _bar->refresh(data["scoreRewardList"]);
  }
}

void HallLadderIntroView::_onMyScoreChanged(gpu::Event& e) {
  if (_disposed || !_contentMovieClip) return;
  rt::Value record = e.data();
  _refreshMyScore(record);
  // Passing the bar its own list keeps the reward rows and makes it refresh against the new score.
  if (_bar) _bar->refresh(_bar->list());
  rt::Value rank = record.isObject() ? record.get("rank") : rt::Value();
  double parsed = rt::parseInt(rank.toString());
  // Written as a negation so that a rank that does not parse, and so gives NaN, returns here too;
  // a plain "greater than 3" test would let it through. Rank 2 goes on to the request, rank 4
  // stops.
  if (!(parsed <= 3)) return;
  std::weak_ptr<HallLadderIntroView> me = std::static_pointer_cast<HallLadderIntroView>(shared_from_this());
  CRemoteCall::o()->request(kTopPlayers, rt::Value::object({{"num", 3}}), CRemoteCall::Action([me](const rt::Value& reply) {
                              auto self = me.lock();
                              if (!self || self->_disposed) return;
                              // On an error reply the top players already shown stay in place.
                              if (reply.isObject() && reply.get("errcode").truthy()) return;
                              self->_refreshTopPlayers(reply);
                            }));
}

// Updates at most three slots, the number of items and of head loaders. With two rows only the
// first two slots change and the third keeps what it had; a value that is not an array changes
// nothing.
void HallLadderIntroView::_refreshTopPlayers(const rt::Value& rows) {
  if (!rows.isArray()) return;
  size_t n = std::min<size_t>(rows.size(), 3);
  for (size_t i = 0; i < n; ++i) _refreshTopPlayer(rows[i], int(i));
}

void HallLadderIntroView::_refreshTopPlayer(rt::Value row, int i) {
  if (!row.isObject()) return;
  // Missing texts get defaults before they are written, so an absent nickname shows as an empty
  // field and an absent score as "0". "viplevel" has no default and reaches the head loader as it
  // is.
  for (const char* key : {"rank", "nickname", "headpic"})
    if (!row.has(key)) row.set(key, "");
  if (!row.has("score")) row.set("score", "0");
  auto item = _contentMovieClip->getChild<fl::MovieClip>("item" + std::to_string(i + 1));
  if (!item) return;
  writeLobbyText(item->getChild<fl::TextField>("rankNameText"), row.get("nickname"));
  writeLobbyText(item->getChild<fl::TextField>("rankScoreText"), row.get("score"));
  if (auto head = _heads[size_t(i)]) {
    head->setVip(row.get("viplevel"));
    head->setImageSource(row.get("headpic").toString());
  }
  // Kept for _onClickItem, which takes the uid of the tapped slot from here. A slot whose item is
  // missing from the art returns earlier and stores nothing.
  _playerInfo[size_t(i)] = row;
}

void HallLadderIntroView::_initDenyGroup(const rt::Value& group) {
  auto& art = *_contentMovieClip;
  rt::Value id = group.isObject() ? group.get("groupid") : rt::Value();
  double number = id.toNumber();
  // Accepts whole numbers only: 7 passes, 2.5 differs from its truncated 2 and fails. The finite
  // test is needed because infinity equals its own truncation, and booleans are refused separately
  // because they could convert to a whole number.
  if (std::isfinite(number) && number == std::trunc(number) && !id.isBool()) {
    // The name key and the picture file are both built from this one text: id 7 gives
    // "GROUP_NAME_7" and "group_s7.png".
    std::string text = rt::numberToText(number);
    writeLobbyText(art.getChild<fl::TextField>("denyGroupText"), CToolLanguage::o()->getLanguageString("GROUP_NAME_" + text));
    auto picture = std::make_shared<VFlashImageLoader>();
    picture->setScaleX(GROUP_SCALE);
    picture->setScaleY(GROUP_SCALE);
    if (auto pos = art.getChild<fl::DisplayObjectContainer>("denyGroupPos")) pos->addChild(picture);
    picture->setImageSource("group_s" + text + ".png");
  } else {
    CToolLog::o()->warn("HallLadderIntroView: the barred group id " + rt::JSON::stringify(id) +
                        " is not an integer; no group shown");
  }
  rt::Value day = group.isObject() ? group.get("dayText") : rt::Value();
  if (auto panel = art.getChild<fl::DisplayObjectContainer>("dayPanel")) {
    if (day.truthy()) {
      panel->setVisible(true);
      writeLobbyText(panel->getChild<fl::TextField>("dayText"), day);
    } else {
      // Without a day text the panel is taken out of the art altogether, not just hidden.
      art.removeChild(panel);
    }
  }
}

// Takes the record as a parameter because it has two sources: initWithData passes the stored one,
// the score event the one it carries.
void HallLadderIntroView::_refreshMyScore(const rt::Value& record) {
  auto& art = *_contentMovieClip;
  rt::Value score = record.isObject() ? record.get("score") : rt::Value();
  writeLobbyText(art.getChild<fl::TextField>("myScoreText"), score);
  // The score is shown a second time inside the bar's own clip, with the unit appended: 1200 reads
  // "1200积分".
  if (_bar && _bar->clip())
    if (auto circle = _bar->clip()->getChild<fl::DisplayObjectContainer>("barCircle"))
      writeLobbyText(circle->getChild<fl::TextField>("scoreText"), rt::Value(score.toString() + "积分"));
  rt::Value rank = record.isObject() ? record.get("rank") : rt::Value();
  writeLobbyText(art.getChild<fl::TextField>("myRankText"),
        rank.truthy() ? CToolLanguage::o()->getLanguageString("LADDER_REWARD_RANK", rt::Value::object({{"rank", rank}}))
                      : CToolLanguage::o()->getLanguageString("LADDER_OUTOFRANK"));
  rt::Value times = record.isObject() ? record.get("times") : rt::Value();
  if (times.truthy()) refreshTimes(times);
  // A record that is not an object resets the badge to 0.
  if (_ladderBadgeSprite) _ladderBadgeSprite->refreshBadge(record.isObject() ? record.get("ladderBadge").toInt() : 0);
}

// Tests only that num and total are present, not that they are numbers; num 0 with total 5
// therefore shows "0/5". A record lacking either one empties the field, so no outdated count stays
// on screen.
void HallLadderIntroView::refreshTimes(const rt::Value& data) {
  if (!_contentMovieClip || !data.isObject()) return;
  auto field = _contentMovieClip->getChild<fl::TextField>("progressText");
  if (data.get("num").isNullish() || data.get("total").isNullish()) {
    CToolLog::o()->warn("HallLadderIntroView: the battle count has no num or total: " +
                        rt::JSON::stringify(data));
    writeLobbyText(field, rt::Value(""));
    return;
  }
  writeLobbyText(field, rt::Value(data.get("num").toString() + "/" + data.get("total").toString()));
}

void HallLadderIntroView::_onClickClose(rt::Event&) { CEngine::exitModule("CModuleHallLadder"); }

void HallLadderIntroView::_onClickStart(rt::Event&) {
  // The type tells the shared battle module that this is a ladder match.
  CEngine::enterModule("CModuleBattleDouble", rt::Value::object({{"type", CHallConsts::Type_Ladder}}));
}

void HallLadderIntroView::_onClickRank(rt::Event&) { CEngine::enterModule("CModuleHallLadderRank"); }

void HallLadderIntroView::_onClickReward(rt::Event&) { CEngine::enterModule("CModuleHallLadderReward"); }

void HallLadderIntroView::_onClickCard(rt::Event&) { CEngine::enterModule("CModuleCardGroup"); }

void HallLadderIntroView::_onClickRule(rt::Event&) { HallLadderRuleView::show(); }

void HallLadderIntroView::_onClickItem(int i) {
  rt::Value info = _playerInfo[size_t(i)];
  rt::Value uid = info.isObject() ? info.get("uid") : rt::Value();
  // A slot not yet filled, or a row without a uid, has no profile to open, so the tap does
  // nothing.
  if (uid.truthy()) CEngine::enterModule("CModuleUserInfo", rt::Value::object({{"uid", uid}}));
}
