// The upgrade-tree panel of the card detail ("cardshow.skilltree" of "cardshow.swf") over a black
// full-stage backdrop: every form of the card's type as a small face (levels, then the awakened form in
// the slot after the top level), the marker on the card's own form, the skill of the awakened form (or
// of the card, for a type without one) and where the card comes from. A tap on a form opens its
// full-screen art (CardShowFullView.h); a tap elsewhere (the skill board included) closes and disposes
// the panel. A locked card (not owned) shows "card_small_0000.jpg" for every form and opens none.
//
// The art has five level slots: a type with more levels shows five (logged). cardmaxlevel, level and
// cardfrom enter through int().
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
}

class CardShowSkillView : public VFlashLayer {
 public:
  static constexpr const char* LOCKED_THUMBNAIL = "card_small_0000.jpg";
  static constexpr unsigned kLevelSlots = 5;

  explicit CardShowSkillView(uint32_t cardId, bool locked = false);

  const std::vector<int32_t>& cardIdArray() const { return _cardIdArray; }
  unsigned currentIndex() const { return _currentIndex; }
  const std::shared_ptr<fl::MovieClip>& movieclip() const { return _movieclip; }
  const std::shared_ptr<fl::Sprite>& clickLayer() const { return _clickLayer; }

 protected:
  void onInitialize() override;
  void addButtonSound(const std::shared_ptr<fl::DisplayObject>&) override {}
  void onDispose() override;
  virtual void _init();
  virtual void onScreenClicked(rt::Event& e);
  void onCardMCLv1Clicked(rt::Event&) { openForm(0); }
  void onCardMCLv2Clicked(rt::Event&) { openForm(1); }
  void onCardMCLv3Clicked(rt::Event&) { openForm(2); }
  void onCardMCLv4Clicked(rt::Event&) { openForm(3); }
  void onCardMCLv5Clicked(rt::Event&) { openForm(4); }
  void onCardMCAwakenClicked(rt::Event&) { openForm(5); }

 private:
  void openForm(unsigned index);
  rt::EventListener slotListener(unsigned index);

  uint32_t _cardId;
  bool _locked;
  std::shared_ptr<fl::MovieClip> _movieclip;
  std::shared_ptr<fl::Sprite> _clickLayer;
  std::vector<int32_t> _cardIdArray;
  std::vector<std::shared_ptr<fl::MovieClip>> _cardMCArray;
  unsigned _currentIndex = 0;
};
