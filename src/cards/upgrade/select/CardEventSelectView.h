// The display-list half of the event card chooser. It gets the player's owned-card records (the
// "allcards" of "main.cardHandler.getAllCards") and the GPU list it fills (CardUpgradeViewStarling).
//
// Every record becomes a Card: the hero (card id 1011) from its own record, any other from the card
// table (an id the table lacks is left out, logged), carrying exp, cardorderid, vipcard (a Boolean),
// isSelected and onSelect. The list shows the cards passing the four remembered filters (0 race, 1 level,
// 2 element, 3 rarity; 0 is off; the race filter takes either race), sorted by rarity high to low, then
// card type, the values compared as text. A sort choice reorders the shown cards only: the next filter
// change sorts by rarity again. Every filter or sort change clears the choice.
//
// One card can be chosen: the preview shows it and the start button loses its grey; tapping it again
// clears the choice, tapping another moves it. Start leaves "CModuleEventCardSelect" with {cardorderid,
// cardid} (nothing without a choice); close leaves it with {noSelect: true}.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"

class CardUpgradeViewStarling;
class CardView;
namespace fl {
class Bitmap;
class DisplayObject;
class MovieClip;
class Sprite;
class TextField;
}  // namespace fl

class CardEventSelectView : public VFlashLayer {
  KESTROVE_CLASS(CardEventSelectView, VFlashLayer, "kestrove.cards.select")
 public:
  static constexpr const char* FLASH_LIBRARY = "card_lib.swf";
  static constexpr const char* PART1 = "card.lib.event.part1";
  static constexpr const char* PART2 = "card.lib.event.part2";
  static constexpr const char* FILTER_BAR = "card.lib.filter.bar";
  static constexpr const char* MODULE = "CModuleEventCardSelect";
  static constexpr int32_t HERO_CARD_ID = 1011;
  static constexpr double PREVIEW_SCALE = 0.62;
  // A reply's card list is read this far; the rest is logged and left out.
  static constexpr size_t MAX_CARDS = 2000;

  CardEventSelectView(rt::Value userCardData = rt::Value::array(),
                      std::shared_ptr<CardUpgradeViewStarling> listView = nullptr);

  // A non-empty text shows "我方优势：", a line break and the text; an empty one hides the field.
  void setADVText(const std::string& text);

  // The list rebuilt from the records: the remembered filters, the filter being changed (type) at its
  // new value, then the remembered sort; scrolled to the top.
  void _filterDataProviderAndRefreshView(int type = -1, uint32_t value = 0);
  // A list row was tapped (it has already flipped its own isSelected).
  void _onSelect(bool selected, const rt::Value& card);
  void _clearAllSelectedItems();
  // The scroll selector's choices.
  void _onFilterListChanged(const rt::Value& item);
  void _onSortListChanged(const rt::Value& item);
  void _onSortBtnClick();
  void _onFilterButtonClick();
  void _onFilterBarBackgroundClicked();
  void _onFilterRaceBtnClick();
  void _onFilterLevelBtnClick();
  void _onFilterAttrBtnClick();
  void _onFilterRarityBtnClick();
  void _onStartBtnClick();
  void _onCloseBtnClick();
  void _onCardViewClick();
  void _onRuleBtnClick();

  const rt::Value& userCardData() const { return _userCardData; }
  const rt::Value& dataProvider() const { return _dataProvider; }
  const rt::Value& prevSelectedData() const { return _prevSelectedData; }
  const rt::Value& prevFilterStatus() const { return _prevFilterStatus; }
  const rt::Value& prevSortKey() const { return _prevSortKey; }
  const rt::Value& sortContentArray() const { return _sortContentArray; }
  const rt::Value& filterRaceContentArray() const { return _filterRaceContentArray; }
  const rt::Value& filterLevelContentArray() const { return _filterLevelContentArray; }
  const rt::Value& filterAttrContentArray() const { return _filterAttrContentArray; }
  const rt::Value& filterRarityContentArray() const { return _filterRarityContentArray; }
  const std::shared_ptr<CardUpgradeViewStarling>& listView() const { return _listView; }
  const std::shared_ptr<fl::MovieClip>& movieClip1() const { return _movieClip1; }
  const std::shared_ptr<fl::MovieClip>& movieClip2() const { return _movieClip2; }
  const std::shared_ptr<fl::MovieClip>& nocardMC() const { return _nocardMC; }
  const std::shared_ptr<fl::MovieClip>& nocardView() const { return _nocardView; }
  const std::shared_ptr<fl::DisplayObject>& startBtn() const { return _startBtn; }
  const std::shared_ptr<fl::TextField>& advTxt() const { return _advTxt; }
  const std::shared_ptr<CardView>& cardView() const { return _cardView; }
  const std::shared_ptr<fl::MovieClip>& filterBar() const { return _filterBar; }
  const std::shared_ptr<fl::Sprite>& bitMapSprite() const { return _bitMapSprite; }
  const std::shared_ptr<fl::Sprite>& ruleShade() const { return _ruleShade; }
  const std::shared_ptr<fl::TextField>& filterRaceBtnText() const { return _filterRaceBtnText; }
  const std::shared_ptr<fl::TextField>& filterLevelBtnText() const { return _filterLevelBtnText; }

 protected:
  void onInitialize() override;
  void onDispose() override;
  void _initView();
  // The Card of one owned-card record, or null (logged) when the card table lacks its id.
  rt::Value _makeCard(const rt::Value& record);
  void _listen(const std::shared_ptr<fl::DisplayObject>& target, const char* type,
               rt::EventListener listener);
  void _openSelector(const rt::Value& entries, void (CardEventSelectView::*handler)(const rt::Value&));
  void _showChoice(const rt::Value& card);

  std::shared_ptr<CardUpgradeViewStarling> _listView;
  rt::Value _userCardData;
  std::shared_ptr<fl::MovieClip> _movieClip1, _movieClip2, _cardMC, _nocardMC, _nocardView, _filterBar;
  std::shared_ptr<fl::DisplayObject> _startBtn;
  std::shared_ptr<fl::TextField> _advTxt;
  std::shared_ptr<CardView> _cardView;
  rt::Value _prevSelectedData = nullptr;
  rt::Value _dataProvider = rt::Value::array();
  rt::Value _sortContentArray = rt::Value::array();
  rt::Value _filterLevelContentArray = rt::Value::array(), _filterRaceContentArray = rt::Value::array(),
            _filterAttrContentArray = rt::Value::array(), _filterRarityContentArray = rt::Value::array();
  std::shared_ptr<fl::DisplayObject> _filterLevelBtn, _filterRaceBtn, _filterAttrBtn, _filterRarityBtn;
  std::shared_ptr<fl::TextField> _filterLevelBtnText, _filterRaceBtnText, _filterAttrBtnText,
      _filterRarityBtnText;
  std::shared_ptr<fl::Sprite> _bitMapSprite;
  std::shared_ptr<fl::Sprite> _ruleShade;
  rt::Value _prevFilterStatus = rt::Value::array({0, 0, 0, 0});
  rt::Value _prevSortKey = rt::Value::object();

 private:
  struct Listening {
    std::shared_ptr<fl::DisplayObject> target;
    const char* type;
    rt::EventListener listener;
  };
  std::vector<Listening> _listeners;
};
