// The new special event notice and its resident module.
//
// CModuleSpecialEventNotify is initialised (never entered) by the in-game state and hears the push
// "special_event_happened" until it is destroyed. Each push writes the notice text into the event record
// (the client's own text: the player's own event or a friend's), reloads the open event screen on the
// new event, shows the home screen's event entrance, and queues the notice unless one is queued or on
// show already. OK leads to the event: the open event screen reloads on it, or the event screen is
// entered with the event's drama; cancel only closes. A tap outside the notice leaves it open.
#pragma once

#include <memory>

#include "kernel/CModuleBase.h"
#include "kernel/CRemoteCall.h"
#include "rt/Event.h"
#include "ui/VUXDialogBase.h"

class SpecialEvtNotifyView : public VUXDialogBase {
  KESTROVE_CLASS(SpecialEvtNotifyView, VUXDialogBase, "vuxt.game.ui.specialEvt")
 public:
  static constexpr const char* SYMBOL = "vux.game.specialEvt.notify";
  static constexpr const char* LIBRARY = "msgbox.swf";
  static constexpr const char* QUEUE_CLASS = "vuxt.game.ui.specialEvt::SpecialEvtNotifyView";

  SpecialEvtNotifyView();
  // Queues a notice for data and answers it; null while a notice is queued or on show.
  static std::shared_ptr<SpecialEvtNotifyView> popWithData(const rt::Value& data);
  // A notice is queued or on show (cleared by its two buttons).
  static bool hasOpen();
  static void resetForTests() { _hasOpen = false; }

  void setData(const rt::Value& data);
  // A tap outside the notice: nothing.
  void close(const rt::Value& params = nullptr) override;
  const rt::Value& data() const { return _data; }
  std::shared_ptr<fl::DisplayObject> okBtn() const;
  std::shared_ptr<fl::DisplayObject> cancelBtn() const;

 protected:
  void _initView() override;
  void closeDialog() override;

 private:
  void onOKClick(rt::Event&);
  void onCancelClick(rt::Event&);
  void leave();
  rt::Value _data;
  rt::EventListener _ok, _cancel;
  static inline bool _hasOpen = false;
};

class CModuleSpecialEventNotify : public CModuleBase {
  KESTROVE_CLASS(CModuleSpecialEventNotify, CModuleBase, "kestrove.events")
 public:
  static constexpr const char* PUSH = "special_event_happened";
  static constexpr const char* OWN_TEXT = "约书亚遇到麻烦了，快去看看吧~";
  static constexpr const char* FRIEND_TEXT = "你的小伙伴遇到麻烦了，快去看看吧~";
  CModuleSpecialEventNotify() : CModuleBase("CModuleSpecialEventNotify") {}

 protected:
  void onInit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  void onSpecialEvtHappened(const rt::Value& msg);
  CRemoteCall::Action _onPush;
};
