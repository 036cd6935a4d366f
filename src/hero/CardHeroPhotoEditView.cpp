/*
 * Lets the player browse the hero's portraits and pick one. show stores the new view and the two
 * records in a holder kept per GameSlot, and onInitialize takes the records back from there, so
 * the holder has to be filled first. From them it builds the array of portrait cards that the
 * strip draws and the confirm handler reads for the lock state; _curPhotoId is the index into
 * both. The arrows change that index and scroll the strip to it. Confirming sends index + 1, and
 * an accepted reply rewrites the picture names on the shared hero card and hides the kept view.
 */
#include "hero/CardHeroPhotoEditView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/CImageUtils.h"
#include "common/MessageBox.h"
#include "data/CAccountInfo.h"
#include "data/Card.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "hero/CHeroCardInfo.h"
#include "hero/HeroEditCommon.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"
#include "kernel/GameSlot.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rewards/CardFaces.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {

// Has to match the length of UNLOCK_LEVELS, which the same loop indexes; the 4.0 in the clamp of
// onInitialize is this value minus one.
constexpr int kPortraits = 5;

// The chooser kept by show, with the two records it was opened with.
struct PhotoChooser {
  std::shared_ptr<CardHeroPhotoEditView> view;
  std::shared_ptr<CHeroCardInfo> heroInfo;
  std::shared_ptr<CAccountInfo> playerInfo;
};

PhotoChooser& chooser() {
  return GameSlot::current().single<PhotoChooser>([] { return std::make_shared<PhotoChooser>(); });
}

// Gives null, after logging, when the library has no such class or the class yields no movie clip.
// Callers handle that themselves: the item goes without a lock bar, the view puts in an empty
// clip.
std::shared_ptr<fl::MovieClip> symbol(const char* name) {
  auto cls = CClass::getClassDirect(name, CardHeroPhotoEditView::LIBRARY);
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!clip) CToolLog::o()->error(std::string("CardHeroPhotoEditView: no ") + name + " in " + CardHeroPhotoEditView::LIBRARY);
  return clip;
}

// The three picture names of a portrait number.
void setPictures(Card& card, int number) {
  // The number is appended to 101: portrait 3 gives card_big_1013.jpg, card_small_1013.jpg and
  // card_head_1013.png. The previews and the confirmed hero card both get their names here, so
  // they cannot drift apart.
  const std::string n = std::to_string(number);
  card.set("originpic", "card_big_101" + n + ".jpg");
  card.set("thumbnail", "card_small_101" + n + ".jpg");
  card.set("headpic", "card_head_101" + n + ".png");
}

}  // namespace

// ---- CardHeroPhotoItem

void CardHeroPhotoItem::onInitialize() {
  CListItemRender::onInitialize();
  _lockBar = symbol("herocard.photo.lock");
  _cardView = CardFaces::newCardView();
  _cardView->setScaleX(0.71);
  _cardView->setScaleY(0.71);
  // Added before the lock bar so that the bar is drawn over the face.
  addChild(_cardView);
  if (_lockBar) {
    _lockBar->setX(0);
    _lockBar->setY(168);
    addChild(_lockBar);
    _lockBar->setVisible(false);
  }
}

// Sets the grey filter and the bar for both outcomes, so an item that last showed a locked
// portrait loses both when it is given an unlocked one. The level text is written only while
// locked, since the bar hides it otherwise.
void CardHeroPhotoItem::refreshData() {
  auto card = data().as<Card>();
  if (!card || !_cardView) return;
  _cardView->refreshWithData(card);
  const bool locked = card->get("islocked").truthy();
  _cardView->setFilters(locked ? CImageUtils::GetGreyFilter(0) : CImageUtils::FilterList{});
  if (!_lockBar) return;
  _lockBar->setVisible(locked);
  if (!locked) return;
  if (auto level = _lockBar->getChild<fl::TextField>("unlockleveltext"))
    CFontUtils::setEmbeddedFonts(level, rt::Value(std::to_string(card->get("unlockLevel").toInt())));
}

// ---- PhotoGallery

PhotoGallery::PhotoGallery(std::shared_ptr<CHeroCardInfo> hero, std::shared_ptr<CAccountInfo> playerInfo,
                           rt::Value dataArr)
    : CListBase("PhotoGallery"), _player(std::move(playerInfo)), _hero(std::move(hero)), _photoArr(std::move(dataArr)) {}

void PhotoGallery::init() {
  _scrollBox = std::make_shared<CReuseScrollGrid>(279, 418, 1, 1, 279, 418, 10, 0, false,
                                                  fl::Rectangle{-1348, 0, 1348, 0});
  _scrollBox->itemRenderClass = &CardHeroPhotoItem::cls();
  _scrollBox->initReuseItem(kPortraits);
  _scrollBox->dataProvider = _photoArr;
}

