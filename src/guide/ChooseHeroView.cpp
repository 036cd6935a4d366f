/*
 * Shows a window of up to three entries of a hero list and lets the player turn the list under it.
 * The faces stay where they are: a click rebuilds _heroList in rotated order, and refreshUI then
 * redraws the faces and the description from it. initUI must run before initListeners, which
 * attaches to the parts that were found. setHeroData stores the list without drawing it, so
 * refreshUI has to follow once the view is initialised.
 */
#include "guide/ChooseHeroView.h"

#include "assets/CFontUtils.h"
#include "data/Card.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLog.h"
#include "guide/CModuleChooseHero.h"
#include "ui/rewards/CardFaces.h"

ChooseHeroView::ChooseHeroView(std::shared_ptr<fl::MovieClip> ui) : VFlashLayer("CChooseHeroView"), _ui(std::move(ui)) {
  if (_ui) addChild(_ui);
  _controller = std::dynamic_pointer_cast<CModuleChooseHero>(
      CEngine::sharedEngine()->moduleManager()->getModule("CModuleChooseHero"));
}

void ChooseHeroView::onInitialize() {
  VFlashLayer::onInitialize();
  initUI();
  initListeners();
}

void ChooseHeroView::initUI() {
  if (!_ui) return;
  auto holder = [this](const char* name) {
    auto c = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(_ui->getChildByName(name));
    if (!c) CToolLog::o()->warn(std::string("ChooseHeroView: the art has no ") + name);
    return c;
  };
  _confirmBtn = _ui->getChildByName("confirmBtn");
  _leftBtn = _ui->getChildByName("leftBtn");
  _rightBtn = _ui->getChildByName("rightBtn");
  _descTxt = std::dynamic_pointer_cast<fl::TextField>(_ui->getChildByName("descTxt"));
  if (_descTxt) CFontUtils::setEmbeddedFonts(_descTxt);
  _leftCard = holder("leftCard");
  _centerCard = holder("centerCard");
  _rightCard = holder("rightCard");
  const std::shared_ptr<fl::DisplayObjectContainer>* holders[] = {&_leftCard, &_centerCard, &_rightCard};
  for (int i = 0; i < 3; ++i) {
    auto face = CardFaces::newCardView();
    double scale = i == 1 ? CENTER_SCALE : SIDE_SCALE;
    face->setScaleX(scale);
    face->setScaleY(scale);
    face->setX(-2);
    // The face goes into _heroCards even when its holder is missing, so index i keeps meaning
    // entry i in refreshUI.
    if (*holders[i]) (*holders[i])->addChild(face);
    _heroCards.push_back(face);
  }
}

void ChooseHeroView::initListeners() {
  if (_leftBtn) _leftBtn->addEventListener(fl::MouseEvent::CLICK, _onLeft);
  if (_rightBtn) _rightBtn->addEventListener(fl::MouseEvent::CLICK, _onRight);
  // A click on a side card brings that card to the centre, so the handlers are crossed: with [A,
  // B, C] the left card shows A, and the right rotation gives [C, A, B].
  if (_leftCard) _leftCard->addEventListener(fl::MouseEvent::CLICK, _onRight);
  if (_rightCard) _rightCard->addEventListener(fl::MouseEvent::CLICK, _onLeft);
  if (_confirmBtn) _confirmBtn->addEventListener(fl::MouseEvent::CLICK, _onConfirm);
}

void ChooseHeroView::onDispose() {
  if (_leftBtn) _leftBtn->removeEventListener(fl::MouseEvent::CLICK, _onLeft);
  if (_rightBtn) _rightBtn->removeEventListener(fl::MouseEvent::CLICK, _onRight);
  if (_confirmBtn) _confirmBtn->removeEventListener(fl::MouseEvent::CLICK, _onConfirm);
  VFlashLayer::onDispose();
}

bool ChooseHeroView::hasList() const { return _heroList.isArray() && _heroList.size() > 0; }

void ChooseHeroView::onLeftBtnClick(rt::Event&) {
  if (!hasList()) return;
  rt::Value rotated = rt::Value::array();
  for (size_t i = 1; i < _heroList.size(); ++i) rotated.push(_heroList.at(i));
  rotated.push(_heroList.at(0));
  _heroList = rotated;
  refreshUI();
}

void ChooseHeroView::onRightBtnClick(rt::Event&) {
  if (!hasList()) return;
  rt::Value rotated = rt::Value::array({_heroList.at(_heroList.size() - 1)});
  // Writing i + 1 < size avoids subtracting from an unsigned size; a one-entry list skips the loop
  // and stays as it was.
  for (size_t i = 0; i + 1 < _heroList.size(); ++i) rotated.push(_heroList.at(i));
  _heroList = rotated;
  refreshUI();
}

void ChooseHeroView::refreshUI() {
  if (!hasList()) return;
  for (size_t i = 0; i < _heroCards.size(); ++i) {
    // A two-entry list leaves the third face without an entry; it is hidden rather than left
    // showing an old hero.
    if (i >= _heroList.size()) {
      _heroCards[i]->setVisible(false);
      continue;
    }
    auto card = std::make_shared<Card>();
    card->initWithCardid(_heroList.at(i)["cardid"].toInt());
    _heroCards[i]->setVisible(true);
    _heroCards[i]->refreshWithData(card);
  }
  if (_descTxt) _descTxt->setText(chosenEntry()["desc"].toString());
}

rt::Value ChooseHeroView::chosenEntry() const {
  if (!hasList()) return nullptr;
  return _heroList.at(_heroList.size() == 1 ? 0 : 1);
}

void ChooseHeroView::onConfirmBtnClick(rt::Event&) {
  rt::Value entry = chosenEntry();
  if (!entry.isObject()) {
    CToolLog::o()->warn("ChooseHeroView: no hero to choose");
    return;
  }
  // The controller is held weakly, so once it is gone the click does nothing. chooseHero receives
  // the callback that exits the module.
  if (auto controller = _controller.lock())
    controller->chooseHero(entry["cardid"], [] { CEngine::exitModule("CModuleChooseHero"); });
}
