// The login screen "CModuleLogin": the art "login.login" of "login.swf" on a display-list scene of its
// own. Every build of the screen reuses a stored token at once (no tap, no terms check) by entering
// "CModuleConnectServer". Otherwise the player logs in by device, QQ or microblog, each an HTTP form post
// to the authentication host of the current server record; only a reply without "errcode" succeeds. A
// reply that is not JSON, or an I/O error (202), shows "LOGIN_CONNECT_FAIL"; any other refusal the
// server's "errmsg", else "LOGIN_USER_NOTEXIST". Without a current server nothing is sent and
// "LOGIN_CONNECT_FAIL" shows. Tokens, codes and device ids appear in logs as four characters and "…";
// server texts go into plain text fields.
//
// The first frame drawn with the screen on the stage logs the wall-clock time and the resident memory.
#pragma once

#include <memory>
#include <string>

#include "fl/Display.h"
#include "kernel/CModuleBase.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"
#include "ui/VFlashScene.h"

class QQLoginView;
class MicroBlog;

class LoginView : public VFlashLayer {
  KESTROVE_CLASS(LoginView, VFlashLayer, "vux.game.view.login")
 public:
  explicit LoginView(std::shared_ptr<fl::MovieClip> content = nullptr);

  // Whether the acceptance mark is shown.
  bool checkPrivateDeal() const;
  void privateAlert();

  std::shared_ptr<fl::MovieClip> _contentMovieClip;
  std::shared_ptr<fl::DisplayObject> _privateCheckBox;
  std::shared_ptr<fl::DisplayObject> _checkBoxMC;
  std::shared_ptr<fl::DisplayObjectContainer> _privateBox;
  std::shared_ptr<fl::TextField> _privateTxt;
  double _privateTxtOrgY = 0;
  double _lastY = 0;
  double _dltY = 0;
  std::shared_ptr<fl::TextField> _versionTxt;
  std::shared_ptr<fl::TextField> _serverNameText;

  // The handlers, public so that tests can drive them as a tap would.
  void _onClickLoginByMacAddr(rt::Event& e);
  void _onClickLoginByQQBtn(rt::Event& e);
  void _onClickLoginByWeiboBtn(rt::Event& e);
  // The authorisations of the last QQ and microblog taps.
  const std::shared_ptr<QQLoginView>& qqLogin() const { return _qq; }
  const std::shared_ptr<MicroBlog>& weiboLogin() const { return _weibo; }
  void _onClickChangeServer(rt::Event& e);
  void _onPickerSelectHandler(const rt::Value& item);
  void onC1heckBoxClick(rt::Event& e);
  void showPrivateBox(rt::Event& e);
  void onClosePrivateBox(rt::Event& e);
  void onBgClick(rt::Event& e);
  void onMD(rt::Event& e);
  void onMV(rt::Event& e);
  void onMU(rt::Event& e);
  void _onClickLoginByLastBtn();

 protected:
  void onInitialize() override;
  void onDispose() override;
  void addButtonSound(const std::shared_ptr<fl::DisplayObject>& displayObject) override;

 private:
  void _initView();
  void _onFirstFrame(rt::Event& e);
  void _requestToken(const std::string& path, rt::Value form);
  void _onTokenReply(const rt::Value& reply);
  void _showServerName();
  void _listen(const std::shared_ptr<fl::DisplayObject>& target, const char* type,
               rt::EventListener listener);

  std::shared_ptr<QQLoginView> _qq;
  std::shared_ptr<MicroBlog> _weibo;
  rt::EventListener _firstFrame;
  bool _firstFrameLogged = false;
};

class CModuleLogin : public CModuleBase {
  KESTROVE_CLASS(CModuleLogin, CModuleBase, "kestrove.startup")
 public:
  CModuleLogin() : CModuleBase("CModuleLogin") {}
  const std::shared_ptr<LoginView>& view() const { return _view; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void _completeHandler();

  std::shared_ptr<LoginView> _view;
  std::shared_ptr<VFlashLayerScene> _scene;
};
