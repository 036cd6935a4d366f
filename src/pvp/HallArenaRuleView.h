// The arena's pop-ups over the lobby: the rules with three tabs (the rules text, the mortal table
// "arenaM" and the elite table "arenaE", one row item per table row) and the season rewards (the
// diamonds of the three best ranks, sorted as numbers, and the first rank's card). Each closes itself.
// A row's pack of an unknown kind keeps the art's text and no colour; a season reply of fewer than three
// rows, or without a card, leaves those slots empty (logged).
#pragma once

#include <array>
#include <memory>

#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
}
class CardView;

class HallArenaRuleView : public VFlashLayer {
  KESTROVE_CLASS(HallArenaRuleView, VFlashLayer, "kestrove.pvp")
 public:
  static constexpr const char* SYMBOL = "hall.arena.rule";
  static constexpr const char* ITEM_SYMBOL = "hall.arena.rule.item";
  static constexpr uint32_t PACK1_COLOR = 0xFDDD00;
  static constexpr uint32_t PACK2_COLOR = 0x0DC3F2;
  explicit HallArenaRuleView(unsigned switchIndex = 0);

  const std::shared_ptr<fl::MovieClip>& content() const { return _content; }
  // The row item of a table row.
  static std::shared_ptr<fl::MovieClip> makeRow(const rt::Value& row);

 protected:
  void onInitialize() override;
  virtual void _initView();
  virtual void _switch2Tab(unsigned index);
  virtual void _onCloseClicked(rt::Event& e);

 private:
  std::shared_ptr<fl::MovieClip> _content;
  std::array<std::shared_ptr<fl::DisplayObject>, 3> _tabArray;
  std::array<std::shared_ptr<fl::DisplayObjectContainer>, 3> _tabCoverArray;
  unsigned _switchIndex;
};

class HallArenaSeasonReward : public VFlashLayer {
  KESTROVE_CLASS(HallArenaSeasonReward, VFlashLayer, "kestrove.pvp")
 public:
  static constexpr const char* SYMBOL = "hall.arena.season";
  static constexpr double CARD_SCALE = 0.7929292929292929;
  explicit HallArenaSeasonReward(rt::Value rewardData);

  const std::shared_ptr<fl::MovieClip>& content() const { return _content; }
  const std::shared_ptr<CardView>& cardView() const { return _cardView; }

 protected:
  void onInitialize() override;
  virtual void _initView();
  virtual void _onCloseClicked(rt::Event& e);
  virtual void _onClickCardView(rt::Event& e);

 private:
  rt::Value _rewardData;
  std::shared_ptr<fl::MovieClip> _content;
  std::shared_ptr<CardView> _cardView;
};
