// The reward screen of a finished arena run (GPU, the sprite "spr_main" of the art "arena_reward") over
// a still picture of the lobby: the packs of the run's reward row, then their cards one at a time in the
// card detail screen (with a skip), the shop's summary of them, a share of the last rare card, and the
// special package turned over in 3D with a reward box of its contents.
//
// The row is the first of "arenaM" (`type` 0) or "arenaE" (else) whose `win` is strictly the run's win
// count as text ("0" for a falsy `win`); without one, the row for the most wins below the count (the
// tables hold the rows the rules pop-up shows, each from its win count on). No row at or below the count, or a `prize1` that is not "p1"/"p2" with a count
// of at least 1, leaves only the close button (logged). The reward ("main.arenaHandler.queryReward") is
// asked once it is needed and kept; the card-capacity check is held while cards arrive, and let go after
// the summary, when the request fails, or when the screen goes any other way. Closing the screen with a
// reward whose packs were never opened shows its dealt cards in the shop's summary. With more than two packs and a package, every pack fades on
// opening and the last one carries on to the cards.
//
// Replies, clip ends, tweens and textures after disposal do nothing; disposal releases one reference to
// the art library.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "gpu/Event.h"
#include "rt/Value.h"
#include "ui/VUXSprite.h"

class Card;
class DynamicTextureAtlas;
class SwfButton;
class SwfMovieClip;
class SwfSprite;
class VUX3DImage;
class VUXImageLoader;
class VUXTextureImage;
namespace gpu {
class Tween;
}
namespace tqv {
class Button;
}

class ArenaRewardView : public VUXSprite {
 public:
  static constexpr const char* LIBRARY = "arena_reward";
  static constexpr const char* MODULE = "CModuleArenaReward";
  static constexpr const char* REWARD_ROUTE = "main.arenaHandler.queryReward";
  static constexpr const char* CARD_SHOW_EXIT = "vuxt.game.module.cardShow.exit";
  static constexpr const char* SKIP = "skip_show";
  static constexpr double kPackScale = 0.689, kSinglePackScale = 0.8954248366013072,
                          kAwardScaleX = 0.7098445595854922, kAwardScaleY = 0.6459412780656304;

  // The reward row of an arena record, or null (logged) when the table has none.
  static rt::Value rewardRow(const rt::Value& info);
  // The award card of a package: the last of its keys "coin", "diamond", "fragment" ("key:amount") and
  // "ticket" ("ldticket:amount"); empty when it has none.
  static std::string awardCardId(const rt::Value& sp);

  // Builds the screen at once; the art library must be loaded (missing parts are logged and left out).
  static std::shared_ptr<ArenaRewardView> create(std::shared_ptr<VUXTextureImage> screenImage,
                                                 rt::Value info);
  ArenaRewardView(std::shared_ptr<VUXTextureImage> screenImage, rt::Value info);
  ~ArenaRewardView() override;

  void dispose() override;
  // The card detail screen's skip: the remaining cards are taken unseen.
  void onSkip();
  // Closes the screen: a tap plays the close sound and leaves; the shop's call leaves only without a
  // package.
  void _onCloseBtnClick(gpu::Event* event = nullptr);

  // For tests and the owner.
  bool hasSpPackage() const { return _hasSpPackage; }
  unsigned packNum() const { return _packNum; }
  const rt::Value& row() const { return _row; }
  const rt::Value& rewardData() const { return _rewardData; }
  const std::shared_ptr<Card>& shareCardInfo() const { return _shareCardInfo; }
  const std::shared_ptr<SwfSprite>& main() const { return _mainSprite; }
  const std::shared_ptr<SwfMovieClip>& cardMC() const { return _cardMC; }
  const std::shared_ptr<SwfMovieClip>& openBtnMC2() const { return _openBtnMC2; }
  const std::shared_ptr<SwfMovieClip>& shineMC() const { return _shineMC; }
  const std::shared_ptr<SwfMovieClip>& shineMC2() const { return _shineMC2; }
  const std::shared_ptr<SwfButton>& openBtn() const { return _openBtn; }
  const std::shared_ptr<SwfButton>& openBtn2() const { return _openBtn2; }
  const std::shared_ptr<tqv::Button>& clickLayer() const { return _clickLayer; }
  const std::shared_ptr<tqv::Button>& clickLayerSp() const { return _clickLayerSp; }
  const std::shared_ptr<VUX3DImage>& backFace() const { return _backFace; }
  const std::shared_ptr<VUX3DImage>& frontFace() const { return _frontFace; }

