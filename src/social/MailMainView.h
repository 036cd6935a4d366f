// The mailbox screen: the container art with its four panels (list, reader, writer, friend picker), one
// shown at a time, switched by the panels' events and the bus events of the rows, the reader's reply and
// the picker. Disposing the screen takes its bus listeners off.
#pragma once

#include <functional>
#include <memory>

#include "gpu/Event.h"
#include "ui/VFlashLayer.h"

namespace fl {
class DisplayObject;
class MovieClip;
}  // namespace fl
class MailListView;
class MailContentView;
class MailWriteView;
class MailFriendListView;

class MailMainView : public VFlashLayer {
  KESTROVE_CLASS(MailMainView, VFlashLayer, "kestrove.social")
 public:
  static constexpr const char* SYMBOL = "vux.game.view.mail.MailContainer";
  static constexpr const char* CLOSE_EVENT = "mail_close";
  static constexpr const char* SHOW_WRITE_VIEW = "mail_write";
  static constexpr const char* FEEDBACK = "mail_feedback";
  static constexpr const char* SHOW_MAIL_CONTENT = "mail_content";
  static constexpr const char* SHOW_FRIEND_LIST_VIEW = "mail_friendList_show";
  static constexpr const char* HIDE_FRIEND_LIST_VIEW = "mail_friendList_hide";
  // The feedback desk's recipient id.
  static constexpr int FEEDBACK_ID = -2;

  explicit MailMainView(std::shared_ptr<fl::MovieClip> ui);

  virtual void showMailList();
  // Shows the writer addressed to params.data.
  virtual void setRecieverInfo(const rt::Value& params);

  // Runs once the panels are built (the writer's route), with afterParma.
  std::function<void(const rt::Value&)> afterInit;
  rt::Value afterParma;

  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<MailListView>& mailListView() const { return _mailListView; }
  const std::shared_ptr<MailContentView>& mailContentView() const { return _mailContentView; }
  const std::shared_ptr<MailWriteView>& mailWriteView() const { return _mailWriteView; }
  const std::shared_ptr<MailFriendListView>& mailFriendListView() const { return _mailFriendListView; }
  const std::shared_ptr<fl::DisplayObject>& bottomBarMc() const { return _bottomBarMc; }
  const std::shared_ptr<fl::DisplayObject>& girlMC() const { return _girlMC; }
  bool isDisposed() const { return _disposed; }

 protected:
  void onInitialize() override;
  void onDispose() override;
  virtual void showMailContent(const rt::Value& record);
  virtual void showWriteView();
  virtual void feedback();
  virtual void onContentClose();
  virtual void onSentClose();
  virtual void onFriendListClose();
  virtual void _onShowFriendListView();
  virtual void _onHideMailFirendListView(const rt::Value& recipient);

 private:
  void initListeners();
  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<MailListView> _mailListView;
  std::shared_ptr<MailContentView> _mailContentView;
  std::shared_ptr<MailWriteView> _mailWriteView;
  std::shared_ptr<MailFriendListView> _mailFriendListView;
  std::shared_ptr<fl::DisplayObject> _bottomBarMc, _girlMC;
  gpu::EventListener _onContentBus, _onPickedBus;
  bool _disposed = false;
};
