// The display-list halves of the workshop screens. Each gets [target, candidates] (a UserCardData and
// an array of them) and the GPU half it drives.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "gpu/Event.h"
#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"

class Card;
class CardUpgradeViewStarling;
class CardView;
namespace fl {
class InteractiveObject;
class MovieClip;
class Sprite;
class TextField;
}

// The card upgrade screen: the player picks owned cards to consume into the target. Every pick adds its
// experience to a preview of the level the target would reach and to the coin cost (experience times the
// coin coefficient of the target's rarity, truncated, counted over the whole selection).
//
// A target already at its top level, and a level table that stops short of the type's top level, preview
// as a full bar at the level reached.
class CardUpgradeViewAlt : public VFlashLayer {
  KESTROVE_CLASS(CardUpgradeViewAlt, VFlashLayer, "kestrove.cards.upgrade")
 public:
  // A cost card above this rarity counts as rare.
  static constexpr uint32_t RARITY_CARD_LEVEL = 3;

  CardUpgradeViewAlt(rt::Value cardData = nullptr, std::shared_ptr<CardUpgradeViewStarling> listView = nullptr);
  const rt::Value& cardData() const { return _cardData; }
  const std::shared_ptr<CardUpgradeViewStarling>& listView() const { return _listView; }

  // The experience a list entry gives when consumed: a race-less card (groupid 0) the "xdata" expAdd of its
  // card id; any other its exp, plus the requirement of every level it passed, plus its rarity's gain.
  static uint32_t _expValueOf(const rt::Value& entry);
  // A list entry for a candidate: a Card of its card id carrying exp, cardorderid, isSelected and onSelect.
  rt::Value _makeEntry(const rt::Value& candidate);

  // A list entry was tapped; the cell has already set its isSelected.
  void _onSelect(bool selected, const rt::Value& cardData);
  void _onAllButtonClicked();
  // Picks the spare copies: per card type every copy but the best, unlevelled, without experience, not
  // rare, not awakened and with a race, until the selection fills the target; the picks go first.
  void _onLazyButtonClick();
  void _clearAllSelectedCards();
  // Coins first, then an empty selection, then a question when a levelled or rare card would be consumed.
  // A target at its top level is refused before anything else: nothing would be gained.
  void _onUpgradeButtonClicked();
  // Fetches the owned cards again (stored only from a good reply) and leaves the host either way.
  void _onCloseButtonClicked();
  // The server's answer to the upgrade request.
  void _onUpgradeReply(const rt::Value& reply);
  // The result shown: the counters reset, the target moves to its new card, the message.
  void _onUpgradeAnimationEnd(const rt::Value& reply);
  // The preview of the target with the selected experience; trueUpdate shows it as the confirmed state.
  void _refreshExpText(bool trueUpdate = false);
  // Whether the selected experience already takes the target to its top level.
  bool _isExpFull() const;

  // Rebuilds the list from the candidates still held: the four remembered filters (the one being changed,
  // type, reads value instead), then the current sort; scrolled to the top. type -1 changes none.
  void _filterDataProviderAndRefreshView(int type = -1, uint32_t value = 0);
  // The sort pop-up and its choice: the list sorted again, the selection kept.
  void _onSortBtnClick();
  void _onSortListChanged(const rt::Value& data);
  // The filter bar shown or hidden together with the catcher behind it.
  void _onFilterButtonClick();
  void _onFilterRaceBtnClick();
  void _onFilterLevelBtnClick();
  void _onFilterAttrBtnClick();
  void _onFilterRarityBtnClick();
  // A filter choice: the selection cleared, the list rebuilt, the value remembered and shown on its label.
  void _onFilterListChanged(const rt::Value& data);
  void _onFilterBarBackgroundClicked();
  // Presses on the bar or its catcher stop there, so they reach nothing beneath.
  void _onFilterBarBackgroundMouseDown(rt::Event& e);

  static constexpr const char* FILTER_BAR = "card.lib.filter.bar";