// ---- CardHeroPhotoEditView

CardHeroPhotoEditView::CardHeroPhotoEditView() : VFlashLayer("CardHeroPhotoEditView") {}

std::shared_ptr<CardHeroPhotoEditView> CardHeroPhotoEditView::view() { return chooser().view; }

void CardHeroPhotoEditView::show(const std::shared_ptr<CHeroCardInfo>& heroInfo,
                                 const std::shared_ptr<CAccountInfo>& playerInfo) {
  auto& c = chooser();
  c.view = std::make_shared<CardHeroPhotoEditView>();
  c.heroInfo = heroInfo;
  c.playerInfo = playerInfo;
  auto scene = std::dynamic_pointer_cast<VFlashLayerScene>(VUXDirector::o()->runningScene());
  if (!scene) {
    CToolLog::o()->error("CardHeroPhotoEditView.show: the running scene has no above layer; nothing shown");
    return;
  }
  scene->aboveLayer()->addChild(c.view);
}

void CardHeroPhotoEditView::hide() {
  auto& c = chooser();
  // Emptying the holder before the removal means a repeated or nested hide finds null and does
  // nothing. The two records stay in the holder until the next show replaces them.
  auto v = std::exchange(c.view, nullptr);
  if (v) v->removeFromParent(true);
}

// Keeps each target with its listener because dispose needs the same pair to unregister it. A
// button missing from the art arrives as null and is skipped.
void CardHeroPhotoEditView::listen(const std::shared_ptr<fl::InteractiveObject>& target, rt::EventListener listener) {
  if (!target) return;
  target->addEventListener(fl::MouseEvent::CLICK, listener);
  _clicks.emplace_back(target, std::move(listener));
}

void CardHeroPhotoEditView::onInitialize() {
  VFlashLayer::onInitialize();
  auto& c = chooser();
  _contentMC = symbol("herocard.photo.editview");
  // With an empty clip the lookups below find no buttons, and the null checks carry the rest of
  // the set-up through.
  if (!_contentMC) _contentMC = std::make_shared<fl::MovieClip>();
  auto heroInfo = c.heroInfo ? c.heroInfo : std::make_shared<CHeroCardInfo>();
  // When show was given a hero record, this is that same object, so the setters below change what
  // the caller holds as well.
  if (auto card = CEngine::getData("CHeroCard").as<Card>()) {
    heroInfo->groupid(card->get("groupid").toNumber());
    heroInfo->level(card->get("level").toNumber());
    heroInfo->leadership(card->leadership());
    heroInfo->power(card->power());
    heroInfo->maxLevel(card->get("cardmaxlevel").toNumber());
  }
  // A portrait number outside 1..5 would index past the five portraits: the nearest one is shown.
  const double photo = heroInfo->photo();
  // Turns a portrait number into an index: 3 gives 2, 0 gives 0 and 9 gives 4. NaN and infinity
  // take the 0 branch, since converting NaN to int is undefined.
  _curPhotoId = std::isfinite(photo) ? static_cast<int>(std::clamp(photo - 1, 0.0, 4.0)) : 0;
  // Written as a negation so that NaN, which fails both comparisons, is reported too.
  if (!(photo >= 1 && photo <= kPortraits))
    CToolLog::o()->warn("CardHeroPhotoEditView: portrait " + rt::Value(photo).toString() + " is not one of 1 to 5; showing " +
                        std::to_string(_curPhotoId + 1));
  addChild(_contentMC);
  _confirmBtn = _contentMC->getChild<fl::InteractiveObject>("confirm_btn");
  _closeBtn = _contentMC->getChild<fl::InteractiveObject>("closeBtn");
  _leftBtn = _contentMC->getChild<fl::InteractiveObject>("left_btn");
  _rightBtn = _contentMC->getChild<fl::InteractiveObject>("right_btn");
  // These listeners hold a bare this, so they must be unregistered before the view is destroyed;
  // dispose does that.
  listen(_confirmBtn, rt::EventListener([this](rt::Event&) { _onConfirmBtnClick(); }));
  listen(_closeBtn, rt::EventListener([](rt::Event&) { hide(); }));
  listen(_leftBtn, rt::EventListener([this](rt::Event&) { _onLeftBtnClick(); }));
  listen(_rightBtn, rt::EventListener([this](rt::Event&) { _onRightBtnClick(); }));
  // Only a starting state: _showArrows at the end sets both arrows from the real index.
  if (_leftBtn) _leftBtn->setVisible(false);
  if (_rightBtn) _rightBtn->setVisible(true);
  // Without an account the level is 0, below the lowest unlock level of 1, so all the portraits
  // are locked.
  const double playerLevel = c.playerInfo ? c.playerInfo->level() : 0;
  _photoArr = rt::Value::array();
  for (int i = 0; i < kPortraits; ++i) {
    auto record = heroInfo->convertToCard();
    record->set("unlockLevel", UNLOCK_LEVELS[i]);
    record->set("cardid", 0);
    setPictures(*record, i + 1);
    // At level 25 the thresholds 1 and 20 are met, so the first two portraits are open and the
    // other three locked. A NaN level fails the comparison and locks them all.
    record->set("islocked", !(playerLevel >= UNLOCK_LEVELS[i]));
    _photoArr.push(rt::Value(std::static_pointer_cast<rt::Object>(record)));
  }
  _photoList = std::make_shared<PhotoGallery>(heroInfo, c.playerInfo, _photoArr);
  addChild(_photoList);
  _photoList->setMouseEnabled(false);
  _photoList->setMouseChildren(false);
  _photoList->setX(333);
  _photoList->setY(81);
  if (auto grid = _photoList->scrollBox()) grid->scrollToIndex(static_cast<unsigned>(_curPhotoId), 0, 0);
  _showArrows();
}

