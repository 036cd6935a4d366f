/*
 * Registers a factory that pairs each new SSmallCardView with its click layer and a refresh
 * function.
 */
#include "views/SmallCardFace.h"

#include "rewards/GpuCardFaces.h"
#include "views/SSmallCardView.h"

void installSmallCardFace() {
  GpuCardFaces::install(GpuCardFaces::Kind::Small, [] {
    auto face = std::make_shared<SSmallCardView>();
    // Held weakly, so a kept refresh function does not keep the face alive.
    std::weak_ptr<SSmallCardView> weak = face;
    return std::make_shared<GpuCardFace>(face, face->clickLayer(), [weak](const std::shared_ptr<Card>& card) {
      if (auto f = weak.lock()) f->refreshWithData(card);
    });
  });
}
