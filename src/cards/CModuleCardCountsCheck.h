// The card-capacity check: a module without a screen that keeps the card-library capacity for the whole
// client (200 until the server says otherwise) and sends the player to the card library
// ("CModuleCardLib") whenever the owned cards exceed it.
//
// Each entry shows the waiting overlay and asks "main.cardHandler.getAllCards" {}; the overlay goes with
// the reply. A reply whose "cardcap" is truthy sets the capacity (a negative or non-finite one, or one
// beyond uint32, is logged and taken as absent); "allcards" gives the count. When the reply carries a
// "cardcap" the count is compared with the capacity after its update; without one nothing redirects.
// That redirect does not wait for toBlock. A failed reply is logged and changes nothing.
//
// The push "onUserCardOverMaxNumber" (heard from init to destroy) redirects at once, or, while blocked
// (toBlock true), once when unblocked. A redirect while the card library is entered is skipped, unless
// the library's load failed: that library shows no screen and is entered again.
#pragma once

#include <cstdint>

#include "data/CardCountsCheckService.h"
#include "kernel/CModuleBase.h"
#include "kernel/CRemoteCall.h"

class CModuleCardCountsCheck : public CModuleBase, public CardCountsCheckService::Blocker {
  KESTROVE_CLASS(CModuleCardCountsCheck, CModuleBase, "kestrove.cards")
 public:
  static constexpr const char* ROUTE = "main.cardHandler.getAllCards";
  static constexpr const char* PUSH = "onUserCardOverMaxNumber";
  static constexpr uint32_t DEFAULT_CAPACITY = 200;
  CModuleCardCountsCheck() : CModuleBase("CModuleCardCountsCheck") {}

  // The card-library capacity of the current game (kept on the game slot).
  static uint32_t cardCapacity();
  static void cardCapacity(uint32_t v);

  uint32_t cardNums() const { return _cardNums; }
  void cardNums(uint32_t v) { _cardNums = v; }
  void toBlock(bool v) override;

 protected:
  void onInit(const rt::Value& params) override;
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  void _onUserCardOverMaxNumber(const rt::Value& data);
  void onCards(const rt::Value& reply);
  void redirect();

  uint32_t _cardNums = 0;
  bool _toBlock = false;
  bool _toShow = false;
  bool _listening = false;
  CRemoteCall::Action _onPush;
};
