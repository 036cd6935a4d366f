// The arena deck view (display list, the art "arena.card.group" of "card_group.swf"): the player's
// header (head picture, VIP badge and golden frame, level, nickname), the run's score, month wins, wins
// and losses, and the saved deck with its size and level sum (no limit shown). While the run has no win
// and no loss a redraw button asks, pays ("main.arenaHandler.redraw") and starts a new draft, which
// closes this screen once it shows; without the money the no-coin (coin run) or no-diamond dialog opens.
// A redraw pressed again while its request is out is ignored. A deck record without a readable
// `cardlist` shows an empty deck (logged).
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "rt/Event.h"
#include "ui/VFlashLayer.h"

class CListBase;
class VFlashImageLoader;
namespace fl {
class InteractiveObject;
class MovieClip;
class TextField;
}  // namespace fl

class ArenaCardGroupView : public VFlashLayer {
 public:
  static constexpr const char* LIBRARY = "card_group.swf";
  static constexpr const char* SYMBOL = "arena.card.group";
  static constexpr const char* REDRAW_ROUTE = "main.arenaHandler.redraw";

  ArenaCardGroupView(std::shared_ptr<fl::MovieClip> movieClip, rt::Value userArenaInfo);
  void dispose() override;

  const std::shared_ptr<fl::MovieClip>& movieClip() const { return _movieClip; }
  const std::shared_ptr<CListBase>& cardlist() const { return _cardlist; }
  // The deck's records, in deck order.
  const rt::Value& records() const { return _records; }
  bool redrawPending() const { return _redrawPending; }

 protected:
  void onInitialize() override;

 private:
  void _initView();
  std::shared_ptr<fl::TextField> field(const char* name) const;
  void listen(const std::shared_ptr<fl::InteractiveObject>& o, rt::EventListener l);
  void _onRedrawBtnClick();
  void _redraw();

  std::shared_ptr<fl::MovieClip> _movieClip;
  rt::Value _userArenaInfo;
  std::shared_ptr<CListBase> _cardlist;
  rt::Value _records = rt::Value::array();
  std::shared_ptr<VFlashImageLoader> _headPhoto;
  bool _disposed = false, _redrawPending = false;
  std::vector<std::pair<std::shared_ptr<fl::InteractiveObject>, rt::EventListener>> _clickListeners;
};
