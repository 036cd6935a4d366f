// The shatter of a beaten card: "hitcard_sui" plays, the card hides and a drawing of its GPU twin fills
// every piece of the clip "mc_cardsplit" ("battle_normal"; each child a clip whose sprite "piecespr"
// holds a triangle fan first), which plays where the twin stands, on top of the twin's parent; the card
// moves out of the table. The first time the clip passes its last frame it goes with the drawing and
// the callback runs; the card stays moved out and hidden.
//
// A piece that does not fit is skipped (logged once). Without the clip (or a parent to show it on) the
// card still moves out, the drawing is freed and the callback runs on the next GPU frame.
#pragma once

#include <functional>
#include <memory>

class BattleCardView;

class SBombCard {
 public:
  SBombCard() = default;
  void bomb(const std::shared_ptr<BattleCardView>& battleCardView, std::function<void()> onComplete = nullptr);
};
