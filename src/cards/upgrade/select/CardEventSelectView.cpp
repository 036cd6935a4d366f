/*
 * Turns raw card records into a filtered, sorted list and tracks the one card the player has
 * chosen. _initView builds the controls and fills the list for the first time; after that, the
 * selector callbacks rebuild or reorder _dataProvider and hand it to the list view, whose rows
 * report taps through each card's onSelect. _prevSelectedData is the single source for the choice:
 * the preview, the start button and the exit value follow it. A rebuild creates new Card objects,
 * so the choice has to be cleared before one.
 */
#include "select/CardEventSelectView.h"

#include <cmath>
#include <utility>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/CImageUtils.h"
#include "common/MessageBox.h"
#include "common/OpenScrollSelector.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/Sprite.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolArray.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "rewards/CardFaces.h"
#include "rt/Error.h"
#include "upgrade/CardFilterBar.h"
#include "upgrade/CardUpgradeViewStarling.h"
#include "upgrade/WorkshopScreenParts.h"

namespace {

using Codes = CSelectListItemTypeConsts;

std::string selectText(const std::string& key) { return CToolLanguage::o()->getLanguageString(key); }

// The leading-integer read of a value from outside ("20" and 20 alike; anything else 0).
int32_t selectInt(const rt::Value& v) {
  const double n = v.isNumber() ? v.asNumber() : rt::parseInt(v.toString(), 10);
  // The range is tested before the cast because converting a double outside int32_t is undefined
  // in C++. A number 20.7 gives 20, while NaN, infinity and 3000000000 give 0.
  if (!std::isfinite(n) || n > 2147483647.0 || n < -2147483648.0) return 0;
  return static_cast<int32_t>(std::trunc(n));
}

// The sort menu: code, text key, field, option (2 high to low, 0 low to high).
struct SelectSort {
  int32_t type;
  const char* key;
  const char* field;
  int option;
};
// Both the menu entries in _initView and the lookup in _onSortListChanged read this table, so a
// new row appears in the menu and works when picked.
constexpr SelectSort kSelectSorts[] = {
    {Codes::SSLIST_SORT_LEVEL_HL, "SSLIST_SORT_LEVEL_HL", "level", CToolArray::DESCENDING},
    {Codes::SSLIST_SORT_LEVEL_LH, "SSLIST_SORT_LEVEL_LH", "level", 0},
    {Codes::SSLIST_SORT_RARITY_HL, "SSLIST_SORT_RARITY_HL", "rarity", CToolArray::DESCENDING},
    {Codes::SSLIST_SORT_RARITY_LH, "SSLIST_SORT_RARITY_LH", "rarity", 0},
    {Codes::SSLIST_SORT_LEADERSHIP_HL, "SSLIST_SORT_LEADERSHIP_HL", "leadership", CToolArray::DESCENDING},
    {Codes::SSLIST_SORT_LEADERSHIP_LH, "SSLIST_SORT_LEADERSHIP_LH", "leadership", 0},
    {Codes::SSLIST_SORT_POWER_HL, "SSLIST_SORT_POWER_HL", "power", CToolArray::DESCENDING},
    {Codes::SSLIST_SORT_POWER_LH, "SSLIST_SORT_POWER_LH", "power", 0},
};

// The "all" entry (value 0, chosen) in front of the given entries.
rt::Value withAll(int32_t type, const char* allKey, const rt::Value& more) {
  return card_filter_bar::withAll(type, selectText(allKey), more);
}

// The "all" entry, then the entries "<allKey>_1" to "<allKey>_5" of the values 1 to 5.
rt::Value numbered(int32_t type, const char* allKey) {
  return withAll(type, allKey, card_filter_bar::numbered(type, std::string(allKey) + "_"));
}

// The four filter codes form one unbroken range and double as indexes into _prevFilterStatus, so
// this check also guards the writes to that array.
bool isFilterType(int type) {
  return type >= Codes::SSLIST_FILTER_RACE && type <= Codes::SSLIST_FILTER_RARITY;
}

// Whether the card passes one filter at a value (0 passes everything); the race takes either race.
bool passes(const rt::Value& card, int type, double value) {
  if (value == 0) return true;
  switch (type) {
    case Codes::SSLIST_FILTER_RACE:
      return workshop::openField(card, "groupid").toNumber() == value ||
             workshop::openField(card, "groupid2").toNumber() == value;
    case Codes::SSLIST_FILTER_LEVEL:
      return workshop::openField(card, "level").toNumber() == value;
    case Codes::SSLIST_FILTER_ELEMENT:
      return workshop::openField(card, "elementalid").toNumber() == value;
    case Codes::SSLIST_FILTER_RARITY:
      return workshop::openField(card, "rarity").toNumber() == value;
    default:
      return true;
  }
}

}  // namespace

