// The friends screen's building blocks: the base of its panels and of the player cards (FriendBaseView),
// the base of every player row (FriendItemBaseView), the friend list panel and its rows with their
// red-packet controls.
#pragma once

#include <memory>
#include <string>

#include "gpu/Event.h"
#include "ui/CListItemRender.h"
#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
class TextField;
class DisplayObject;
}  // namespace fl
class CModuleFriend;
class CReuseScrollGrid;
class FriendItemBaseData;
class HeadImageLoader;

// A panel on its art: hidden at first; its "closeBtn" sends the plain event "panel_close" on the view
// itself, then onClose. Subclasses fill the hooks.
class FriendBaseView : public VFlashLayer {
  KESTROVE_CLASS(FriendBaseView, VFlashLayer, "kestrove.social")
 public:
  static constexpr const char* PANEL_CLOSE = "vux.game.common.event.panel_close";
  explicit FriendBaseView(std::shared_ptr<fl::MovieClip> ui);

  // Shows the panel; afterShow runs only when it was hidden.
  virtual void show();
  virtual void hide();
  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }

 protected:
  void onInitialize() override;
  virtual void afterShow() {}
  virtual void initListeners();
  virtual void onInitUI() {}
  virtual void onInitListeners() {}
  virtual void onCloseBtnClick(rt::Event& e);
  virtual void onClose() {}
  std::shared_ptr<CModuleFriend> friendController() const;

  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<fl::DisplayObject> _closeBtn;

 private:
  void initUI();
};

// A player row on "vux.game.view.friend.FriendItemBase": online mark, gender, name, level, title, win
// rate, head picture with its VIP frame and ladder badge, all set from the record on every refresh. A
// touch on the head opens that player's card.
class FriendItemBaseView : public CListItemRender {
  KESTROVE_CLASS(FriendItemBaseView, CListItemRender, "kestrove.social")
 public:
  static constexpr const char* SYMBOL = "vux.game.view.friend.FriendItemBase";
  void refreshData() override;
  std::shared_ptr<FriendItemBaseData> record() const;
  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<HeadImageLoader>& headImg() const { return _headImg; }

 protected:
  void onInitialize() override;
  void onDispose() override;
  virtual void initUI();
  virtual void initListeners();
  virtual void onHeadClick(rt::Event& e);

  std::shared_ptr<fl::TextField> _nameTxt, _levelText, _winrateTxt;
  std::shared_ptr<fl::MovieClip> _sexMC, _onlineMC, _ui, _headMC, _flagMc;
  std::shared_ptr<HeadImageLoader> _headImg;
};

// A friend row with the red-packet controls: a send control (its spent look once sent) and a collect
// control (greyed when nothing came, the collected mark once taken).
class FriendListItem : public FriendItemBaseView {
  KESTROVE_CLASS(FriendListItem, FriendItemBaseView, "kestrove.social")
 public:
  static constexpr const char* SEND_ROUTE = "main.hongbaoHandler.sendHongbao";
  static constexpr const char* COLLECT_ROUTE = "main.mailHandler.getAwards";
  void refreshData() override;
  // The rewards of a collection reply's awards: coin, diamond, ticket above 0, then n items per card.
  static rt::Value awardItems(const rt::Value& awards);

  std::shared_ptr<fl::DisplayObject> sendBtn, sendBtn2, getBtn, getBtn2, hongBaoGetted;

 protected:
  void initUI() override;
  void initListeners() override;
  virtual void onSend(rt::Event& e);
  virtual void onCollect(rt::Event& e);

 private:
  void setSendControls(bool spent);
  void setGetControls();
};

// The friend list: every showing reloads the rows from the module's cached list, sorted in place, with
// the count against the level's friend limit and the empty-list text.
class FriendListView : public FriendBaseView {
  KESTROVE_CLASS(FriendListView, FriendBaseView, "kestrove.social")
 public:
  static constexpr const char* SHOW_REQUEST = "vuxt.game.ui.friend.show_freind_request";
  static constexpr const char* SHOW_ADD = "vuxt.game.ui.friend.show_freind_add";
  using FriendBaseView::FriendBaseView;

  void show() override;
  void showNewRequestMc();
  void hideNewRequestMc();
  // Sorts list in place: free and busy friends before offline ones, then senders of a packet, then
  // packets not yet collected; a stable sort, so equal rows keep their order.
  static void hongbaoSort(const rt::Value& list);
  const std::shared_ptr<CReuseScrollGrid>& friendList() const { return _friendList; }

 protected:
  void onInitUI() override;
  void onInitListeners() override;
  virtual void loadFriends(const rt::Value& list);

 private:
  std::shared_ptr<fl::DisplayObject> _addFriendBtn, _friendRequestBtn, _newRequestFlag, _noFriendTxt;
  std::shared_ptr<fl::MovieClip> _friendContainer;
  std::shared_ptr<fl::TextField> _friendNum;
  std::shared_ptr<CReuseScrollGrid> _friendList;
};
