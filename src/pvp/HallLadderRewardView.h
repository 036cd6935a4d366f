// The ladder's rank-reward table (one row per bracket of the table "ladderreward", coin shown before
// diamond), the player's rank, and the season rewards: a pop-up of the server's season list (sorted on
// rank as texts, as the table's field sort does) with the first entry's card and up to six amounts. The
// rules pop-up (HallLadderRuleView) lies on the root's above layer.
#pragma once

#include <functional>
#include <memory>

#include "ui/CListItemRender.h"
#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
}
class CardView;
class CReuseScrollGrid;

class HallLadderRewardItem : public CListItemRender {
  KESTROVE_CLASS(HallLadderRewardItem, CListItemRender, "kestrove.pvp")
 public:
  static constexpr const char* SYMBOL = "hall.ladder.reward.item";
  // "1" for a bracket of one rank, else rankstart + "-" + rankend.
  static std::string label(const rt::Value& row);
  void refreshData() override;
  const std::shared_ptr<fl::MovieClip>& content() const { return _contentMC; }

 protected:
  void onInitialize() override;
  virtual void _init();

 private:
  std::shared_ptr<fl::MovieClip> _contentMC;
};

class HallLadderRewardView : public VFlashLayer {
  KESTROVE_CLASS(HallLadderRewardView, VFlashLayer, "kestrove.pvp")
 public:
  static constexpr const char* SYMBOL = "hall.ladder.reward";
  static constexpr const char* SEASON_ROUTE = "main.ladderHandler.getSeasonRewards";
  explicit HallLadderRewardView(std::shared_ptr<fl::MovieClip> content);

  void dispose() override;
  virtual void refreshWithData(const rt::Value& data);
  const std::shared_ptr<CReuseScrollGrid>& list() const { return _list; }
  const std::shared_ptr<fl::MovieClip>& content() const { return _contentMovieClip; }

 protected:
  void onInitialize() override;
  virtual void _initView();
  virtual void _onClickClose(rt::Event& e);
  virtual void _onClickSeason(rt::Event& e);

 private:
  std::shared_ptr<fl::MovieClip> _contentMovieClip;
  std::shared_ptr<CReuseScrollGrid> _list;
  bool _disposed = false;
};

class HallLadderSeasonRewardView : public VFlashLayer {
  KESTROVE_CLASS(HallLadderSeasonRewardView, VFlashLayer, "kestrove.pvp")
 public:
  static constexpr const char* SYMBOL = "hall.ladder.season";
  static constexpr double CARD_SCALE = 0.7929292929292929;
  static constexpr int SLOTS = 6;
  explicit HallLadderSeasonRewardView(std::function<void()> callback = nullptr);

  virtual void refreshWithData(const rt::Value& rewardList);
  const std::shared_ptr<fl::MovieClip>& content() const { return _contentMovieClip; }
  const std::shared_ptr<CardView>& cardView() const { return _reward1CardView; }

 protected:
  void onInitialize() override;
  virtual void _initView();
  virtual void _onClickClose(rt::Event& e);
  virtual void _onClickCard(rt::Event& e);

 private:
  std::shared_ptr<fl::MovieClip> _contentMovieClip;
  std::function<void()> _callback;
  std::shared_ptr<CardView> _reward1CardView;
};

class HallLadderRuleView : public VFlashLayer {
  KESTROVE_CLASS(HallLadderRuleView, VFlashLayer, "kestrove.pvp")
 public:
  static constexpr const char* SYMBOL = "hall.ladder.rule";
  HallLadderRuleView() : VFlashLayer("HallLadderRuleView") {}
  static void show();
  const std::shared_ptr<fl::MovieClip>& content() const { return _content; }

 protected:
  void onInitialize() override;
  virtual void _initView();
  virtual void _onClickConfirmButton(rt::Event& e);

 private:
  std::shared_ptr<fl::MovieClip> _content;
};
