// The hero-card editor module. Each entry reads the account record, shows the waiting overlay and
// gathers five things at once: the editor's art ("card.hero.edit" of "card_hero_edit.swf"), the portrait
// chooser's art (preloaded only), the free resets left, the spent experience and the hero record. Here a
// reply fails when it carries an "errcode" key at all (0 too); a failure, or a result list of another
// length than five, ends the entry silently (overlay down, no screen, the module still entered); a hero
// reply without a "heroCard" object shows the general failure text and leaves the module. With
// all in: the free-reset count (status -1: 0; 200: leftTimes; else unchanged), the two spent-experience
// counters as uint, the hero record, its battle card stored in "CHeroCard" unannounced, the editor screen
// in a new scene pushed with sound, then the kept callback.
//
// The parameter: an array of exactly one function keeps that function (run after each complete entry);
// anything else leaves the kept one. The free-reset count and the callback carry over between entries,
// and entering again while entered pushes a second scene. Leaving pops the running scene when the module
// pushed one (a failed entry pushed none, and leaving it pops nothing); destroying
// drops the art, the account record and the screen.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class CAccountInfo;
class CHeroCardInfo;
class CardHeroEditView;
namespace fl {
class MovieClip;
}

class CModuleHeroCardEdit : public CModuleBase {
  KESTROVE_CLASS(CModuleHeroCardEdit, CModuleBase, "kestrove.cards")
 public:
  static constexpr const char* NAME = "CModuleHeroCardEdit";
  static constexpr const char* LIBRARY = "card_hero_edit.swf";
  static constexpr const char* SYMBOL = "card.hero.edit";
  static constexpr const char* PHOTO_LIBRARY = "card_hero_photo_edit.swf";
  static constexpr const char* PHOTO_SYMBOL = "herocard.photo.editview";
  static constexpr const char* FREE_RESET_ROUTE = "main.vipHandler.getUserFreeResetHeroLeftTimes";
  static constexpr const char* COST_EXP_ROUTE = "main.heroCardHandler.getCostExp";
  static constexpr const char* HERO_ROUTE = "main.heroCardHandler.getHeroCard";
  CModuleHeroCardEdit() : CModuleBase(NAME) {}

  const std::shared_ptr<CardHeroEditView>& view() const { return _view; }
  const std::shared_ptr<CHeroCardInfo>& heroCard() const { return _heroCard; }
  const std::shared_ptr<CAccountInfo>& userData() const { return _userData; }
  int freeResetTimes() const { return _freeResetTimes; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  void loaded(const rt::ValueList& args);

  std::shared_ptr<CardHeroEditView> _view;
  std::shared_ptr<fl::MovieClip> _mc;
  std::shared_ptr<CAccountInfo> _userData;
  std::shared_ptr<CHeroCardInfo> _heroCard;
  int _freeResetTimes = 0;
  // The editor scenes this module has pushed and not yet popped.
  int _pushedScenes = 0;
  rt::Value _afterEnterCallBack = nullptr;
};
