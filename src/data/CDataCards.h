// The player's card state: the owned cards the card screens last loaded (CDataCards), the decks
// (CDataDeck, fetched on entry and following the server's deck pushes while entered) and the hero card
// (CHeroCard, never entered, only read and written by name).
#pragma once

#include <cstdint>
#include <memory>

#include "data/Card.h"
#include "kernel/CModuleBase.h"
#include "kernel/CRemoteCall.h"

// getData answers the module's array itself (a later setData replaces it). setData ignores null,
// undefined and false; an array replaces the list with a clone of each owned-card record in it (anything
// else in the array is logged and left out); any other value keeps the list. Unless params is the
// Boolean false, "KDataUserAllCards" is then sent with the list.
class CDataCards : public CDataModuleBase {
  KESTROVE_CLASS(CDataCards, CDataModuleBase, "kestrove.data")
 public:
  CDataCards() : CDataModuleBase("CDataCards") {}

  rt::Value cardsArray() const { return _cardsArray; }
  void cardsArray(const rt::Value& v) { _cardsArray = v; }
  rt::Value getData(const rt::Value& = nullptr) override { return _cardsArray; }
  void setData(const rt::Value& data, const rt::Value& params = nullptr) override;

 protected:
  void onInit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  rt::Value _cardsArray = nullptr;
};

// Entry registers the push "onRemoteUserDeckChanged" (once, until the module is left) and asks
// "main.deckHandler.getAllDecks"; reply and push both go through DeckParser.initWithData to setData.
// A reply of an earlier entry is dropped. setData ignores null, undefined, false and non-arrays; an array
// replaces the decks with a copy of each DeckData in it {uid, deckid, isdefault, deckcontent (a deep
// copy)}. The decks survive leaving; the next entry starts from an empty list.
class CDataDeck : public CDataModuleBase {
  KESTROVE_CLASS(CDataDeck, CDataModuleBase, "kestrove.data")
 public:
  static constexpr const char* ROUTE = "main.deckHandler.getAllDecks";
  static constexpr const char* PUSH = "onRemoteUserDeckChanged";
  CDataDeck() : CDataModuleBase("CDataDeck") {}

  rt::Value deckArray() const { return _deckArray; }
  void deckArray(const rt::Value& v) { _deckArray = v; }
  rt::Value getData(const rt::Value& = nullptr) override { return _deckArray; }
  void setData(const rt::Value& data, const rt::Value& params = nullptr) override;

 protected:
  void onInit(const rt::Value& params) override;
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void _onRemoteUserDeckChanged(const rt::Value& body);

  rt::Value _deckArray = nullptr;
  bool _listening = false;
  CRemoteCall::Action _onPush;
};

// setData keeps a Card (anything else leaves the card as it is); with params the Boolean true it then
// sends "KDataHeroCard" with the module's card. The two counters of the hero-card editor live here.
class CHeroCard : public CDataModuleBase {
  KESTROVE_CLASS(CHeroCard, CDataModuleBase, "kestrove.data")
 public:
  CHeroCard() : CDataModuleBase("CHeroCard") {}

  static inline uint32_t skillCostExp = 0;
  static inline uint32_t attriCostExp = 0;

  std::shared_ptr<Card> card() const { return _card; }
  void card(std::shared_ptr<Card> c) { _card = std::move(c); }
  rt::Value getData(const rt::Value& params = nullptr) override;
  void setData(const rt::Value& data, const rt::Value& params = nullptr) override;
  rt::Value getRemoteData(const rt::Value&) override { return nullptr; }

 protected:
  void onDestroy(const rt::Value& params) override;

 private:
  std::shared_ptr<Card> _card;
};
