/*
 * Shows a set of cards as a horizontal list of tappable faces over a background picture. Cards
 * come in through card(), which sorts them and passes them to RefreshListViewWithData; that keeps
 * them in _cards and feeds the list's data provider, from which the item renderers draw. The list
 * is built in initUI and the picture arrives through a callback, so either may still be missing
 * when other methods run.
 */
#include "shop/ShopAfterBuyStaringView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "artlib/Button.h"
#include "artlib/CToolStarlingImage.h"
#include "assets/VFlashImagePreload.h"
#include "data/Card.h"
#include "gpu/Image.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "gpu/DisplayObject.h"
#include "rewards/GpuCardFaces.h"
#include "ui/VUXList.h"

namespace {

// The face's size when it draws nothing (no art library).
constexpr double FACE_WIDTH = 415, FACE_HEIGHT = 600;

// A key of a card, or of a plain record.
rt::Value cardField(const rt::Value& card, const char* key) {
  if (auto c = card.as<Card>()) return c->get(key);
  return card.get(key);
}

double rarityOf(const rt::Value& card) { return cardField(card, "rarity").toNumber(); }

// parseInt of the card id's text: the leading whole number, NaN without one.
double cardIdOf(const rt::Value& card) {
  const std::string text = cardField(card, "cardid").toString();
  const char* begin = text.c_str();
  while (*begin == ' ') ++begin;
  char* end = nullptr;
  const long long n = std::strtoll(begin, &end, 10);
  // end stays at begin when no digit was read, which tells "abc" (NaN) from "0" (0); "12a" gives
  // 12.
  return end == begin ? NAN : static_cast<double>(n);
}

}  // namespace

ShopAfterBuyStaringItem::ShopAfterBuyStaringItem() {
  _cardView = GpuCardFaces::newFace(GpuCardFaces::Kind::Big);
  const auto& face = _cardView->view();
  // Measured before the scale is set, so that FACE_SCALE is applied to the size just once. The
  // fallback size gives 415 * 0.72 = 298.8 by 600 * 0.72 = 432.
  double w = face ? face->width() : 0, h = face ? face->height() : 0;
  if (w <= 0 || h <= 0) {
    w = FACE_WIDTH;
    h = FACE_HEIGHT;
  }
  w *= FACE_SCALE;
  h *= FACE_SCALE;
  if (face) {
    face->setScaleX(FACE_SCALE);
    face->setScaleY(FACE_SCALE);
    addChild(face);
  }
  setItemWidth(w);
  setItemHeight(h);
  // The unseen quad gives the button its area, the same as the item's; the button is added after
  // the face and so lies above it.
  auto skin = std::make_shared<gpu::Quad>(w, h, 0xFFFFFF);
  skin->setAlpha(0);
  _button = std::make_shared<tqv::Button>(skin);
  addChild(_button);
  // The handler captures a raw this, so it must not outlive the item. It is kept in a member
  // because the destructor has to remove the same listener from the button, which others may still
  // hold through button().
  _onClick = [this](gpu::Event& e) { onClicked(e); };
  _button->addEventListener(gpu::Event::TRIGGERED, _onClick);
}

ShopAfterBuyStaringItem::~ShopAfterBuyStaringItem() {
  if (_button) _button->removeEventListener(gpu::Event::TRIGGERED, _onClick);
}

void ShopAfterBuyStaringItem::refreshData() {
  if (_cardView) _cardView->refreshWithData(data().as<Card>());
}

void ShopAfterBuyStaringItem::onClicked(gpu::Event&) {
  auto list = owner();
  if (list && list->isScrolling()) return;
  // A plain record can be sorted and listed, but the detail screen opens just for a real Card.
  if (!data().as<Card>()) return;
  CEngine::enterModule("CModuleCardShow", rt::Value::object({{"card", data()}}));
}

void ShopAfterBuyStaringView::initialize() {
  VUXNode::initialize();
  initUI();
}