  // The first-time tutorial: while the guide "gcard_upgrade" is below step 2 it points at the tutorial
  // card (moved first), the upgrade button, and after the result at the top-level explanation, then
  // rewards the card and closes the screen. An upgrade it cannot finish (coins short, a refusal, a
  // cancelled question) ends it there with the screen restored; it runs again next time.
  static constexpr const char* GUIDE = "gcard_upgrade";
  static constexpr const char* GUIDE_ART = "cardupgrade";
  static constexpr uint32_t GUIDE_CARD_ID = 2001;
  static constexpr int GUIDE_BRIGHTNESS = -100;
  static constexpr const char* CLOSE_PANEL_EVENT = "close_cardgroup_panel";
  const std::shared_ptr<fl::MovieClip>& guideMC() const { return _guideMC; }
  bool tutorialActive() const { return _tutorialActive; }
  // Presses on the guide art stop there.
  void _onGuideMCMouseDown(rt::Event& e);

  static constexpr const char* FLASH_LIBRARY = "card_lib.swf";
  static constexpr const char* PART1 = "card.lib.levelup.part1";
  static constexpr const char* UPGRADE_ROUTE = "main.cardHandler.tryUpgradeCard";
  static constexpr const char* CARDS_ROUTE = "main.cardHandler.getAllCards";

  const rt::Value& target() const { return _target; }
  const std::shared_ptr<fl::MovieClip>& nocardMC() const { return _nocardMC; }
  const std::shared_ptr<fl::MovieClip>& movieClip1() const { return _movieClip1; }
  int scrollIndex() const { return _scrollIndex; }
  const rt::Value& otherCardsData() const { return _otherCardsData; }
  const rt::Value& dataProvider() const { return _dataProvider; }
  void dataProvider(rt::Value v) { _dataProvider = std::move(v); }
  const rt::Value& selectedItems() const { return _selectedItems; }
  uint32_t selectCount() const { return _selectCount; }
  uint32_t expAdd() const { return _expAdd; }
  uint32_t coinCost() const { return _coinCost; }
  double coinCoeff() const { return _coinCoeff; }
  const rt::Value& overUpgrade() const { return _overUpgrade; }
  const std::shared_ptr<Card>& orginCardInfo() const { return _orginCardInfo; }
  const std::shared_ptr<Card>& previewCardInfo() const { return _previewCardInfo; }
  // What the preview last showed: experience, requirement and the level reached.
  double previewExp() const { return _previewExp; }
  double previewNeed() const { return _previewNeed; }
  int32_t previewLevel() const { return _previewLevel; }
  const rt::Value& sortContentArray() const { return _sortContentArray; }
  const rt::Value& filterRaceContentArray() const { return _filterRaceContentArray; }
  const rt::Value& filterLevelContentArray() const { return _filterLevelContentArray; }
  const rt::Value& filterAttrContentArray() const { return _filterAttrContentArray; }
  const rt::Value& filterRarityContentArray() const { return _filterRarityContentArray; }
  const rt::Value& prevFilterStatus() const { return _prevFilterStatus; }
  const rt::Value& prevSortKey() const { return _prevSortKey; }
  const std::shared_ptr<fl::MovieClip>& filterBar() const { return _filterBar; }
  const std::shared_ptr<fl::Sprite>& bitMapSprite() const { return _bitMapSprite; }

 protected:
  void _refreshCoinCost();
  void _refreshCoinText();
  void _refreshSelectCardText();
  void onInitialize() override;
  void onDispose() override;
  // The display-list half, the target's state on both halves, the coins and the first list.
  void _initView();
  void _onRemoteDataChanged(gpu::Event& e);
  void _select(const rt::Value& entry);
  void _doUpgrade();
  // The sort and filter controls, then the first list.
  void _initSortAndFilter();
  void _openSelector(const rt::Value& list, void (CardUpgradeViewAlt::*handler)(const rt::Value&));
  void _hideFilterBar();
  void _startTutorial();
  void _swallowGuidePresses(bool on);
  // Buttons, close, input, list and art as they were before the tutorial.
  void _restoreAfterTutorial();
  // Ends the tutorial before its end, logged; its step stays.
  void _abandonTutorial(const std::string& why);
  // An upgrade that went no further: ends a tutorial that waited for it.
  void _upgradeStopped(const char* why);
  // Plays the result over the running scene and calls onEnd once it is dismissed; without a combined
  // scene running, onEnd at once.
  virtual void _playUpgradeAnimation(const rt::Value& reply, std::function<void()> onEnd);

