// The fragment compose screen: the cards the server offers for fragments (two random entries, rarity 5
// and rarity 4, always head the list, then the offer's cards, then its VIP cards), a count-down to the
// offer's end, a paid renewal of the offer, race and rarity filters, and the compose of the chosen entry.
//
// The count-down stops at "00:00:00". A compose lowers the screen's fragment count and the data module's
// alike, so a return to the stage (which re-reads the data module) shows the lowered count. Offer lists
// come as JSON texts: a text the reader refuses fails the renewal (logged); each id is read as an int and
// ids without a "fragment" row are left out; at most MAX_OFFER ids are read per list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gpu/Event.h"
#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"

class CReuseScrollGrid;
namespace fl {
class DisplayObject;
class MovieClip;
class Sprite;
class TextField;
}

class CardFragmentView : public VFlashLayer {
  KESTROVE_CLASS(CardFragmentView, VFlashLayer, "kestrove.cards.workshop")
 public:
  static constexpr const char* LIBRARY = "fragment.swf";
  static constexpr const char* FILTER_BAR = "card.fragment.filterbar";
  static constexpr const char* COMBINE_ROUTE = "main.cardHandler.combineFragment";
  static constexpr const char* REFRESH_ROUTE = "main.cardHandler.refreshCombineInfo";
  static constexpr const char* MODULE = "CModuleFragment";
  static constexpr size_t MAX_OFFER = 500;

  CardFragmentView(std::shared_ptr<fl::MovieClip> movieClip = nullptr, uint32_t userFragment = 0,
                   rt::Value cardlist = rt::Value::array(), rt::Value vip = rt::Value::array(), uint32_t leftTime = 0);

  // The card ids of an offer list (any JSON list or object of ids): each read as an int, at most MAX_OFFER.
  static std::vector<int32_t> offerIds(const rt::Value& list);
  // "hh:mm:ss" of a time value read in UTC.
  static std::string clockText(double ms);

  void _onItemSelect(const rt::Value& data);
  void _filterDataProviderAndRefreshView(int type = -1, uint32_t value = 0);
  void _clearAllSelectedItems();
  void _onComposeBtnClick();
  void _doCombineFragment();
  void _onCombineReply(const rt::Value& reply);
  void _onRefreshButtonClick();
  void _doRefresh();
  void _onRefreshReply(const rt::Value& reply);
  void _onFilterListChanged(const rt::Value& item);
  void _onFilterButtonClick();
  void _onFilterBarBackgroundClicked();
  void _onFilterRaceBtnClick();
  void _onFilterRarityBtnClick();
  void _onCloseClicked();
  void _onRuleButtonClick();
  void _onRuleOKButtonClick();
  void _refreshTimer();

  const std::shared_ptr<fl::MovieClip>& movieClip() const { return _movieClip; }
  uint32_t userFragment() const { return _userFragment; }
  uint32_t leftTime() const { return _leftTime; }
  uint32_t diamondCost() const { return _diamondCost; }
  const rt::Value& fragmentData() const { return _fragmentData; }
  const rt::Value& dataProvider() const { return _dataProvider; }
  const rt::Value& prevSelectedData() const { return _prevSelectedData; }
  const rt::Value& prevFilterStatus() const { return _prevFilterStatus; }
  const std::shared_ptr<CReuseScrollGrid>& scrollGrid() const { return _scrollGrid; }
  const std::shared_ptr<fl::DisplayObject>& composeBtn() const { return _composeBtn; }
  const std::shared_ptr<fl::MovieClip>& filterBar() const { return _filterBar; }
  const std::shared_ptr<fl::Sprite>& bitMapSprite() const { return _bitMapSprite; }
  const std::shared_ptr<fl::MovieClip>& ruleContent() const { return _ruleContent; }
  const std::shared_ptr<fl::TextField>& userFragmentTF() const { return _userFragmentTF; }
  const std::shared_ptr<fl::TextField>& userCoinTF() const { return _userCoinTF; }
  const std::shared_ptr<fl::TextField>& userDiamondTF() const { return _userDiamondTF; }
  const std::shared_ptr<fl::TextField>& coinTF() const { return _coinTF; }
  const std::shared_ptr<fl::TextField>& leftTimeTF() const { return _leftTimeTF; }
  const std::shared_ptr<fl::TextField>& filterRaceBtnText() const { return _filterRaceBtnText; }
  const std::shared_ptr<fl::TextField>& filterRarityBtnText() const { return _filterRarityBtnText; }
  bool counting() const { return _intervalId != 0; }

 protected:
  void onInitialize() override;
  void onDispose() override;
  void _initView();
  void _buildFragmentData(bool renewal);
  void _refreshUserFragmentTF();
  void _onRemoteDataChanged(gpu::Event& e);
  void _onAddedToStage();
  void _listen(const std::shared_ptr<fl::DisplayObject>& target, const char* type, rt::EventListener listener);
  void _stopTimer();

  std::shared_ptr<fl::MovieClip> _movieClip;
  uint32_t _userFragment = 0;
  rt::Value _cardlist, _vipCardList;
  uint32_t _leftTime = 0;
  uint32_t _intervalId = 0;
  uint32_t _diamondCost = 0;
  rt::Value _allFragmentDataDict = rt::Value::object();
  rt::Value _fragmentData = rt::Value::array();
  rt::Value _dataProvider = rt::Value::array();
  rt::Value _prevSelectedData = nullptr;
  rt::Value _prevFilterStatus = rt::Value::array({0, 0, 0, 0});
  rt::Value _filterRaceContentArray = rt::Value::array();
  rt::Value _filterRarityContentArray = rt::Value::array();
  std::shared_ptr<CReuseScrollGrid> _scrollGrid;
  std::shared_ptr<fl::DisplayObject> _composeBtn;
  std::shared_ptr<fl::TextField> _userFragmentTF, _userCoinTF, _userDiamondTF, _coinTF, _leftTimeTF;
  std::shared_ptr<fl::MovieClip> _ruleContent;
  std::shared_ptr<fl::MovieClip> _filterBar;
  std::shared_ptr<fl::DisplayObject> _filterRaceBtn, _filterRarityBtn;
  std::shared_ptr<fl::TextField> _filterRaceBtnText, _filterRarityBtnText;
  std::shared_ptr<fl::Sprite> _bitMapSprite;
  gpu::EventListener _onAccount;
  rt::EventListener _onStage;

 private:
  struct Listening {
    std::shared_ptr<fl::DisplayObject> target;
    const char* type;
    rt::EventListener listener;
  };
  std::vector<Listening> _listeners;
};
