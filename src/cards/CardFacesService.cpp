#include "cards/CardFacesService.h"

#include "cards/CardViewStarling.h"
#include "cards/FlashCardView.h"
#include "rewards/GpuCardFaces.h"

namespace {

// The face as a child: its size is the face's.
class StarlingFace : public StarlingCardFace {
 public:
  StarlingFace() : _face(std::make_shared<CardViewStarling>()) { addChild(_face); }
  void refreshWithData(const std::shared_ptr<Card>& cardInfo) override {
    if (!cardInfo) return;
    _cardinfo = cardInfo;
    _face->refreshWithData(cardInfo);
  }

 private:
  std::shared_ptr<CardViewStarling> _face;
};

struct Faces : CardFaces::Service {
  std::shared_ptr<CardView> newCardView(const rt::Value& params) override {
    return std::make_shared<FlashCardView>(params);
  }
  std::shared_ptr<CardShowView> newCardShowView(const std::shared_ptr<fl::MovieClip>& movieclip) override {
    return CardFaces::newPlainCardShowView(movieclip);
  }
  std::shared_ptr<StarlingCardFace> newCardViewStarling() override { return newStarlingCardFace(); }
};

}  // namespace

std::shared_ptr<StarlingCardFace> newStarlingCardFace() { return std::make_shared<StarlingFace>(); }

void installCardFaces() {
  CardFaces::install(std::make_shared<Faces>());
  GpuCardFaces::install(GpuCardFaces::Kind::Big, [] {
    auto face = std::make_shared<CardViewStarling>();
    std::weak_ptr<CardViewStarling> weak = face;
    return std::make_shared<GpuCardFace>(face, face->clickLayer, [weak](const std::shared_ptr<Card>& card) {
      if (auto f = weak.lock()) f->refreshWithData(card);
    });
  });
}
