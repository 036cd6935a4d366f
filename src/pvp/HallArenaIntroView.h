// The arena lobby: the run of the server's user state (its wins, loss marks and the day's entries), the
// best run, the score and month's wins with the score-reward bar (counting the month's wins), the top
// three, and the buttons of the run's current step: join (a chooser of a mortal or an elite run), draft,
// start, deck, abort, reward. Every later addition to the stage (the lobby shown again after a scene
// over it) and the push "onArenaUserDataChanged" ask the state again without an overlay and redraw the
// run, score, top three and bar; prices, the reward list and the intro stay as they came.
//
// Outside data is checked before use: states, counts and marks through uint/int, drawlist through the
// JSON reader (a missing or broken list enters nothing, logged), a missing hiscore counts 0 and 0.
// Requests end with the view: late answers leave it alone.
#pragma once

#include <array>
#include <memory>

#include "kernel/CRemoteCall.h"
#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
}
class HeadImageLoader;
class ScoreRewardBar;

class HallArenaIntroView : public VFlashLayer {
  KESTROVE_CLASS(HallArenaIntroView, VFlashLayer, "kestrove.pvp")
 public:
  static constexpr const char* SYMBOL = "hall.arenaIntro";
  static constexpr const char* MODE_SYMBOL = "hall.arena.mode";
  static constexpr const char* QUERY = "main.arenaHandler.queryUserState";
  static constexpr const char* PUSH = "onArenaUserDataChanged";
  // The lobby reply: info, p1, p2, myScore, topPlayerList, scoreRewardList, rewardTips.
  HallArenaIntroView(std::shared_ptr<fl::MovieClip> movieClip, const rt::Value& info);

  const std::shared_ptr<fl::MovieClip>& content() const { return _movieClip; }
  const std::shared_ptr<fl::MovieClip>& modeView() const { return _modeViewMC; }
  const std::shared_ptr<ScoreRewardBar>& bar() const { return _bar; }
  const rt::Value& userArenaInfo() const { return _userArenaInfo; }
  uint32_t mortalPrice() const { return _mortalPrice; }
  uint32_t elitePrice() const { return _elitePrice; }

 protected:
  void onInitialize() override;
  void onDispose() override;
  virtual void _initView();
  virtual void _initTopPlayerView();
  virtual void _refreshAllData();
  virtual void _refreshButonStateView();
  virtual void _refreshMyScore();
  virtual void _refreshTopPlayers();
  virtual void _refreshTopPlayer(rt::Value row, int i);
  virtual void _showModeChooseView();
  virtual void _join(bool elite);
  virtual void _onModeViewCloseClicked(rt::Event* e);
  virtual void _onAddToStage(rt::Event& e);
  virtual void _onArenaUserDataChanged(const rt::Value& data);
  virtual void _onClickItem(int i);

 private:
  void refreshFromServer();
  void onButton(const char* name);

  std::shared_ptr<fl::MovieClip> _movieClip;
  rt::Value _userArenaInfo;
  std::shared_ptr<fl::MovieClip> _modeViewMC;
  uint32_t _mortalPrice = 0, _elitePrice = 0;
  rt::Value _myScoreData;
  rt::Value _topPlayerList;
  rt::Value _scoreRewardList;
  rt::Value _rewardTips;
  std::shared_ptr<ScoreRewardBar> _bar;
  std::array<std::shared_ptr<HeadImageLoader>, 3> _heads;
  std::array<rt::Value, 3> _playerInfo;
  CRemoteCall::Action _pushListener;
  rt::EventListener _stageListener;
  bool _disposed = false;
};
