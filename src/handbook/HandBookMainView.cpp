/*
 * Shows the cards page by page and lets the player turn and filter the pages. The constructor
 * prepares the filter choices, onInitialize() finds the named parts of the art and then attaches
 * the listeners, and show() brings in the first listing. From then on _crtData and _crtPage are
 * the shared state: left() and right() step through the pages, afterFilter() replaces them with
 * what CModuleHandbook returns, and showOnePage() draws the current one. initUI() must run before
 * the listeners are attached or a page is drawn, since both use the parts and cells it collects.
 */
#include "handbook/HandBookMainView.h"

#include <algorithm>
#include <cmath>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "common/OpenScrollSelector.h"
#include "data/CardDataManager.h"
#include "data/HandBookData.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "handbook/CModuleHandbook.h"
#include "handbook/HandbookCard.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"

using Codes = CSelectListItemTypeConsts;

namespace {
std::string text(const std::string& key) { return CToolLanguage::o()->getLanguageString(key); }
}  // namespace

HandBookMainView::HandBookMainView(std::shared_ptr<fl::MovieClip> ui) : VFlashLayer(""), _ui(std::move(ui)) {
  if (_ui) addChild(_ui);
  // The row with value 0 stands for no filter and starts out selected. Each row carries its type,
  // by which afterFilter() tells a rarity choice from a race choice.
  _filterRarityContentArray.push(rt::Value::object(
      {{"type", Codes::SSLIST_FILTER_RARITY}, {"value", 0}, {"text", text("SSLIST_RARITY")}, {"isSelected", true}}));
  for (int r = 1; r <= 5; ++r)
    _filterRarityContentArray.push(rt::Value::object({{"type", Codes::SSLIST_FILTER_RARITY},
                                                      {"value", r},
                                                      {"text", text("SSLIST_RARITY_" + std::to_string(r))},
                                                      {"isSelected", false}}));
  _filterForceContentArray.push(rt::Value::object(
      {{"type", Codes::SSLIST_FILTER_RACE}, {"value", 0}, {"text", text("SSLIST_RACE")}, {"isSelected", true}}));
  _initGroupListContent();
}

void HandBookMainView::_initGroupListContent() {
  rt::Value groups = CardDataManager::getGroupInfo();
  // Without group data the race list keeps just its value 0 row.
  if (!groups.isArray()) return;
  for (const auto& row : groups.items()) {
    if (!row.isObject()) continue;
    // Group 2 gets the text key GROUP_NAME_2, the same key getForceTxtById(2) builds for the
    // button label.
    _filterForceContentArray.push(rt::Value::object({{"type", Codes::SSLIST_FILTER_RACE},
                                                    {"value", row.get("groupid").toInt()},
                                                    {"text", text("GROUP_NAME_" + row.get("groupid").toString())},
                                                    {"isSelected", false}}));
  }
}

// Binds a method through a weak pointer, so the buttons do not keep the view alive.
// shared_from_this() needs an owning shared_ptr, so this cannot be used in the constructor.
template <class M>
rt::EventListener HandBookMainView::bound(M method) {
  std::weak_ptr<HandBookMainView> me = std::static_pointer_cast<HandBookMainView>(shared_from_this());
  return rt::EventListener::bindWeak(me, method);
}

void HandBookMainView::onInitialize() {
  VFlashLayer::onInitialize();
  initUI();
  initListeners();
}

