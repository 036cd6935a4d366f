// The friends screen's search panel (keyword search and the server's recommendations, each row with a
// friend-request button) and its friend-request panel (pending requests with agree and refuse).
#pragma once

#include <memory>

#include "social/FriendViews.h"

// A search row: the base row with a request button that asks, through the bus event "requestFriend",
// for a friend request to that player; it stays active, so two presses send two requests.
class FriendAddItem : public FriendItemBaseView {
  KESTROVE_CLASS(FriendAddItem, FriendItemBaseView, "kestrove.social")
 public:
  std::shared_ptr<fl::DisplayObject> requestBtn;

 protected:
  void initUI() override;
  void initListeners() override;
};

class FriendAddView : public FriendBaseView {
  KESTROVE_CLASS(FriendAddView, FriendBaseView, "kestrove.social")
 public:
  static constexpr const char* REQUEST_FRIEND = "requestFriend";
  using FriendBaseView::FriendBaseView;

  const std::shared_ptr<CReuseScrollGrid>& strangerList() const { return _strangerList; }
  // The tip's text, or "" while the tip is hidden.
  std::string tip() const;

 protected:
  void onInitUI() override;
  void onInitListeners() override;
  void onDispose() override;
  virtual void onSearch(rt::Event& e);
  virtual void onRefresh(rt::Event& e);
  virtual void showList(const rt::Value& list);
  void getRecommend();

 private:
  void showTip(const char* key);
  std::shared_ptr<CReuseScrollGrid> _strangerList;
  std::shared_ptr<fl::MovieClip> _strangerListConatainer, _tipTxt;
  std::shared_ptr<fl::DisplayObject> _searchBtn, _refreshBtn;
  std::shared_ptr<fl::TextField> _searchTxt;
  gpu::EventListener _onRequestFriend;
};

// A request row: agree and refuse send the bus events "agree_add_friend" / "refuse_add_friend" with
// {data: the record, index: the row's index}.
class FriendRequestItem : public FriendItemBaseView {
  KESTROVE_CLASS(FriendRequestItem, FriendItemBaseView, "kestrove.social")
 public:
  std::shared_ptr<fl::DisplayObject> agreeBtn, refuseBtn;

 protected:
  void initUI() override;
  void initListeners() override;
  virtual void argeeRequest(rt::Event& e);
  virtual void refuseRequest(rt::Event& e);
};

// The pending requests, fetched at every showing; "noTxt" and "addFriendBtn" show exactly while the list
// is empty. Agreeing puts the sender into the cached friend list; refusing leaves it.
class FriendRequestView : public FriendBaseView {
  KESTROVE_CLASS(FriendRequestView, FriendBaseView, "kestrove.social")
 public:
  static constexpr const char* AGREE_ADD_FRIEND = "agree_add_friend";
  static constexpr const char* REFUSE_ADD_FRIEND = "refuse_add_friend";
  using FriendBaseView::FriendBaseView;

  const std::shared_ptr<CReuseScrollGrid>& requestList() const { return _requestList; }

 protected:
  void afterShow() override;
  void onInitUI() override;
  void onInitListeners() override;
  void onDispose() override;
  virtual void onGetRequests(const rt::Value& list);
  virtual void onAgree(gpu::Event& e);
  virtual void onRefuse(gpu::Event& e);
  virtual void refreshList(const std::shared_ptr<FriendItemBaseData>& record);

 private:
  void showEmpty();
  std::shared_ptr<fl::MovieClip> _listContainer;
  std::shared_ptr<CReuseScrollGrid> _requestList;
  std::shared_ptr<FriendItemBaseData> _currentData;
  int _currentIndex = -1;
  std::shared_ptr<fl::DisplayObject> _addFriendBtn, _noTxt;
  gpu::EventListener _onAgreeBus, _onRefuseBus;
};
