// The GPU half of the card upgrade and awakening screens: the candidate list (CardItemRendererStarling
// rows at (272, 88), 807 x 458), the target's face (x 0.62 in the part's "cardPos") with a transparent
// tap layer over it, the confirmed ("bar") and previewed ("bar2") experience bars with their text, and
// the target's leadership and power before and after. Everything is built in the constructor from the
// art library "card_upgrade_item", which the host loaded; dispose releases the reference the host took.
// Parts the library lacks are logged and left out; the operations on them do nothing.
#pragma once

#include <memory>
#include <string>

#include "gpu/Event.h"
#include "rt/Value.h"
#include "ui/VUXSprite.h"

class Card;
class CardViewStarling;
class SwfSprite;
class VUXList;
class VUXListItem;
namespace gpu {
class Image;
class TextField;
}  // namespace gpu
namespace tqv {
class Button;
}

class CardUpgradeViewStarling : public VUXSprite {
  KESTROVE_CLASS(CardUpgradeViewStarling, VUXSprite, "kestrove.cards.upgrade")
 public:
  static constexpr const char* LIBRARY = "card_upgrade_item";
  static constexpr double kListX = 272, kListY = 88, kListWidth = 807, kListHeight = 458, kListGap = 3;
  static constexpr double kFaceScale = 0.62;
  static constexpr double kNextItemStep = 133, kScrollSeconds = 0.3;

  CardUpgradeViewStarling();
  ~CardUpgradeViewStarling() override;

  void RefreshCardViewWithCardInfo(const std::shared_ptr<Card>& cardInfo);
  void RefreshOldLeadership(const std::string& leadership, bool withTween = false);
  void RefreshOldPower(const std::string& power, bool withTween = false);
  void RefreshNewLeadership(const std::string& leadership);
  void RefreshNewPower(const std::string& power);
  // "经验值：exp / expMax".
  void RefreshExpBarText(double exp, double expMax);
  // Confirmed (trueUpdate): "bar" cut to progress, "bar2" hidden. Preview: "bar2" cut to progress, "bar"
  // shown only while the preview gains no level (overUpgrade 0).
  void RefreshExpBar(double progress, bool trueUpdate = false, unsigned overUpgrade = 0);
  // refreshAll and withResort: a new collection over data; refreshAll alone: the collection takes data;
  // both redraw every row. Without refreshAll the collection takes data and no row is told to redraw.
  void RefreshListViewWithData(const rt::Value& data, bool refreshAll = true, bool withResort = true);
  void ScrollToDisplayIndex(int index);
  // 133 further down, at most to the end.
  void ScrollToNextItem();
  std::shared_ptr<VUXListItem> GetItemRendererAtIndex(int index) const;
  void SetListScrollable(bool enabled);
  void SetPart2Visible(bool visible);

  void dispose() override;

  const std::shared_ptr<VUXList>& list() const { return _list; }
  const std::shared_ptr<SwfSprite>& part2Sprite() const { return _part2Sprite; }
  const std::shared_ptr<CardViewStarling>& cardView() const { return _cardView; }
  const std::shared_ptr<tqv::Button>& clickLayer() const { return _clickLayer; }
  const std::shared_ptr<gpu::Image>& expBar() const { return _expBar; }
  const std::shared_ptr<gpu::Image>& expBar2() const { return _expBar2; }
  const std::shared_ptr<gpu::TextField>& expTF() const { return _expTF; }
  const std::shared_ptr<gpu::TextField>& leaderTF() const { return _leaderTF; }
  const std::shared_ptr<gpu::TextField>& powerTF() const { return _powerTF; }
  const std::shared_ptr<gpu::TextField>& newLeaderTF() const { return _newLeaderTF; }
  const std::shared_ptr<gpu::TextField>& newPowerTF() const { return _newPowerTF; }
  const std::shared_ptr<Card>& tempCardInfo() const { return _tempCardInfo; }

 protected:
  void _onCardMCClicked(gpu::Event& e);

  std::shared_ptr<VUXList> _list;
  std::shared_ptr<SwfSprite> _part2Sprite;
  std::shared_ptr<CardViewStarling> _cardView;
  std::shared_ptr<tqv::Button> _clickLayer;
  std::shared_ptr<gpu::Image> _expBar, _expBar2;
  std::shared_ptr<gpu::TextField> _expTF, _leaderTF, _powerTF, _newLeaderTF, _newPowerTF;
  std::shared_ptr<Card> _tempCardInfo;

 private:
  bool _released = false;
  gpu::EventListener _onCardTap = gpu::EventListener::bind(this, &CardUpgradeViewStarling::_onCardMCClicked);
};
