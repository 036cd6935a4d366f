// The card library screen: every owned card (copies) as a row, highest order id first; a sort order
// and four filters (the selector opens on the next turn; the filter bar's toggle is decided at the click
// and applied on the next turn; other stage clicks hide the bar); the card count (red above the
// capacity) with the capacity label (" / " + cap at start, "/ " + cap after an expansion); the paid
// capacity expansion (100 diamonds for 50, up to 500; fewer diamonds: the no-diamond dialog, no
// request); and a close button that refuses while the cards exceed the capacity. "KDataUserAllCards"
// refreshes the rows at the next return to the stage, sort and filters kept.
//
// Sell mode: the library bar gives way to the sell panel and the select-all button. Each record gets
// its deck row (-1, or the index of the first deck of "CDataDeck" listing it); hero, deck and VIP cards
// take no mark. Marks add their rarity's price; select-all (a toggle kept across modes) marks every
// other shown record. Confirm asks (warning by the first upgraded or rare mark in selection order) and
// sends "main.cardHandler.sellUserCards"; "ok" removes the sold records, stores the rest in
// "CDataCards", adds the coin to "CDataUserInfo" and shows the reward; a refusal keeps the selection; a
// failed request shows the server's errmsg. A sort or filter choice first drops the marks.
//
// The expansion reply succeeds when its errcode is absent or 0; a reply without a positive cap keeps
// the capacity (logged). A failure shows the server's errmsg (or the general failure text).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cards/SelectSortUtil.h"
#include "gpu/Event.h"
#include "rt/Event.h"
#include "rt/Loop.h"
#include "rt/Value.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashLayer.h"

class CAccountInfo;
class CardLibraryList;
class CardLibraryUnit;
class UserCardData;
namespace fl {
class MovieClip;
class TextField;
class InteractiveObject;
}  // namespace fl

class CardLibraryView : public VFlashLayer {
 public:
  static constexpr uint32_t RARITY_CARD_LEVEL = 3;
  static constexpr uint32_t MAX_CAPACITY = 500;
  static constexpr double EXPAND_PRICE = 100;
  static constexpr const char* SELL_ROUTE = "main.cardHandler.sellUserCards";
  static constexpr const char* ENHANCE_ROUTE = "main.cardHandler.enhanceCardCapacity";

  CardLibraryView(std::shared_ptr<fl::MovieClip> mc, rt::Value userCardsArr, std::shared_ptr<CAccountInfo> userData);
  ~CardLibraryView() override;

  void dispose() override;
  void refreshView(const rt::Value& userCardsArr);
  void _onUserScrollListSelectHandler(const rt::Value& entry);
  static int _calcCoinByRarity(double rarity);

  // Buttons, as the art's clicks run them.
  void closeCheck();
  void sortClick();
  void filterToggleClick();
  void openFilter(int which);  // 0 level, 1 race, 2 attribute, 3 rarity
  void expandClick();
  void expandConfirmed();
  void enterSellMode();
  void selectAll();
  void confirmSell();
  void sendSale();
  void cancelSell();

  // State, for callers and tests.
  const rt::Value& userCardArray() const { return _userCardArray; }
  const rt::Value& selledCardsArr() const { return _selledCardsArr; }
  const rt::Value& selectedCardData() const { return _selectedCardData; }
  double sellCardNums() const { return _sellCardNums; }
  int sellCardCoin() const { return _sellCardCoin; }
  bool allSelected() const { return _allSelected; }
  bool sellMode() const { return _sellModeOn; }
  const std::shared_ptr<CardLibraryList>& cardlist() const { return _cardlist; }
  const std::shared_ptr<SelectSortUtil>& selectSortUtil() const { return _selectSortUtil; }
  const CardSelectorLists& menus() const { return _menus; }
  const std::shared_ptr<fl::TextField>& cardsPoolText() const { return _cardsPoolText; }
  const std::shared_ptr<fl::TextField>& cardsLimitText() const { return _cardsLimitText; }
  const std::shared_ptr<fl::MovieClip>& sellbar() const { return _sellbar; }
  const std::shared_ptr<fl::MovieClip>& sellPanel() const { return _sellPanel; }
  const std::shared_ptr<fl::MovieClip>& filterBar() const { return _filterBar; }
  const std::shared_ptr<fl::InteractiveObject>& selectAllBtn() const { return _selectAllBtn; }
  const std::shared_ptr<fl::InteractiveObject>& enhanceBtn() const { return _enhanceBtn; }
  std::shared_ptr<fl::TextField> sellText(const char* name) const;
  bool isDataChange() const { return _isDataChange; }

 protected:
  void onInitialize() override;

 private:
  void updateCountLabel();
  void _setSellCardNumText(double value);
  void _setSellCardCoinText(int value);
  bool _addToSellArray(const std::shared_ptr<UserCardData>& card);
  bool _removeFromSellArray(const std::shared_ptr<UserCardData>& card);
  void dropSelection();
  void forEachRow(const std::function<void(CardLibraryUnit&)>& fn);
  void onSellSelect(gpu::Event& e);
  void onSaleReply(const rt::Value& reply);
  void onExpandReply(const rt::Value& reply);
  void onDataChanged(gpu::Event& e);
  void onAdded(rt::Event& e);
  void onRemoved(rt::Event& e);
  void onStageClick(fl::MouseEvent& e);
  void openSelector(const rt::Value& list);
  void showOverCapacity();
  void showGrid(const rt::Value& data);

  std::shared_ptr<fl::MovieClip> _contentMC;
  rt::Value _userCards;
  std::shared_ptr<CardLibraryList> _cardlist;
  double _sellCardNums = 0;
  std::shared_ptr<fl::MovieClip> _sellbar;
  std::shared_ptr<fl::TextField> _cardsPoolText;
  uint32_t _cardPoolTextColor = 0xFFFFFF;
  std::shared_ptr<fl::TextField> _cardsLimitText;
  std::shared_ptr<CAccountInfo> _userData;
  rt::Value _userCardArray = rt::Value::array();
  std::shared_ptr<fl::MovieClip> _filterBar;
  rt::Value _selledCardsArr = rt::Value::array();
  std::shared_ptr<SelectSortUtil> _selectSortUtil;
  CardSelectorLists _menus;
  std::shared_ptr<fl::InteractiveObject> _filterBtns[4];
  std::shared_ptr<fl::TextField> _filterTexts[4];
  bool _isDataChange = false;
  int _sellCardCoin = 0;
  std::shared_ptr<fl::InteractiveObject> _selectAllBtn;
  bool _allSelected = false;
  rt::Value _selectedCardData = rt::Value::array();
  std::shared_ptr<fl::MovieClip> _sellPanel;
  std::shared_ptr<fl::InteractiveObject> _enhanceBtn, _sortBtn, _selectBtn, _closeBtn;
  bool _sellModeOn = false;
  bool _disposed = false;
  bool _waiting = false;

  rt::TimerHandle _sortTimer, _filterTimer;
  std::vector<std::pair<std::shared_ptr<fl::InteractiveObject>, rt::EventListener>> _clickListeners;
  gpu::EventListener _onSellSelect, _onDataChanged;
  rt::EventListener _onAdded = rt::EventListener::bind(this, &CardLibraryView::onAdded);
  rt::EventListener _onRemoved = rt::EventListener::bind(this, &CardLibraryView::onRemoved);
  CSystemEvent::MouseFunction _onStageClick;
};
