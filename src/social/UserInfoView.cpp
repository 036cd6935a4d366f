/*
 * Fills and drives the player card. The owner sets the record through data() and then shows the
 * card; afterShow copies the record into the fields, builds the favourite card and asks the
 * friends module for the rank and, for a hero card, its details, which arrive later through the
 * refresh methods. FriendInfoView wires the fight, mail, delete and card clicks, and UserInfoView
 * adds the add-friend button and picks the buttons that fit the player. Both work on the shared
 * _data record, and the handlers that need it return when it is null.
 */
#include "social/UserInfoView.h"

#include <algorithm>
#include <cmath>

#include "assets/CFontUtils.h"
#include "data/Card.h"
#include "data/DataManagers.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/CToolString.h"
#include "rt/Json.h"
#include "session/CDataAuth.h"
#include "social/CModuleFriend.h"
#include "social/FriendItemBaseData.h"
#include "ui/common/HeadImageLoader.h"
#include "ui/common/LadderBadgeSprite.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QuestionBox.h"
#include "ui/rewards/CardFaces.h"

namespace {
constexpr int kHeroCardType = 101;

void setCardText(const std::shared_ptr<fl::TextField>& field, const std::string& text) {
  if (field) CFontUtils::setEmbeddedFonts(field, rt::Value(text));
}

// Values count from 0 and frames from 1. On a clip with 3 frames, 0 gives frame 1, 5 becomes 6 and
// is cut to 3, and -4 becomes -3 and is raised to 1. The inner max keeps the upper bound at 1 or
// more, since std::clamp needs its bounds in order.
void cardFrame(const std::shared_ptr<fl::MovieClip>& clip, const rt::Value& value) {
  if (!clip) return;
  clip->gotoAndStop(std::clamp(value.toInt() + 1, 1, std::max(1, clip->totalFrames())));
}

void setShown(const std::shared_ptr<fl::DisplayObject>& o, bool shown) {
  if (o) o->setVisible(shown);
}

std::string lang(const char* key, const rt::Value& params = nullptr) {
  return CToolLanguage::o()->getLanguageString(key, params);
}

// A missing row counts as a total of 0, so expBarWidth can subtract it without a test of its own.
double exptotal(const rt::Value& row) { return row.isObject() ? row.get("exptotal").toNumber() : 0; }
}  // namespace

// ---- FriendInfoView

void FriendInfoView::onInitUI() {
  if (!_ui) return;
  auto& ui = *_ui;
  _fightBtn = ui.getChild<fl::DisplayObject>("fightBtn");
  _mailbtn = ui.getChild<fl::DisplayObject>("mailBtn");
  _deleteBtn = ui.getChild<fl::DisplayObject>("deleteBtn");
  _addFriendBtn = ui.getChild<fl::DisplayObject>("addFriendBtn");
  _rankTxt = ui.getChild<fl::TextField>("rankTxt");
  _levelTxt = ui.getChild<fl::TextField>("levelTxt");
  _forceTxt = ui.getChild<fl::TextField>("forceTxt");
  _nameTxt = ui.getChild<fl::TextField>("nameTxt");
  _winRateTxt = ui.getChild<fl::TextField>("winRateTxt");
  _signatureTxt = ui.getChild<fl::TextField>("signatureTxt");
  _expTxt = ui.getChild<fl::TextField>("heroExpText");
  _scoreTxt = ui.getChild<fl::TextField>("scoreTxt");
  _serverNameTxt = ui.getChild<fl::TextField>("serverName");
  _sexMC = ui.getChild<fl::MovieClip>("sexMC");
  _statusMC = ui.getChild<fl::MovieClip>("statusMc");
  _sexBG = ui.getChild<fl::MovieClip>("sexBG");
  _headMC = ui.getChild<fl::MovieClip>("headMC");
  _ladderBadge = ui.getChild<fl::MovieClip>("flagContainer");
  auto bar = ui.getChild<fl::MovieClip>("exeBar");
  // The bar grows by widening maskMC inside exeBar; art without the bar leaves _expBar null, and
  // afterShow skips it.
  _expBar = bar ? bar->getChild<fl::MovieClip>("maskMC") : nullptr;
  for (const auto& field : {_rankTxt, _levelTxt, _forceTxt, _nameTxt, _winRateTxt, _signatureTxt, _expTxt, _scoreTxt,
                            _serverNameTxt})
    if (field) CFontUtils::setEmbeddedFonts(field);
  _cardData = std::make_shared<Card>();
  _card = CardFaces::newCardView();
  // favoritePos is a placeholder whose box sets the place and scale of the card: a width of 191
  // gives a horizontal scale of 191 / 382 = 0.5. The two axes scale separately, so its proportions
  // carry over to the card.
  if (auto pos = ui.getChild<fl::DisplayObject>("favoritePos"); pos && _card) {
    _card->setX(pos->x());
    _card->setY(pos->y());
    _card->setScaleX(pos->width() / 382);
    _card->setScaleY(pos->height() / 578);
    ui.addChild(_card);
  }
  _headImg = std::make_shared<HeadImageLoader>(118, 118, -1);
  if (_headMC) _headMC->addChild(_headImg);
}

