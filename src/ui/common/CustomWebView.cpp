/*
 * Joins the runtime's web view to the game's title bar and turns their raw events into this
 * object's own. The constructor builds the bar first, because its measured size decides how much
 * room the page gets. After that, page events update the title and go out again through finishLoad
 * or onError, and taps on the close button only tell the owner. Closing empties the pointers, and
 * the other methods test these to learn whether anything is left to work on.
 */
#include "common/CustomWebView.h"

#include "assets/CFontUtils.h"
#include "common/CommonSymbols.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "rt/Loop.h"
#include "ui/VFlashRootNode.h"

CustomWebView::CustomWebView(const std::shared_ptr<fl::Stage>& stage) {
  _webViewBar = CommonSymbols::createClip("messagebox.webview", "msgbox.swf");
  double barHeight = 0, closeWidth = 0;
  if (_webViewBar) {
    _closeButton = _webViewBar->getChildByName("closeButton");
    if (_closeButton) {
      _closeButton->addEventListener(fl::MouseEvent::CLICK, _closeListener, false, 0, true);
      closeWidth = _closeButton->width();
    }
    VFlashRootNode::o()->aboveLayer()->addChild(_webViewBar);
    _titleField = std::dynamic_pointer_cast<fl::TextField>(_webViewBar->getChildByName("title"));
    if (_titleField) CFontUtils::setEmbeddedFonts(_titleField);
    barHeight = _webViewBar->height();
  }

  _webView = std::make_shared<fl::StageWebView>();
  _webView->setStage(stage);
  auto* config = CApplicationConfig::o();
  double sw = stage ? stage->stageWidth() : 0, sh = stage ? stage->stageHeight() : 0;
  double DW = config->DeviceStageWitdh(), DH = config->DeviceStageHeight();
  double SW = config->STAGE_WIDTH, SH = config->STAGE_HEIGHT;
  double mx = (sw - DW) / 2, my = (sh - DH) / 2, bar = DH * barHeight / SH;
  // The bar and the button are measured in design units, so both are scaled to device pixels here.
  // With a 1136x640 stage, a 960x640 game area, a 480x320 design size, a bar 32 high and a button
  // 40 wide: mx is 88, my 0, bar 64, and the viewport is x 88, y 64, 880 wide, 576 high.
  _webView->setViewPort(fl::Rectangle{mx, my + bar, sw - 2 * mx - DW * closeWidth / SW, sh - 2 * my - bar});
  _webView->addEventListener(rt::Event::COMPLETE, _completeListener);
  _webView->addEventListener(fl::LocationChangeEvent::LOCATION_CHANGE, _changeListener);
  _webView->addEventListener(fl::LocationChangeEvent::LOCATION_CHANGING, _changingListener);
  _webView->addEventListener(rt::ErrorEvent::ERROR, _errorListener);
}

CustomWebView::~CustomWebView() { dispose(); }

void CustomWebView::showTitle(const std::string& text) {
  if (_titleField) CFontUtils::setEmbeddedFonts(_titleField, rt::Value(text));
}

void CustomWebView::finishLoad(const std::string& url) {
  // A listener may drop the last reference to this view; keep holds it until the dispatch has
  // returned.
  auto keep = weak_from_this().lock();
  CustomWebViewEvent e(CustomWebViewEvent::URL_FINISH_LOADED);
  e.url = url;
  dispatchEvent(e);
}

void CustomWebView::loadUrl(const std::string& url) {
  if (!_webView) {
    CToolLog::o()->error(rt::Value("CustomWebView.loadUrl: the web view is closed; not loading " + url));
    return;
  }
  showTitle(CToolLanguage::o()->getLanguageString("WEBVIEW_CONNECTING"));
  auto view = _webView;  // a listener may close the view while it refuses the address
  view->loadURL(url);
}

void CustomWebView::webViewClose(rt::Event*) {
  if (!_webView) return;
  // The field is emptied before the teardown, so a repeated or nested call stops at the test above
  // and the title handlers see that the view is gone.
  auto view = std::exchange(_webView, nullptr);
  view->setViewPort(std::nullopt);
  view->dispose();
  view->removeEventListener(rt::Event::COMPLETE, _completeListener);
  view->removeEventListener(fl::LocationChangeEvent::LOCATION_CHANGE, _changeListener);
  view->removeEventListener(fl::LocationChangeEvent::LOCATION_CHANGING, _changingListener);
  view->removeEventListener(rt::ErrorEvent::ERROR, _errorListener);
  // The web view may be dispatching the event whose listener closes it: it goes on a later turn.
  rt::setTimeout([view] {}, 0);
}

void CustomWebView::dispose(rt::Event*) {
  webViewClose();
  if (_webViewBar) {
    if (_closeButton) _closeButton->removeEventListener(fl::MouseEvent::CLICK, _closeListener);
    auto* parent = _webViewBar->parent();
    // The bar is taken off only if it still sits on the above layer; under another parent it is
    // left there.
    if (parent && parent == VFlashRootNode::o()->aboveLayer().get()) parent->removeChild(_webViewBar);
    _webViewBar = nullptr;
    _closeButton = nullptr;
  }
}

void CustomWebView::onComplete(rt::Event&) {
  if (_webView) showTitle(_webView->title());
}

void CustomWebView::webViewLocalChanging(rt::Event& e) {
  showTitle(CToolLanguage::o()->getLanguageString("WEBVIEW_CONNECTING"));
  // The cast is unchecked, so this handler must stay registered for location events only.
  finishLoad(static_cast<fl::LocationChangeEvent&>(e).location);
}

void CustomWebView::webViewLocalChange(rt::Event& e) {
  // The title is set before the dispatch because a listener of finishLoad may close the view,
  // after which there is no title to read.
  if (_webView) showTitle(_webView->title());
  finishLoad(static_cast<fl::LocationChangeEvent&>(e).location);
}

void CustomWebView::onError(rt::Event&) {
  auto keep = weak_from_this().lock();
  CustomWebViewEvent e(CustomWebViewEvent::URL_ERROE);
  dispatchEvent(e);
}

void CustomWebView::_onCloseBtnClick(rt::Event&) {
  auto keep = weak_from_this().lock();
  CustomWebViewEvent e(CustomWebViewEvent::WEB_VIEW_CLOSE);
  dispatchEvent(e);
}
