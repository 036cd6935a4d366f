/*
 * Fills one cell of the handbook from a data row and opens the card's detail module on a tap.
 * Cells are built through create(), because initListeners() calls shared_from_this() and so cannot
 * run in the constructor; it also has to follow initUI(), which makes the picture loader it
 * listens on. refresh() stores the row together with a matching Card, and showCardInfo() later
 * works from that pair.
 */
#include "handbook/HandbookCard.h"

#include <algorithm>

#include "assets/CFontUtils.h"
#include "assets/VFlashImageLoader.h"
#include "data/Card.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "rewards/FaceRules.h"

std::shared_ptr<HandbookCard> HandbookCard::create(std::shared_ptr<fl::MovieClip> ui) {
  auto cell = std::make_shared<HandbookCard>(std::move(ui));
  cell->initUI();
  cell->initListeners();
  return cell;
}

HandbookCard::HandbookCard(std::shared_ptr<fl::MovieClip> ui)
    : VFlashNode(""), _ui(std::move(ui)), _cardInfo(std::make_shared<Card>()) {}

void HandbookCard::initUI() {
  if (!_ui) return;
  _cardContainer = _ui->getChild<fl::MovieClip>("headContainer");
  _rarityMC = _ui->getChild<fl::MovieClip>("rarityMC");
  _cardName = _ui->getChild<fl::TextField>("cardName");
  if (_cardName) CFontUtils::setEmbeddedFonts(_cardName);
  _cardHead = std::make_shared<VFlashImageLoader>();
  // A picture 118 wide is drawn 93 wide, a factor of about 0.788.
  constexpr double kScale = 93.0 / 118.0;
  _cardHead->setScaleX(kScale);
  _cardHead->setScaleY(kScale);
  if (_cardContainer) {
    _cardHead->setX(_cardContainer->x());
    _cardHead->setY(_cardContainer->y());
  }
  _ui->addChild(_cardHead);
  // The picture was just added on top, so the rarity mark is raised above it again.
  if (_rarityMC) _ui->setChildIndex(_rarityMC, _ui->numChildren() - 1);
}

void HandbookCard::initListeners() {
  if (!_cardHead) return;
  std::weak_ptr<HandbookCard> me = std::static_pointer_cast<HandbookCard>(shared_from_this());
  _cardHead->addEventListener("click", rt::EventListener::bindWeak(me, &HandbookCard::showCardInfo));
}

void HandbookCard::refresh(const rt::Value& row) {
  if (!row.isObject()) return;
  // A new Card for each row, so that a "locked" mark set by showCardInfo() does not carry over to
  // the next card in this cell.
  _cardInfo = std::make_shared<Card>();
  if (!_cardInfo->initWithCardid(row.get("cardid").toInt()))
    CToolLog::o()->warn("HandbookCard: no card " + row.get("cardid").toString());
  _data = row;
  if (_rarityMC) {
    // At least 1, because std::clamp needs a lower bound that is not above the upper one. With 5
    // frames a rarity of 7 shows frame 5, and 0 shows frame 1.
    int frames = std::max(1, _rarityMC->totalFrames());
    int rarity = std::clamp(row.get("rarity").toInt(), 1, frames);
    _rarityMC->gotoAndStop(rt::Value(rarity));
    _rarityMC->setVisible(true);
  }
  if (_cardName)
    CFontUtils::setEmbeddedFonts(
        _cardName, rt::Value(CToolLanguage::o()->getLanguageString("CARD_NAME_" + row.get("cardtype").toString())));
  // The unowned picture is the fallback: an owned card whose headpic is not a string or is refused
  // shows it too.
  std::string head = UNOWNED_HEAD;
  if (row.get("isOwn").truthy()) {
    rt::Value own = row.get("headpic");
    if (own.isString() && facerules::acceptedPicture(own.asString(), "HandbookCard", "head picture"))
      head = own.asString();
  }
  if (_cardHead) {
    _cardHead->setImageSource(head);
    _cardHead->setMouseEnabled(true);
  }
}

void HandbookCard::showCardInfo(rt::Event&) {
  // Until the first refresh() there is no row, and a tap does nothing.
  if (_data.isNullish() || !_cardInfo) return;
  if (!_data.get("isOwn").truthy()) _cardInfo->set("locked", true);
  CEngine::enterModule("CModuleCardShow",
                       rt::Value::object({{"card", rt::Value(std::static_pointer_cast<rt::Object>(_cardInfo))}}));
}

void HandbookCard::onDispose() {
  if (!_cardHead) return;
  std::weak_ptr<HandbookCard> me = std::static_pointer_cast<HandbookCard>(shared_from_this());
  _cardHead->removeEventListener("click", rt::EventListener::bindWeak(me, &HandbookCard::showCardInfo));
}
