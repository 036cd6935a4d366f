#include "story/WorldMapChapterView.h"

#include <algorithm>
#include <cmath>

#include "artlib/CToolStarlingImage.h"
#include "assets/VFlashImageLoader.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "gpu/Texture.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolLog.h"
#include "rt/Loop.h"
#include "story/MapScrollContainer.h"
#include "story/StoryData.h"
#include "tw/TweenLite.h"
#include "ui/VUXDirector.h"

bool WorldMapChapterView::_isGuiding6 = false;

namespace {
constexpr double kStageWidth = 960;
}  // namespace

WorldMapChapterView::WorldMapChapterView(std::shared_ptr<fl::MovieClip> ui, int currentChapterID,
                                         std::shared_ptr<VFlashImageLoader> bgMC)
    : VFlashLayer(""), _ui(std::move(ui)), _bgMC(std::move(bgMC)), _currentChapterId(currentChapterID) {
  addChild(std::make_shared<fl::Bitmap>(std::make_shared<fl::BitmapData>(960, 640, true, 0)));
  _isRefreshUI = _isHeroMove = false;
  _isGuiding6 = false;
  if (_ui) {
    addChild(_ui);
    auto layer = _ui->getChild<fl::DisplayObjectContainer>("map_bg_layer");
    auto pos = layer ? layer->getChild<fl::DisplayObjectContainer>("chapterMapImagePos") : nullptr;
    if (pos && _bgMC) pos->addChild(_bgMC);
  }
  auto data = story::storyData();
  _numLevel = data ? data->getNumOfChaptLevel(_currentChapterId) : 0;
}

rt::Value WorldMapChapterView::chapterRows() const {
  rt::Value groups = CEngine::getData(CModules::D_STORY_PROGRESS);
  if (!groups.isArray() || _currentChapterId < 1 || static_cast<size_t>(_currentChapterId) > groups.size())
    return rt::Value();
  rt::Value rows = groups[_currentChapterId - 1];
  return rows.isArray() && rows.size() > 0 ? rows : rt::Value();
}

void WorldMapChapterView::onInitialize() {
  std::weak_ptr<WorldMapChapterView> me = std::static_pointer_cast<WorldMapChapterView>(self());
  _mapScroller = std::make_shared<MapScrollContainer>();
  if (auto scene = VUXDirector::o()->currentStarlingScene()) {
    scene->normalLayer()->addChild(_mapScroller);
    _scrollStart = gpu::EventListener::bindWeak(me, &WorldMapChapterView::_onScrollStart);
    _scrollComplete = gpu::EventListener::bindWeak(me, &WorldMapChapterView::_onScrollComplete);
    _mapScroller->addEventListener(ctl::ScrollContainer::SCROLL_START, _scrollStart);
    _mapScroller->addEventListener(ctl::ScrollContainer::SCROLL_COMPLETE, _scrollComplete);
  }
  _pathStep = rt::EventListener::bindWeak(me, &WorldMapChapterView::onPathMCEnterFrame);
  _heroStep = rt::EventListener::bindWeak(me, &WorldMapChapterView::onHeroMCEnterFrame);
  if (!_ui) return;
  // The hero stands on the newest stage and the path is drawn up to it.
  _heroMC = _ui->getChild<fl::MovieClip>("moveHero");
  auto layer = _ui->getChild<fl::DisplayObjectContainer>("map_bg_layer");
  _pathLine = layer ? layer->getChild<fl::MovieClip>("pathLineMC") : nullptr;
  if (_heroMC) {
    _heroMC->setMouseEnabled(false);
    _heroMC->setMouseChildren(false);
  }
  rt::Value rows = chapterRows();
  rt::Value newest = rows.isArray() ? rows[rows.size() - 1] : rt::Value();
  rt::Value hero = newest.isObject() ? StoryHeroAnimConfig::inst()->getHeroAnimConfig(
                                           story::cellInt(newest.get("mapStageId")), story::cellInt(newest.get("stageLevelId")))
                                     : rt::Value();
  if (hero.isObject()) {
    int stop = story::cellInt(hero.get("herostopfps"));
    if (_heroMC) _heroMC->gotoAndStop(stop);
    if (_pathLine) _pathLine->gotoAndStop(stop);
  } else {
    CToolLog::o()->warn("WorldMapChapterView: no hero place for chapter " + std::to_string(_currentChapterId) +
                        "'s newest stage");
    if (_heroMC) _heroMC->stop();
    if (_pathLine) _pathLine->stop();
  }
  followMap();
  _updateSnapShot();
}