// Makes sure the rest of the class can rely on an array of at most MAX_CARDS records. Null becomes
// an empty list silently, another non-array is logged first, and 2500 records are cut to the first
// 2000.
CardEventSelectView::CardEventSelectView(rt::Value userCardData,
                                         std::shared_ptr<CardUpgradeViewStarling> listView)
    : VFlashLayer("CardEventSelectView"),
      _listView(std::move(listView)),
      _userCardData(std::move(userCardData)) {
  if (!_userCardData.isArray()) {
    if (!_userCardData.isNullish())
      CToolLog::o()->warn("CardEventSelectView: the card list is no array; none listed");
    _userCardData = rt::Value::array();
  }
  if (_userCardData.size() > MAX_CARDS) {
    CToolLog::o()->warn("CardEventSelectView: " + std::to_string(_userCardData.size()) +
                        " cards; the first " + std::to_string(MAX_CARDS) + " are read");
    rt::Value kept = rt::Value::array();
    for (size_t i = 0; i < MAX_CARDS; ++i) kept.push(_userCardData[i]);
    _userCardData = kept;
  }
}

void CardEventSelectView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

// Attaches a listener and remembers it, since onDispose needs the same target, type and listener
// to take it off again. A null target is skipped, so a child the art lacks costs one control and
// not the whole screen.
void CardEventSelectView::_listen(const std::shared_ptr<fl::DisplayObject>& target, const char* type,
                                  rt::EventListener listener) {
  if (!target) return;
  target->addEventListener(type, listener);
  _listeners.push_back({target, type, std::move(listener)});
}

