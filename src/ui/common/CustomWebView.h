// A web page shown inside the game: the runtime's web view under a title bar ("messagebox.webview" of
// "msgbox.swf", with the page title and a close button) on the root's above layer.
//
// The web view fills the letterboxed game area below the bar and left of the close button, in the
// stage's device pixels. Events, on this object:
//   "url_finish_load" (url set): the page is about to change location, and again once it has changed,
//     so each navigation gives two for the same address (an owner acting on the first ignores the
//     second);
//   "web_view_close": the close button was tapped; the view does not close itself, the owner answers
//     with dispose();
//   "url_error": the web view reported an error (a refused address or a failed load).
// The runtime's web view loads http and https addresses only; owners still check the addresses they
// act on. webViewClose() takes the web view away and leaves the bar; dispose() takes both, and may run
// any number of times (also from a listener of this view's events). A view dropped without dispose()
// is disposed as it goes.
#pragma once

#include <memory>
#include <string>

#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "fl/StageWebView.h"
#include "fl/TextField.h"
#include "rt/Event.h"

class CustomWebViewEvent : public rt::Event {
 public:
  static constexpr const char* URL_FINISH_LOADED = "url_finish_load";
  static constexpr const char* WEB_VIEW_CLOSE = "web_view_close";
  static constexpr const char* URL_ERROE = "url_error";
  explicit CustomWebViewEvent(std::string type, bool bubbles = false, bool cancelable = false)
      : Event(std::move(type), bubbles, cancelable) {}
  std::unique_ptr<rt::Event> clone() const override { return std::make_unique<CustomWebViewEvent>(*this); }
  std::string url;
};

class CustomWebView : public rt::EventDispatcher {
 public:
  // Builds the bar and the web view on the stage; loads nothing.
  explicit CustomWebView(const std::shared_ptr<fl::Stage>& stage);
  ~CustomWebView() override;

  // Shows "WEBVIEW_CONNECTING" as the title and loads the address.
  void loadUrl(const std::string& url);
  // Takes the web view away (cleared viewport, disposed, listeners off); the bar stays.
  void webViewClose(rt::Event* e = nullptr);
  void dispose(rt::Event* e = nullptr);

  const std::shared_ptr<fl::StageWebView>& webView() const { return _webView; }
  const std::shared_ptr<fl::MovieClip>& webViewBar() const { return _webViewBar; }
  const std::shared_ptr<fl::TextField>& titleField() const { return _titleField; }

 protected:
  virtual void onError(rt::Event& e);
  virtual void webViewLocalChange(rt::Event& e);
  virtual void _onCloseBtnClick(rt::Event& e);
  virtual void webViewLocalChanging(rt::Event& e);
  virtual void onComplete(rt::Event& e);

 private:
  void showTitle(const std::string& text);
  void finishLoad(const std::string& url);

  std::shared_ptr<fl::StageWebView> _webView;
  std::shared_ptr<fl::Stage> _stage;
  std::shared_ptr<fl::TextField> _titleField;
  std::shared_ptr<fl::MovieClip> _webViewBar;
  std::shared_ptr<fl::DisplayObject> _closeButton;

  rt::EventListener _errorListener = rt::EventListener::bind(this, &CustomWebView::onError);
  rt::EventListener _changeListener = rt::EventListener::bind(this, &CustomWebView::webViewLocalChange);
  rt::EventListener _changingListener = rt::EventListener::bind(this, &CustomWebView::webViewLocalChanging);
  rt::EventListener _completeListener = rt::EventListener::bind(this, &CustomWebView::onComplete);
  rt::EventListener _closeListener = rt::EventListener::bind(this, &CustomWebView::_onCloseBtnClick);
};
