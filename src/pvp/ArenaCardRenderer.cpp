/*
 * Builds a cell's card face, redraws it on refresh and answers a tap with a click sound and the
 * detail screen.
 */
#include "pvp/ArenaCardRenderer.h"

#include "artlib/Button.h"
#include "data/Card.h"
#include "gpu/DisplayObject.h"
#include "kernel/CEngine.h"
#include "kernel/CSoundManager.h"
#include "rewards/GpuCardFaces.h"

// The listener is bound to this cell by raw pointer, so it must come off in case the click layer
// outlives the cell.
ArenaCardRenderer::~ArenaCardRenderer() {
  if (_smallCardView && _smallCardView->clickLayer())
    _smallCardView->clickLayer()->removeEventListener(gpu::Event::TRIGGERED, _onFace);
}

void ArenaCardRenderer::initialize() {
  VUXListItem::initialize();
  setItemWidth(kSize);
  setItemHeight(kSize);
  _smallCardView = GpuCardFaces::newFace(GpuCardFaces::Kind::Small);
  _smallCardView->view()->setScaleX(kFaceScale);
  _smallCardView->view()->setScaleY(kFaceScale);
  if (_smallCardView->clickLayer()) _smallCardView->clickLayer()->addEventListener(gpu::Event::TRIGGERED, _onFace);
  addChild(_smallCardView->view());
}

// Data that is no Card leaves the face as it was; a refresh before initialize does nothing.
void ArenaCardRenderer::refreshData() {
  if (auto card = data().as<Card>(); card && _smallCardView) _smallCardView->refreshWithData(card);
}

void ArenaCardRenderer::onFaceTriggered(gpu::Event&) {
  if (auto list = owner(); list && list->isScrolling()) return;
  auto card = data().as<Card>();
  if (!card) return;
  CSoundManager::getInstance()->playClickSound();
  CEngine::enterModule("CModuleCardShow", rt::Value(card));
}
