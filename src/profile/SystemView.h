// The in-game system settings: the battle settings panel (music, sound effects, battle animation) drawn
// with the menu's art "menu.system", plus the QQ and microblog binding rows. A row shows the bind button,
// or, once bound to this player (QQ 120, microblog 100), the bound account's nickname. A bind press opens
// a new authorisation client each time; its code goes to the server ("bindQQ" without the wait overlay,
// "bindWeibo" behind it). A reply with an errcode key is dropped; QQ 120 / microblog 100 bind the row
// (both announce "WEIBO_BIND_MSG_OK"), QQ 220 / microblog 200 say the account belongs to another player.
// Codes reach the log as four characters and "…"; nicknames go in as plain text.
#pragma once

#include <memory>
#include <string>

#include "views/BattleSettingView.h"

class MicroBlog;
class QQLoginView;
namespace fl {
class TextField;
}

class SystemView : public BattleSettingView {
  KESTROVE_CLASS(SystemView, BattleSettingView, "kestrove.profile")
 public:
  static constexpr unsigned WEIBO_NOT_BOUND = 10;
  static constexpr unsigned WEIBO_BOUND_SELF_MAPPED = 100;
  static constexpr unsigned WEIBO_BOUND_OTHER_MAPPED = 200;
  static constexpr unsigned QQ_NOT_BOUND = 20;
  static constexpr unsigned QQ_BOUND_SELF_MAPPED = 120;
  static constexpr unsigned QQ_BOUND_OTHER_MAPPED = 220;
  static constexpr const char* SYMBOL = "menu.system";
  static constexpr const char* LIBRARY = "menu.swf";
  static constexpr const char* BIND_QQ_ROUTE = "main.bindHandler.bindQQ";
  static constexpr const char* BIND_WEIBO_ROUTE = "main.bindHandler.bindWeibo";

  SystemView(unsigned weiboState, unsigned qqState, std::string weiboNickname = "", std::string qqNickname = "");
  ~SystemView() override;
  void dispose() override;

  const std::shared_ptr<fl::DisplayObject>& bindWeiboBtn() const { return _bindWeiboBtn; }
  const std::shared_ptr<fl::DisplayObject>& bindQQBtn() const { return _bindQQBtn; }
  const std::shared_ptr<fl::TextField>& weibotxt() const { return _weibotxt; }
  const std::shared_ptr<fl::TextField>& qqtxt() const { return _qqtxt; }
  // The authorisation clients of the last bind of each kind (null before one).
  const std::shared_ptr<MicroBlog>& weibo() const { return _weibo; }
  const std::shared_ptr<QQLoginView>& qqLoginView() const { return _qqLoginView; }

 protected:
  void onInitialize() override;
  void _initView(const std::shared_ptr<fl::SymbolClass>& cls) override;
  virtual void onBindQQButtonClicked(rt::Event& e);
  virtual void onBindWeiboButtonClicked(rt::Event& e);

 private:
  void onQQReply(const rt::Value& reply);
  void onWeiboReply(const rt::Value& reply);
  std::weak_ptr<SystemView> weakSelf();

  unsigned _weiboState, _qqState;
  std::string _weiboNickname, _qqNickname;
  std::shared_ptr<fl::DisplayObject> _bindWeiboBtn, _bindQQBtn;
  std::shared_ptr<fl::TextField> _weibotxt, _qqtxt;
  std::shared_ptr<MicroBlog> _weibo;
  std::shared_ptr<QQLoginView> _qqLoginView;
  rt::EventListener _qqClick, _weiboClick;
};
