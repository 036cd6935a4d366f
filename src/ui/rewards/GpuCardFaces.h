// The card faces of the GPU screens that sit beside the card and battle features: the big face (the card
// library's CardViewStarling) and the small face (the battle table's SSmallCardView). Their libraries
// install a factory at registration; until they do, a recording face (logged) keeps the card it is given,
// draws nothing and still has its touch layer of the face's size.
#pragma once

#include <functional>
#include <memory>

class Card;
namespace gpu {
class Sprite;
}
namespace tqv {
class Button;
}

class GpuCardFace {
 public:
  using Draw = std::function<void(const std::shared_ptr<Card>&)>;
  GpuCardFace(std::shared_ptr<gpu::Sprite> view, std::shared_ptr<tqv::Button> clickLayer, Draw draw);

  // The face's display object and the button over it.
  const std::shared_ptr<gpu::Sprite>& view() const { return _view; }
  const std::shared_ptr<tqv::Button>& clickLayer() const { return _clickLayer; }
  // Draws the card (null: nothing changes) and remembers it.
  void refreshWithData(const std::shared_ptr<Card>& card);
  const std::shared_ptr<Card>& card() const { return _card; }

 private:
  std::shared_ptr<gpu::Sprite> _view;
  std::shared_ptr<tqv::Button> _clickLayer;
  Draw _draw;
  std::shared_ptr<Card> _card;
};

namespace GpuCardFaces {

enum class Kind { Big, Small };
using Factory = std::function<std::shared_ptr<GpuCardFace>()>;

// The factory of one kind; null puts the recording default back.
void install(Kind kind, Factory factory);
std::shared_ptr<GpuCardFace> newFace(Kind kind);

// The recording face's size per kind (the touch layer's size).
constexpr double kBigWidth = 430, kBigHeight = 650, kSmallWidth = 200, kSmallHeight = 200;

}  // namespace GpuCardFaces
