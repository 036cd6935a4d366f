/*
 * Builds a read-only panel that compares the VIP levels row by row. VipRows::briefRows turns the
 * card list into row records, the grid makes a reusable renderer for them, and each renderer hands
 * its cells to VipItemRenderer::drawValues. The opener learns of the close through a one-shot
 * callback.
 */
#include "shop/VipBriefView.h"

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CToolLog.h"
#include "shop/VipRows.h"
#include "ui/CReuseScrollGrid.h"

namespace {
std::shared_ptr<fl::MovieClip> briefSymbol(const char* symbol) {
  auto cls = CClass::getClassDirect(symbol, "vip.swf");
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  // The error is logged here, so callers just test for null: a row then stays empty, and the panel
  // still shows its list without art or close button.
  if (!clip) CToolLog::o()->error(std::string("VipBriefView: no symbol ") + symbol + " in vip.swf");
  return clip;
}
}  // namespace

void VipBriefItemRenderer::onInitialize() {
  CListItemRender::onInitialize();
  _init();
}

void VipBriefItemRenderer::_init() {
  _itemMC = briefSymbol(SYMBOL);
  if (!_itemMC) return;
  addChild(_itemMC);
  _itemNameTF = _itemMC->getChild<fl::TextField>("mName");
  if (_itemNameTF) CFontUtils::setEmbeddedFonts(_itemNameTF);
  for (size_t n = 0; n < _values.size(); ++n) _values[n] = _itemMC->getChild<fl::MovieClip>("value" + std::to_string(n + 1));
}

void VipBriefItemRenderer::refreshData() {
  if (!_itemMC || !data().isObject()) return;
  const rt::Value& row = data();
  if (_itemNameTF) _itemNameTF->setText(row.get("itemName").isNullish() ? std::string() : row.get("itemName").toString());
  VipItemRenderer::drawValues(_values, _itemNameTF, row);
}

VipBriefView::VipBriefView(rt::Value cardlist, std::function<void()> cb)
    : VFlashLayer("VipBriefView"), _cardlist(std::move(cardlist)), _callbackFunc(std::move(cb)) {}

void VipBriefView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

void VipBriefView::dispose() { VFlashLayer::dispose(); }

void VipBriefView::_initView() {
  _content = briefSymbol(SYMBOL);
  if (_content) {
    addChild(_content);
    std::weak_ptr<VipBriefView> me = std::static_pointer_cast<VipBriefView>(shared_from_this());
    if (auto close = _content->getChild<fl::DisplayObject>("closeBtn"))
      close->addEventListener("click", rt::EventListener::bindWeak(me, &VipBriefView::_onCloseBtnCLick), false, 0, true);
  }
  _list = std::make_shared<CReuseScrollGrid>(812, 430, 2, 1, 812, 68, 0, 0, true);
  _list->itemRendererFactory = [] { return std::make_shared<VipBriefItemRenderer>(); };
  _list->initReuseItem(10);
  addChild(_list);
  // The provider must be set before reload, which draws from it.
  _list->dataProvider = VipRows::briefRows(_cardlist);
  _list->setX(58.95);
  _list->setY(185.45);
  _list->reload();
}

void VipBriefView::_onCloseBtnCLick(rt::Event&) {
  // Removal can drop the last owning reference while this handler still runs, so a local one is
  // held until the end.
  auto keep = shared_from_this();
  // Emptying the field first lets the callback run at most once, even if a second click arrives.
  auto callback = std::exchange(_callbackFunc, nullptr);
  removeFromParent(true);
  if (callback) callback();
}