  rt::Value _cardData;
  std::shared_ptr<CardUpgradeViewStarling> _listView;
  rt::Value _target = nullptr;
  rt::Value _otherCardsData = rt::Value::object();
  std::shared_ptr<Card> _orginCardInfo;
  std::shared_ptr<Card> _previewCardInfo;
  rt::Value _dataProvider = rt::Value::array();
  rt::Value _selectedItems = rt::Value::object();
  uint32_t _selectCount = 0;
  uint32_t _expAdd = 0;
  double _coinCoeff = 0;
  uint32_t _coinCost = 0;
  rt::Value _overUpgrade = rt::Value::array();
  // The list's current sort: {key: its fields, type: their options}; rarity then card type, ascending as text.
  rt::Value _prevSortKey = rt::Value::object(
      {{"key", rt::Value::array({"rarity", "cardtype"})}, {"type", rt::Value::array({0, 0})}});
  std::shared_ptr<fl::TextField> _selectTxt, _coinField;
  std::shared_ptr<fl::MovieClip> _nocardMC, _movieClip1;
  std::shared_ptr<fl::TextField> _userCoinTF;
  std::vector<std::pair<std::shared_ptr<fl::InteractiveObject>, rt::EventListener>> _clickListeners;
  rt::Value _sortContentArray = rt::Value::array();
  rt::Value _filterLevelContentArray = rt::Value::array(), _filterRaceContentArray = rt::Value::array();
  rt::Value _filterAttrContentArray = rt::Value::array(), _filterRarityContentArray = rt::Value::array();
  // The remembered filter values by filter type (race, level, element, rarity); 0 is no filter.
  rt::Value _prevFilterStatus = rt::Value::array({0, 0, 0, 0});
  std::shared_ptr<fl::MovieClip> _filterBar;
  std::shared_ptr<fl::InteractiveObject> _filterLevelBtn, _filterRaceBtn, _filterAttrBtn, _filterRarityBtn;
  std::shared_ptr<fl::TextField> _filterLevelBtnText, _filterRaceBtnText, _filterAttrBtnText, _filterRarityBtnText;
  std::shared_ptr<fl::Sprite> _bitMapSprite;
  rt::EventListener _onBarMouseDown;
  rt::EventListener _onCatcherClick;
  std::shared_ptr<fl::MovieClip> _guideMC;
  // The tutorial's continuation while it waits for the upgrade's result.
  std::function<void()> _guideCB;
  std::shared_ptr<fl::Sprite> _guideClickLayer;
  rt::EventListener _onGuideDown;
  bool _tutorialActive = false, _guideSwallowing = false;
  gpu::EventListener _onAccount;
  int _scrollIndex = 0;
  double _previewExp = 0, _previewNeed = 0;
  int32_t _previewLevel = 0;
};

// The card awakening screen: the player picks one owned card of the target's race and rarity to consume and
// pays the coins of that card's rarity; the server turns the target into its awakened form. While a card is
// picked the big card previews the awakened form. The owned cards are fetched again when the screen closes.
//
// A target whose type has no awakened form keeps its own face in the preview and an empty skill text
// (logged); the request still goes out and the server refuses it.
class CardAwakenViewAlt : public VFlashLayer {
  KESTROVE_CLASS(CardAwakenViewAlt, VFlashLayer, "kestrove.cards.upgrade")
 public:
  CardAwakenViewAlt(rt::Value cardData = nullptr, std::shared_ptr<CardUpgradeViewStarling> listView = nullptr);
  const rt::Value& cardData() const { return _cardData; }
  const std::shared_ptr<CardUpgradeViewStarling>& listView() const { return _listView; }