void WorldMapChapterView::addButtonSound(const std::shared_ptr<fl::DisplayObject>& displayObject) {
  if (!displayObject || displayObject.get() == this) return;
  VFlashLayer::addButtonSound(displayObject);
}

void WorldMapChapterView::_updateSnapShot() {
  if (!_ui || !_mapScroller || _disposed) return;
  _mapScroller->texture(CToolStarlingImage::drawFlashToTexture(*_ui));
  _mapScroller->validate();
  _mapScroller->setHorizontalScrollPosition(-_ui->x());
}

void WorldMapChapterView::_onScrollStart(gpu::Event&) {
  if (_ui) _ui->setVisible(false);
}

void WorldMapChapterView::_onScrollComplete(gpu::Event&) {
  if (!_ui || !_mapScroller) return;
  _ui->setX(-_mapScroller->horizontalScrollPosition());
  _ui->setVisible(true);
}

void WorldMapChapterView::lockMoveMap(bool value) {
  if (_mapScroller) _mapScroller->setTouchable(!value);
  _lockMoveMap = value;
}

void WorldMapChapterView::lockInteractive() {
  _lockMoveMap = true;
  lockMoveMap(true);
  setLevelMouseEnable(false);
}

void WorldMapChapterView::unLockInteractive() {
  _lockMoveMap = false;
  lockMoveMap(false);
  setLevelMouseEnable(true);
}

void WorldMapChapterView::setLevelMouseEnable(bool enable) {
  for (const auto& node : _levelsArr) {
    if (!node) continue;
    node->setMouseEnabled(enable);
    if (auto c = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(node)) c->setMouseChildren(enable);
  }
  if (_towerBtn) _towerBtn->setMouseEnabled(enable);
  if (_digBtn) _digBtn->setMouseEnabled(enable);
  if (_frontView) {
    _frontView->setMouseEnabled(enable);
    if (auto c = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(_frontView)) c->setMouseChildren(enable);
  }
}

void WorldMapChapterView::boundCheck(double dltX, bool tween, double tweenTime) {
  if (!_ui) return;
  double x = _ui->x() + dltX;
  if (x > 0) {
    x = 0;
  } else if (x < kStageWidth - _mapBgWidth) {
    // The picture's own width once it is in; before that the map's.
    double width = _bgMC && _bgMC->isLoaded() && _bgMC->width() > 0 ? _bgMC->width() : _mapBgWidth;
    x = kStageWidth - width;
  }
  if (tween)
    tw::TweenLite::to(_ui, tweenTime, tw::Vars{{"x", x}});
  else
    _ui->setX(x);
  CToolLog::o()->debug("ui.x:" + rt::numberToText(_ui->x()));
}

void WorldMapChapterView::followMap() {
  if (!_ui) return;
  if (auto hero = _heroMC ? _heroMC->getChildByName("hero") : nullptr) {
    double global = _heroMC->localToGlobal({hero->x(), hero->y()}).x;
    if (hero->x() > kStageWidth / 2) boundCheck(kStageWidth / 2 - global);
  }
  rt::Value rows = chapterRows();
  if (!rows.isArray()) return;
  int stage = story::cellInt(rows[rows.size() - 1].get("stageLevelId"));
  auto layer = _ui->getChild<fl::DisplayObjectContainer>("map_bg_layer");
  auto clip = layer ? layer->getChildByName("stageonelevel" + std::to_string(stage)) : nullptr;
  if (clip && clip->x() > kStageWidth / 2) boundCheck(kStageWidth / 2 - clip->x());
}

