// The battle's constants and the parameters of the battle being played.
//
// CBattleConsts::Battle_Type() is built once and compared as plain integers against the battleType of
// BattleParams::params(). BattleParams belongs to the current game: params() stays from one battle to the
// next until a battle's root module replaces it; battleSpeed() asks the settings on every read.
#pragma once

#include "rt/Value.h"

class CBattleConsts {
 public:
  static constexpr int DUEL_CARD_NUM = 4;
  static constexpr int COMPUTER_UID = 10000;
  // {Single: 1, Free: 2, Ladder: 3, Friend: 4, Tower: 5, Guide: 6, GuideLevel: 7, Arena: 8,
  // EventFirst: 9, EventOthers: 10, WorldBoss: 11}; the same object on every call within a game.
  static const rt::Value& Battle_Type();
  static constexpr int GuideLevel = 7;
};

// The one errcode test of a battle request's reply: it refuses when its errcode is set and not 0 (a text
// that is no number refuses; "0" and "" count as 0, as the runtime's == does). No record has no errcode.
bool battleReplyRefused(const rt::Value& reply);

class BattleParams {
 public:
  // The entry parameters of the battle being played (null until set). May hold functions.
  static rt::Value params();
  static void params(const rt::Value& value);
  // 1, 1.5 or 2 from the system settings, read each time.
  static double battleSpeed();
};
