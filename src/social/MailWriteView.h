// The mailbox's writer (recipient, own name and head, the content with its hint, send) and its friend
// picker (the friend list with a select button per row, or the empty-list art with an add-friend
// button).
//
// A send ends the sending state with every reply: a sent mail clears the text and says so; a refusal
// (shown once, by the controller) keeps the text and the recipient.
#pragma once

#include <memory>

#include "social/FriendViews.h"
#include "social/MailViews.h"

class MailWriteView : public MailBaseView {
  KESTROVE_CLASS(MailWriteView, MailBaseView, "kestrove.social")
 public:
  static constexpr const char* NO_RECIPIENT = "??????";
  static constexpr const char* DEFAULT_HEAD = "card_head_0000.png";
  MailWriteView(std::shared_ptr<fl::MovieClip> ui, std::shared_ptr<fl::DisplayObject> bottomBar);

  void show() override;
  void hide() override;
  // The recipient {id, name, headpic, viplevel, noSerachBtn}; a fixed one (noSerachBtn and an id above
  // 0) hides the picker button and makes closing leave the mailbox.
  virtual void setRecieveInfo(const rt::Value& recipient);
  // Hides the art and the content while the picker is up; recipient and text stay.
  virtual void onlyVisible();
  virtual void toSendMail();
  // The reply of a sent mail.
  virtual void onSendMail(const rt::Value& reply);
  // A refused send: the sending state ends; text and recipient stay.
  virtual void onSendFailed();

  bool isSending() const { return _isSending; }
  const rt::Value& recieveInfo() const { return _recieveInfo; }
  const std::shared_ptr<fl::TextField>& writeNameTxt() const { return _writeNameTxt; }
  const std::shared_ptr<fl::TextField>& writeContentTxt() const { return _writeContentTxt; }
  const std::shared_ptr<fl::TextField>& fromNameTxt() const { return _fromNameTxt; }
  const std::shared_ptr<fl::TextField>& noContentTxt() const { return _noContentTxt; }
  const std::shared_ptr<fl::DisplayObject>& searchFriendBtn() const { return _searchFriendBtn; }
  const std::shared_ptr<fl::DisplayObject>& sendMailBtn() const { return _sendMailBtn; }
  const std::shared_ptr<HeadImageLoader>& fromHeadPic() const { return _fromHeadPic; }
  const std::shared_ptr<HeadImageLoader>& toHeadPic() const { return _toHeadPic; }

 protected:
  void initUI() override;
  void initListeners() override;
  void onDispose() override;
  virtual void _onSearchBtnClick(rt::Event& e);
  virtual void _onFocusIn(rt::Event& e);
  virtual void _onFocusOut(rt::Event& e);

 private:
  std::weak_ptr<MailWriteView> weakSelf();
  void setOwnHead();
  bool _isSending = false;
  std::shared_ptr<fl::DisplayObject> _bottomBar;
  std::shared_ptr<fl::TextField> _writeNameTxt, _writeContentTxt, _fromNameTxt, _noContentTxt;
  std::shared_ptr<fl::DisplayObject> _searchFriendBtn, _sendMailBtn;
  rt::Value _recieveInfo = nullptr;
  std::shared_ptr<HeadImageLoader> _fromHeadPic, _toHeadPic;
};

// A picker row: the friend row with a select button that sends the friend, on the bus, as the
// recipient ("mail_friendList_hide").
class MailFriendListItem : public FriendItemBaseView {
  KESTROVE_CLASS(MailFriendListItem, FriendItemBaseView, "kestrove.social")
 public:
  static constexpr const char* SELECT_SYMBOL = "vux.game.view.mail.SelectFriendBtn";
  const std::shared_ptr<fl::DisplayObject>& selectBtn() const { return _selectBtn; }

 protected:
  void initUI() override;
  void initListeners() override;
  virtual void _onSelectBtnClick(rt::Event& e);

 private:
  std::shared_ptr<fl::DisplayObject> _selectBtn;
};

// The friend picker: every showing fetches the friends.
class MailFriendListView : public MailBaseView {
  KESTROVE_CLASS(MailFriendListView, MailBaseView, "kestrove.social")
 public:
  // girl: the screen's figure, shown with the empty-list label.
  MailFriendListView(std::shared_ptr<fl::MovieClip> ui, std::shared_ptr<fl::DisplayObject> girl);

  void show() override;
  const std::shared_ptr<CReuseScrollGrid>& friendList() const { return _friendList; }
  const std::shared_ptr<fl::DisplayObject>& noFriendTxt() const { return _noFriendTxt; }
  const std::shared_ptr<fl::DisplayObject>& noFirendBtn() const { return _noFirendBtn; }

 protected:
  void initUI() override;
  void initListeners() override;
  virtual void toAddFriend(rt::Event& e);
  virtual void _loadList(const rt::Value& list);

 private:
  std::shared_ptr<fl::DisplayObject> _girlMC, _noFriendTxt, _noFirendBtn;
  std::shared_ptr<fl::Sprite> _listContainer;
  std::shared_ptr<CReuseScrollGrid> _friendList;
};
