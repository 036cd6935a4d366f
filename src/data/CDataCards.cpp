/*
 * Holds the owned cards, the decks and the hero card in three modules and checks what goes into
 * them. The two lists are rebuilt from copies, so later changes to the caller's array do not reach
 * them. The deck module also talks to the server, and both its request on entry and the server's
 * pushes end in the same setData. The card and hero modules announce changes on the event bus,
 * while the deck module sends no event itself.
 */
#include "data/CDataCards.h"

#include "data/DeckData.h"
#include "data/UserCardData.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolClone.h"
#include "kernel/CToolLog.h"

// ---- CDataCards ----

void CDataCards::onInit(const rt::Value& params) {
  CDataModuleBase::onInit(params);
  _cardsArray = rt::Value::array();
}

void CDataCards::onDestroy(const rt::Value& params) {
  _cardsArray = nullptr;
  CDataModuleBase::onDestroy(params);
}

void CDataCards::setData(const rt::Value& data, const rt::Value& params) {
  if (isNoData(data)) return;
  if (data.isArray()) {
    // Built aside and swapped in at the end, so whoever holds the earlier array keeps it
    // unchanged.
    rt::Value list = rt::Value::array();
    for (const auto& element : data.items()) {
      auto card = element.as<UserCardData>();
      if (!card) {
        CToolLog::o()->error(std::string("CDataCards.setData: an element is no owned-card record: ") + element.typeName());
        continue;
      }
      list.push(rt::Value(card->clone()));
    }
    _cardsArray = list;
  }
  // Only the Boolean false silences the event; null or 0 does not. The event also goes out when
  // data was no array, carrying the list as it stood.
  if (params.isBool() && !params.asBool()) return;
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataUserAllCards, false, _cardsArray);
}

// ---- CDataDeck ----

void CDataDeck::onInit(const rt::Value& params) {
  CDataModuleBase::onInit(params);
  _deckArray = rt::Value::array();
  newEntry();
}

void CDataDeck::onEnter(const rt::Value& params) {
  CDataModuleBase::onEnter(params);
  std::weak_ptr<CDataDeck> me = std::static_pointer_cast<CDataDeck>(shared_from_this());
  if (!_listening) {
    // Made once and kept, because onExit has to remove the same callback that was added here.
    if (!_onPush) _onPush = CRemoteCall::Action::bindWeak(me, &CDataDeck::_onRemoteUserDeckChanged);
    CRemoteCall::o()->addEventListener(PUSH, _onPush);
    _listening = true;
  }
  requestInEntry(ROUTE, rt::Value::object(), [this](const rt::Value& reply) {
    DeckParser parser;
    setData(parser.initWithData(reply), nullptr);
  });
}

void CDataDeck::onExit(const rt::Value& params) {
  if (_listening) {
    CRemoteCall::o()->removeEventListener(PUSH, _onPush);
    _listening = false;
  }
  newEntry();  // replies still in flight belong to this entry
  CDataModuleBase::onExit(params);
}

void CDataDeck::_onRemoteUserDeckChanged(const rt::Value& body) {
  DeckParser parser;
  setData(parser.initWithData(body));
}

void CDataDeck::setData(const rt::Value& data, const rt::Value&) {
  if (isNoData(data) || !data.isArray()) return;
  // Comes before the empty check, so an empty array clears the decks. A null list stays null in
  // that case and is created only when data has elements.
  if (!_deckArray.isNullish()) _deckArray = rt::Value::array();
  if (data.empty()) return;
  if (_deckArray.isNullish()) _deckArray = rt::Value::array();
  for (const auto& element : data.items()) {
    auto deck = element.as<DeckData>();
    if (!deck) {
      CToolLog::o()->error(std::string("CDataDeck.setData: an element is no deck: ") + element.typeName());
      continue;
    }
    // Each deck is rebuilt from its fields with the content cloned, so editing the caller's deck
    // content leaves this one alone.
    rt::Value copy = rt::Value::object({{"uid", deck->uid()},
                                        {"deckid", deck->deckId()},
                                        {"isdefault", deck->isDefault()},
                                        {"deckcontent", CToolClone::clone(deck->deckcontent())}});
    _deckArray.push(rt::Value(std::make_shared<DeckData>(copy)));
  }
}

// ---- CHeroCard ----

rt::Value CHeroCard::getData(const rt::Value&) { return _card ? rt::Value(_card) : rt::Value(nullptr); }

void CHeroCard::setData(const rt::Value& data, const rt::Value& params) {
  if (auto c = data.as<Card>()) _card = c;
  // The event carries the module's card, not data: if data was no Card, listeners get the card
  // held before, or null.
  if (params.isBool() && params.asBool())
    CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataHeroCard, false, getData());
}

void CHeroCard::onDestroy(const rt::Value& params) {
  _card = nullptr;
  CDataModuleBase::onDestroy(params);
}
