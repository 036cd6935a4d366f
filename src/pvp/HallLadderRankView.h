// The ladder ranking: the top list (STATE_TOP) or the player's neighbourhood (STATE_MINE, scrolled to the
// player's own row) in a recycling list of HallLadderRankItem rows. The button of the other mode loads
// that list and switches only on success (a failure shows errmsg and keeps list and mode); the button of
// the mode shown only scrolls. A row with a uid opens that player's profile. Switch answers that arrive
// after the view went are dropped.
#pragma once

#include <memory>

#include "ui/CListItemRender.h"
#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
}
class CReuseScrollGrid;
class HeadImageLoader;

class HallLadderRankItem : public CListItemRender {
  KESTROVE_CLASS(HallLadderRankItem, CListItemRender, "kestrove.pvp")
 public:
  static constexpr const char* SYMBOL = "hall.laddertop.item";
  void refreshData() override;
  const std::shared_ptr<fl::MovieClip>& content() const { return _contentMC; }
  const std::shared_ptr<HeadImageLoader>& head() const { return _headImage; }

 protected:
  void onInitialize() override;
  virtual void _init();
  virtual void _onClickItem(rt::Event& e);

 private:
  std::shared_ptr<fl::MovieClip> _contentMC;
  std::shared_ptr<HeadImageLoader> _headImage;
};

class HallLadderRankView : public VFlashLayer {
  KESTROVE_CLASS(HallLadderRankView, VFlashLayer, "kestrove.pvp")
 public:
  static constexpr int STATE_TOP = 1;
  static constexpr int STATE_MINE = 2;
  static constexpr const char* SYMBOL = "hall.laddertop";
  explicit HallLadderRankView(std::shared_ptr<fl::MovieClip> content);

  void dispose() override;
  virtual void refreshWithData(const rt::Value& data);
  virtual void scrollToMine();
  int currentState() const { return _currentState; }
  void currentState(int v) { _currentState = v; }
  const std::shared_ptr<CReuseScrollGrid>& list() const { return _list; }
  const std::shared_ptr<fl::MovieClip>& content() const { return _contentMovieClip; }

 protected:
  void onInitialize() override;
  virtual void _initView();
  virtual void _onClickClose(rt::Event& e);
  virtual void _onClickMyRank(rt::Event& e);
  virtual void _onClickTopRank(rt::Event& e);
  virtual void _scrollToTop();

 private:
  void load(const char* route, const rt::Value& params, int state);

  std::shared_ptr<fl::MovieClip> _contentMovieClip;
  std::shared_ptr<CReuseScrollGrid> _list;
  int _currentState = STATE_TOP;
  bool _disposed = false;
};