// Hides the arrow that would lead past an end: the left one at index 0, the right one at index 4.
void CardHeroPhotoEditView::_showArrows() {
  if (_rightBtn) _rightBtn->setVisible(_curPhotoId != kPortraits - 1);
  if (_leftBtn) _leftBtn->setVisible(_curPhotoId != 0);
}

void CardHeroPhotoEditView::_onLeftBtnClick() {
  // The handler is public and can run while its arrow is hidden, so the index is held at 0 here as
  // well; the right handler holds it at 4 in the same way.
  _curPhotoId = std::max(0, _curPhotoId - 1);
  _showArrows();
  if (auto grid = _photoList ? _photoList->scrollBox() : nullptr) grid->scrollToIndex(static_cast<unsigned>(_curPhotoId), 0, 500);
}

void CardHeroPhotoEditView::_onRightBtnClick() {
  _curPhotoId = std::min(kPortraits - 1, _curPhotoId + 1);
  _showArrows();
  if (auto grid = _photoList ? _photoList->scrollBox() : nullptr) grid->scrollToIndex(static_cast<unsigned>(_curPhotoId), 0, 500);
}

// Number and card are fixed at the click, so moving the strip while the request is under way does
// not change what gets written. The lock state is the one worked out when the chooser opened, and
// a locked portrait is turned down before anything is sent.
void CardHeroPhotoEditView::_onConfirmBtnClick() {
  const int number = _curPhotoId + 1;
  auto card = CEngine::getData("CHeroCard").as<Card>();
  auto record = _photoArr[_curPhotoId].as<Card>();
  if (record && record->get("islocked").truthy()) {
    MessageBox::popWithData(rt::Value(heroedit::lang("HEROCARD_MSG_PICTURE_LOCK")));
    return;
  }
  CEngine::enterModule("CModuleNetworkLoading");
  // Captures no view, so the reply is handled even if the chooser is already gone. The loading
  // module is left first, ahead of the early returns, so that no outcome keeps it open.
  CRemoteCall::o()->request(ROUTE, rt::Value::object({{"photo", number}}), CRemoteCall::Action([card, number](const rt::Value& reply) {
                              CEngine::exitModule("CModuleNetworkLoading");
                              if (NetWorkCheckUtil::checkObjectData(reply)) {
                                CToolLog::o()->warn(std::string("CardHeroPhotoEditView: ") + ROUTE +
                                                    " failed: " + rt::JSON::stringify(reply));
                                MessageBox::popWithData(rt::Value("更改时发生错误！"));
                                return;
                              }
                              if (!heroedit::isOk(reply)) {
                                CToolLog::o()->warn(std::string("CardHeroPhotoEditView: ") + ROUTE +
                                                    " was refused: " + rt::JSON::stringify(reply));
                                MessageBox::popWithData(rt::Value("fail!"));
                                return;
                              }
                              // Without a hero card there is nothing to rename, yet the chooser
                              // still closes because the server accepted the choice.
                              if (card) {
                                setPictures(*card, number);
                                CEngine::setData("CHeroCard", rt::Value(std::static_pointer_cast<rt::Object>(card)), true);
                              }
                              hide();
                            }));
}

// The flag makes a second call harmless. The listeners come off while _clicks still owns their
// targets, before the base class is disposed.
void CardHeroPhotoEditView::dispose() {
  if (_disposed) return;
  _disposed = true;
  for (auto& [target, listener] : _clicks) target->removeEventListener(fl::MouseEvent::CLICK, listener);
  _clicks.clear();
  VFlashLayer::dispose();
}