void FriendInfoView::onInitListeners() {
  std::weak_ptr<FriendInfoView> me = std::static_pointer_cast<FriendInfoView>(shared_from_this());
  // Art that lacks a button is tolerated. The add-friend button is not wired here; UserInfoView
  // does that.
  auto listen = [](const std::shared_ptr<fl::DisplayObject>& o, rt::EventListener l) {
    if (o) o->addEventListener("click", std::move(l), false, 0, true);
  };
  listen(_fightBtn, rt::EventListener::bindWeak(me, &FriendInfoView::onFightBtnClick));
  listen(_mailbtn, rt::EventListener::bindWeak(me, &FriendInfoView::onMailBtnClick));
  listen(_deleteBtn, rt::EventListener::bindWeak(me, &FriendInfoView::onDeleteBtnClick));
  listen(_card, rt::EventListener::bindWeak(me, &FriendInfoView::onCardClick));
}

void FriendInfoView::show() {
  setShown(_addFriendBtn, false);
  FriendBaseView::show();
}

// exptotal is read as a running total, so a level's span is its own total minus that of the level
// before. With totals of 100 and 300 and exp 150, gained is 50 of 200 and the width 50 * 204 / 200
// = 51. Exp below 100 gives 0 and above 300 gives 204. Level 1 starts from 0, and exp that is not
// finite counts as 0.
double FriendInfoView::expBarWidth(int level, double exp) {
  if (!std::isfinite(exp)) exp = 0;
  rt::Value row = LevelDataManager::GetLevelInfoByLevelID(static_cast<uint32_t>(std::max(level, 0)));
  if (!row.isObject()) return BAR_WIDTH;
  double previous = level > 1 ? exptotal(LevelDataManager::GetLevelInfoByLevelID(static_cast<uint32_t>(level - 1))) : 0;
  double span = exptotal(row) - previous;
  if (span <= 0) return BAR_WIDTH;
  double gained = std::clamp(exp - previous, 0.0, span);
  return gained * BAR_WIDTH / span;
}

