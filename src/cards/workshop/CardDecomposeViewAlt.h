// The display-list half of the decomposition screen. It gets the screen's art, the GPU card list it
// drives, the player's fragment count and the cards that may be decomposed (the host's own array: a
// decomposed card leaves it).
//
// The player chooses one card; the preview shows it with the fragments it yields (the "decompose" table
// row of its rarity). Decomposing asks first (a trained card, level above 1 or any experience, gets a
// warning in front) and counts as done only on a reply without an "errcode" key whose status is 200.
// Race and rarity filters combine; a card with two races is listed under either. The balance reaches
// "CDataUserInfo" only through the close button.
//
// A card whose rarity has no "decompose" row yields nothing known: it is left out of the list (logged).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"

class CardUpgradeViewStarling;
class CardView;
namespace fl {
class DisplayObject;
class MovieClip;
class Sprite;
class TextField;
}

class CardDecomposeViewAlt : public VFlashLayer {
  KESTROVE_CLASS(CardDecomposeViewAlt, VFlashLayer, "kestrove.cards.workshop")
 public:
  static constexpr const char* FLASH_LIBRARY = "card_lib.swf";
  static constexpr const char* PART2 = "card.lib.decompose.part2";
  static constexpr const char* FILTER_BAR = "card.lib.filterbar.lite";
  static constexpr const char* DECOMPOSE_ROUTE = "main.cardHandler.decompose";
  static constexpr const char* MODULE = "CModuleDecomposeStarling";

  CardDecomposeViewAlt(std::shared_ptr<fl::MovieClip> movieClip1 = nullptr,
                       std::shared_ptr<CardUpgradeViewStarling> listview = nullptr, uint32_t userFragment = 0,
                       rt::Value cardInfoArray = rt::Value::array());

  // A row was tapped (it has already flipped its isSelected); selected is not read.
  void _onSelect(bool selected, const rt::Value& data);
  // Lists the cards passing the remembered filters and the kind just changed (type) at its new value.
  void _filterDataProviderAndRefreshView(int type = -1, uint32_t value = 0);
  void _clearAllSelectedItems();
  void _onDecomposeBtnClick();
  void _doDecomposeCard();
  void _onDecomposeReply(const rt::Value& reply);
  // A scroll-selector choice: a race or rarity item (null ignored).
  void _onFilterListChanged(const rt::Value& item);
  void _onFilterBtnClick();
  void _onFilterBarBackgroundClicked();
  void _onFilterRaceBtnClick();
  void _onFilterRarityBtnClick();
  void _onCardViewClick();
  void _onGoShopBtnClick();
  void _onCloseBtnClick();
  void _onRuleBtnClick();
  void _onRuleOkBtnClick();

  const std::shared_ptr<fl::MovieClip>& movieClip1() const { return _movieClip1; }
  const std::shared_ptr<fl::MovieClip>& movieClip2() const { return _movieClip2; }
  const std::shared_ptr<CardUpgradeViewStarling>& listview() const { return _listview; }
  uint32_t userFragment() const { return _userFragment; }
  const rt::Value& cardInfoArray() const { return _cardInfoArray; }
  const rt::Value& dataProvider() const { return _dataProvider; }
  const rt::Value& prevSelectedData() const { return _prevSelectedData; }
  const rt::Value& prevFilterStatus() const { return _prevFilterStatus; }
  const rt::Value& filterRaceContentArray() const { return _filterRaceContentArray; }
  const rt::Value& filterRarityContentArray() const { return _filterRarityContentArray; }
  const std::shared_ptr<fl::TextField>& userFragmentTF() const { return _userFragmentTF; }
  const std::shared_ptr<fl::TextField>& getFragmentTF() const { return _getFragmentTF; }
  const std::shared_ptr<CardView>& cardView() const { return _cardView; }
  const std::shared_ptr<fl::MovieClip>& nocardView() const { return _nocardView; }
  const std::shared_ptr<fl::MovieClip>& nocardsMC() const { return _nocardsMC; }
  const std::shared_ptr<fl::MovieClip>& ruleContent() const { return _ruleContent; }
  const std::shared_ptr<fl::MovieClip>& filterBar() const { return _filterBar; }
  const std::shared_ptr<fl::Sprite>& bitMapSprite() const { return _bitMapSprite; }
  const std::shared_ptr<fl::DisplayObject>& decomposeBtn() const { return _decomposeBtn; }
  const std::shared_ptr<fl::TextField>& filterRaceBtnText() const { return _filterRaceBtnText; }
  const std::shared_ptr<fl::TextField>& filterRarityBtnText() const { return _filterRarityBtnText; }

 protected:
  void onInitialize() override;
  void onDispose() override;
  void _initView();
  void _refreshUserFragmentTF();
  // A fresh list row for an owned card; null (logged) for an unknown card or a rarity without a row.
  rt::Value _makeRow(const rt::Value& owned);
  void _listen(const std::shared_ptr<fl::DisplayObject>& target, const char* type, rt::EventListener listener);

  std::shared_ptr<fl::MovieClip> _movieClip1;
  std::shared_ptr<fl::MovieClip> _movieClip2;
  uint32_t _userFragment = 0;
  std::shared_ptr<fl::TextField> _userFragmentTF;
  std::shared_ptr<fl::TextField> _getFragmentTF;
  std::shared_ptr<CardView> _cardView;
  std::shared_ptr<fl::MovieClip> _nocardView;
  std::shared_ptr<fl::MovieClip> _nocardsMC;
  std::shared_ptr<fl::MovieClip> _ruleContent;
  rt::Value _decomposeDict = rt::Value::object();
  std::shared_ptr<CardUpgradeViewStarling> _listview;
  std::shared_ptr<fl::DisplayObject> _decomposeBtn;
  rt::Value _cardInfoArray;
  rt::Value _dataProvider = rt::Value::array();
  rt::Value _prevSelectedData = nullptr;
  rt::Value _filterRaceContentArray = rt::Value::array();
  rt::Value _filterRarityContentArray = rt::Value::array();
  std::shared_ptr<fl::MovieClip> _filterBar;
  std::shared_ptr<fl::DisplayObject> _filterRaceBtn, _filterRarityBtn;
  std::shared_ptr<fl::TextField> _filterRaceBtnText, _filterRarityBtnText;
  std::shared_ptr<fl::Sprite> _bitMapSprite;
  rt::Value _prevFilterStatus = rt::Value::array({0, 0, 0, 0});

 private:
  struct Listening {
    std::shared_ptr<fl::DisplayObject> target;
    const char* type;
    rt::EventListener listener;
  };
  std::vector<Listening> _listeners;
};
