/*
 * Pairs a GPU view and its click layer with a draw function, and makes such faces by kind. newFace
 * asks the installed factory first and falls back to a blank face of the same size; after that,
 * each refresh stores the card and passes it to the draw function.
 */
#include "rewards/GpuCardFaces.h"

#include <utility>

#include "artlib/Button.h"
#include "gpu/DisplayObject.h"
#include "gpu/Image.h"
#include "kernel/CToolLog.h"

GpuCardFace::GpuCardFace(std::shared_ptr<gpu::Sprite> view, std::shared_ptr<tqv::Button> clickLayer, Draw draw)
    : _view(std::move(view)), _clickLayer(std::move(clickLayer)), _draw(std::move(draw)) {}

void GpuCardFace::refreshWithData(const std::shared_ptr<Card>& card) {
  if (!card) return;
  _card = card;
  // A recording face has no draw function, so a refresh only stores the card.
  if (_draw) _draw(card);
}

namespace {

GpuCardFaces::Factory& factoryOf(GpuCardFaces::Kind kind) {
  // Shared by the whole process, not held per game slot.
  static GpuCardFaces::Factory big, small;
  return kind == GpuCardFaces::Kind::Big ? big : small;
}

std::shared_ptr<GpuCardFace> recordingFace(GpuCardFaces::Kind kind) {
  const bool big = kind == GpuCardFaces::Kind::Big;
  CToolLog::o()->warn(std::string("card face: no ") + (big ? "big" : "small") +
                      " GPU face installed; the face keeps its card and shows nothing");
  auto view = std::make_shared<gpu::Sprite>();
  auto skin = std::make_shared<gpu::Quad>(big ? GpuCardFaces::kBigWidth : GpuCardFaces::kSmallWidth,
                                          big ? GpuCardFaces::kBigHeight : GpuCardFaces::kSmallHeight, 0);
  // The quad gives the button the face's size while staying invisible.
  skin->setAlpha(0);
  auto clickLayer = std::make_shared<tqv::Button>(skin);
  view->addChild(clickLayer);
  return std::make_shared<GpuCardFace>(view, clickLayer, nullptr);
}

}  // namespace

namespace GpuCardFaces {

void install(Kind kind, Factory factory) { factoryOf(kind) = std::move(factory); }

std::shared_ptr<GpuCardFace> newFace(Kind kind) {
  if (const auto& factory = factoryOf(kind))
    if (auto face = factory()) return face;
  return recordingFace(kind);
}

}  // namespace GpuCardFaces