// Builds the screen from back to front, then sets the sort and filter state, and fills the list
// last because the fill reads that state. Art that is missing is logged and, for clips and texts,
// replaced by an empty object, so the later steps need no null checks.
void CardEventSelectView::_initView() {
  std::weak_ptr<CardEventSelectView> weak = std::static_pointer_cast<CardEventSelectView>(shared_from_this());
  // Handlers hold the view weakly because the view keeps its listeners in _listeners; a strong
  // pointer there would form a cycle and the view would never be freed.
  auto onClick = [weak](void (CardEventSelectView::*handler)()) {
    return rt::EventListener([weak, handler](rt::Event&) {
      if (auto self = weak.lock()) (self.get()->*handler)();
    });
  };
  const rt::EventListener stop([](rt::Event& e) { e.stopPropagation(); });
  auto missing = [](const std::string& what) {
    CToolLog::o()->error("CardEventSelectView: the art has no " + what);
  };
  auto create = [&](const char* symbol) -> std::shared_ptr<fl::MovieClip> {
    auto cls = CClass::getClassDirect(symbol, FLASH_LIBRARY);
    auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
    if (clip) return clip;
    missing(symbol);
    return std::make_shared<fl::MovieClip>();
  };
  auto clipOf = [&](const std::shared_ptr<fl::MovieClip>& parent, const char* name) {
    auto c = parent->getChild<fl::MovieClip>(name);
    if (c) return c;
    missing(name);
    return std::make_shared<fl::MovieClip>();
  };
  auto textOf = [&](const std::shared_ptr<fl::MovieClip>& parent, const std::string& name) {
    auto t = parent->getChild<fl::TextField>(name);
    if (t) return t;
    missing(name);
    return std::make_shared<fl::TextField>();
  };
  // Unlike clipOf and textOf, this returns null when the child is missing, which is why _startBtn
  // is tested before each use.
  auto click = [&](const std::shared_ptr<fl::MovieClip>& parent, const char* name,
                   void (CardEventSelectView::*handler)()) {
    auto o = parent->getChild<fl::DisplayObject>(name);
    if (!o) missing(name);
    _listen(o, fl::MouseEvent::CLICK, onClick(handler));
    return o;
  };
  // 1. The first part: close, rules, start.
  _movieClip1 = create(PART1);
  addChild(_movieClip1);
  click(_movieClip1, "closeButton", &CardEventSelectView::_onCloseBtnClick);
  click(_movieClip1, "ruleBtn", &CardEventSelectView::_onRuleBtnClick);
  _startBtn = click(_movieClip1, "startBtn", &CardEventSelectView::_onStartBtnClick);
  // 2. The second part: the "nothing chosen" note, the advice text, the preview's place.
  _movieClip2 = create(PART2);
  addChild(_movieClip2);
  // Two notes with similar names: _nocardView in the second part shows while no card is chosen,
  // and _nocardMC in the first part shows while the list is empty.
  _nocardView = clipOf(_movieClip2, "nocard");
  _nocardView->setVisible(true);
  _advTxt = textOf(_movieClip2, "advText");
  CFontUtils::setEmbeddedFonts(_advTxt);
  _advTxt->setVisible(false);
  _nocardMC = clipOf(_movieClip1, "nocardMC");
  _cardMC = clipOf(_movieClip2, "cardPos");
  // 3. The preview of the chosen card.
  _cardView = CardFaces::newCardView();
  _cardMC->addChild(_cardView);
  _cardView->setVisible(false);
  _cardView->setScaleX(PREVIEW_SCALE);
  _cardView->setScaleY(PREVIEW_SCALE);
  _listen(_cardView, fl::MouseEvent::CLICK, onClick(&CardEventSelectView::_onCardViewClick));
  // 4.-9. The sort and filter entries.
  click(_movieClip1, "sortButton", &CardEventSelectView::_onSortBtnClick);
  // The entry marked as selected, rarity high to low, has to agree with the _prevSortKey set at
  // the end of this method, or the menu would open on an order the list does not have.
  _sortContentArray = rt::Value::array();
  for (const auto& s : kSelectSorts)
    _sortContentArray.push(rt::Value::object({{"type", s.type},
                                              {"text", selectText(s.key)},
                                              {"isSelected", s.type == Codes::SSLIST_SORT_RARITY_HL}}));
  _filterRaceContentArray =
      withAll(Codes::SSLIST_FILTER_RACE, "SSLIST_RACE", CardDataManager::InitGroupListContent());
  _filterAttrContentArray =
      withAll(Codes::SSLIST_FILTER_ELEMENT, "SSLIST_ATTR", CardDataManager::InitElementListContent());
  _filterLevelContentArray = numbered(Codes::SSLIST_FILTER_LEVEL, "SSLIST_LEVEL");
  _filterRarityContentArray = numbered(Codes::SSLIST_FILTER_RARITY, "SSLIST_RARITY");
  // 10. No filter.
  _prevFilterStatus = rt::Value::array({0, 0, 0, 0});
  // 11. The stage-size catcher under the open filter bar.
  _bitMapSprite = card_filter_bar::catcher();
  _listen(_bitMapSprite, fl::MouseEvent::CLICK, onClick(&CardEventSelectView::_onFilterBarBackgroundClicked));
  // Mouse presses end at the catcher, and likewise at the filter bar below, so they do not bubble
  // up to the parents.
  _listen(_bitMapSprite, fl::MouseEvent::MOUSE_DOWN, stop);
  // Added before the filter bar, because later children lie on top: the bar's buttons stay
  // reachable while a click beside them lands on the catcher.
  addChild(_bitMapSprite);
  // 12. The filter bar.
  _filterBar = create(FILTER_BAR);
  _filterBar->setVisible(false);
  addChild(_filterBar);
  _listen(_filterBar, fl::MouseEvent::MOUSE_DOWN, stop);
  click(_movieClip1, "filterButton", &CardEventSelectView::_onFilterButtonClick);
  // 13. Its buttons and labels.
  _filterLevelBtn = click(_filterBar, "filterLevelBtn", &CardEventSelectView::_onFilterLevelBtnClick);
  _filterRaceBtn = click(_filterBar, "filterRaceBtn", &CardEventSelectView::_onFilterRaceBtnClick);
  _filterAttrBtn = click(_filterBar, "filterAttrBtn", &CardEventSelectView::_onFilterAttrBtnClick);
  _filterRarityBtn = click(_filterBar, "filterRarityBtn", &CardEventSelectView::_onFilterRarityBtnClick);
  _filterLevelBtnText = textOf(_filterBar, "filterLevelBtnText");
  _filterRaceBtnText = textOf(_filterBar, "filterRaceBtnText");
  _filterAttrBtnText = textOf(_filterBar, "filterAttrBtnText");
  _filterRarityBtnText = textOf(_filterBar, "filterRarityBtnText");
  for (const auto& t : {_filterLevelBtnText, _filterRaceBtnText, _filterAttrBtnText, _filterRarityBtnText}) {
    CFontUtils::setEmbeddedFonts(t);
    // With the mouse off, a label lying over its button lets the click through to it.
    t->setMouseEnabled(false);
  }
  // 14.-15. Rarity high to low, then card type; nothing chosen; every card.
  _prevSortKey = rt::Value::object({{"key", rt::Value::array({"rarity", "cardtype"})},
                                    {"type", rt::Value::array({CToolArray::DESCENDING, 0})}});
  // Puts the start button, preview and note into the state for no choice, although nothing has
  // been chosen yet.
  _clearAllSelectedItems();
  // Race at value 0 restricts nothing, so this first fill lists each record that yields a card.
  _filterDataProviderAndRefreshView(Codes::SSLIST_FILTER_RACE, 0);
}

