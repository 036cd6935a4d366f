// A cell of the arena draft's strip of picked cards: 130 x 130, the small card face at 0.63 showing the
// cell's Card. A tap on the face opens the card's detail ("CModuleCardShow" with the Card), unless the
// owning list is scrolling; a cell without a Card opens nothing.
#pragma once

#include <memory>

#include "gpu/Event.h"
#include "ui/VUXListItem.h"

class GpuCardFace;

class ArenaCardRenderer : public VUXListItem {
 public:
  static constexpr double kSize = 130, kFaceScale = 0.63;
  ArenaCardRenderer() = default;
  ~ArenaCardRenderer() override;

  void initialize() override;
  void refreshData() override;

  const std::shared_ptr<GpuCardFace>& smallCardView() const { return _smallCardView; }

 private:
  void onFaceTriggered(gpu::Event&);

  std::shared_ptr<GpuCardFace> _smallCardView;
  gpu::EventListener _onFace = gpu::EventListener::bind(this, &ArenaCardRenderer::onFaceTriggered);
};
