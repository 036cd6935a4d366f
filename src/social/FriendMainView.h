// The friends screen: the container art with its three panels (the friend list, the requests and the
// player search), one of them shown at a time. The panels' close events and the bus events of the list's
// buttons and of the player card switch between them; closing the list (or the search of a search-only
// entry) leaves the module. Disposing the screen takes its bus listeners off.
#pragma once

#include <memory>
#include <string>

#include "gpu/Event.h"
#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
}
class FriendAddView;
class FriendItemBaseData;
class FriendListView;
class FriendRequestView;

class FriendMainView : public VFlashLayer {
  KESTROVE_CLASS(FriendMainView, VFlashLayer, "kestrove.social")
 public:
  static constexpr const char* SYMBOL = "vux.game.view.friend.FriendContainer";
  static constexpr const char* LIST_PANEL = "FriendListPanel";
  static constexpr const char* REQUEST_PANEL = "friendRequestPanel";
  static constexpr const char* ADD_PANEL = "addFriendPanel";
  static constexpr const char* SHOW_FREIND_REQUEST = "vuxt.game.ui.friend.show_freind_request";
  static constexpr const char* SHOW_FREIND_INFO = "vuxt.game.ui.friend.show_freind_info";
  static constexpr const char* SHOW_FREIND_ADD = "vuxt.game.ui.friend.show_freind_add";

  explicit FriendMainView(std::shared_ptr<fl::MovieClip> content);

  virtual void showFriendList();
  virtual void showFriendRequest();
  virtual void showFriendAdd();
  virtual void showNewRequestFlag();
  virtual void hideNewRequestFlag();
  // Opens the waiting dialog of a challenge of that friend.
  virtual void showFightWaitView(const std::shared_ptr<FriendItemBaseData>& record);

  const std::shared_ptr<fl::MovieClip>& content() const { return _ui; }
  const std::shared_ptr<FriendListView>& friendListView() const { return _friendListView; }
  const std::shared_ptr<FriendRequestView>& friendRequestView() const { return _friendRequestView; }
  const std::shared_ptr<FriendAddView>& friendAddView() const { return _friendAddView; }
  // The name of the panel shown, or "" while none is.
  std::string shownPanel() const;
  bool isDisposed() const { return _disposed; }

 protected:
  void onInitialize() override;
  void onDispose() override;

 private:
  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<FriendListView> _friendListView;
  std::shared_ptr<FriendRequestView> _friendRequestView;
  std::shared_ptr<FriendAddView> _friendAddView;
  gpu::EventListener _onBusClose, _onBusRequest, _onBusAdd;
  bool _disposed = false;
};
