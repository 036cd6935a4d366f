// The world boss's award table: the award card's face and a scrolling list of the award bands of table
// "bossAward" with their prizes. Entered with {cardid} (possibly null); the art comes from "boss.swf",
// which the boss module loaded. The view goes where the running scene takes it: a display-list scene's
// normal layer, or the above layer of a combined scene's display-list half; other scene kinds get none
// shown. The first-place bands "r1" and "r1b" are not listed.
#pragma once

#include <memory>
#include <string>

#include "kernel/CModuleBase.h"
#include "rt/Event.h"
#include "ui/CListItemRender.h"
#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
class TextField;
}  // namespace fl
class CardView;
class Card;
class CReuseScrollGrid;

class WorldBossRankItem : public CListItemRender {
  KESTROVE_CLASS(WorldBossRankItem, CListItemRender, "kestrove.boss")
 public:
  static constexpr const char* SYMBOL = "vuxt.game.ui.boss.prizeItem";
  void refreshData() override;
  const std::shared_ptr<fl::MovieClip>& content() const { return _contentMC; }

 protected:
  void onInitialize() override;

 private:
  void _init();
  std::shared_ptr<fl::MovieClip> _contentMC, _typeMC, _rankMC, _bgMC, _prizeMC;
  std::shared_ptr<fl::TextField> _prizeValue;
};

class WorldBossRankView : public VFlashLayer {
  KESTROVE_CLASS(WorldBossRankView, VFlashLayer, "kestrove.boss")
 public:
  static constexpr double CARD_SCALE = 0.7435897435897436;
  explicit WorldBossRankView(std::shared_ptr<fl::MovieClip> content);

  // Lists the rows (the first-place bands removed) and shows the award card when awardCardId is given.
  virtual void refreshWithData(const rt::Value& data, const rt::Value& awardCardId);
  const std::shared_ptr<CReuseScrollGrid>& list() const { return _list; }
  const std::shared_ptr<CardView>& cardView() const { return _cardView; }
  const std::shared_ptr<fl::MovieClip>& content() const { return _contentMovieClip; }

 protected:
  void onInitialize() override;

 private:
  void _initView();
  void _onClose(rt::Event&);
  void _onCard(rt::Event&);
  std::shared_ptr<fl::MovieClip> _contentMovieClip;
  std::shared_ptr<CReuseScrollGrid> _list;
  std::shared_ptr<Card> _cardInfo;
  std::shared_ptr<CardView> _cardView;
  bool _built = false, _cardHooked = false;
};

class CModuleWorldBossRank : public CModuleBase {
  KESTROVE_CLASS(CModuleWorldBossRank, CModuleBase, "kestrove.boss")
 public:
  static constexpr const char* SYMBOL = "vux.game.ui.boss.rankView";
  static constexpr const char* LIBRARY = "boss.swf";
  static constexpr const char* TABLE = "bossAward";
  CModuleWorldBossRank() : CModuleBase("CModuleWorldBossRank") {}
  const std::shared_ptr<WorldBossRankView>& view() const { return _view; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  std::shared_ptr<WorldBossRankView> _view;
  rt::Value _params;
};
