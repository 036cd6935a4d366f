// The queued box of a card won: the card's big face (CardView, scaled 0.7) drops in over a black
// backdrop at alpha 0.6 (style 150) to the sound "sfx_player_levelup"; a tap closes it, but only from
// 300 ms after its entry. Closing a card of rarity 4 or 5 first runs the share step: the card's detail
// view ("vuxt.cardShow" of "cardshow.swf") is drawn into a snapshot and the share module
// "CModuleShareWeibo" is entered with {style: 3, defaultTxt, image, callback}; the box stays up (and the
// dialog queue waits) until that module calls back when it is left. Then the box's callback runs, once,
// and the next queued dialog opens.
//
// A share step that cannot go on (the symbol missing, no snapshot, the module not entered, an error on
// the way) is logged and the close goes on at once. A card id without a row in the card table shows
// an empty face, shares nothing, and is logged.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "data/Card.h"
#include "rewards/CardFaces.h"
#include "rt/Loop.h"
#include "ui/VUXDialogBase.h"

class RewardBoxBigCard : public VUXDialogBase {
  KESTROVE_CLASS(RewardBoxBigCard, VUXDialogBase, "kestrove.ui.common")
 public:
  using Callback = std::function<void()>;
  explicit RewardBoxBigCard(uint32_t cardId = 0, Callback onConfirm = nullptr);

  // Builds the box (style 150), queues it and returns it.
  static std::shared_ptr<RewardBoxBigCard> popWithData(uint32_t cardId, Callback onConfirm = nullptr);

  // The text the share module gets: "WEIBO_SHARE_CARDSHOW22" with the rarity's and the card's names.
  static std::string shareText(const Card& card);

  uint32_t cardId() const { return _cardId; }
  bool hasCallback() const { return bool(_onConfirm); }
  const std::shared_ptr<CardView>& cardView() const { return _cardView; }
  const std::shared_ptr<Card>& cardInfo() const { return _cardInfo; }

 protected:
  void _initView() override;
  void showMessage() override;
  void onDialogEntryComplete() override;
  void closeDialog() override;

  Callback _onConfirm;
  uint32_t _cardId = 0;
  std::shared_ptr<CardView> _cardView;
  std::shared_ptr<Card> _cardInfo;

 private:
  // Runs the share step, then done (once, however the step ends).
  void share(std::function<void()> done);

  rt::TimerHandle _armTimer;
  bool _closing = false;
};
