// The friendly-fight dialogs, one of each per game (inst(); making a second raises "singleton err"):
// the challenger's waiting dialog (it sends the challenge, and its cancel withdraws it) and the
// challenged player's request dialog (accept closes it at once and answers; refuse answers and closes
// after the reply). Each enter loads the art again and builds a new dialog in a new container scene,
// keeping only the newest; a request dialog still up when another challenge comes is closed first, and
// closing a dialog whose art still loads means it never shows.
#pragma once

#include <memory>

#include "rt/Loop.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
class TextField;
}  // namespace fl
class FriendItemBaseData;
class HeadImageLoader;
class VFlashLayerScene;

// The challenger's waiting dialog on "vux.game.view.friend.FightComfirm": only its art and a cancel.
class FriendFightConfirmView : public VFlashLayer {
  KESTROVE_CLASS(FriendFightConfirmView, VFlashLayer, "kestrove.social")
 public:
  static constexpr const char* SYMBOL = "vux.game.view.friend.FightComfirm";
  explicit FriendFightConfirmView(std::shared_ptr<fl::MovieClip> ui);
  // Shows the dialog and sends the challenge of that friend.
  virtual void show(const std::shared_ptr<FriendItemBaseData>& record);
  virtual void hide() { setVisible(false); }
  bool isshowing() const { return visible(); }
  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }

 protected:
  void onInitialize() override;
  virtual void onMouseClick(rt::Event& e);

 private:
  std::shared_ptr<fl::DisplayObject> _cancelBtn;
  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<FriendItemBaseData> _data;
};

// The challenged player's dialog on "vux.game.view.friend.RequestFightUI": the challenger's rank, title,
// score, name, gender, level, head and badge, with accept and refuse. Its 60-second timer is made and
// never started: the dialog waits for an answer or a withdrawal.
class FightRequestView : public VFlashNode {
  KESTROVE_CLASS(FightRequestView, VFlashNode, "kestrove.social")
 public:
  static constexpr const char* SYMBOL = "vux.game.view.friend.RequestFightUI";
  explicit FightRequestView(std::shared_ptr<fl::MovieClip> ui);
  virtual void show(const std::shared_ptr<FriendItemBaseData>& record);
  virtual void hide() { setVisible(false); }
  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<FriendItemBaseData>& data() const { return _data; }
  const std::shared_ptr<rt::Timer>& waitingTimer() const { return _waitingTimer; }

 protected:
  void onDispose() override;
  virtual void onConfirm(rt::Event& e);
  virtual void onCancel(rt::Event& e);

 private:
  std::shared_ptr<fl::MovieClip> _ui, _sexMC, _headMC, _ladderbadge;
  std::shared_ptr<fl::DisplayObject> _confirmBtn, _cancleBtn;
  std::shared_ptr<fl::TextField> _levelTxt, _nameTxt, _forceTxt, _winRateTxt, _rankTxt;
  std::shared_ptr<FriendItemBaseData> _data;
  std::shared_ptr<rt::Timer> _waitingTimer;
  std::shared_ptr<HeadImageLoader> _headImg;
  rt::EventListener _onConfirm, _onCancel, _onWait;
};

class CXXXFightWait {
 public:
  static CXXXFightWait* inst();
  CXXXFightWait();
  virtual ~CXXXFightWait() = default;

  // Opens a new waiting dialog for that friend (its art loaded first) and sends the challenge.
  virtual void enter(const std::shared_ptr<FriendItemBaseData>& record);
  // Hides the dialog, then exit.
  virtual void hide();
  // Takes the container off the scene.
  virtual void exit();
  // Whether the dialog shows; false before any.
  bool isShow() const;
  const std::shared_ptr<FriendFightConfirmView>& view() const { return _fightWaitView; }
  const std::shared_ptr<VFlashLayerScene>& container() const { return _requestScence; }

 private:
  std::shared_ptr<FriendFightConfirmView> _fightWaitView;
  std::shared_ptr<VFlashLayerScene> _requestScence;
  std::shared_ptr<FriendItemBaseData> _enterParam;
  unsigned _entry = 0;
  bool _loading = false;
};

class CXXXFightRequest {
 public:
  static constexpr int REQUEST_FIGHT = 0;
  static constexpr int REFUESE_FIGHT = 1;
  static constexpr int AGREE_FIGHT = 2;
  static constexpr int CANCEL_FIGHT = 3;
  static CXXXFightRequest* inst();
  CXXXFightRequest();
  virtual ~CXXXFightRequest() = default;

  // Opens a new request dialog with the challenger (friendInfo) in the running display-list scene.
  virtual void enter(const rt::Value& friendInfo);
  // Hides the dialog and takes its container off the scene.
  virtual void exit();
  bool isShow() const;
  const std::shared_ptr<FightRequestView>& view() const { return _requestFightView; }
  const std::shared_ptr<VFlashLayerScene>& container() const { return _requestScence; }

 private:
  std::shared_ptr<FightRequestView> _requestFightView;
  std::shared_ptr<VFlashLayerScene> _requestScence;
  rt::Value _enterParam;
  unsigned _entry = 0;
  bool _loading = false;
};

// The home screen's fight routing for this game: the request dialog and the friends module's answers
// (each call is also remembered, as the stand-in did).
void installFriendFights();
