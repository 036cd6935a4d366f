// The friends screen: the container art with its three panels (the friend list, the requests and the
// player search), one of them shown at a time, and the new-request mark of the list.
#pragma once

#include <memory>
#include <string>

#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
}
class FriendItemBaseData;

class FriendMainView : public VFlashLayer {
  KESTROVE_CLASS(FriendMainView, VFlashLayer, "kestrove.social")
 public:
  static constexpr const char* SYMBOL = "vux.game.view.friend.FriendContainer";
  static constexpr const char* LIST_PANEL = "FriendListPanel";
  static constexpr const char* REQUEST_PANEL = "friendRequestPanel";
  static constexpr const char* ADD_PANEL = "addFriendPanel";

  explicit FriendMainView(std::shared_ptr<fl::MovieClip> content);

  virtual void showFriendList();
  virtual void showFriendRequest();
  virtual void showFriendAdd();
  virtual void showNewRequestFlag();
  virtual void hideNewRequestFlag();
  // Opens the waiting dialog of a challenge of that friend.
  virtual void showFightWaitView(const std::shared_ptr<FriendItemBaseData>& record);

  const std::shared_ptr<fl::MovieClip>& content() const { return _content; }
  // The name of the panel shown, or "" while none is.
  std::string shownPanel() const;
  bool newRequestFlag() const { return _newRequestFlag; }
  bool isDisposed() const { return _disposed; }

 protected:
  void onDispose() override;
  virtual void _showOnly(const char* panel);

 private:
  std::shared_ptr<fl::MovieClip> _content;
  bool _newRequestFlag = false;
  bool _disposed = false;
};
