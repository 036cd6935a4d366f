// The player card: one player's profile (server, experience and its bar, level, title, gender, name,
// win rate, signature, state, favourite card, head, ladder rank, score and badge) with the actions that
// fit who is shown: a friend's card offers fight, mail and delete, another player's an add-friend
// button, the player's own none.
#pragma once

#include <memory>

#include "social/FriendViews.h"

class Card;
class CardView;

class FriendInfoView : public FriendBaseView {
  KESTROVE_CLASS(FriendInfoView, FriendBaseView, "kestrove.social")
 public:
  static constexpr const char* SYMBOL = "vux.game.view.friend.FriendInfoView";
  static constexpr double BAR_WIDTH = 204;
  using FriendBaseView::FriendBaseView;

  // Hides the add-friend button, then shows the card.
  void show() override;
  const std::shared_ptr<FriendItemBaseData>& data() const { return _data; }
  void data(std::shared_ptr<FriendItemBaseData> record) { _data = std::move(record); }
  const std::shared_ptr<Card>& cardData() const { return _cardData; }
  const std::shared_ptr<CardView>& card() const { return _card; }
  // The bar's width for exp at level: the share of the level's span gained, clamped to the span; a level
  // without a row, or without a span, shows full.
  static double expBarWidth(int level, double exp);

 protected:
  void afterShow() override;
  void onInitUI() override;
  void onInitListeners() override;
  virtual void onCardClick(rt::Event& e);
  virtual void refreshFriendRank(const rt::Value& reply);
  virtual void refreshFavaritorCardInfo(const rt::Value& heroCard);
  virtual void onDeleteBtnClick(rt::Event& e);
  virtual void toDeleteFriend();
  virtual void afterDelete(const rt::Value& reply);
  virtual void onMailBtnClick(rt::Event& e);
  virtual void onFightBtnClick(rt::Event& e);

  std::shared_ptr<fl::DisplayObject> _fightBtn, _mailbtn, _deleteBtn, _addFriendBtn;
  std::shared_ptr<fl::TextField> _rankTxt, _levelTxt, _forceTxt, _nameTxt, _winRateTxt, _signatureTxt, _expTxt,
      _scoreTxt, _serverNameTxt;
  std::shared_ptr<fl::MovieClip> _sexMC, _statusMC, _expBar, _headMC, _sexBG, _ladderBadge;
  std::shared_ptr<FriendItemBaseData> _data;
  std::shared_ptr<CardView> _card;
  std::shared_ptr<Card> _cardData;
  std::shared_ptr<HeadImageLoader> _headImg;
};

class UserInfoView : public FriendInfoView {
  KESTROVE_CLASS(UserInfoView, FriendInfoView, "kestrove.social")
 public:
  using FriendInfoView::FriendInfoView;
  // Sets the buttons for a friend, another player or the player himself, then shows the card.
  virtual void show2(bool isFriend);

 protected:
  void onInitListeners() override;
  void onCloseBtnClick(rt::Event& e) override;
  virtual void onAddFriendBtnClick(rt::Event& e);
  virtual void afterRequest() {}
};