void FriendInfoView::afterShow() {
  // The record must be set through data() before the card is shown; without one the fields keep
  // what they held.
  if (!_data) return;
  const auto& r = *_data;
  rt::Value server = ServerManager::getCurrentServer2(r.get("serverid"));
  rt::Value serverName = server.isObject() ? server.get("servername") : rt::Value();
  setCardText(_serverNameTxt, "所在服务器：" + (serverName.isNullish() ? std::string() : serverName.toString()));
  // A record without a number of experience shows 0, not "NaN".
  rt::Value exp = r.get("exp");
  // The replaced value is used twice below, in the experience text and for the width of the bar.
  if (!std::isfinite(exp.toNumber())) {
    CToolLog::o()->warn("FriendInfoView: the record of " + r.get("uid").toString() + " has no experience; 0 is shown");
    exp = 0;
  }
  setCardText(_expTxt, lang("COMMON_EXP") + CToolNumberChange::numberToString(exp, CToolNumberChange::EXP_CHANGE_MIN));
  setCardText(_levelTxt, r.get("level").isNullish() ? "" : r.get("level").toString());
  setCardText(_forceTxt, r.titleName());
  cardFrame(_sexMC, r.get("gender"));
  cardFrame(_sexBG, r.get("gender"));
  rt::Value name = r.get("nickname");
  setCardText(_nameTxt, name.isNullish() ? "" : name.toString());
  setCardText(_winRateTxt, std::to_string(r.battleWinRate()) + "%");
  setCardText(_signatureTxt, r.signatureTxt());
  cardFrame(_statusMC, r.get("status"));
  // Only the card table is asked about the favourite card.
  _cardData = std::make_shared<Card>();
  _cardData->initWithCardid(r.get("favoritecard").toInt());
  if (_card) _card->refreshWithData(_cardData);
  if (_expBar) _expBar->setWidth(expBarWidth(r.get("level").toInt(), exp.toNumber()));
  if (_headImg) {
    _headImg->setVip(r.get("viplevel"));
    rt::Value pic = r.get("headpic");
    _headImg->setImageSource(pic.isNullish() ? "" : pic.toString());
  }
  auto module = friendController();
  std::weak_ptr<FriendInfoView> me = std::static_pointer_cast<FriendInfoView>(shared_from_this());
  // The card type comes from the table data loaded just above, so this test must follow
  // initWithCardid. Only a hero card has further details to fetch.
  if (module && _cardData->get("cardtype").toInt() == kHeroCardType)
    module->getHeroCardInfo([me](const rt::Value& heroCard) {
      if (auto self = me.lock()) self->refreshFavaritorCardInfo(heroCard);
    });
  if (module)
    module->requestFriendRank(
        [me](const rt::Value& reply) {
          if (auto self = me.lock()) self->refreshFriendRank(reply);
        },
        r.get("uid"));
  if (_ladderBadge) {
    // The card can be shown again for another record, and without this the new badge would be
    // stacked on the old one.
    _ladderBadge->removeChildren();
    _ladderBadge->addChild(std::make_shared<LadderBadgeSprite>(r.get("ladderBadge").toInt()));
  }
}

// Rank 37 is shown through PLAYER_INFO_2 with value1 37. A rank of 0 or none at all uses
// PLAYER_INFO_3 with the fixed value 10000.
void FriendInfoView::refreshFriendRank(const rt::Value& reply) {
  rt::Value rank = reply.get("rank");
  if (rank.truthy())
    setCardText(_rankTxt, lang("PLAYER_INFO_2", rt::Value::object({{"value1", rank}})));
  else
    setCardText(_rankTxt, lang("PLAYER_INFO_3", rt::Value::object({{"value1", 10000}})));
  rt::Value score = reply.get("score");
  setCardText(_scoreTxt, score.isNullish() ? "" : score.toString());
}

// Writes into the same Card that onCardClick hands to the card module, so a click after the reply
// opens the fetched details. A null reply keeps the table data.
void FriendInfoView::refreshFavaritorCardInfo(const rt::Value& heroCard) {
  if (heroCard.isNullish() || !_cardData) return;
  _cardData->initWithData(heroCard);
}

void FriendInfoView::onCardClick(rt::Event&) {
  if (_cardData) CEngine::enterModule("CModuleCardShow", rt::Value::object({{"card", rt::Value(_cardData)}}));
}

// Offline and free players can both be challenged; a busy one only brings up a message, and other
// states do nothing.
void FriendInfoView::onFightBtnClick(rt::Event&) {
  if (!_data) return;
  switch (_data->get("status").toInt()) {
    case FriendItemBaseData::STATUS_OFFLINE:
    case FriendItemBaseData::STATUS_FREE:
      if (auto module = friendController()) module->showrequestFight(_data);
      break;
    case FriendItemBaseData::STATUS_BUSY:
      MessageBox::popWithData(rt::Value(lang("FRIEND_2")));
      break;
    default:
      break;
  }
}

