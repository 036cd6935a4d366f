// The head picture chooser of the profile: a panel that slides in from the right edge with the head
// pictures the player may use, four to a row, and sets the picture a cell is touched on (through the
// profile module), announcing it with "playerinfo.headupdate" {pic}.
//
// Offered: the default portrait by the own account's gender, then the portrait of every card type whose
// top form the handbook records (ProfileRules). A refused handbook or unreadable cards offer the default
// portrait alone. The back button has no handler of its own: its click bubbles to the profile, which
// hides the chooser.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/CListItemRender.h"
#include "ui/VFlashLayer.h"

class CReuseScrollGrid;
class HeadImageLoader;
namespace fl {
class MovieClip;
}

class HeadView : public VFlashNode {
  KESTROVE_CLASS(HeadView, VFlashNode, "kestrove.profile")
 public:
  static constexpr const char* EMPTY_PIC = "card_head_0000.png";
  explicit HeadView(std::shared_ptr<fl::MovieClip> ui);
  // A truthy name is kept and shown; anything else shows the empty picture and keeps the last name.
  void refresh(const rt::Value& name);
  const rt::Value& data() const { return _data; }
  const std::shared_ptr<HeadImageLoader>& head() const { return _cardHead; }

 protected:
  void onInitialize() override;
  void onDispose() override;
  virtual void changeHead(rt::Event& e);
  virtual void onHeadChanged(const rt::Value& reply);

 private:
  void show(const std::string& name);
  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<HeadImageLoader> _cardHead;
  rt::Value _data;
  rt::EventListener _click;
};

class HeadGroup : public VFlashLayer {
  KESTROVE_CLASS(HeadGroup, VFlashLayer, "kestrove.profile")
 public:
  explicit HeadGroup(std::shared_ptr<fl::MovieClip> ui) : _ui(std::move(ui)) {}
  void refresh(const rt::Value& row);
  const std::vector<std::shared_ptr<HeadView>>& cells() const { return _cardList; }

 protected:
  void onInitialize() override;

 private:
  std::shared_ptr<fl::MovieClip> _ui;
  std::vector<std::shared_ptr<HeadView>> _cardList;
};

class HeadListItem : public CListItemRender {
  KESTROVE_CLASS(HeadListItem, CListItemRender, "kestrove.profile")
 public:
  static constexpr const char* SYMBOL = "vux.game.view.head.Item";
  void refreshData() override;
  const std::shared_ptr<HeadGroup>& group() const { return _ui; }

 protected:
  void onInitialize() override;
  void onDispose() override;

 private:
  std::shared_ptr<HeadGroup> _ui;
};

class ChangeHeadPicView : public VFlashLayer {
  KESTROVE_CLASS(ChangeHeadPicView, VFlashLayer, "kestrove.profile")
 public:
  static constexpr const char* HANDBOOK_ROUTE = "main.handbookHandler.getUserHandbook";
  static constexpr double SLIDE_IN_SECONDS = 0.3;
  static constexpr double SLIDE_OUT_SECONDS = 0.4;
  explicit ChangeHeadPicView(std::shared_ptr<fl::MovieClip> ui);
  ~ChangeHeadPicView() override;

  virtual void show();
  virtual void hide();
  bool isShow() const { return _isShow; }
  void isShow(bool v) { _isShow = v; }
  const std::vector<std::string>& headArr() const { return _headArr; }
  const std::shared_ptr<CReuseScrollGrid>& headList() const { return _headList; }

 protected:
  void onInitialize() override;
  void onDispose() override;
  virtual void onHandbook(const rt::Value& reply);
  void slideIn();
  void slideOut();

 private:
  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<fl::DisplayObject> _returnBtn;
  std::shared_ptr<CReuseScrollGrid> _headList;
  std::vector<std::string> _headArr;
  bool _isShow = false;
  bool _overlayUp = false;
  unsigned _request = 0;
};
