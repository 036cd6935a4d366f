#include "story/WorldMapChapterFrontView.h"

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolLog.h"
#include "startup/TipEffectManager.h"

WorldMapChapterFrontView::WorldMapChapterFrontView() : VFlashLayer("WorldMapChapterFrontView") {
  auto cls = CClass::getClassDirect(SYMBOL, LIBRARY);
  _ui = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (_ui)
    addChild(_ui);
  else
    CToolLog::o()->error(std::string("WorldMapChapterFrontView: no symbol ") + SYMBOL);
  initUI();
}

void WorldMapChapterFrontView::initUI() {
  if (!_ui) return;
  _closeBtn = _ui->getChild<fl::InteractiveObject>("closeBtn");
  if (_closeBtn) addCloseSound(_closeBtn);
  _chapterNameMC = _ui->getChild<fl::MovieClip>("chapterNameMC");
  if (_chapterNameMC) _chapterNameMC->stop();
  _progressTxt = _ui->getChild<fl::TextField>("progressTxt");
  _comeinTxt = _ui->getChild<fl::TextField>("comeinTxt");
  for (const auto& t : {_progressTxt, _comeinTxt})
    if (t) CFontUtils::setEmbeddedFonts(t);
}

void WorldMapChapterFrontView::onInitialize() {
  if (_closeBtn) _closeBtn->addEventListener(fl::MouseEvent::CLICK, _onClose);
}

void WorldMapChapterFrontView::onDispose() {
  if (_closeBtn) _closeBtn->removeEventListener(fl::MouseEvent::CLICK, _onClose);
}

void WorldMapChapterFrontView::addButtonSound(const std::shared_ptr<fl::DisplayObject>& displayObject) {
  if (!displayObject || displayObject == _closeBtn || displayObject.get() == this) return;
  VFlashLayer::addButtonSound(displayObject);
}

void WorldMapChapterFrontView::updateProgress(int now, int total) {
  if (_progressTxt) _progressTxt->setText(std::to_string(now) + "/" + std::to_string(total));
}

void WorldMapChapterFrontView::updateComeIn(int comeIn) {
  if (_comeinTxt) _comeinTxt->setText(std::to_string(comeIn));
}

void WorldMapChapterFrontView::setChapterName(int chapterId) {
  if (_chapterNameMC) _chapterNameMC->gotoAndStop(chapterId);
}

void WorldMapChapterFrontView::onCloseBtnClick(rt::Event&) {
  TipEffectManager::removeAllTipEffects();
  CEngine::exitModule(CModules::STORY_CHAPTER);
}