void WorldMapChapterView::showPathLine(int start, int stop) {
  if (!_pathLine || _disposed) return;
  _pathMCStart = start;
  _pathMCStop = stop - 1;
  _pathLine->gotoAndStop(start);
  _pathLine->removeEventListener(rt::Event::ENTER_FRAME, _pathStep);
  _pathLine->addEventListener(rt::Event::ENTER_FRAME, _pathStep);
  _pathLastFramePlayTime = rt::getTimer();
}

void WorldMapChapterView::onPathMCEnterFrame(rt::Event&) {
  if (!_pathLine || _disposed) return;
  int stop = std::clamp(_pathMCStop, 1, std::max(1, _pathLine->totalFrames()));
  int now = rt::getTimer();
  if (_pathLine->currentFrame() < stop && now - _pathLastFramePlayTime > 1000.0 / _pathMCMoveFPS) {
    _pathLastFramePlayTime = now;
    _pathLine->gotoAndStop(_pathLine->currentFrame() + 1);
  }
  if (_pathLine->currentFrame() < stop) return;
  _pathLine->removeEventListener(rt::Event::ENTER_FRAME, _pathStep);
  CEventBus::sharedBus()->dispatchEventWith(PATH_COMPLETE);
}

void WorldMapChapterView::moveHeroMC(int start, int stop, std::function<void()> cb) {
  if (!_heroMC || _disposed) return;
  _heroMoveCallback = cb ? std::move(cb) : [] {};
  _heroMCStart = start;
  _heroMCStop = stop;
  _heroMC->gotoAndStop(start);
  _heroMC->removeEventListener(rt::Event::ENTER_FRAME, _heroStep);
  _heroMC->addEventListener(rt::Event::ENTER_FRAME, _heroStep);
  _heroLastFramePlayTime = rt::getTimer();
}

void WorldMapChapterView::onHeroMCEnterFrame(rt::Event&) {
  if (!_heroMC || _disposed) return;
  int stop = std::clamp(_heroMCStop, 1, std::max(1, _heroMC->totalFrames()));
  int now = rt::getTimer();
  if (_heroMC->currentFrame() < stop && now - _heroLastFramePlayTime > 1000.0 / _heroMCMoveFPS) {
    _heroLastFramePlayTime = now;
    _heroMC->gotoAndStop(_heroMC->currentFrame() + 1);
  }
  if (_heroMC->currentFrame() < stop) return;
  _heroMC->removeEventListener(rt::Event::ENTER_FRAME, _heroStep);
  CToolLog::o()->debug("moveover");
  _isRefreshUI = false;
  _isHeroMove = false;
  _updatedLevelArr = rt::Value::array();
  checkToStartGuide();
  auto cb = std::move(_heroMoveCallback);
  _heroMoveCallback = nullptr;
  if (cb) cb();
}

void WorldMapChapterView::checkToStartGuide() {
  CToolLog::o()->debug("checkToStartGuide");
  if (!_isHeroMove && !_isUpLevelItem && !_isRefreshUI) startGuide();
}

void WorldMapChapterView::onDispose() {
  _disposed = true;
  if (_pathLine) _pathLine->removeEventListener(rt::Event::ENTER_FRAME, _pathStep);
  if (_heroMC) _heroMC->removeEventListener(rt::Event::ENTER_FRAME, _heroStep);
  _heroMoveCallback = nullptr;
  if (_ui) tw::TweenLite::killTweensOf(_ui.get());
  CEventBus::sharedBus()->removeEventListeners(PATH_COMPLETE);
  if (_mapScroller) {
    _mapScroller->removeFromParent(true);
    _mapScroller = nullptr;
  }
}
