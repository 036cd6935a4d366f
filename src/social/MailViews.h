// The mailbox's list side: the base of its four panels (MailBaseView), the mail list panel with its
// buttons (MailListView), a list row (MailListItem) and a row's award icons (AwardIconContainer, up to
// two AwardIConMC on the row art's own clips).
//
// The list shows the controller's array itself, so the controller's deletions and claim marks and the
// rows' read marks are one list; they show after the next reload. Replies that come after the screen
// was disposed change the controller's list only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gpu/Event.h"
#include "ui/CListItemRender.h"
#include "ui/VFlashNode.h"

namespace fl {
class DisplayObject;
class MovieClip;
class Sprite;
class TextField;
}  // namespace fl
class CReuseScrollGrid;

// A panel on its clip (the clip is its only child): "closeBtn" sends the plain event "mail_close" on the
// panel, then _afterClose when set.
class MailBaseView : public VFlashNode {
  KESTROVE_CLASS(MailBaseView, VFlashNode, "kestrove.social")
 public:
  static constexpr const char* CLOSE_EVENT = "mail_close";
  explicit MailBaseView(std::shared_ptr<fl::MovieClip> ui);

  virtual void show();
  virtual void hide();
  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  bool isDisposed() const { return _disposed; }

 protected:
  void onInitialize() override;
  void onDispose() override;
  virtual void initUI();
  virtual void initListeners();
  virtual void onCloseBtnClick(rt::Event& e);
  // Listens to the child's "click" with a method of the panel (nothing when there is no child).
  void onClick(const std::shared_ptr<fl::DisplayObject>& target, rt::EventListener listener);

  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<fl::DisplayObject> _closeBtn;
  std::function<void()> _afterClose;
  bool _disposed = false;
};

// One award icon on a row's clip: the kind's frame of "awardMC" and "X" + the amount in "awardTxt".
class AwardIConMC {
 public:
  explicit AwardIConMC(std::shared_ptr<fl::MovieClip> ui);
  void show();
  void hide();
  // Takes the first of coin, fragment, diamond, ldticket and card above 0; none: nothing changes.
  void setData(const rt::Value& award);
  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<fl::MovieClip>& iconMC() const { return _iconMC; }
  const std::shared_ptr<fl::TextField>& countTxt() const { return _countTxt; }

 private:
  std::shared_ptr<fl::MovieClip> _ui, _iconMC;
  std::shared_ptr<fl::TextField> _countTxt;
  rt::Value _data;
};

// The icons of a row's award text: card (the total of copies), diamond, ticket, coin, fragment, each
// when at least 1, in the first two slots. A text that is no award text fills none; a card id missing
// from the card table drops the card icon only.
class AwardIconContainer {
 public:
  explicit AwardIconContainer(std::shared_ptr<fl::MovieClip> ui);
  void show();
  void hide();
  void showAward(const std::string& awardStr);
  const std::shared_ptr<AwardIConMC>& slot(int i) const { return _mcArr.at(i); }

 private:
  std::shared_ptr<fl::MovieClip> _ui;
  std::vector<std::shared_ptr<AwardIConMC>> _mcArr;
  std::string _data;
};

// A row of the mail list on "vux.game.view.mail.MailItem". The tick box flips the mail's tick (an
// untick sends "not select all") and stops the click there; a click elsewhere opens the mail: the read
// mark is set on the record and the bus event "mail_content" carries the opened-mail record.
class MailListItem : public CListItemRender {
  KESTROVE_CLASS(MailListItem, CListItemRender, "kestrove.social")
 public:
  static constexpr const char* SYMBOL = "vux.game.view.mail.MailItem";
  static constexpr const char* NOT_SELECT_ALL = "not select all";
  static constexpr int MC_STATE_UNREAD = 1;
  static constexpr int MC_STATE_READ = 2;
  static constexpr int MC_STATE_AWARD = 3;
  static constexpr int MC_BG_DARK = 1;
  static constexpr int MC_BG_LIGHT = 2;

  void refreshData() override;
  // The date label of a date (ms since 1970, local time): "MAIL_MSG_13" today, "MAIL_MSG_14" within the
  // 24 hours before today's midnight, else year-month-day; no date: "" (logged).
  static std::string formatDate(const rt::Value& date);

  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  std::shared_ptr<fl::MovieClip> mailCheckBoxMC, mailBgMC, mailStateMC;
  std::shared_ptr<fl::TextField> mailTitleTxt, mailFromerTxt, mailDateTxt;
  std::shared_ptr<AwardIconContainer> awardContainer;

 protected:
  void onInitialize() override;
  void onDispose() override;
  virtual void initView();
  virtual void initListeners();
  virtual void toggleCheck(rt::Event& e);
  virtual void _showContent(rt::Event& e);

 private:
  std::shared_ptr<fl::MovieClip> _ui;
};

// The mail list panel: the grid of rows, select all, delete the ticked mails, claim every unclaimed
// award, the grey claim button, write and feedback ("mail_write" and "mail_feedback" on the panel).
class MailListView : public MailBaseView {
  KESTROVE_CLASS(MailListView, MailBaseView, "kestrove.social")
 public:
  static constexpr const char* SHOW_WRITE_VIEW = "mail_write";
  static constexpr const char* FEEDBACK = "mail_feedback";
  using MailBaseView::MailBaseView;

  // Shows the panel with the controller's list (an empty list before any fetch).
  void show() override;
  // Shows that array itself.
  virtual void loadMails(const rt::Value& list);

  const std::shared_ptr<CReuseScrollGrid>& mailList() const { return _mailList; }
  bool selectAll() const { return _selectAll; }
  std::shared_ptr<fl::DisplayObject> writeMailBtn, selectAllBtn, deleteBtn, getAwardBtn, awardGettedBtn,
      feedbackBtn, noMailText;
  std::shared_ptr<fl::MovieClip> awardFlagMC;

 protected:
  void initUI() override;
  void initListeners() override;
  void onDispose() override;
  virtual void onNotSelect(gpu::Event& e);
  virtual void onSelectAllBtnClick(rt::Event& e);
  virtual void onDeleteBtnClick(rt::Event& e);
  virtual void onMailDeleted(const rt::Value& reply);
  virtual void _onGetAwardBtnClick(rt::Event& e);
  virtual void _onGetAwards(const rt::Value& orderLists);
  virtual void _onAwardGettedBtnClick(rt::Event& e);

 private:
  rt::Value _getCheckedMails() const;
  rt::Value _getAllAwardMails() const;
  std::weak_ptr<MailListView> weakSelf();

  std::shared_ptr<fl::Sprite> _mailListContainer;
  std::shared_ptr<CReuseScrollGrid> _mailList;
  gpu::EventListener _onNotSelectBus;
  bool _selectAll = false;
};