  static constexpr const char* FLASH_LIBRARY = "card_lib.swf";
  static constexpr const char* PART3 = "card.lib.levelup.part3";
  static constexpr const char* PART4 = "card.lib.levelup.part4";
  static constexpr const char* AWAKEN_ROUTE = "main.cardHandler.tryAwakenCard";
  static constexpr const char* CARDS_ROUTE = "main.cardHandler.getAllCards";
  static constexpr double CARD_SCALE = 0.62;

  // A list entry for a candidate: a Card of its card id carrying exp, cardorderid, isSelected and onSelect.
  rt::Value _makeEntry(const rt::Value& candidate);
  // A list entry was tapped (the cell has already set its isSelected): at most one entry stays chosen.
  void _onSelect(bool selected, const rt::Value& cardData);
  // Coins first, then a chosen card; then the request.
  void _onAwakenButtonClicked();
  void _onAwakenReply(const rt::Value& reply);
  // The result shown: the choice cleared, the awakened face, the message whose confirm closes the screen.
  void _onAwakenAnimationEnd();
  // Fetches the owned cards again (stored only from a good reply) and leaves the host either way.
  void _onCloseButtonClicked();
  void _onCardMCClicked();
  void _onSortBtnClick();
  void _onSortListChanged(const rt::Value& data);
  void _onRuleButtonClick();
  void _onRuleOKButtonClick();
  void _onRuleOKButtonMouseDown(rt::Event& e);

  const rt::Value& target() const { return _target; }
  const rt::Value& dataProvider() const { return _dataProvider; }
  void dataProvider(rt::Value v) { _dataProvider = std::move(v); }
  const rt::Value& sortContentArray() const { return _sortContentArray; }
  const std::shared_ptr<Card>& previewCardInfo() const { return _previewCardInfo; }
  int32_t awakenCardId() const { return _awakenCardId; }
  uint32_t coinCost() const { return _coinCost; }
  uint32_t selectedCardOrderId() const { return _selectedCardOrderId; }
  uint32_t selectedCardId() const { return _selectedCardId; }
  int scrollIndex() const { return _scrollIndex; }
  const std::shared_ptr<fl::MovieClip>& movieClip1() const { return _movieClip1; }
  const std::shared_ptr<fl::MovieClip>& movieClip2() const { return _movieClip2; }
  const std::shared_ptr<fl::MovieClip>& nocardMC() const { return _nocardMC; }
  const std::shared_ptr<fl::MovieClip>& ruleContent() const { return _ruleContent; }
  const std::shared_ptr<CardView>& cardView() const { return _cardView; }

 protected:
  void onInitialize() override;
  void onDispose() override;
  void _initView();
  void _refreshCoinText();
  // The big card: the awakened form (awaken) or the target's own.
  void _refreshCardPreview(bool awaken);
  void _onRemoteDataChanged(gpu::Event& e);
  void _listen(const std::shared_ptr<fl::InteractiveObject>& o, const char* type, rt::EventListener l);
  // Plays the result over the running scene and calls onEnd once it is dismissed; without a combined
  // scene running, onEnd at once.
  virtual void _playAwakenAnimation(std::function<void()> onEnd);

  rt::Value _cardData;
  std::shared_ptr<CardUpgradeViewStarling> _listView;
  rt::Value _target = nullptr;
  rt::Value _otherCardsData = rt::Value::array();
  rt::Value _dataProvider = rt::Value::array();
  rt::Value _sortContentArray = rt::Value::array();
  std::shared_ptr<Card> _previewCardInfo;
  int32_t _awakenCardId = -1;
  uint32_t _coinCost = 0, _selectedCardOrderId = 0, _selectedCardId = 0;
  int _scrollIndex = 0;
  std::shared_ptr<fl::MovieClip> _movieClip1, _movieClip2, _cardMC, _nocardMC, _ruleContent;
  std::shared_ptr<CardView> _cardView;
  std::shared_ptr<fl::TextField> _userCoinTF, _coinField;
  std::vector<std::tuple<std::shared_ptr<fl::InteractiveObject>, std::string, rt::EventListener>> _listeners;
  gpu::EventListener _onAccount;
};
