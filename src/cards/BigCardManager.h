// Snapshots of the big card face: a card (by card id) or a reward pack ("coin:100") drawn into a GPU
// texture. The face's pictures are preloaded first; then the face is built on the display-list root,
// refreshed, taken off, drawn and disposed within one call, so it is never seen on the stage.
#pragma once

#include <functional>
#include <memory>

#include "rt/Value.h"

namespace gpu {
class Texture;
}

class BigCardManager {
 public:
  using Callback = std::function<void(const std::shared_ptr<gpu::Texture>&)>;

  static void drawBigCardToTexture(const rt::Value& cardid, Callback callback, double scale = 1);
  // cardid: a card id (a number, or a text of one) or a reward text. The texture has the face's own
  // size with the face drawn scaled from its top-left corner; the rest is transparent. An unknown card
  // id is logged and draws the empty face; the callback comes in every case.
  static void drawBigCardToTextureWithScale(const rt::Value& cardid, Callback callback, double scaleX = 1,
                                            double scaleY = 1);
};
