// The ladder lobby: the player's score, rank, badge, win rate and times, the card group barred from
// ladder play, the top three players and the score-reward bar (ScoreRewardBar, counting the ladder
// score). It follows the ladder record live ("KDataLadderMyScore"): score, rank and badge redrawn, the
// bar redrawn, and the top three asked again when the new rank is 3 or better. Its own requests end
// with it: late answers leave a disposed lobby alone.
#pragma once

#include <array>
#include <memory>

#include "gpu/Event.h"
#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
}
class HeadImageLoader;
class LadderBadgeSprite;
class ScoreRewardBar;

class HallLadderIntroView : public VFlashLayer {
  KESTROVE_CLASS(HallLadderIntroView, VFlashLayer, "kestrove.pvp")
 public:
  static constexpr const char* SYMBOL = "hall.ladderIntro";
  static constexpr double GROUP_SCALE = 0.5638297872340425;
  explicit HallLadderIntroView(std::shared_ptr<fl::MovieClip> content);

  void dispose() override;
  virtual void initWithData(const rt::Value& data);
  virtual void refreshTimes(const rt::Value& data);

  const std::shared_ptr<fl::MovieClip>& content() const { return _contentMovieClip; }
  const std::shared_ptr<ScoreRewardBar>& bar() const { return _bar; }
  const std::shared_ptr<LadderBadgeSprite>& badge() const { return _ladderBadgeSprite; }
  // The player shown by item i (0 to 2), undefined before one is shown.
  const rt::Value& playerInfo(int i) const { return _playerInfo[size_t(i)]; }
  const std::shared_ptr<HeadImageLoader>& head(int i) const { return _heads[size_t(i)]; }

 protected:
  void onInitialize() override;
  virtual void _initView();
  virtual void _onMyScoreChanged(gpu::Event& e);
  virtual void _refreshTopPlayers(const rt::Value& rows);
  virtual void _refreshTopPlayer(rt::Value row, int i);
  virtual void _initDenyGroup(const rt::Value& group);
  virtual void _refreshMyScore(const rt::Value& record);
  virtual void _onClickClose(rt::Event& e);
  virtual void _onClickStart(rt::Event& e);
  virtual void _onClickRank(rt::Event& e);
  virtual void _onClickReward(rt::Event& e);
  virtual void _onClickCard(rt::Event& e);
  virtual void _onClickRule(rt::Event& e);
  virtual void _onClickItem(int i);

 private:
  std::shared_ptr<fl::MovieClip> _contentMovieClip;
  rt::Value _data;
  std::shared_ptr<LadderBadgeSprite> _ladderBadgeSprite;
  std::shared_ptr<ScoreRewardBar> _bar;
  std::array<std::shared_ptr<HeadImageLoader>, 3> _heads;
  std::array<rt::Value, 3> _playerInfo;
  gpu::EventListener _scoreListener;
  bool _disposed = false;
};
