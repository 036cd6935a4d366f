/*
 * Supplies the concrete card faces, big-card textures and deck lists that other code asks for
 * through the service classes. The two structs only forward to the classes of this folder, and
 * installCardFaces hands them over together with factory functions, which build a face or list
 * when they are called, not at installation.
 */
#include "cards/CardFacesService.h"

#include "cards/BigCardManager.h"
#include "cards/CardEditLists.h"
#include "cards/CardGroupMainView.h"
#include "cards/CardViewStarling.h"
#include "cards/FlashCardView.h"
#include "rewards/BigCardTextures.h"
#include "rewards/CardLists.h"
#include "rewards/GpuCardFaces.h"

namespace {

struct Faces : CardFaces::Service {
  std::shared_ptr<CardView> newCardView(const rt::Value& params) override {
    return std::make_shared<FlashCardView>(params);
  }
  std::shared_ptr<CardShowView> newCardShowView(const std::shared_ptr<fl::MovieClip>& movieclip) override {
    return CardFaces::newPlainCardShowView(movieclip);
  }
};

struct BigCardDrawing : BigCardTextures::Service {
  void draw(const rt::Value& cardid, BigCardTextures::Callback callback, double scale) override {
    BigCardManager::drawBigCardToTexture(cardid, std::move(callback), scale);
  }
  void drawWithScale(const rt::Value& cardid, BigCardTextures::Callback callback, double scaleX,
                     double scaleY) override {
    BigCardManager::drawBigCardToTextureWithScale(cardid, std::move(callback), scaleX, scaleY);
  }
};

}  // namespace

void installCardFaces() {
  CardFaces::install(std::make_shared<Faces>());
  GpuCardFaces::install(GpuCardFaces::Kind::Big, [] {
    auto face = std::make_shared<CardViewStarling>();
    // The refresh function holds the face weakly, so it does not keep the face alive; called after
    // the face is gone, it does nothing.
    std::weak_ptr<CardViewStarling> weak = face;
    return std::make_shared<GpuCardFace>(face, face->clickLayer, [weak](const std::shared_ptr<Card>& card) {
      if (auto f = weak.lock()) f->refreshWithData(card);
    });
  });
  BigCardTextures::install(std::make_shared<BigCardDrawing>());
  // Each list kind has its own factory, and each call builds a new list from the records passed
  // in.
  CardLists::install(CardLists::Kind::Select,
                     [](const rt::Value& records) { return std::make_shared<CardEditSelectList>(records); });
  CardLists::install(CardLists::Kind::Deck,
                     [](const rt::Value& records) { return std::make_shared<CardEditDeckList>(records); });
  CardLists::install(CardLists::Kind::Group,
                     [](const rt::Value& records) { return std::make_shared<CardGroupList>(records); });
}