 private:
  template <class F>
  std::function<void()> guarded(F f);
  void _initView();
  bool readRow();
  bool preparePack(int index, const std::string& picture, double scale);
  void _playToFrameThenPlayNext(int index, int frame);
  void packsIn();
  void openBtnIn();
  void openBtn2In();
  void addPurpleShine();
  void _onOpenBtnClick();
  void _playOpenPackageAnimation(std::function<void()> cb);
  void _removeTween(const std::shared_ptr<gpu::Tween>& tween, const std::function<void()>& cb);
  void _queryReward(std::function<void(const rt::Value&)> cb);
  void _doCardShow();
  // The reward's cards (the first 64 of its cardlist), logged when the list is no list or too long.
  rt::Value _dealtCards() const;
  void showCard(const rt::Value& id);
  void _showNextCard();
  void _showWeiboByDemand();
  // Lets the capacity check go when this screen holds it.
  void _releaseBlock();
  void _shareWeibo();
  void _onOpenSpBtnClick();
  void _openSpPackage();
  void flip(const std::shared_ptr<gpu::Texture>& face);
  void onClose(gpu::Event& e) { _onCloseBtnClick(&e); }
  void onOpen(gpu::Event&) { _onOpenBtnClick(); }
  void onOpenSp(gpu::Event&) { _onOpenSpBtnClick(); }
  void onCardShowExit(gpu::Event&) { _showNextCard(); }
  void onSkipEvent(gpu::Event&) { onSkip(); }

  std::shared_ptr<SwfSprite> _mainSprite;
  std::shared_ptr<VUXTextureImage> _screenImage;
  rt::Value _userArenaInfo, _row, _rewardData, _rewardDataex;
  std::shared_ptr<SwfButton> _closeBtn, _openBtn, _openBtn2;
  std::shared_ptr<SwfMovieClip> _openBtnMC, _openBtnMC2, _mcX, _cardMC, _spCardSpr, _shineMC, _shineMC2;
  std::shared_ptr<VUXImageLoader> _imgLoader;
  std::shared_ptr<Card> _shareCardInfo;
  bool _hasSpPackage = false, _skip = false, _sequence = false, _disposed = false, _listeningSkip = false;
  bool _blocking = false;   // this screen holds the capacity check
  bool _cardsDealt = false;  // the reward's cards went through the card sequence
  std::vector<std::shared_ptr<gpu::Tween>> _openTweens;
  std::shared_ptr<tqv::Button> _clickLayer, _clickLayerSp;
  unsigned _packNum = 0;
  std::deque<rt::Value> _pending;
  std::shared_ptr<DynamicTextureAtlas> _backAtlas;
  std::shared_ptr<VUX3DImage> _backFace, _frontFace;

  gpu::EventListener _onClose = gpu::EventListener::bind(this, &ArenaRewardView::onClose);
  gpu::EventListener _onOpen = gpu::EventListener::bind(this, &ArenaRewardView::onOpen);
  gpu::EventListener _onOpenSp = gpu::EventListener::bind(this, &ArenaRewardView::onOpenSp);
  // The bus outlives the view: its two listeners hold it weakly (made in create()).
  gpu::EventListener _onCardShowExit, _onSkip;
};
