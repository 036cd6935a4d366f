/*
 * Supplies the card-face service with two factories, one for plain card faces and one for the
 * detail screen; installCardDetailFaces must run before code relies on them.
 */
#include "detail/CardDetailFaces.h"

#include "cards/CardFacesService.h"
#include "cards/FlashCardView.h"
#include "detail/CardShowView.h"

namespace {

struct Faces : CardFaces::Service {
  std::shared_ptr<CardView> newCardView(const rt::Value& params) override {
    return std::make_shared<FlashCardView>(params);
  }
  std::shared_ptr<CardShowView> newCardShowView(const std::shared_ptr<fl::MovieClip>& movieclip) override {
    return std::make_shared<FlashCardShowView>(movieclip);
  }
};

}  // namespace

void installCardDetailFaces() { CardFaces::install(std::make_shared<Faces>()); }