void CardEventSelectView::onDispose() {
  // The listeners come off before the base class disposes of the layer, while their targets are
  // still held here.
  for (auto& l : _listeners) l.target->removeEventListener(l.type, l.listener);
  _listeners.clear();
  VFlashLayer::onDispose();
}

// Before _initView has made the text field the call returns and the text is not kept, so a caller
// has to wait until the view is initialized.
void CardEventSelectView::setADVText(const std::string& text) {
  if (!_advTxt) return;
  if (text.empty()) {
    _advTxt->setVisible(false);
    return;
  }
  CFontUtils::setEmbeddedFonts(_advTxt, rt::Value("我方优势：\n" + text));
  _advTxt->setVisible(true);
}

// Builds the list's own Card for one record. The hero is filled from the record itself; for other
// cards only the id goes into the lookup, and the player's own values are copied over afterwards.
// A null return tells the rebuild to skip the record.
rt::Value CardEventSelectView::_makeCard(const rt::Value& record) {
  if (!record.isObject()) {
    CToolLog::o()->warn("CardEventSelectView: a card record is no object; not listed");
    return nullptr;
  }
  auto card = std::make_shared<Card>();
  const int32_t cardId = selectInt(workshop::openField(record, "cardid"));
  const bool known = cardId == HERO_CARD_ID ? card->initWithData(record) : card->initWithCardid(cardId);
  if (!known || !card->has("cardid")) {
    CToolLog::o()->warn("CardEventSelectView: card " + workshop::openField(record, "cardid").toString() +
                        " is not in the tables; not listed");
    return nullptr;
  }
  card->set("exp", workshop::openField(record, "exp"));
  card->set("isSelected", false);
  card->set("cardorderid", workshop::openField(record, "cardorderid"));
  card->set("vipcard", workshop::openField(record, "vipcard").truthy());
  std::weak_ptr<CardEventSelectView> weak = std::static_pointer_cast<CardEventSelectView>(shared_from_this());
  // The card is held by _dataProvider, which the view owns, so the callback must keep only a weak
  // pointer to the view to avoid a cycle.
  card->set("onSelect", rt::Value::function([weak](const rt::ValueList& args) {
              if (auto self = weak.lock())
                self->_onSelect(!args.empty() && args[0].truthy(),
                                args.size() > 1 ? args[1] : rt::Value(nullptr));
              return rt::Value();
            }));
  return rt::Value(card);
}

// Each record is turned into a new Card and tested against the remembered filters, then against
// the one being changed. With {2, 0, 0, 0} remembered and level changed to 3, slot 1 is set to 0,
// the loop tests race 2, and the extra check tests level 3. A type of -1 applies the remembered
// filters alone.
void CardEventSelectView::_filterDataProviderAndRefreshView(int type, uint32_t value) {
  // The old value of this filter is dropped first; otherwise a change from level 2 to level 3
  // would demand both and list nothing.
  if (isFilterType(type)) _prevFilterStatus.setAt(static_cast<size_t>(type), 0);
  rt::Value provider = rt::Value::array();
  for (const auto& record : _userCardData.items()) {
    const rt::Value card = _makeCard(record);
    if (card.isNullish()) continue;
    bool kept = true;
    for (int t = Codes::SSLIST_FILTER_RACE; kept && t <= Codes::SSLIST_FILTER_RARITY; ++t)
      kept = passes(card, t, _prevFilterStatus[static_cast<size_t>(t)].toNumber());
    // The new value is tested from the argument because its slot was just cleared;
    // _onFilterListChanged stores it after the rebuild.
    if (kept && isFilterType(type)) kept = passes(card, type, value);
    if (kept) provider.push(card);
  }
  _dataProvider = workshop::sortEntries(provider, _prevSortKey.get("key"), _prevSortKey.get("type"));
  if (_listView) {
    _listView->RefreshListViewWithData(_dataProvider, true, true);
    _listView->ScrollToDisplayIndex(0);
  }
  if (_nocardMC) _nocardMC->setVisible(_dataProvider.empty());
}

