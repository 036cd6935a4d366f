// The result screen that closes every battle: who won, both players with the soldiers and life left,
// the player's account after the battle (experience bar, level, coins), a random tip, the rewards and
// three buttons (add the opponent as a friend, challenge again, back). A display-list layer over the
// content clip "battle.result"; the battle's background goes on the GPU half of the director's current
// scene (the result scene, which must be running when the view first shows).
//
// setResultParams hands it {duel, reward, win, battleParam} before it first shows; the first showing
// draws everything, once, then starts the guides. The background's name comes from battleParam (the
// battle's own entry object, still held here after the battle root has let it go), and only a name of
// the media folder is taken (else "battleground_1_0.atf"). A missing reward counts as none; an amount that
// is no whole number of 0 ... 2147483647, a ratio that is no number of 0 or more, a free draw that is not
// true or false and a reward that is no record are left out, each with a warning naming the route; a missing
// child of the clip is logged and left out. Player texts go in as plain text. A bar clip has the children
// "bar" and "mask": the mask becomes the bar's mask and is cut to the ratio (clamped to 0..1, NaN as 0).
//
// The add-friend button turns grey and stops reacting once the friends module has answered. Back and
// challenge again leave "CModuleBattleAccount" (challenge again then calls onRetry once). Challenge again
// sets the fight-again flag (BattleAccountFlags) before leaving; building a result screen clears it. Operations
// stay virtual in their order.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rt/Value.h"
#include "ui/OnceClick.h"
#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
}
class Player;
class VUXImageLoader;

class BattleAccountView : public VFlashLayer {
  KESTROVE_CLASS(BattleAccountView, VFlashLayer, "vuxt.game.ui.battle")
 public:
  static constexpr const char* DEFAULT_BG = "battleground_1_0.atf";

  explicit BattleAccountView(std::shared_ptr<fl::MovieClip> content = nullptr, const std::string& name = "",
                             rt::Value params = nullptr);
  ~BattleAccountView() override;

  virtual bool isMyWIN() const { return _isMyWIN; }
  virtual void setResultParams(const rt::Value& params);
  void dispose() override;

  const std::shared_ptr<fl::MovieClip>& contentMovie() const { return _contentMovie; }
  const rt::Value& resultParams() const { return _resultParams; }
  const std::shared_ptr<VUXImageLoader>& background() const { return _bg; }
  // The hint picture and the event guide clip while they are shown (null otherwise).
  std::shared_ptr<fl::DisplayObject> hint() const { return _hint.lock(); }
  std::shared_ptr<fl::DisplayObject> eventGuide() const { return _eventGuideClip.lock(); }
  // A named child of the content clip (null when missing).
  std::shared_ptr<fl::DisplayObject> child(const std::string& name) const;

 protected:
  void onInitialize() override;
  virtual void _initView();
  virtual void _refreshData();
  virtual void _eventGuide();
  virtual void _dealGuide();
  virtual void _refreshReward();
  virtual void _refreshPlayerInfo();
  virtual void _refreshPlayerPanel(const std::shared_ptr<Player>& player, const std::shared_ptr<fl::MovieClip>& panel,
                                   bool mine);
  virtual void _cutBar(const std::shared_ptr<fl::DisplayObject>& bar, double ratio);
  virtual void _submitGuide();
  virtual void _winGuide();
  virtual void _loseGuide();
  virtual void _addOnceClickListener(const std::shared_ptr<fl::DisplayObject>& mc, std::function<void()> cb);
  virtual void _onClickOppentPlayerPanel(rt::Event& e);
  virtual void _onClickMyPlayerPanel(rt::Event& e);
  virtual void changeWinnerLoserPanel();
  virtual void _refreshButtons();
  virtual void exitDramaModule();
  virtual void onBackToHallBtnClick(rt::Event& e);
  virtual void onChallengeAgainBtnClick(rt::Event& e);
  virtual void onAddFriendBtnClick(rt::Event& e);
  virtual void _refreshMyPlayerInfo();
  virtual void _refreshTips();

  int battleType() const;
  std::string level() const;
  // The battle's background picture (checked as a media name; the default when none or refused).
  std::string bgImageName() const;
  void setText(const std::string& name, const std::string& text);
  void show(const std::string& name, bool visible);
  void pointAt(const std::string& button);

  bool _isMyWIN = false;
  std::shared_ptr<fl::MovieClip> _contentMovie;
  rt::Value _resultParams = nullptr;
  std::shared_ptr<VUXImageLoader> _bg;
  std::weak_ptr<fl::DisplayObject> _hint, _eventGuideClip;
  bool _friendAsked = false;
  std::vector<std::unique_ptr<OnceClick>> _onceClicks;
  rt::EventListener _onAddFriend = rt::EventListener::bind(this, &BattleAccountView::onAddFriendBtnClick);
  rt::EventListener _onChallenge = rt::EventListener::bind(this, &BattleAccountView::onChallengeAgainBtnClick);
  rt::EventListener _onBack = rt::EventListener::bind(this, &BattleAccountView::onBackToHallBtnClick);
  rt::EventListener _onOppoPanel = rt::EventListener::bind(this, &BattleAccountView::_onClickOppentPlayerPanel);
  rt::EventListener _onMyPanel = rt::EventListener::bind(this, &BattleAccountView::_onClickMyPlayerPanel);
};