void FriendInfoView::onMailBtnClick(rt::Event&) {
  if (!_data) return;
  // The inner object uses the keys MailWriteView::setRecieveInfo reads. noSerachBtn fixes the
  // recipient, so the writer opened from a card offers no picker.
  CEngine::enterModule("CModuleMail",
                       rt::Value::object({{"route", "write"},
                                          {"data", rt::Value::object({{"id", _data->get("uid")},
                                                                      {"name", _data->get("nickname")},
                                                                      {"noSerachBtn", true},
                                                                      {"headpic", _data->get("headpic")}})}}));
}

void FriendInfoView::onDeleteBtnClick(rt::Event&) {
  std::weak_ptr<FriendInfoView> me = std::static_pointer_cast<FriendInfoView>(shared_from_this());
  // Nothing is deleted until the player confirms. The box may outlive the card, so its callback
  // holds only a weak pointer.
  QuestionBox::popWithData(rt::Value(lang("FRIEND_3")), [me] {
    if (auto self = me.lock()) self->toDeleteFriend();
  });
}

void FriendInfoView::toDeleteFriend() {
  auto module = friendController();
  // Tested here again, because the confirmation comes some time after the click and the record may
  // have changed.
  if (!module || !_data) return;
  std::weak_ptr<FriendInfoView> me = std::static_pointer_cast<FriendInfoView>(shared_from_this());
  module->deleteFriend(_data->get("uid").toString(), [me](const rt::Value& reply) {
    if (auto self = me.lock()) self->afterDelete(reply);
  });
}

// The uid is taken from the reply and not from _data, which may hold another record by now. The
// friend leaves the cache before PANEL_CLOSE is sent, so listeners that read the cache no longer
// find him.
void FriendInfoView::afterDelete(const rt::Value& reply) {
  if (auto module = friendController()) module->deleteFriendFromCache(rt::Value(reply.get("uid").toString()));
  CEventBus::sharedBus()->dispatchEventWith(PANEL_CLOSE, false);
  hide();
}

// ---- UserInfoView

void UserInfoView::onInitListeners() {
  FriendInfoView::onInitListeners();
  std::weak_ptr<UserInfoView> me = std::static_pointer_cast<UserInfoView>(shared_from_this());
  if (_addFriendBtn)
    _addFriendBtn->addEventListener("click", rt::EventListener::bindWeak(me, &UserInfoView::onAddFriendBtnClick), false,
                                    0, true);
}

// A friend gets fight, mail, delete and the state; a stranger gets only add-friend; the player
// himself, recognised by comparing uids as text, gets none of them. For example, isFriend false
// with the player's own uid makes stranger false as well, and all the buttons are hidden.
void UserInfoView::show2(bool isFriend) {
  bool own = _data && _data->get("uid").toString() == AuthManager::getUid();
  bool stranger = !isFriend && !own;
  setShown(_addFriendBtn, stranger);
  for (const auto& o : {_fightBtn, _mailbtn, _deleteBtn}) setShown(o, isFriend);
  setShown(_ui ? _ui->getChild<fl::DisplayObject>("stateLabelMC") : nullptr, isFriend);
  setShown(_statusMC, isFriend);
  // Calls the base show() directly, because FriendInfoView::show() would hide the add-friend
  // button that was just set.
  FriendBaseView::show();
}

void UserInfoView::onCloseBtnClick(rt::Event&) {
  CEngine::exitModule("CModuleUserInfo");
  onClose();
}

void UserInfoView::onAddFriendBtnClick(rt::Event&) {
  auto module = friendController();
  if (!module || !_data) return;
  std::weak_ptr<UserInfoView> me = std::static_pointer_cast<UserInfoView>(shared_from_this());
  // requestBeFriend calls back after a refusal too, so afterRequest says only that the request was
  // answered.
  module->requestBeFriend(_data->get("uid").toString(), [me] {
    if (auto self = me.lock()) self->afterRequest();
  });
}