// Handles three cases, told apart by _prevSelectedData and not by the flag passed in: a first
// choice, a tap on the chosen card, and a move to another card.
void CardEventSelectView::_onSelect(bool, const rt::Value& card) {
  if (card.isNullish()) return;
  if (_prevSelectedData.isNullish()) {
    _showChoice(card);
    if (_cardView) _cardView->setVisible(true);
    if (_nocardView) _nocardView->setVisible(false);
    return;
  }
  // Compared by identity, not by card id, so two owned copies of the same card count as different
  // choices.
  if (_prevSelectedData.sameReference(card)) {
    _clearAllSelectedItems();
    return;
  }
  // The old card's flag is cleared before the refresh, so the list is handed data in which only
  // the newly tapped row can still be marked.
  workshop::setField(_prevSelectedData, "isSelected", false);
  if (_listView) _listView->RefreshListViewWithData(_dataProvider, true, false);
  _showChoice(card);
}

// Records the card and fills the preview but does not make it visible; _onSelect does that for a
// first choice, and on a move it is visible already.
void CardEventSelectView::_showChoice(const rt::Value& card) {
  _prevSelectedData = card;
  if (_startBtn) _startBtn->setFilters({});
  if (_cardView) _cardView->refreshWithData(card.as<Card>());
}

// May be called with nothing chosen. It does not refresh the list, so a caller that needs the rows
// redrawn has to do that itself.
void CardEventSelectView::_clearAllSelectedItems() {
  if (!_prevSelectedData.isNullish()) workshop::setField(_prevSelectedData, "isSelected", false);
  _prevSelectedData = nullptr;
  if (_startBtn) _startBtn->setFilters(CImageUtils::GetGreyFilter(0));
  if (_cardView) _cardView->setVisible(false);
  if (_nocardView) _nocardView->setVisible(true);
}

void CardEventSelectView::_openSelector(const rt::Value& entries,
                                        void (CardEventSelectView::*handler)(const rt::Value&)) {
  openScrollSelector(entries, std::static_pointer_cast<CardEventSelectView>(shared_from_this()), handler);
}

void CardEventSelectView::_onSortBtnClick() {
  _openSelector(_sortContentArray, &CardEventSelectView::_onSortListChanged);
}

// Reorders the cards already in _dataProvider without rebuilding them, and leaves _prevSortKey as
// it was. Cards that tie on the chosen field are ordered by cardtype, ascending.
void CardEventSelectView::_onSortListChanged(const rt::Value& item) {
  if (!item.isObject()) return;
  const double type = item.get("type").toNumber();
  const SelectSort* chosen = nullptr;
  for (const auto& s : kSelectSorts)
    if (s.type == type) chosen = &s;
  _clearAllSelectedItems();
  if (!chosen) {
    CToolLog::o()->warn("CardEventSelectView: no sort of type " + item.get("type").toString());
    return;
  }
  _dataProvider = workshop::sortEntries(_dataProvider, rt::Value::array({chosen->field, "cardtype"}),
                                        rt::Value::array({chosen->option, 0}));
  if (_listView) {
    _listView->ScrollToDisplayIndex(0);
    _listView->RefreshListViewWithData(_dataProvider, true, true);
  }
}

void CardEventSelectView::_onFilterButtonClick() { card_filter_bar::toggle(_filterBar, _bitMapSprite); }

void CardEventSelectView::_onFilterBarBackgroundClicked() { card_filter_bar::close(_filterBar, _bitMapSprite); }

// Like the three handlers after it, closes the bar together with its catcher before the selector
// opens, then passes its own entries. All four share one callback because each entry carries its
// filter type.
void CardEventSelectView::_onFilterRaceBtnClick() {
  _onFilterBarBackgroundClicked();
  _openSelector(_filterRaceContentArray, &CardEventSelectView::_onFilterListChanged);
}

void CardEventSelectView::_onFilterLevelBtnClick() {
  _onFilterBarBackgroundClicked();
  _openSelector(_filterLevelContentArray, &CardEventSelectView::_onFilterListChanged);
}

void CardEventSelectView::_onFilterAttrBtnClick() {
  _onFilterBarBackgroundClicked();
  _openSelector(_filterAttrContentArray, &CardEventSelectView::_onFilterListChanged);
}

