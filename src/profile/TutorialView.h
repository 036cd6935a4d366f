// The tutorial list of the in-game menu and its pages. Entries are the text-table pairs
// "TUTORIAL_TITLE_n" / "TUTORIAL_TEXT_n" from n = 1 until the first missing or empty title; a missing
// text is an empty page. A tap anywhere on a row opens its page on the display root's normal layer,
// which stays when the list closes. A text taller than its box scrolls in a scroller of the box height.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/CListItemRender.h"
#include "ui/VFlashLayer.h"

class CReuseScrollGrid;
class CVerticalScroller;
namespace fl {
class MovieClip;
class TextField;
}  // namespace fl

namespace tutorial {
constexpr const char* LIBRARY = "menu.swf";
struct Entry {
  std::string title, text;
};
// The entries the text table holds, in order.
std::vector<Entry> readEntries();
}  // namespace tutorial

class TutorialRenderer : public CListItemRender {
  KESTROVE_CLASS(TutorialRenderer, CListItemRender, "kestrove.profile")
 public:
  static constexpr const char* SYMBOL = "menu.tutorial.item";
  void refreshData() override;
  void dispose() override;
  const std::shared_ptr<fl::MovieClip>& itemMC() const { return _itemMC; }

 protected:
  void onInitialize() override;
  virtual void _onBarButtonClicked(rt::Event& e);

 private:
  std::shared_ptr<fl::MovieClip> _itemMC;
  std::shared_ptr<fl::TextField> _titleField;
  rt::EventListener _click;
};

class TutorialDetailsView : public VFlashLayer {
  KESTROVE_CLASS(TutorialDetailsView, VFlashLayer, "kestrove.profile")
 public:
  static constexpr const char* SYMBOL = "menu.tutorial.details";
  TutorialDetailsView(std::string title, std::string text);
  void dispose() override;
  const std::shared_ptr<fl::MovieClip>& movieClip() const { return _movieClip; }
  const std::shared_ptr<CVerticalScroller>& scroller() const { return _scroller; }

 protected:
  void onInitialize() override;
  virtual void _onCloseBtnClicked(rt::Event& e);

 private:
  std::shared_ptr<fl::MovieClip> _movieClip;
  std::string _title, _text;
  std::shared_ptr<CVerticalScroller> _scroller;
};

class TutorialView : public VFlashLayer {
  KESTROVE_CLASS(TutorialView, VFlashLayer, "kestrove.profile")
 public:
  static constexpr const char* SYMBOL = "menu.tutorial";
  TutorialView() : VFlashLayer("TutorialView") {}
  const std::shared_ptr<CReuseScrollGrid>& scrollGrid() const { return _scrollGrid; }
  const std::shared_ptr<fl::MovieClip>& movieClip() const { return _movieClip; }

 protected:
  void onInitialize() override;
  virtual void onCloseButtonClicked(rt::Event& e);

 private:
  std::shared_ptr<fl::MovieClip> _movieClip;
  std::shared_ptr<CReuseScrollGrid> _scrollGrid;
};