void ShopAfterBuyStaringView::initUI() {
  // The picture may come after the view is gone; the weak pointer lets the callback stop then,
  // without keeping the view alive.
  std::weak_ptr<ShopAfterBuyStaringView> me = std::static_pointer_cast<ShopAfterBuyStaringView>(shared_from_this());
  VFlashImagePreload::preload(BACKGROUND, [me](const std::shared_ptr<fl::Bitmap>& bitmap) {
    auto self = me.lock();
    if (!self) return;
    if (!bitmap) {
      CToolLog::o()->warn(std::string("ShopAfterBuyStaringView: no picture ") + BACKGROUND);
      return;
    }
    self->_bgImg = CToolStarlingImage::drawFlashToImage(*bitmap);
    // Index 0 puts the picture beneath the list, even when it arrives after the list was added.
    if (self->_bgImg) self->addChildAt(self->_bgImg, 0);
  });
  ctl::ListLayout layout;
  layout.direction = ctl::ListLayout::Direction::Horizontal;
  layout.verticalAlign = "justify";
  layout.gap = 20;
  layout.paddingTop = layout.paddingRight = layout.paddingBottom = layout.paddingLeft = 15;
  _list = std::make_shared<VUXList>();
  _list->setLayout(layout);
  _list->setHorizontalScrollPolicy(ctl::ScrollPolicy::AUTO);
  _list->setVerticalScrollPolicy(ctl::ScrollPolicy::OFF);
  _list->setSize(960, 460);
  _list->setX(5);
  _list->setY(20);
  _list->setItemRendererFactory([] { return std::make_shared<ShopAfterBuyStaringItem>(); });
  _list->setDataProvider(std::make_shared<ctl::ListCollection>(_cards));
  addChild(_list);
}

// Rarity decides first: 5 against 3 gives -1, so a goes first. With equal rarities the ids decide:
// 120 against 87 gives -1 as well. 0 leaves the two in their given order, as card() uses a stable
// sort.
int ShopAfterBuyStaringView::sortOnRarity(const rt::Value& a, const rt::Value& b) {
  const double ra = rarityOf(a), rb = rarityOf(b);
  if (rb < ra) return -1;
  if (ra != rb && ra < rb) return 1;
  const double ia = cardIdOf(a), ib = cardIdOf(b);
  // An id that is no number goes after the numbered ones, so that the order stays one order.
  if (std::isnan(ia) || std::isnan(ib)) return std::isnan(ia) == std::isnan(ib) ? 0 : std::isnan(ia) ? 1 : -1;
  if (ib < ia) return -1;
  if (ia < ib) return 1;
  return 0;
}

void ShopAfterBuyStaringView::card(const rt::Value& cards) {
  if (!cards.isArray()) {
    RefreshListViewWithData(rt::Value::array());
    return;
  }
  // The sort runs on a separate list, which then refills the emptied array; emptying it before
  // this copy would lose the cards.
  rt::ValueList items = cards.items();
  std::stable_sort(items.begin(), items.end(),
                   [](const rt::Value& a, const rt::Value& b) { return sortOnRarity(a, b) < 0; });
  // In place: the caller's array is the one sorted.
  cards.resize(0);
  for (auto& c : items) cards.push(c);
  RefreshListViewWithData(cards, true, true);
}

// The cards are kept even when there is no list yet: initUI builds its data provider from _cards,
// so cards given early still appear. A full refresh with resort replaces the provider; the other
// paths put the new data into the existing one.
void ShopAfterBuyStaringView::RefreshListViewWithData(const rt::Value& data, bool refreshAll, bool withResort) {
  _cards = data;
  if (!_list) return;
  if (refreshAll && withResort) {
    _list->setDataProvider(std::make_shared<ctl::ListCollection>(data));
    _list->refreshAll();
  } else if (refreshAll) {
    if (_list->dataProvider()) _list->dataProvider()->setData(data);
    _list->refreshAll();
  } else if (_list->dataProvider()) {
    _list->dataProvider()->setData(data);
  }
}

void ShopAfterBuyStaringView::dispose() {
  VUXNode::dispose();
  // The picture is absent when its loading failed or has not finished, hence the check before its
  // texture is released.
  if (_bgImg && _bgImg->texture()) _bgImg->texture()->dispose();
}
