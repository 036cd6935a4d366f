// The pop-up pick list "CModuleScrollSelector": a centred column of text rows over the running
// display-list scene (its above layer) that marks the chosen row and hands the tapped row's item back.
//
// Entering with {"data": items, "callback": f} (either key may be left out: the previous entry's value
// stays) loads the art ("card.scroll.selectView" of "card_selector.swf") and shows the pop-up. Items
// are records with "text" and "isSelected"; the list sets each one's "onSelect". A tap on a row marks
// every row of that text (unmarking the rest), calls the callback once with the caller's own item and
// leaves the module on the next turn; a tap on the background leaves without a call. Row texts are
// shown as plain text, never as HTML.
//
// An entry while a pop-up shows takes that pop-up down first (the newest entry wins), and art that
// arrives after its entry was left or replaced builds nothing.
#pragma once

#include <functional>
#include <memory>

#include "fl/Display.h"
#include "kernel/CModuleBase.h"
#include "rt/Loop.h"
#include "rt/Value.h"
#include "ui/CListItemRender.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/VFlashLayer.h"

// One row: the "scrollselector.item" art with its text and its mark.
class ScrollSelectUnit : public CListItemRender {
  KESTROVE_CLASS(ScrollSelectUnit, CListItemRender, "vuxt.game.ui.scrollSelector")
 public:
  static constexpr uint32_t SELECTED_COLOR = 0xF6AB09;
  static constexpr uint32_t NORMAL_COLOR = 0xFFFFFF;

  void refreshData() override;
  void destroy() override;

  std::shared_ptr<fl::TextField> _textComp;
  std::shared_ptr<fl::MovieClip> _contentMC;
  std::shared_ptr<fl::TextField> _text;
  std::shared_ptr<fl::MovieClip> _comboBox;

 protected:
  void onInitialize() override;

 private:
  void _onSelectHandler(rt::Event& e);
};

// The scrolling list of rows.
class ScrollSelectList : public VFlashNode {
 public:
  ScrollSelectList(rt::Value textArray, rt::Value cb, std::shared_ptr<fl::MovieClip> externalContainer = nullptr,
                   rt::Value extMouseUp = nullptr);

  const std::shared_ptr<CReuseScrollGrid>& scrollBox() const { return _scrollBox; }
  void setScrollBox(std::shared_ptr<CReuseScrollGrid> b) { _scrollBox = std::move(b); }
  void _onSelectHandler(const rt::Value& item);
  void refreshView(const rt::Value& items);
  void dispose() override;

  // The list's height for n rows: 60 a row below 8 rows, else seven and a half rows.
  static int listHeight(int rows) { return rows < 8 ? rows * 60 : 450; }
  static constexpr int WIDTH = 591;
  static constexpr int ROW_HEIGHT = 60;

 protected:
  void onInitialize() override { _init(); }
  void _init();

 private:
  std::shared_ptr<CReuseScrollGrid> _scrollBox;
  rt::Value _textArray;
  std::shared_ptr<fl::MovieClip> _externalContainer;
  rt::Value _externalMouseUpFunc;
  rt::Value _cb;
  rt::TimerHandle _exitTimer;
};

// The pop-up layer: the background that closes it, the list and its two borders.
class ScrollSelectView : public VFlashLayer {
 public:
  ScrollSelectView(std::shared_ptr<fl::MovieClip> mc, rt::Value data, rt::Value cb);

  const std::shared_ptr<ScrollSelectList>& list() const { return _textlist; }
  void dispose() override;

  std::shared_ptr<fl::MovieClip> _contentMC;
  rt::Value _data;
  std::shared_ptr<fl::MovieClip> _selector;
  std::shared_ptr<ScrollSelectList> _textlist;
  std::shared_ptr<fl::MovieClip> _topborder, _bottomborder;
  std::shared_ptr<fl::InteractiveObject> _backgroud;
  rt::Value _cb;

 protected:
  void onInitialize() override { _initView(); }
  void _initView();

 private:
  void _onCloseHandler(rt::Event& e);
};

class CModuleScrollSelector : public CModuleBase {
  KESTROVE_CLASS(CModuleScrollSelector, CModuleBase, "kestrove.ui")
 public:
  CModuleScrollSelector() : CModuleBase("CModuleScrollSelector") {}

  const std::shared_ptr<ScrollSelectView>& view() const { return _view; }

  std::shared_ptr<fl::MovieClip> _mc;
  std::shared_ptr<ScrollSelectView> _view;
  rt::Value _dataArr = nullptr;
  rt::Value _cb = nullptr;

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  void onArt(const rt::ValueList& args);
  void removeView();
};
