// The rows of the notice board's lists and the announcement panel, all on the art of "board.swf".
//
// AnnounceRenderer: date (year-MM-DD from year and "month.day"), title and the "new" mark; a tap opens an
// AnnounceView on the root's normal layer and, for a new item, tells the server it was read
// ("main.mediaHandler.updateUserSysAnnounceInfo" {id}, no overlay): any reply clears the mark; a second
// tap before the reply sends again.
// AnnounceView: title and body (every "{\n}" marker a line break, as plain text); a body taller than the
// art's field scrolls in a CVerticalScroller at (10, 200). Its close button removes it with disposal.
// ActivityRenderer: the activity's picture at (16, 5) under the frame, "board.loading" until it arrives; a
// tap opens a new web view on the item's url (http and https only), except on "Android"; the view is
// disposed when its close button is tapped.
// CheckinRenderer: one day's reward: the first kind above 0 of coin, diamond, ticket, card sets the look,
// the day's text and the checked mark.
#pragma once

#include <memory>
#include <string>

#include "rt/Event.h"
#include "ui/CListItemRender.h"
#include "ui/VFlashLayer.h"

class CustomWebView;
class CVerticalScroller;
class VFlashImageLoader;
namespace fl {
class MovieClip;
class TextField;
}  // namespace fl

class AnnounceRenderer : public CListItemRender {
  KESTROVE_CLASS(AnnounceRenderer, CListItemRender, "kestrove.quests.board")
 public:
  static constexpr const char* ROUTE_READ = "main.mediaHandler.updateUserSysAnnounceInfo";
  // year + "-" + the month and the day of "month.day", each two digits.
  static std::string dateText(const rt::Value& year, const rt::Value& date);
  void refreshData() override;
  void destroy() override;
  const std::shared_ptr<fl::MovieClip>& itemMC() const { return _itemMC; }

 protected:
  void onInitialize() override;

 private:
  void onClick(rt::Event& e);
  std::shared_ptr<fl::MovieClip> _itemMC;
  std::shared_ptr<fl::TextField> _dateField, _titleField;
  std::shared_ptr<fl::DisplayObject> _newMsgMC;
  rt::EventListener _onClick;
};

class AnnounceView : public VFlashLayer {
  KESTROVE_CLASS(AnnounceView, VFlashLayer, "kestrove.quests.board")
 public:
  AnnounceView(std::string title, std::string text);
  // The body with every "{\n}" marker replaced by a line break.
  static std::string bodyText(const std::string& text);
  const std::shared_ptr<fl::MovieClip>& movieClip() const { return _movieClip; }
  const std::shared_ptr<CVerticalScroller>& scroller() const { return _scroller; }

 protected:
  void onInitialize() override;
  void onDispose() override;

 private:
  void onClose(rt::Event& e);
  std::shared_ptr<fl::MovieClip> _movieClip;
  std::string _title, _text;
  std::shared_ptr<CVerticalScroller> _scroller;
};

class ActivityRenderer : public CListItemRender {
  KESTROVE_CLASS(ActivityRenderer, CListItemRender, "kestrove.quests.board")
 public:
  void refreshData() override;
  void destroy() override;
  const std::shared_ptr<VFlashImageLoader>& actImg() const { return _actImg; }
  const std::shared_ptr<CustomWebView>& webView() const { return _webView; }

 protected:
  void onInitialize() override;

 private:
  void onClick(rt::Event& e);
  void onWebViewClose(rt::Event& e);
  std::shared_ptr<fl::MovieClip> _itemMC;
  std::shared_ptr<VFlashImageLoader> _actImg;
  std::shared_ptr<CustomWebView> _webView;
  rt::EventListener _onClick, _onClose;
};

class CheckinRenderer : public CListItemRender {
  KESTROVE_CLASS(CheckinRenderer, CListItemRender, "kestrove.quests.board")
 public:
  void refreshData() override;
  const std::shared_ptr<fl::MovieClip>& itemMC() const { return _itemMC; }

 protected:
  void onInitialize() override;

 private:
  std::shared_ptr<fl::MovieClip> _itemMC;
};