void HandBookMainView::initUI() {
  if (!_ui) {
    CToolLog::o()->error("HandBookMainView: built without its art; nothing shown");
    return;
  }
  // A part that the art lacks stays null, and the code that uses it tests for that.
  _pTxt = _ui->getChild<fl::TextField>("pTxt");
  if (_pTxt) CFontUtils::setEmbeddedFonts(_pTxt);
  _pBar = _ui->getChild<fl::MovieClip>("pBar");
  // Empty until a listing fills it: a screen whose reply failed shows no progress.
  if (_pBar)
    if (auto fill = _pBar->getChild<fl::DisplayObject>("mmc")) fill->setScaleX(0);
  auto cls = CClass::getClassDirect(FILTER_BAR, "handbook.swf");
  _filterBar = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (_filterBar) {
    _filterBar->setX(540);
    _filterBar->setY(87);
    _filterBar->setVisible(false);
    _ui->addChild(_filterBar);
    _filterByRarityBtn = _filterBar->getChild<fl::SimpleButton>("filterRarityBtn");
    _filterByRarityBtnTxt = _filterBar->getChild<fl::TextField>("filterRarityBtnText");
    _filterByForceBtn = _filterBar->getChild<fl::SimpleButton>("filterRaceBtn");
    _filterByForceBtnTxt = _filterBar->getChild<fl::TextField>("filterRaceBtnText");
    for (const auto& label : {_filterByRarityBtnTxt, _filterByForceBtnTxt})
      if (label) {
        CFontUtils::setEmbeddedFonts(label);
        // The label ignores the mouse, so it does not take taps meant for the filter buttons.
        label->setMouseEnabled(false);
      }
  } else {
    CToolLog::o()->warn("HandBookMainView: no filter bar in handbook.swf; no filters");
  }
  _closeBtn = _ui->getChild<fl::SimpleButton>("closeBtn");
  _filterBtn = _ui->getChild<fl::SimpleButton>("filterBtn");
  // Emptied first, so that running initUI() again would not append a second set of cells.
  _cardMCArray.clear();
  for (int i = 1; i <= kCells; ++i) {
    auto clip = _ui->getChild<fl::MovieClip>("card" + std::to_string(i));
    if (clip) clip->setVisible(false);
    // A missing clip still takes a null slot, which keeps _cardMCArray[j] in step with the clip
    // named "card" + (j + 1).
    _cardMCArray.push_back(clip ? HandbookCard::create(clip) : nullptr);
  }
  _leftBtn = _ui->getChild<fl::SimpleButton>("preBtn");
  _rightBtn = _ui->getChild<fl::SimpleButton>("nextBtn");
}

void HandBookMainView::initListeners() {
  if (_closeBtn) _closeBtn->addEventListener("click", bound(&HandBookMainView::onClose));
  if (_filterBtn) _filterBtn->addEventListener("click", bound(&HandBookMainView::onFilter));
  if (_filterByForceBtn) _filterByForceBtn->addEventListener("click", bound(&HandBookMainView::onFilterForceBtnClick));
  if (_filterByRarityBtn)
    _filterByRarityBtn->addEventListener("click", bound(&HandBookMainView::onFilterRarityBtnClick));
  if (_leftBtn) _leftBtn->addEventListener("click", bound(&HandBookMainView::left));
  if (_rightBtn) _rightBtn->addEventListener("click", bound(&HandBookMainView::right));
  // Clicks on the children bubble up to the view, so this one listener hides the bar for taps
  // anywhere on the screen unless a handler stops the event.
  addEventListener("click", bound(&HandBookMainView::hideFilter));
}

void HandBookMainView::show(const rt::Value& data) {
  int32_t owned = HandBookData::gettedCardInHandBook(), total = HandBookData::totalCardInHandBook();
  if (_pTxt) CFontUtils::setEmbeddedFonts(_pTxt, rt::Value(std::to_string(owned) + "/" + std::to_string(total)));
  // With 57 of 120 cards the bar is 190 * 57 / 120 = 90.25 wide. The clamp holds it to 190 if
  // owned exceeds total, and a total of 0 gives width 0 instead of a division by zero.
  if (_pBar)
    if (auto fill = _pBar->getChild<fl::DisplayObject>("mmc"))
      fill->setWidth(total > 0 ? kBarWidth * std::clamp(owned, 0, total) / total : 0);
  _crtPage = 0;
  // Anything but an array becomes an empty one, for which showOnePage() hides all cells.
  _crtData = data.isArray() ? data : rt::Value::array();
  showOnePage(0);
}

// Draws one page without touching _crtPage, which the callers set. A page out of range leaves the
// screen as it is, but an empty listing hides every cell.
void HandBookMainView::showOnePage(int page) {
  if (page < 0 || !_ui) return;
  if (_crtData.empty()) {
    for (int i = 1; i <= kCells; ++i)
      if (auto clip = _ui->getChild<fl::DisplayObject>("card" + std::to_string(i))) clip->setVisible(false);
    return;
  }
  if (static_cast<size_t>(page) >= _crtData.size()) return;
  // All cells are hidden before the page is filled, so a last page of 5 rows does not leave cards
  // 6 to 12 of the page before it on show.
  for (int i = 1; i <= kCells; ++i)
    if (auto clip = _ui->getChild<fl::DisplayObject>("card" + std::to_string(i))) clip->setVisible(false);
  rt::Value rows = _crtData[page];
  if (!rows.isArray()) return;
  // Rows beyond the number of cells are ignored.
  for (size_t j = 0; j < rows.size() && j < _cardMCArray.size(); ++j) {
    if (!_cardMCArray[j]) continue;
    _cardMCArray[j]->refresh(rows[j]);
    if (auto clip = _ui->getChild<fl::DisplayObject>("card" + std::to_string(j + 1))) clip->setVisible(true);
  }
}

