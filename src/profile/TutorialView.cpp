/*
 * Turns the language table's tutorial texts into a scrolling list and opens a page for a tapped
 * row. TutorialView builds the grid, reads the entries and hands them over as title/text objects;
 * a TutorialRenderer shows the title of the object it holds and passes both texts to a new
 * TutorialDetailsView. The page keeps its own strings, so it needs nothing from the list once
 * made. The three classes get their art through tutorialArt and carry on without a clip when it
 * returns null.
 */
#include "profile/TutorialView.h"

#include <cmath>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "profile/ProfileRules.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/CVerticalScroller.h"
#include "ui/VFlashRootNode.h"

namespace {
// Returns null, after logging, when the class is not found or cannot be made as a MovieClip, so
// callers must test the result before looking up children.
std::shared_ptr<fl::MovieClip> tutorialArt(const char* symbol) {
  auto cls = CClass::getClassDirect(symbol, tutorial::LIBRARY);
  auto mc = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!mc) CToolLog::o()->error(std::string("tutorials: no ") + symbol + " in " + tutorial::LIBRARY);
  return mc;
}
}  // namespace

std::vector<tutorial::Entry> tutorial::readEntries() {
  std::vector<Entry> out;
  auto* table = CToolLanguage::o();
  // Numbers must run without a gap: with titles 1, 2 and 4 in the table, the loop stops at 3 and
  // entry 4 is not read.
  for (int n = 1;; ++n) {
    std::string titleKey = "TUTORIAL_TITLE_" + std::to_string(n);
    // A title the table lacks ends the list like an empty one; it is never asked for.
    if (!table->hasLanguageString(titleKey)) break;
    std::string title = table->getLanguageString(titleKey);
    if (title.empty()) break;
    std::string textKey = "TUTORIAL_TEXT_" + std::to_string(n);
    out.push_back({title, table->hasLanguageString(textKey) ? table->getLanguageString(textKey) : std::string()});
  }
  return out;
}

// ---- TutorialView

void TutorialView::onInitialize() {
  _scrollGrid = std::make_shared<CReuseScrollGrid>(800, 542, 2, 1, 800, 115, 0, 5, true);
  addChildTo(_scrollGrid, 0, 95);
  // The factory has to be in place before initReuseItem prepares rows; the data follows at the end
  // of this method.
  _scrollGrid->itemRendererFactory = [] { return std::make_shared<TutorialRenderer>(); };
  _scrollGrid->initReuseItem(5);
  _movieClip = tutorialArt(SYMBOL);
  if (_movieClip) {
    addChild(_movieClip);
    // The grid was added before the clip. Moving bg to index 0 puts it beneath the grid, while the
    // rest of the clip stays above; einstein is re-added last and so is drawn on top.
    if (auto bg = _movieClip->getChild<fl::DisplayObject>("bg")) addChildAt(bg, 0);
    if (auto einstein = _movieClip->getChild<fl::DisplayObject>("einstein")) addChild(einstein);
    std::weak_ptr<TutorialView> me = std::static_pointer_cast<TutorialView>(shared_from_this());
    if (auto close = _movieClip->getChild<fl::DisplayObject>("closeBtn"))
      close->addEventListener("click", rt::EventListener::bindWeak(me, &TutorialView::onCloseButtonClicked), false, 0, true);
  }
  rt::Value items = rt::Value::array();
  for (const auto& e : tutorial::readEntries()) items.push(rt::Value::object({{"title", e.title}, {"text", e.text}}));
  _scrollGrid->dataProvider = items;
  _scrollGrid->reload();
}

void TutorialView::onCloseButtonClicked(rt::Event&) { removeFromParent(true); }

// ---- TutorialRenderer

void TutorialRenderer::onInitialize() {
  _itemMC = tutorialArt(SYMBOL);
  if (_itemMC) {
    addChild(_itemMC);
    _titleField = _itemMC->getChild<fl::TextField>("title");
    if (_titleField) {
      CFontUtils::setEmbeddedFonts(_titleField);
      _titleField->setMouseEnabled(false);
    }
  }
  std::weak_ptr<TutorialRenderer> me = std::static_pointer_cast<TutorialRenderer>(shared_from_this());
  _click = rt::EventListener::bindWeak(me, &TutorialRenderer::_onBarButtonClicked);
  addEventListener("click", _click);
  // Data set before the title field existed has not been shown yet, so the row is filled once
  // here.
  refreshData();
}

void TutorialRenderer::refreshData() {
  if (_titleField) _titleField->setText(_data.isObject() ? profile::textOf(_data.get("title")) : std::string());
}

void TutorialRenderer::_onBarButtonClicked(rt::Event&) {
  if (!_data.isObject()) return;
  auto page = std::make_shared<TutorialDetailsView>(profile::textOf(_data.get("title")), profile::textOf(_data.get("text")));
  VFlashRootNode::o()->normalLayer()->addChild(page);
}

void TutorialRenderer::dispose() {
  // std::exchange empties _click while handing the listener over, so a second dispose skips the
  // removal.
  if (_click) removeEventListener("click", std::exchange(_click, nullptr));
  CListItemRender::dispose();
}

// ---- TutorialDetailsView

TutorialDetailsView::TutorialDetailsView(std::string title, std::string text)
    : VFlashLayer("TutorialDetailsView"), _title(std::move(title)), _text(std::move(text)) {}

void TutorialDetailsView::onInitialize() {
  _movieClip = tutorialArt(SYMBOL);
  if (!_movieClip) return;
  addChild(_movieClip);
  if (auto title = _movieClip->getChild<fl::TextField>("title")) {
    title->setText(_title);
    CFontUtils::setEmbeddedFonts(title);
  }
  auto text = _movieClip->getChild<fl::TextField>("text");
  std::weak_ptr<TutorialDetailsView> me = std::static_pointer_cast<TutorialDetailsView>(shared_from_this());
  if (auto close = _movieClip->getChild<fl::DisplayObject>("closeBtn"))
    close->addEventListener("click", rt::EventListener::bindWeak(me, &TutorialDetailsView::_onCloseBtnClicked), false, 0, true);
  if (!text) return;
  // The box height must be read before auto-size lets the field grow with its text. With a box of
  // 300 and a text that grows to 450, the scroller gets a window 300 high; a text of 300 or less
  // stays where the art placed it.
  double boxHeight = text->height();
  text->setMouseEnabled(false);
  text->setText(_text);
  text->setAutoSize("left");
  CFontUtils::setEmbeddedFonts(text);
  if (text->height() > boxHeight) {
    text->setY(0);
    _scroller = std::make_shared<CVerticalScroller>(text, static_cast<int>(text->width() + 100),
                                                    static_cast<int>(boxHeight), 0, 0);
    addChildTo(_scroller, 10, 120);
  }
}

void TutorialDetailsView::_onCloseBtnClicked(rt::Event&) { removeFromParent(true); }

void TutorialDetailsView::dispose() {
  VFlashLayer::dispose();
  _movieClip = nullptr;
}
