// The VIP level overview: every privilege with its value at levels 1 to 3 ("game.vip.brief" of
// "vip.swf" with an 812 x 430 list of "game.vip.briefitem" rows), no claims. Its close button removes
// the panel, then calls the opener's callback.
#pragma once

#include <functional>
#include <memory>

#include "shop/VipItemRenderer.h"
#include "ui/VFlashLayer.h"

class CReuseScrollGrid;

class VipBriefItemRenderer : public CListItemRender {
  KESTROVE_CLASS(VipBriefItemRenderer, CListItemRender, "kestrove.shop")
 public:
  static constexpr const char* SYMBOL = "game.vip.briefitem";
  void refreshData() override;
  const std::shared_ptr<fl::MovieClip>& itemMC() const { return _itemMC; }

 protected:
  void onInitialize() override;
  virtual void _init();

 private:
  std::shared_ptr<fl::MovieClip> _itemMC;
  std::shared_ptr<fl::TextField> _itemNameTF;
  VipItemRenderer::Cells _values;
};

class VipBriefView : public VFlashLayer {
  KESTROVE_CLASS(VipBriefView, VFlashLayer, "kestrove.shop")
 public:
  static constexpr const char* SYMBOL = "game.vip.brief";
  explicit VipBriefView(rt::Value cardlist, std::function<void()> cb = nullptr);

  void dispose() override;
  const std::shared_ptr<fl::MovieClip>& content() const { return _content; }
  const std::shared_ptr<CReuseScrollGrid>& list() const { return _list; }

 protected:
  void onInitialize() override;
  virtual void _initView();
  virtual void _onCloseBtnCLick(rt::Event& e);

 private:
  rt::Value _cardlist;
  std::function<void()> _callbackFunc;
  std::shared_ptr<fl::MovieClip> _content;
  std::shared_ptr<CReuseScrollGrid> _list;
};
