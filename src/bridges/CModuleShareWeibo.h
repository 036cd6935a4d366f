// The share dialog ("CModuleShareWeibo"): screens all over the game enter it with {style, defaultTxt,
// platform, image, source {type, cptnum}, callback, express, alternativeTxt}. It loads "share.weibo" of
// "share_weibo.swf" and lays a shareWeiboView on the display-list root's above layer: style 1 (an
// invitation: the player's nickname and head, microblog and messenger buttons), 2 (the picture small, one
// share button by platform, none without one), 3 (the picture small, both buttons), any other the art
// alone. With express the dialog is never built: the share runs at once.
//
// A microblog share checks the player's token on the server (renewing it through the web authorisation
// when it has expired), then posts the text and the whole picture as JPEG through the web service's
// proxy behind the wait overlay. A post that is not answered within 30 s counts as sent; a sent post asks
// the server for the share reward and closes the dialog without waiting; a failed one closes silently.
// A messenger share hands the picture (or, in style 1, a link) to WeChatManager on iOS and Android.
//
// Every end removes the dialog with disposal and leaves the module, whose exit calls the entry's callback
// once. Disposal stops listening to the post, so a late result is not heard. Art that arrives after the
// module was left builds nothing. The module keeps each entry's parameters; in a scripted run (setting
// "run.pictureDir", set by the first --screenshot) it writes the picture to share there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/CModuleBase.h"
#include "ui/VFlashLayer.h"

namespace fl {
class Bitmap;
class MovieClip;
class TextField;
}  // namespace fl
class MicroBlog;

class shareWeiboView : public VFlashLayer {
  KESTROVE_CLASS(shareWeiboView, VFlashLayer, "kestrove.bridges")
 public:
  static constexpr const char* CHECK_ROUTE = "main.shareHandler.checkWeiboExpiration";
  static constexpr const char* TOKEN_ROUTE = "main.shareHandler.updateWeiboToken";
  static constexpr const char* REWARD_ROUTE = "main.shareHandler.queryWeiboWXReward";
  static constexpr const char* TOKEN_OK = "user token ok";
  static constexpr const char* TOKEN_EXPIRED = "user token expired";
  static constexpr const char* PROXY_PATH = "web/weiboproxy.php";
  static constexpr const char* STOCK_PICTURE = "gamepost.jpg";
  static constexpr double POST_TIMEOUT_MS = 30000;
  static constexpr double POST_DELAY_MS = 30;
  static constexpr double THUMB_SCALE = 0.21;

  shareWeiboView(std::shared_ptr<fl::MovieClip> mc, unsigned style, std::string defaultTxt, std::string platform = "weibo",
                 std::shared_ptr<fl::Bitmap> image = nullptr, const rt::Value& source = nullptr, bool express = false,
                 std::string alternativeTxt = "");
  ~shareWeiboView() override;

  unsigned style() const { return _style; }
  const std::string& platform() const { return _platform; }
  const std::shared_ptr<fl::TextField>& shareTxt() const { return _shareTxt; }
  const std::shared_ptr<MicroBlog>& weibo() const { return _weibo; }
  const std::shared_ptr<fl::Bitmap>& image() const { return _image; }
  // The text a post carries: the default text in express mode, else the field's; a space and the share address.
  std::string postText() const;

  virtual void _onShareButtonClicked(rt::Event* e);
  virtual void _onCancelButtonClicked(rt::Event& e);
  virtual void _onSendWeiboButtonClicked(rt::Event& e);
  virtual void _onSendWXButtonClicked(rt::Event& e);
  virtual void _onSendWeiboButton2Clicked(rt::Event& e);
  virtual void _onSendWXButton2Clicked(rt::Event& e);
  virtual void onSendWeiboSuccess(rt::Event* e);
  virtual void onSendWeiboFailed(rt::Event& e);

 protected:
  void onInitialize() override;
  void onDispose() override;
  virtual void _initView();
  virtual void _showWeiboLoginView(std::function<void(const std::string&)> callback);
  virtual void _sendWeiboWithImage(const std::string& accessToken);

 private:
  std::weak_ptr<shareWeiboView> weakSelf();
  void close();
  void makeWeibo();
  void onExpiration(const rt::Value& reply);
  void wire(const char* child, void (shareWeiboView::*handler)(rt::Event&));
  void showThumb();
  void overlay(bool up);
  void stopTimers();

  std::shared_ptr<fl::MovieClip> _movieClip;
  unsigned _style = 0;
  std::string _defaultTxt, _platform, _alternativeTxt;
  std::shared_ptr<fl::Bitmap> _image;
  bool _express = false;
  rt::Value _sourceType;
  unsigned _sourceChapterNum = 0;
  std::shared_ptr<fl::TextField> _shareTxt;
  std::shared_ptr<MicroBlog> _weibo;
  uint32_t _timeoutId = 0, _postDelay = 0;
  bool _overlayUp = false, _disposed = false, _ended = false;
  rt::EventListener _onPosted, _onPostFailed;
};

class CModuleShareWeibo : public CModuleBase {
  KESTROVE_CLASS(CModuleShareWeibo, CModuleBase, "kestrove.bridges")
 public:
  static constexpr const char* NAME = "CModuleShareWeibo";
  static constexpr const char* LIBRARY = "share_weibo.swf";
  static constexpr const char* SYMBOL = "share.weibo";
  CModuleShareWeibo();
  ~CModuleShareWeibo() override;

  // Called with the parameters of each entry (tests keep them); the module itself keeps an entry's
  // parameters only until it leaves.
  using EntryObserver = std::function<void(const rt::Value& params)>;
  void setEntryObserver(EntryObserver observer) { _entryObserver = std::move(observer); }
  const std::shared_ptr<shareWeiboView>& view() const { return _weiboView; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void _loadUIComplete(unsigned entry, const rt::Value& cls);

  std::shared_ptr<shareWeiboView> _weiboView;
  rt::Value _params, _callback;
  EntryObserver _entryObserver;
};