void HandBookMainView::left(rt::Event&) {
  if (_crtPage - 1 >= 0) showOnePage(--_crtPage);
}

void HandBookMainView::right(rt::Event&) {
  // With 3 pages the last index is 2, and 2 + 1 < 3 fails, so the page stays. An empty listing
  // stops here as well.
  if (static_cast<size_t>(_crtPage + 1) < _crtData.size()) showOnePage(++_crtPage);
}

void HandBookMainView::openSelector(const rt::Value& choices) {
  openScrollSelector(choices, std::static_pointer_cast<HandBookMainView>(shared_from_this()), &HandBookMainView::afterFilter);
}

void HandBookMainView::onFilterForceBtnClick(rt::Event&) { openSelector(_filterForceContentArray); }
void HandBookMainView::onFilterRarityBtnClick(rt::Event&) { openSelector(_filterRarityContentArray); }

void HandBookMainView::afterFilter(const rt::Value& choice) {
  if (_filterBar) _filterBar->setVisible(false);
  // A result that is not an object closes the bar but leaves the filters and the page alone.
  if (!choice.isObject()) return;
  int32_t type = choice.get("type").toInt();
  // Only the filter named by the type changes and the other keeps its value, so the two combine:
  // race 2 and then rarity 4 asks for getHandbook(4, 2).
  if (type == Codes::SSLIST_FILTER_RACE)
    _forceFliter = choice.get("value").toInt();
  else if (type == Codes::SSLIST_FILTER_RARITY)
    _rarityFliter = choice.get("value").toInt();
  if (_filterByRarityBtnTxt) CFontUtils::setEmbeddedFonts(_filterByRarityBtnTxt, rt::Value(getRarityTxtById(_rarityFliter)));
  if (_filterByForceBtnTxt) CFontUtils::setEmbeddedFonts(_filterByForceBtnTxt, rt::Value(getForceTxtById(_forceFliter)));
  // The new listing may have fewer pages than the old one, so paging starts again from the first.
  _crtPage = 0;
  auto module = std::dynamic_pointer_cast<CModuleHandbook>(
      CEngine::sharedEngine()->moduleManager()->getModule("CModuleHandbook"));
  _crtData = module ? module->getHandbook(_rarityFliter, _forceFliter) : rt::Value::array();
  if (!_crtData.isArray()) _crtData = rt::Value::array();
  showOnePage(0);
}

// Builds the same keys as the choice rows, so the button shows the text of the row that was
// picked.
std::string HandBookMainView::getRarityTxtById(int32_t id) const {
  return text(id == 0 ? std::string("SSLIST_RARITY") : "SSLIST_RARITY_" + std::to_string(id));
}

std::string HandBookMainView::getForceTxtById(int32_t id) const {
  return text(id == 0 ? std::string("SSLIST_RACE") : "GROUP_NAME_" + std::to_string(id));
}

void HandBookMainView::onClose(rt::Event&) { CEngine::exitModule("CModuleHandbook"); }

void HandBookMainView::hideFilter(rt::Event&) {
  if (_filterBar) _filterBar->setVisible(false);
}

void HandBookMainView::onFilter(rt::Event& e) {
  // Without this the click would bubble on to hideFilter() and close the bar that the next line
  // has just opened.
  e.stopPropagation();
  if (_filterBar) _filterBar->setVisible(!_filterBar->visible());
}

void HandBookMainView::addButtonSound(const std::shared_ptr<fl::DisplayObject>& displayObject) {
  // The view has a click listener of its own that covers the whole screen, so it is left out here
  // and only other objects are passed on for a button sound.
  if (displayObject.get() == this) return;
  VFlashLayer::addButtonSound(displayObject);
}

void HandBookMainView::onDispose() {
  if (_closeBtn) _closeBtn->removeEventListener("click", bound(&HandBookMainView::onClose));
  if (_filterBtn) _filterBtn->removeEventListener("click", bound(&HandBookMainView::onFilter));
  if (_filterByForceBtn)
    _filterByForceBtn->removeEventListener("click", bound(&HandBookMainView::onFilterForceBtnClick));
  if (_filterByRarityBtn)
    _filterByRarityBtn->removeEventListener("click", bound(&HandBookMainView::onFilterRarityBtnClick));
}
