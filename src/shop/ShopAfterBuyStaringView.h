// The shop's after-buy strip on the GPU layer: the cards of the last opening as a horizontal strip of
// card faces over the picture "shopbg.png", the rarest first (within a rarity the higher card type id
// first). The shop's screen, drawn above, hides its own background on the after-buy page so the strip
// shows through. A tap on a face opens the card's detail screen, unless the strip is being dragged.
#pragma once

#include <memory>

#include "gpu/Event.h"
#include "ui/VUXListItem.h"
#include "ui/VUXNode.h"

class GpuCardFace;
class VUXList;
class VUXTextureImage;
namespace tqv {
class Button;
}

// One face of the strip, at 0.72 of its size, under a transparent button of the same size.
class ShopAfterBuyStaringItem : public VUXListItem {
 public:
  static constexpr double FACE_SCALE = 0.72;
  ShopAfterBuyStaringItem();
  ~ShopAfterBuyStaringItem() override;
  void refreshData() override;
  const std::shared_ptr<GpuCardFace>& cardView() const { return _cardView; }
  const std::shared_ptr<tqv::Button>& button() const { return _button; }

 private:
  void onClicked(gpu::Event&);

  std::shared_ptr<GpuCardFace> _cardView;
  std::shared_ptr<tqv::Button> _button;
  gpu::EventListener _onClick;
};

class ShopAfterBuyStaringView : public VUXNode {
  KESTROVE_CLASS(ShopAfterBuyStaringView, VUXNode, "kestrove.shop")
 public:
  static constexpr const char* BACKGROUND = "shopbg.png";

  ShopAfterBuyStaringView() : VUXNode("ShopAfterBuyStaringView") {}

  // Sorts the cards (an array of cards) in place, then shows them.
  virtual void card(const rt::Value& cards);
  void RefreshListViewWithData(const rt::Value& data, bool refreshAll = true, bool withResort = true);
  // The strip's order: below 0 when a goes first.
  static int sortOnRarity(const rt::Value& a, const rt::Value& b);
  void show() { setVisible(true); }
  void hide() { setVisible(false); }
  void dispose() override;

  // The cards shown (the array given last).
  const rt::Value& cards() const { return _cards; }
  const std::shared_ptr<VUXList>& list() const { return _list; }
  const std::shared_ptr<VUXTextureImage>& background() const { return _bgImg; }

 protected:
  void initialize() override;

 private:
  void initUI();

  std::shared_ptr<VUXList> _list;
  std::shared_ptr<VUXTextureImage> _bgImg;
  rt::Value _cards = rt::Value::array();
};
