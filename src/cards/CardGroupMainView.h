// The deck overview: the player's portrait, name, level and VIP badge, the cards of one deck as small
// faces in a grid (padded with empty slots up to the deck minimum), the owned-card count, the deck's
// card count and level-cost line. It switches between the four slots, makes the deck on show the
// default, and leads on to the card library, the deck editor, the profile, the VIP screen and sharing.
// A card tap opens the card detail {card, showUpgrade: true, showGuide: true}.
//
// Slots. The default deck's tab is selected at start; with no default deck slot 1 (an empty deck when
// the player has none there). refreshView() without arguments does nothing; every refresh pads, recounts
// and undims the set-default button. Each later return to the stage refreshes from "CDataDeck" and
// "CDataCards".
//
// Set default. A dimmed button does nothing; an empty deck is refused with a box; else
// "main.deckHandler.setDefaultDeck" {defaultDeckid}. On "ok" or "update ok" the decks of "CDataDeck"
// are found by deckId: the chosen one becomes the only default (a slot "CDataDeck" does not hold
// changes nothing, logged). Another status shows "CARDGROUD_SET_FAILURE"; a failed request shows the
// server's errmsg (or the general failure text).
//
// Guides. On opening at most one of: the deck-edit guide (only the edit button takes touches; its tap
// also opens the editor) or the card-upgrade guide (card 2001 shown as obtained, only the first cell's
// face takes touches; skipped, logged, when that cell shows no card). Until the deck-edit guide passes
// step 2 the screen waits for the editor's tutorial end: then only set-default takes touches, and after
// its tap the "guide5" picture's marked area closes the screen. Closing runs the story, three-lose and
// eight-card guide steps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gpu/Event.h"
#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/CListBase.h"
#include "ui/CListItemRender.h"
#include "ui/VFlashLayer.h"

class Card;
class DeckData;
class DeckParser;
class SmallCardView;
class VFlashImageLoader;
namespace fl {
class MovieClip;
class TextField;
class InteractiveObject;
}  // namespace fl

class CardGroupUint : public CListItemRender {
  KESTROVE_CLASS(CardGroupUint, CListItemRender, "vuxt.game.ui.cardGroup")
 public:
  CardGroupUint();
  void refreshData() override;
  void destroy() override;
  std::shared_ptr<fl::DisplayObject> GetCardDisplayObject() const;
  // True while the cell shows a card (no empty slot, no missing record).
  bool showsCard() const;
  const std::shared_ptr<fl::MovieClip>& emptyMC() const { return _emptyMC; }

 protected:
  void onInitialize() override;

 private:
  void _onitemClick(rt::Event& e);

  std::shared_ptr<Card> _cardInfo;
  std::shared_ptr<SmallCardView> _smallCardView;
  std::shared_ptr<fl::MovieClip> _emptyMC;
  rt::EventListener _onClick = rt::EventListener::bind(this, &CardGroupUint::_onitemClick);
};

class CardGroupList : public CListBase {
 public:
  explicit CardGroupList(rt::Value content) : CListBase("CardGroupList"), _content(std::move(content)) {}

 protected:
  void init() override;

 private:
  rt::Value _content;
};

class CardGroupMainView : public VFlashLayer {
 public:
  static constexpr const char* SET_DEFAULT_ROUTE = "main.deckHandler.setDefaultDeck";
  static constexpr const char* CLOSE_EVENT = "close_cardgroup_panel";
  static constexpr const char* GUIDE_END_EVENT = "KTUTORIAL_FIGHT_GUIDE_3_END";

  CardGroupMainView(std::shared_ptr<fl::MovieClip> mc, rt::Value deckArray, rt::Value userCards);
  ~CardGroupMainView() override;

  void dispose() override;
  // Without decks (null) only the common part runs.
  void refreshView();
  void refreshView(const rt::Value& decks, const rt::Value& cards = nullptr);
  void refreshCommon();
  void closeHandler();
  void _onUserScrollListSelectHandler(const rt::Value& entry);
  double _getCurDeckId() const;
  std::string _getDeckIdText(double id) const;
  void tutorialCallback();
  void onEventClose();

  // State, for callers and tests.
  const std::shared_ptr<DeckData>& curDeck() const { return _curDeck; }
  const rt::Value& deckArray() const { return _deckArray; }
  const rt::Value& cardSwitchContentArr() const { return _cardSwitchContentArr; }
  const std::shared_ptr<CardGroupList>& cardlist() const { return _cardlist; }
  uint32_t deckCardsMinCount() const { return _deckCardsMinCount; }
  uint32_t deckCardEmptyCount() const { return _deckCardEmptyCount; }
  const std::shared_ptr<fl::MovieClip>& guideMC() const { return _guideMC; }
  const std::shared_ptr<fl::MovieClip>& closeMC() const { return _closeMC; }
  const std::shared_ptr<fl::MovieClip>& cardIndexMC() const { return _cardIndexMC; }
  std::shared_ptr<fl::TextField> field(const std::string& name) const;
  std::shared_ptr<fl::InteractiveObject> button(const std::string& name) const;
  static bool dimmed(const std::shared_ptr<fl::InteractiveObject>& b);

 protected:
  void onInitialize() override;

 private:
  void _initView();
  void RefreshCardNum(uint32_t num);
  void RefreshTotalStars();
  void _setDefaultDeckBtnHandler(rt::Event& e);
  void onSetDefaultReply(const rt::Value& reply, double id);
  void openingGuides();
  void afterClose();
  void resumeToStageHandler(rt::Event& e);
  void setDim(const std::shared_ptr<fl::InteractiveObject>& b, bool dim);
  void removeGuideMC();
  std::shared_ptr<DeckData> newEmptyDeck(double id) const;

  std::shared_ptr<CardGroupList> _cardlist;
  std::shared_ptr<fl::MovieClip> _contentMC;
  std::shared_ptr<fl::InteractiveObject> _closeBtn;
  std::shared_ptr<fl::MovieClip> _cardIndexMC;
  std::shared_ptr<fl::TextField> _heroLevel;
  rt::Value _deckArray;
  std::shared_ptr<DeckData> _curDeck;
  std::shared_ptr<fl::InteractiveObject> _myCardLibBtn, _editBtn, _cardSwitchBtn, _setDefaultDeckBtn;
  std::shared_ptr<VFlashImageLoader> _headPhoto;
  std::shared_ptr<DeckParser> _deckParser;
  rt::Value _userCards;
  rt::Value _cardSwitchContentArr = rt::Value::array();
  std::shared_ptr<fl::TextField> _playerNickName, _totalCards, _curCardGroup, _curCardNum, _totalStars;
  std::shared_ptr<fl::MovieClip> _guideMC;
  std::shared_ptr<fl::MovieClip> _closeMC;
  uint32_t _deckCardsMinCount = 2;
  uint32_t _deckCardEmptyCount = 0;
  bool _initialized = false;
  bool _disposed = false;
  bool _listeningGuideEnd = false;
  bool _locked = false;

  std::vector<std::pair<std::shared_ptr<fl::InteractiveObject>, rt::EventListener>> _clickListeners;
  gpu::EventListener _onGuideEnd, _onClose;
  rt::EventListener _onAdded = rt::EventListener::bind(this, &CardGroupMainView::resumeToStageHandler);
  rt::EventListener _onCloseArea;
};
