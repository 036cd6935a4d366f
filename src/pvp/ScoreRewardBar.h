// The four-box score-reward bar of the ladder and arena lobbies, over the art's "scoreRewardBar" clip
// (boxes "box1" to "box4" with "boxMC" and "boxName", "progressBar" with its "mask", "barCircle" with
// "scoreText", "openBoxTip" with "tipText", "introButton").
//
// The fill runs to the counted value over the entries' thresholds (FILL_END at or past the last one);
// a box is closed (1), claimable (2: its value reached, its clip playing) or opened (3: frame 2). A click
// on a claimable box sends the claim; its success replaces the list, redraws and shows the reward box;
// its failure (or a success without the list) shows errmsg, else the general failure text, and
// changes nothing. A click on a closed box shows for 3000 ms how much is
// missing ("开启" + box name + "只差" + n + the lobby's ending), over a stage-size catcher that hides it
// on a click. The intro overlay (the tips' picture with card hot spots) is toggled by the intro button;
// a click on a hot spot opens that card, elsewhere it closes.
//
// Only the first four entries count; a box without an entry takes no clicks; a lobby that hides the bar
// without a list hides it also for an empty list. Requests and the time-out end with dispose: their late
// answers leave the bar alone.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "rt/Value.h"

namespace fl {
class DisplayObjectContainer;
class MovieClip;
class Sprite;
}  // namespace fl
namespace rt {
class Event;
}

class ScoreRewardBar : public std::enable_shared_from_this<ScoreRewardBar> {
 public:
  static constexpr int BOX_STATUS_CLOSE = 1;
  static constexpr int BOX_STATUS_NEED_OPEN = 2;
  static constexpr int BOX_STATUS_OPEN = 3;
  static constexpr double FILL_END = 610;
  static constexpr double TIP_MS = 3000;

  struct Options {
    std::string tipEnding;       // "积分" (ladder) or "场胜利" (arena)
    std::string claimRoute;      // the claim request, sent with {rewardid}
    bool hideWithoutList = false;
    std::function<double()> value;  // the counted value now
  };
  struct Box {
    std::shared_ptr<fl::MovieClip> clip;
    int status = BOX_STATUS_CLOSE;
    rt::Value rewardid;
    rt::Value reward;  // the entry; undefined while the box has none
  };

  // bar: the art's bar clip; host: the view the intro overlay is laid on.
  ScoreRewardBar(std::shared_ptr<fl::MovieClip> bar, std::weak_ptr<fl::DisplayObjectContainer> host, Options options);

  // The fill width for a value over the entries (the first four count), with the bar's x at b.
  static double fillWidth(double value, const rt::Value& list, double b);

  // Hides the tip, closes the boxes, empties the fill, wires the clicks (once).
  void init();
  // Draws the fill and the box states from the list and the value now (see the class comment for an
  // empty list).
  void refresh(const rt::Value& list);
  void setTips(const rt::Value& tips) { _tips = tips; }
  const rt::Value& list() const { return _list; }
  const std::array<Box, 4>& boxes() const { return _boxes; }
  const std::shared_ptr<fl::MovieClip>& clip() const { return _bar; }
  const std::shared_ptr<fl::Sprite>& tipCatcher() const { return _openBoxBg; }
  const std::shared_ptr<fl::Sprite>& intro() const { return _scoreRewardRuleImage; }
  bool tipPending() const { return _openBoxTimeout != 0; }
  // Ends the time-out and every later answer.
  void dispose();

  void clickBox(int index);
  void showOrHideIntro();

 private:
  void acceptReward(int index);
  void showOpenBoxTip(int index);
  void hideTip();
  void onIntroClick(rt::Event& e);

  std::shared_ptr<fl::MovieClip> _bar;
  std::weak_ptr<fl::DisplayObjectContainer> _host;
  Options _options;
  std::array<Box, 4> _boxes;
  rt::Value _list;
  rt::Value _tips;
  std::shared_ptr<fl::Sprite> _openBoxBg;
  std::shared_ptr<fl::Sprite> _scoreRewardRuleImage;
  uint32_t _openBoxTimeout = 0;
  bool _disposed = false;
  bool _wired = false;
};
