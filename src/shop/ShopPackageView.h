// The shop's package page: a horizontally scrolling grid of package cells over the art's
// "listContainer", and the opening sequence. A cell announces a purchase on the page's own event
// (OPEN_EVENT + the shop's name); the page asks its shop to open the package, then shows the new cards
// one by one on the card detail screen (with its skip button), offers the first rare card of the
// opening for sharing, and at the end hands all new cards to the main view's after-buy page.
//
// The detail screen's exit is one event for the whole game: while the second shop is entered, the main
// shop's page lets it pass. Every exit outside an opening ends the last opening again (the after-buy
// page shows the same cards), as a card opened from the after-buy strip comes back to it.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "gpu/Event.h"
#include "rt/Loop.h"
#include "ui/VFlashNode.h"

namespace fl {
class MovieClip;
}
class Card;
class CardShowView;
class CModuleShop;
class CReuseScrollGrid;

class ShopPackageView : public VFlashNode {
  KESTROVE_CLASS(ShopPackageView, VFlashNode, "kestrove.shop")
 public:
  static constexpr const char* CARD_SHOW = "CModuleCardShow";
  static constexpr const char* CARD_SHOW_EXIT = "vuxt.game.module.cardShow.exit";
  static constexpr const char* SKIP = "skip_show";
  static constexpr const char* SHARE = "CModuleShareWeibo";
  // The most cards one opening shows; a longer reply is cut (logged).
  static constexpr size_t MAX_CARDS = 100;
  static constexpr double SKIPPED_SHARE_DELAY = 1000;

  ShopPackageView(std::shared_ptr<fl::MovieClip> ui, const std::string& moduleName);

  std::string open_package;

  void setSellData(const rt::Value& data);
  rt::Value getSellData() const { return _data; }
  void reload();
  void show() { setVisible(true); }
  void hide() { setVisible(false); }
  void againOpen();
  void addGuideGusture();
  void onOpenPackage(const rt::Value& reply);
  void showNextCard();

  const std::shared_ptr<CReuseScrollGrid>& packageList() const { return _packageList; }
  // The cards of the current (or last) opening.
  const rt::Value& showCardInfo() const { return _showCardInfo; }
  // The detail view kept for the share offer's snapshot, until the offer is made.
  const std::shared_ptr<CardShowView>& shareView() const { return _shareView; }

 protected:
  void onInitialize() override;
  void onDispose() override;

 private:
  void toOpenPackage(gpu::Event& e);
  void onCardShowExit(gpu::Event&) { showNextCard(); }
  void onSkip(gpu::Event&);
  void showCard();
  void offerShare();
  std::shared_ptr<CModuleShop> controller() const;
  std::string mainViewEvent(bool end) const;

  std::shared_ptr<fl::MovieClip> _ui, _listContainer;
  std::shared_ptr<CReuseScrollGrid> _packageList;
  rt::Value _data = rt::Value::array();
  std::string _moduleName;
  std::weak_ptr<CModuleShop> _controller;
  rt::Value _prePackData;
  bool _opened = false;
  std::deque<std::shared_ptr<Card>> _tmpshowCardInfo;
  rt::Value _showCardInfo = rt::Value::array();
  std::shared_ptr<Card> _prevCardInfo;
  bool _hasShared = false;
  bool _skip = false;
  double _timeout = 0;
  std::shared_ptr<CardShowView> _shareView;
  rt::TimerHandle _shareTimer, _nextCard;
  gpu::EventListener _onOpen, _onExit, _onSkip;
};