void CardEventSelectView::_onFilterRarityBtnClick() {
  _onFilterBarBackgroundClicked();
  _openSelector(_filterRarityContentArray, &CardEventSelectView::_onFilterListChanged);
}

// Applies one picked entry: the choice is cleared, the list rebuilt, the value remembered and the
// button's label changed.
void CardEventSelectView::_onFilterListChanged(const rt::Value& item) {
  if (!item.isObject()) return;
  const int type = selectInt(item.get("type"));
  const double v = item.get("value").toNumber();
  // Anything that is not a positive finite number below 2^32 becomes 0, which switches the filter
  // off; this also keeps the cast defined. So 3.9 gives 3, while -1 and NaN give 0.
  const uint32_t value = std::isfinite(v) && v > 0 && v < 4294967296.0 ? static_cast<uint32_t>(v) : 0;
  _clearAllSelectedItems();
  // An unknown type is passed as -1, so the list is rebuilt with the remembered filters and no
  // slot is touched.
  _filterDataProviderAndRefreshView(isFilterType(type) ? type : -1, value);
  if (_filterBar) _filterBar->setVisible(false);
  if (!isFilterType(type)) return;
  // Stored only after the rebuild, which sets this slot to 0 at its start; stored earlier, the
  // value would be lost and the next change of another filter would ignore it.
  _prevFilterStatus.setAt(static_cast<size_t>(type), value);
  const std::shared_ptr<fl::TextField> label = type == Codes::SSLIST_FILTER_RACE      ? _filterRaceBtnText
                                               : type == Codes::SSLIST_FILTER_LEVEL   ? _filterLevelBtnText
                                               : type == Codes::SSLIST_FILTER_ELEMENT ? _filterAttrBtnText
                                                                                      : _filterRarityBtnText;
  // The label takes the text of the picked entry, so the button shows the filter in force.
  if (label) CFontUtils::setEmbeddedFonts(label, rt::Value(item.get("text").toString()));
}

void CardEventSelectView::_onStartBtnClick() {
  // The grey filter changes only the button's look and clicks still arrive, so the missing choice
  // has to be caught here.
  if (_prevSelectedData.isNullish()) return;
  CEngine::exitModule(
      MODULE, rt::Value::object({{"cardorderid", workshop::openField(_prevSelectedData, "cardorderid")},
                                 {"cardid", workshop::openField(_prevSelectedData, "cardid")}}));
}

void CardEventSelectView::_onCloseBtnClick() {
  CEngine::exitModule(MODULE, rt::Value::object({{"noSelect", true}}));
}

void CardEventSelectView::_onCardViewClick() {
  // The preview is merely hidden when nothing is chosen, and this check keeps the detail module
  // from being entered with null.
  if (_prevSelectedData.isNullish()) return;
  CSoundManager::getInstance()->playClickSound();
  CEngine::enterModule("CModuleCardShow", _prevSelectedData);
}

// Lays a dark sheet over the view before opening the rule box and removes it when the box calls
// back. The bitmap itself is opaque black; the alpha of 0.6 lets the screen show through.
void CardEventSelectView::_onRuleBtnClick() {
  auto* config = CApplicationConfig::o();
  auto shade = std::make_shared<fl::Sprite>();
  auto bitmap = std::make_shared<fl::Bitmap>(
      std::make_shared<fl::BitmapData>(config->STAGE_WIDTH, config->STAGE_HEIGHT, true, 0xFF000000));
  bitmap->setAlpha(0.6);
  shade->addChild(bitmap);
  addChild(shade);
  _ruleShade = shade;
  std::weak_ptr<CardEventSelectView> weak = std::static_pointer_cast<CardEventSelectView>(shared_from_this());
  // The callback holds both the view and its shade weakly, so an open rule box keeps neither alive
  // and does nothing once either is gone.
  std::weak_ptr<fl::Sprite> weakShade = shade;
  RuleBox::popWithData(rt::Value(selectText("EVENT_CARD_SELECT_RULE")), [weak, weakShade] {
    auto self = weak.lock();
    auto s = weakShade.lock();
    if (!self || !s) return;
    // removeChild is called only while the shade is still a child of this view, since it may have
    // been taken off by other means.
    if (s->parent() == self.get()) self->removeChild(s);
    // Each click makes a new shade, so the member is cleared only if it still names this one; a
    // later box's shade stays recorded.
    if (self->_ruleShade == s) self->_ruleShade = nullptr;
  });
}
