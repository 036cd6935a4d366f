/*
 * Shows one of the player's four deck slots with its cards, level total and card count, and leads
 * from there to editing, the card library, sharing and choosing the default deck. The slot
 * entries' isSelected flags decide which deck is on view: refreshView looks that id up among the
 * resolved decks, and refreshCommon pads the deck and redraws. Setting the default goes through
 * the server first and changes the shared deck data only on success. Guides lock single buttons
 * over a picture, and the flag _locked tells dispose to release such a lock.
 */
#include "cards/CardGroupMainView.h"

#include <algorithm>
#include <cmath>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/CImageUtils.h"
#include "assets/VFlashImageLoader.h"
#include "cards/CardEditFailure.h"
#include "cards/DeckRules.h"
#include "cards/SmallCardView.h"
#include "common/MessageBox.h"
#include "common/OpenScrollSelector.h"
#include "data/ButtonService.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "data/DataManagers.h"
#include "data/DeckData.h"
#include "data/GuideService.h"
#include "data/UserCardData.h"
#include "extensions/UmengameManager.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolAsync.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rewards/RewardBoxCard.h"
#include "rt/Json.h"
#include "guide/GuideManager.h"
#include "services/StoryEvent.h"
#include "ui/CReuseScrollGrid.h"

using Codes = CSelectListItemTypeConsts;

namespace {
constexpr const char* kModule = "CModuleCardGroup";
constexpr const char* kOverlay = "CModuleNetworkLoading";
constexpr const char* kDeckGuide = "gcard_deck_edit";
constexpr const char* kUpgradeGuide = "gcard_upgrade";
// Slot ids run from 1 to this number; it bounds both the slot entries built in onInitialize and
// the id that may be sent as the default deck.
constexpr double kSlots = 4;

std::string text(const std::string& key) { return CToolLanguage::o()->getLanguageString(key); }

// Frame n of a clip, kept within the clip's frames.
void showFrame(const std::shared_ptr<fl::MovieClip>& mc, double n) {
  if (!mc) return;
  int total = std::max(1, mc->totalFrames());
  // The fraction is cut off before clamping, and NaN or infinity gives frame 1. With 10 frames, 12
  // shows frame 10, 0 shows frame 1 and 2.7 shows frame 2.
  int f = std::isfinite(n) ? static_cast<int>(std::clamp(std::trunc(n), 1.0, static_cast<double>(total))) : 1;
  mc->gotoAndStop(f);
}

std::string number(double v) { return rt::Value(v).toString(); }
}  // namespace

// ---- CardGroupUint -------------------------------------------------------------------------------------

CardGroupUint::CardGroupUint() {
  // The listener is kept in a member because destroy has to pass the same one to take it off.
  addEventListener(fl::MouseEvent::CLICK, _onClick);
  _cardInfo = std::make_shared<Card>();
  _smallCardView = std::make_shared<SmallCardView>();
  _smallCardView->setScaleX(0.96);
  _smallCardView->setScaleY(0.96);
  addChild(_smallCardView);
}

void CardGroupUint::onInitialize() {
  CListItemRender::onInitialize();
  if (auto cls = CClass::getClassDirect("smallcard.empty", SmallCardView::LIBRARY)) _emptyMC = cls->createAs<fl::MovieClip>();
  if (!_emptyMC) {
    CToolLog::o()->error("CardGroupUint: smallcard.empty of card.swf is missing; an empty clip stands in");
    _emptyMC = std::make_shared<fl::MovieClip>();
  }
  addChild(_emptyMC);
  _emptyMC->setVisible(false);
  // A record may have been set before this point; it is drawn again now because the empty-slot
  // clip did not exist earlier.
  if (!data().isNullish()) refreshData();
}

// The record alone is not enough: the small card must also be visible, since the upgrade guide
// uses this test before it locks on the cell's picture.
bool CardGroupUint::showsCard() const { return data().as<UserCardData>() != nullptr && _smallCardView->visible(); }

// Shows one of three states: the empty clip for a marker that carries showEmpty, the small card
// for a card record, or nothing for other data. Each path sets the visibility of both pictures, so
// a cell that is given new data keeps nothing from its former content.
void CardGroupUint::refreshData() {
  if (DeckRules::isEmptySlot(data()) && data().get("showEmpty").truthy()) {
    if (_emptyMC) {
      _emptyMC->setVisible(true);
      _emptyMC->gotoAndStop(1);
    }
    _smallCardView->setVisible(false);
    return;
  }
  if (_emptyMC) _emptyMC->setVisible(false);
  auto record = data().as<UserCardData>();
  // A new Card is made on each refresh instead of refilling the old one, because _onitemClick may
  // have handed the old one to the detail screen, which would otherwise see its card change.
  _cardInfo = std::make_shared<Card>();
  if (!record) {
    _smallCardView->setVisible(false);
    return;
  }
  _smallCardView->setVisible(true);
  _cardInfo->initWithData(record->generateCardData());
  _smallCardView->refreshWithData(_cardInfo);
}

void CardGroupUint::_onitemClick(rt::Event&) {
  if (DeckRules::isEmptySlot(data()) || !data().as<UserCardData>()) return;
  CEngine::enterModule("CModuleCardShow", rt::Value::object({{"card", rt::Value(_cardInfo)},
                                                             {"showUpgrade", true},
                                                             {"showGuide", true}}));
}

std::shared_ptr<fl::DisplayObject> CardGroupUint::GetCardDisplayObject() const { return _smallCardView; }

void CardGroupUint::destroy() { removeEventListener(fl::MouseEvent::CLICK, _onClick); }

// The cells are drawn by CardGroupUint, whose refreshData copes with being called again for
// different data, as a grid with reused items needs.
void CardGroupList::init() {
  auto grid = std::make_shared<CReuseScrollGrid>(800, 430, 2, 4, 185, 210, 5, 0, true);
  _scrollBox = grid;
  grid->itemRenderClass = &CardGroupUint::cls();
  grid->initReuseItem(12);
  grid->dataProvider = _content;
}

// ---- CardGroupMainView ---------------------------------------------------------------------------------

CardGroupMainView::CardGroupMainView(std::shared_ptr<fl::MovieClip> mc, rt::Value deckArray, rt::Value userCards)
    : VFlashLayer("CardGroupMainView"),
      _contentMC(std::move(mc)),
      _deckArray(std::move(deckArray)),
      _userCards(std::move(userCards)) {}

CardGroupMainView::~CardGroupMainView() = default;

// Stands in when a slot has no deck, so that _curDeck can be used without a null test after
// loading. Each call makes its own content array, so the markers that refreshCommon adds stay with
// that deck.
std::shared_ptr<DeckData> CardGroupMainView::newEmptyDeck(double id) const {
  return std::make_shared<DeckData>(
      rt::Value::object({{"uid", 0}, {"deckid", id}, {"isdefault", 0}, {"deckcontent", rt::Value::array()}}));
}

// Never returns null: a missing text gives a field that is on no display list, so callers can
// write to it unchecked and the log names the missing art.
std::shared_ptr<fl::TextField> CardGroupMainView::field(const std::string& name) const {
  auto t = _contentMC ? _contentMC->getChild<fl::TextField>(name) : nullptr;
  if (!t) {
    CToolLog::o()->error("CardGroupMainView: the art has no text " + name + "; a detached one stands in");
    t = std::make_shared<fl::TextField>();
  }
  return t;
}

// Unlike field, this can return null; listen, setDim and dimmed accept that, while other uses have
// to test the pointer themselves.
std::shared_ptr<fl::InteractiveObject> CardGroupMainView::button(const std::string& name) const {
  auto b = _contentMC ? _contentMC->getChild<fl::InteractiveObject>(name) : nullptr;
  if (!b) CToolLog::o()->error("CardGroupMainView: the art has no " + name);
  return b;
}

// The filter list itself is the dim state, with no separate flag, so a button given any other
// filter would count as dimmed too.
bool CardGroupMainView::dimmed(const std::shared_ptr<fl::InteractiveObject>& b) { return b && !b->filters().empty(); }

void CardGroupMainView::setDim(const std::shared_ptr<fl::InteractiveObject>& b, bool dim) {
  if (b) b->setFilters(dim ? CImageUtils::GetBrigtnessFilter(-100) : CImageUtils::FilterList{});
}

void CardGroupMainView::onInitialize() {
  VFlashLayer::onInitialize();
  if (_contentMC) addChild(_contentMC);
  // Has to be known before _initView, whose refreshCommon call pads the deck up to this count.
  _deckCardsMinCount = DeckRules::deckMinCount();
  _cardSwitchContentArr = rt::Value::array();
  for (int id = 1; id <= kSlots; ++id)
    _cardSwitchContentArr.push(rt::Value::object({{"type", Codes::SSLIST_DECK},
                                                  {"deckId", id},
                                                  {"text", text("SSLIST_DECK_" + std::to_string(id))},
                                                  {"isSelected", id == 1}}));
  // The default deck's tab; without a default deck slot 1 stays selected.
  bool any = false;
  // Decks and slot entries are paired by position here, and the first default deck wins. If the
  // second deck is the default, entry 0 loses its preset selection, entry 1 gets it and _curDeck
  // becomes that deck; a further default deck is ignored.
  if (_deckArray.isArray())
    for (size_t i = 0; i < _deckArray.size() && i < _cardSwitchContentArr.size(); ++i) {
      auto deck = _deckArray[i].as<DeckData>();
      bool isDefault = deck && deck->isDefault() && !any;
      _cardSwitchContentArr[i].set("isSelected", isDefault);
      if (isDefault) {
        _curDeck = deck;
        any = true;
      }
    }
  if (!any) {
    CToolLog::o()->info("CardGroupMainView: no default deck; slot 1 is shown");
    _cardSwitchContentArr[0].set("isSelected", true);
    if (_deckArray.isArray())
      for (const auto& d : _deckArray.items())
        if (auto deck = d.as<DeckData>(); deck && deck->deckId() == 1) _curDeck = deck;
    if (!_curDeck) _curDeck = newEmptyDeck(1);
  }
  // The padding and counting code calls size and push on the content, so a deck without an array
  // is given an empty one first.
  if (!_curDeck->deckcontent().isArray()) _curDeck->deckcontent(rt::Value::array());
  _deckParser = std::make_shared<DeckParser>();
  _initView();
  addEventListener(rt::Event::ADDED_TO_STAGE, _onAdded);
  // Until this is set, resumeToStageHandler returns at once, so it cannot refresh a screen whose
  // texts and list are not built yet.
  _initialized = true;
  // Comes last because the guides lock on the edit button or on the first card cell, both of which
  // _initView creates.
  openingGuides();
}

void CardGroupMainView::_initView() {
  // Adds a click listener and remembers the pair, so dispose can detach it from its target; a
  // missing target is skipped.
  auto listen = [this](const std::shared_ptr<fl::InteractiveObject>& o, rt::EventListener l) {
    if (!o) return;
    o->addEventListener(fl::MouseEvent::CLICK, l);
    _clickListeners.emplace_back(o, std::move(l));
  };
  // shared_from_this needs the screen to be owned by a shared_ptr already, so this work cannot
  // move into the constructor. Callbacks that may run later hold this weak pointer and give up
  // when the screen is gone.
  std::weak_ptr<CardGroupMainView> me = std::static_pointer_cast<CardGroupMainView>(shared_from_this());
  rt::Value user = CEngine::getData("CDataUserInfo");
  // Portrait: the player's picture, when its name is a content key.
  if (auto holder = _contentMC ? _contentMC->getChild<fl::DisplayObjectContainer>("head_photo") : nullptr) {
    _headPhoto = std::make_shared<VFlashImageLoader>();
    holder->addChild(_headPhoto);
    rt::Value pic = user.get("headpic");
    std::string name = pic.isString() ? pic.asString() : "";
    // The name is checked as a key under media/ before it is loaded. The press that opens the
    // player screen is attached only together with a picture, and an empty name leaves the holder
    // bare without a log entry.
    if (!name.empty() && FPathUtils::isValidKey("media/" + name)) {
      _headPhoto->setImageSource(name);
      listen(_headPhoto, rt::EventListener([](rt::Event&) { CEngine::enterModule("CModulePlayerInfo"); }));
    } else if (!name.empty()) {
      CToolLog::o()->warn("CardGroupMainView: the head picture " + name + " is no content key; no portrait");
    }
  }
  // VIP badge and frame.
  uint32_t viplevel = CEngine::getData("CDataUserVipInfo").get("viplevel").toUint();
  auto vipMC = _contentMC ? _contentMC->getChild<fl::MovieClip>("vipMC") : nullptr;
  // Frames count from 1 and VIP levels from 0, so level 0 shows frame 1 and level 3 shows frame 4;
  // showFrame holds higher levels at the last frame.
  showFrame(vipMC, static_cast<double>(viplevel) + 1);
  listen(vipMC, rt::EventListener([](rt::Event&) { CEngine::enterModule("CModuleVip"); }));
  if (auto frame = _contentMC ? _contentMC->getChild<fl::InteractiveObject>("vipframe") : nullptr) {
    frame->setVisible(VipDataManager::hasUserGodenFrame(viplevel));
    // The frame is decoration, so it must not take presses meant for what lies beneath it.
    frame->setMouseEnabled(false);
  }
  _closeBtn = button("close_btn");
  listen(_closeBtn, rt::EventListener([this](rt::Event&) { closeHandler(); }));
  _cardIndexMC = _contentMC ? _contentMC->getChild<fl::MovieClip>("cardIndexMC") : nullptr;
  showFrame(_cardIndexMC, _curDeck->deckId());
  _heroLevel = field("hero_level");
  _playerNickName = field("playerNickName");
  _totalCards = field("totalCards");
  _curCardGroup = field("curCardGroup");
  _curCardNum = field("curCardNum");
  _totalStars = field("totalStars");
  for (const auto& t : {_heroLevel, _playerNickName, _totalCards, _curCardGroup, _curCardNum, _totalStars})
    CFontUtils::setEmbeddedFonts(t);
  _heroLevel->setText(number(user.get("level").toInt()));
  rt::Value nick = user.get("nickname");
  _playerNickName->setText(nick.isNullish() ? "" : nick.toString());
  _totalCards->setText(number(_userCards.isArray() ? static_cast<double>(_userCards.size()) : 0));

  // The list starts with the deck's own content array, not yet padded; refreshCommon at the end of
  // this method adds the markers and reloads the grid.
  _cardlist = std::make_shared<CardGroupList>(_curDeck->deckcontent());
  addChildTo(_cardlist, 180, 100);

  _myCardLibBtn = button("my_cards_btn");
  listen(_myCardLibBtn, rt::EventListener([](rt::Event&) { CEngine::enterModule("CModuleCardLib"); }));
  _editBtn = button("edit_btn");
  listen(_editBtn, rt::EventListener([this](rt::Event&) {
           CEngine::enterModule("CModuleCardEdit", rt::Value::object({{"deckId", _getCurDeckId()}}));
         }));
  if (_editBtn) _editBtn->setVisible(ButtonService::inst()->cardEditUnlocked());
  _cardSwitchBtn = button("card_switch_btn");
  // The selector receives the slot entries themselves and the screen's handler. The handler does
  // not mark the chosen entry, so the isSelected flags must already have moved when it runs.
  listen(_cardSwitchBtn, rt::EventListener([me](rt::Event&) {
           auto self = me.lock();
           if (!self) return;
           openScrollSelector(self->_cardSwitchContentArr, self, &CardGroupMainView::_onUserScrollListSelectHandler);
         }));
  _setDefaultDeckBtn = button("set_default_btn");
  listen(_setDefaultDeckBtn, rt::EventListener::bind(this, &CardGroupMainView::_setDefaultDeckBtnHandler));
  // Builds the share listener for one platform. The snapshot callback holds only the platform
  // name, a string literal that stays valid, so it does not depend on the screen still being
  // there; without a picture nothing opens.
  auto share = [me](const char* platform) {
    return rt::EventListener([me, platform](rt::Event&) {
      auto self = me.lock();
      if (!self) return;
      CImageUtils::GetSnapShotBitmapData(self, [platform](const std::shared_ptr<fl::BitmapData>& picture) {
        if (!picture) return;
        auto image = std::make_shared<fl::Bitmap>(picture, "auto", false);
        rt::Value fill = rt::Value::object({{"productName", CApplicationConfig::o()->productName()}});
        CEngine::enterModule("CModuleShareWeibo",
                             rt::Value::object({{"style", 2},
                                                {"defaultTxt", CToolLanguage::o()->getLanguageString("WEIBO_SHARE_CARDGROUP2", fill)},
                                                {"platform", platform},
                                                {"image", rt::Value(std::static_pointer_cast<rt::Object>(image))}}));
      });
    });
  };
  listen(button("weiboBtn"), share("weibo"));
  listen(button("WXBtn"), share("wechat"));
  // This text is written here and again when the server accepts a new default, but not when
  // another slot is viewed, so it can differ from the deck on show.
  _curCardGroup->setText(_getDeckIdText(_curDeck->deckId()));
  // Needs the texts, the list and the default button made above, so it has to follow them.
  refreshCommon();
  _onClose = gpu::EventListener([me](gpu::Event&) {
    if (auto self = me.lock()) self->onEventClose();
  });
  // The bus outlives the screen, which is why the listener holds a weak pointer and is kept in a
  // member for dispose to remove.
  CEventBus::sharedBus()->addEventListener(CLOSE_EVENT, _onClose);
}

// Gives 0 when no entry is selected. No slot has that id, so refreshView then shows an empty deck,
// and _setDefaultDeckBtnHandler refuses to send it.
double CardGroupMainView::_getCurDeckId() const {
  if (!_cardSwitchContentArr.isArray()) return 0;
  for (const auto& e : _cardSwitchContentArr.items())
    if (e.get("isSelected").truthy()) return e.get("deckId").toNumber();
  return 0;
}

std::string CardGroupMainView::_getDeckIdText(double id) const {
  for (const auto& e : _cardSwitchContentArr.items())
    if (e.get("deckId").toNumber() == id) return e.get("text").toString();
  return "";
}

void CardGroupMainView::refreshView() {}

// Takes new decks and cards, resolves the decks against the cards and picks the selected slot's
// deck. Without decks it only redraws what is held, and cards passed in such a call are not taken
// over.
void CardGroupMainView::refreshView(const rt::Value& decks, const rt::Value& cards) {
  if (_disposed) return;
  if (!decks.isNullish()) {
    _deckArray = decks;
    if (!cards.isNullish()) _userCards = cards;
    rt::Value resolved = _deckParser->_convertToUserCardWithAllCards(_userCards, _deckArray, rt::Value::array());
    // Cleared before the search, so a slot that is missing from the new decks shows an empty deck
    // and not the one shown before.
    _curDeck = nullptr;
    if (resolved.isArray()) {
      // The deck of the selected slot, found by its id.
      double id = _getCurDeckId();
      for (const auto& d : resolved.items())
        if (auto deck = d.as<DeckData>(); deck && deck->deckId() == id) {
          _curDeck = deck;
          break;
        }
      _deckArray = resolved;
    }
    // Reached when the decks could not be resolved or none has the selected id. With slot 3
    // selected and decks 1 and 2 present, an empty deck with id 3 is shown.
    if (!_curDeck) _curDeck = newEmptyDeck(_getCurDeckId());
    if (!_curDeck->deckcontent().isArray()) _curDeck->deckcontent(rt::Value::array());
  }
  refreshCommon();
}

// Redraws all that depends on the current deck: it pads the content, counts the markers, then
// updates slot picture, totals and grid. The padding goes first because the card count and the
// grid both rely on it.
void CardGroupMainView::refreshCommon() {
  if (!_curDeck) return;
  _deckCardEmptyCount = 0;
  const rt::Value& content = _curDeck->deckcontent();
  // The markers are pushed into the deck's own content and stay there. With a minimum of 8 and 5
  // cards, the first pass adds 3; a second pass finds 8 entries and adds none, so the count has to
  // be taken from the content itself. A deck at or above the minimum gets no markers.
  while (content.size() < _deckCardsMinCount) {
    content.push(DeckRules::emptySlot());
    ++_deckCardEmptyCount;
  }
  // Markers of an earlier pass count too.
  _deckCardEmptyCount = 0;
  for (const auto& v : content.items())
    if (DeckRules::isEmptySlot(v)) ++_deckCardEmptyCount;
  showFrame(_cardIndexMC, _getCurDeckId());
  _totalCards->setText(number(_userCards.isArray() ? static_cast<double>(_userCards.size()) : 0));
  RefreshTotalStars();
  // The markers were counted in this same array, so the difference cannot fall below zero: 8
  // entries with 3 markers give 5 cards.
  RefreshCardNum(static_cast<uint32_t>(content.size() - _deckCardEmptyCount));
  if (const auto& grid = _cardlist ? _cardlist->scrollBox() : nullptr) {
    // The grid must get the new content before it reloads, as a slot change replaces the deck and
    // its array.
    grid->dataProvider = content;
    grid->reload();
    grid->scrollToIndex(0, 0, 100);
  }
  setDim(_setDefaultDeckBtn, false);
}

void CardGroupMainView::RefreshCardNum(uint32_t num) {
  _curCardNum->setText(number(num));
  // The count turns red for a deck under the minimum only once editing is unlocked, which is also
  // when the edit button is visible.
  bool red = ButtonService::inst()->cardEditUnlocked() && num < _deckCardsMinCount;
  _curCardNum->setTextColor(red ? 0xFF0000 : 0xFFFFFF);
}

void CardGroupMainView::RefreshTotalStars() {
  // Markers may be part of the content passed here; without a deck the total is 0.
  double total = _curDeck ? DeckRules::levelTotal(_curDeck->deckcontent()) : 0;
  DeckRules::showLevelTotal(*_totalStars, total, DeckRules::currentCost());
}

// Entries of another type are ignored. For a deck entry both data sets are read again, and
// refreshView finds the slot from the isSelected flags, not from the entry passed in.
void CardGroupMainView::_onUserScrollListSelectHandler(const rt::Value& entry) {
  if (_disposed || !entry.isObject() || entry.get("type").toNumber() != Codes::SSLIST_DECK) return;
  refreshView(CEngine::getData("CDataDeck"), CEngine::getData("CDataCards"));
}

// Other screens may have changed decks or cards in the meantime, so both are read afresh instead
// of redrawing the held copies.
void CardGroupMainView::resumeToStageHandler(rt::Event&) {
  if (!_initialized || _disposed) return;
  refreshView(CEngine::getData("CDataDeck"), CEngine::getData("CDataCards"));
}

// ---- set default ---------------------------------------------------------------------------------------

void CardGroupMainView::_setDefaultDeckBtnHandler(rt::Event&) {
  if (_disposed || !_curDeck || dimmed(_setDefaultDeckBtn)) return;
  // The content includes markers, so its size alone does not show whether there are cards: 8
  // entries with 8 markers is an empty deck and stops here, while 8 entries with 7 markers goes
  // on.
  if (_curDeck->deckcontent().size() <= _deckCardEmptyCount) {
    MessageBox::popWithData("没有卡牌的卡组不能设为默认！");
    return;
  }
  double id = _curDeck->deckId();
  // The range test is written as a negation so that NaN fails it too, and the trunc test turns
  // away fractions such as 2.5.
  if (!(id >= 1 && id <= kSlots) || std::trunc(id) != id) {
    CToolLog::o()->error("CardGroupMainView: deck id " + number(id) + " is no slot; nothing is sent");
    return;
  }
  CEngine::enterModule(kOverlay);
  // The id is captured with the request because the player's slot may differ by the time the reply
  // arrives.
  std::weak_ptr<CardGroupMainView> me = std::static_pointer_cast<CardGroupMainView>(shared_from_this());
  CRemoteCall::o()->request(SET_DEFAULT_ROUTE, rt::Value::object({{"defaultDeckid", id}}),
                            CRemoteCall::Action([me, id](const rt::Value& reply) {
                              // The overlay is taken down before the screen is looked up, so it
                              // goes away even if the screen was closed during the request.
                              CEngine::exitModule(kOverlay);
                              if (auto self = me.lock()) self->onSetDefaultReply(reply, id);
                            }));
}

void CardGroupMainView::onSetDefaultReply(const rt::Value& reply, double id) {
  if (_disposed) return;
  // A true result means the reply counts as failed; the deck data and the texts then stay as they
  // were.
  if (NetWorkCheckUtil::checkObjectData(reply)) {
    CardEditFailure::show(std::string("CardGroupMainView: ") + SET_DEFAULT_ROUTE + ": the default deck was not set", reply);
    return;
  }
  rt::Value status = reply.get("status");
  // Two status strings count as success. The comparison is strict, so a missing status or one of
  // another type is treated as a refusal, which is logged with the whole reply.
  if (!rt::Value::strictEquals(status, rt::Value("ok")) && !rt::Value::strictEquals(status, rt::Value("update ok"))) {
    CToolLog::o()->warn(std::string("CardGroupMainView: ") + SET_DEFAULT_ROUTE +
                        ": the server refused the default deck: " + rt::JSON::stringify(reply));
    MessageBox::popWithData(text("CARDGROUD_SET_FAILURE"));
    return;
  }
  _curCardGroup->setText(_getDeckIdText(id));
  // The decks by their ids: the chosen one becomes the only default.
  rt::Value decks = CEngine::getData("CDataDeck");
  // The deck is searched in the shared data and not taken from _curDeck, since a refresh may have
  // replaced the deck objects held here.
  std::shared_ptr<DeckData> chosen;
  if (decks.isArray())
    for (const auto& d : decks.items())
      if (auto deck = d.as<DeckData>(); deck && deck->deckId() == id) chosen = deck;
  if (!chosen) {
    CToolLog::o()->warn("CardGroupMainView: CDataDeck holds no deck " + number(id) + "; the default is left");
  } else {
    // The data is set again only if a flag really changed; choosing the deck that is already the
    // only default leaves it untouched. The success message appears either way, because the server
    // has accepted the choice.
    bool changed = false;
    for (const auto& d : decks.items())
      if (auto deck = d.as<DeckData>()) {
        bool want = deck == chosen;
        if (deck->isDefault() != want) {
          deck->isDefault(want);
          changed = true;
        }
      }
    if (changed) CEngine::setData("CDataDeck", decks, false);
  }
  MessageBox::popWithData(text("CARDGROUD_SET_SUCCESS"));
}

// ---- close and guides -----------------------------------------------------------------------------------

void CardGroupMainView::closeHandler() {
  if (_disposed) return;
  CEngine::exitModule(kModule);
  // Runs after the module has been exited, so afterClose must keep to the shared services and not
  // use members of this screen.
  afterClose();
}

// Sends the player back to the map unless the story guides say otherwise: the event goes out while
// guide6 has not reached step 1, or while guide5 stands at step 1 without step 2.
void CardGroupMainView::afterClose() {
  auto* guides = GuideService::inst();
  auto* buttons = ButtonService::inst();
  if (!guides->isGuide("guide6", 1) || (guides->isGuide("guide5", 1) && !guides->isGuide("guide5", 2)))
    CEventBus::sharedBus()->dispatchEventWith(StoryEvent::BACK_TO_MAP, false,
                                              rt::Value::object({{"flag", true}}));
  if (buttons->threeLoseUnlocked()) buttons->threeLoseUnlocked(false);
  // Moves the deck guide on when the eight-card unlock is set, and stops doing so once step 3 is
  // reached.
  if (buttons->cardEightUnlocked() && !guides->isGuide(kDeckGuide, 3)) {
    guides->nextGuide(kDeckGuide);
    UmengameManager::Event("EVENT_C1_8CARD1");
  }
}

// Can be called with no picture held or with one already taken off its parent.
void CardGroupMainView::removeGuideMC() {
  if (_guideMC && _guideMC->parent()) _guideMC->parent()->removeChild(_guideMC);
  // The pictures are shared: the next screen that shows one finds it taking presses again.
  if (_guideMC) {
    _guideMC->setMouseEnabled(true);
    _guideMC->setMouseChildren(true);
  }
  _guideMC = nullptr;
}

// Starts at most one of two guides, the deck editing one first, and then listens for the end of
// the deck guide. Each guide hides the close button and dims the buttons it does not use; its
// callback has to restore the same set.
void CardGroupMainView::openingGuides() {
  auto* guides = GuideService::inst();
  auto* buttons = ButtonService::inst();
  std::weak_ptr<CardGroupMainView> me = std::static_pointer_cast<CardGroupMainView>(shared_from_this());
  auto picture = [](const char* name) {
    auto mc = std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset(name));
    if (!mc) CToolLog::o()->error(std::string("CardGroupMainView: no guide picture ") + name);
    return mc;
  };
  if (buttons->cardEditUnlocked() && !guides->isGuide(kDeckGuide, 1) && _editBtn) {
    // Set for as long as this screen holds the lock, so that dispose knows whether it has one to
    // release.
    _locked = true;
    GuideManager::inst()->autoLock(_editBtn, 0, "", 0, 0, 0, 0, [me] {
      auto self = me.lock();
      if (!self || self->_disposed) return;
      UmengameManager::Event("EVENT_C1_EDITCARDDECK1");
      // The guide step advances only on the press itself, so leaving the screen earlier lets the
      // guide start again at the next opening. The callback does not open the editor; that is left
      // to the edit button's own listener.
      GuideService::inst()->nextGuide(kDeckGuide);
      self->removeGuideMC();
      GuideManager::inst()->unlock();
      self->_locked = false;
      if (self->_closeBtn) self->_closeBtn->setVisible(true);
      for (const auto& b : {self->_setDefaultDeckBtn, self->_cardSwitchBtn, self->_myCardLibBtn}) self->setDim(b, false);
    });
    if ((_guideMC = picture("carddeckedit"))) {
      addChild(_guideMC);
      _guideMC->gotoAndStop(1);
    }
    if (_closeBtn) _closeBtn->setVisible(false);
    for (const auto& b : {_setDefaultDeckBtn, _cardSwitchBtn, _myCardLibBtn}) setDim(b, true);
  } else if (buttons->cardUpUnlocked() && !guides->isGuide(kUpgradeGuide, 1)) {
    std::shared_ptr<fl::DisplayObject> target;
    const auto& grid = _cardlist ? _cardlist->scrollBox() : nullptr;
    // The guide points at a real card, so an empty first cell or a grid without cells gives no
    // target. The guide then does not advance and is tried again when the screen is next
    // initialized.
    if (grid && !grid->units().empty())
      if (auto cell = std::dynamic_pointer_cast<CardGroupUint>(grid->units()[0]); cell && cell->showsCard())
        target = cell->GetCardDisplayObject();
    if (!target) {
      CToolLog::o()->warn("CardGroupMainView: the first cell shows no card; the card-upgrade guide waits");
    } else {
      _locked = true;
      GuideManager::inst()->autoLock(target, 0, "", 0, 0, 0, 0, [me] {
        auto self = me.lock();
        if (!self || self->_disposed) return;
        UmengameManager::Event("EVENT_C1_CARDTUTORIAL1");
        GuideService::inst()->nextGuide(kUpgradeGuide);
        self->removeGuideMC();
        GuideManager::inst()->unlock();
        self->_locked = false;
        if (self->_closeBtn) self->_closeBtn->setVisible(true);
        for (const auto& b : {self->_setDefaultDeckBtn, self->_cardSwitchBtn, self->_editBtn}) self->setDim(b, false);
      });
      RewardBoxCard::popWithData(text("GUIDE_CARD_OBTAINED"), 2001);
      if ((_guideMC = picture("cardupgrade"))) {
        addChild(_guideMC);
        _guideMC->gotoAndStop(1);
        // The picture lies over the card that has to be pressed, so neither it nor its children
        // may take the press; removeGuideMC turns both settings back on.
        _guideMC->setMouseEnabled(false);
        _guideMC->setMouseChildren(false);
      }
      if (_closeBtn) _closeBtn->setVisible(false);
      for (const auto& b : {_setDefaultDeckBtn, _cardSwitchBtn, _editBtn}) setDim(b, true);
    }
  }
  // Listens as long as either of the first two steps is still open. The flag records the
  // registration, so that the listener is removed just once, by tutorialCallback or by dispose.
  if (!(guides->isGuide(kDeckGuide, 1) && guides->isGuide(kDeckGuide, 2))) {
    _onGuideEnd = gpu::EventListener([me](gpu::Event&) {
      if (auto self = me.lock()) self->tutorialCallback();
    });
    CEventBus::sharedBus()->addEventListener(GUIDE_END_EVENT, _onGuideEnd);
    _listeningGuideEnd = true;
  }
}

void CardGroupMainView::tutorialCallback() {
  if (_disposed) return;
  // Removed at the first call, so a repeated event cannot start the last step twice.
  if (_listeningGuideEnd) {
    CEventBus::sharedBus()->removeEventListener(GUIDE_END_EVENT, _onGuideEnd);
    _listeningGuideEnd = false;
  }
  GuideManager::inst()->unlock();
  if (_closeBtn) _closeBtn->setVisible(false);
  // Takes down a picture left from the opening guide before the shared one is fetched and added
  // again.
  removeGuideMC();
  _guideMC = std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset("carddeckedit"));
  if (_guideMC) addChild(_guideMC);
  for (const auto& b : {_editBtn, _cardSwitchBtn, _myCardLibBtn}) setDim(b, true);
  std::weak_ptr<CardGroupMainView> me = std::static_pointer_cast<CardGroupMainView>(shared_from_this());
  // The single step ends when the locked default button is pressed, which calls done and so starts
  // the closing function below. If the screen is gone by then, done is not called and nothing more
  // happens.
  std::vector<CToolAsync::Task> steps = {[me](CToolAsync::Done done) {
    auto self = me.lock();
    if (!self || self->_disposed) return;
    if (self->_guideMC) self->_guideMC->gotoAndStop(6);
    self->_locked = true;
    GuideManager::inst()->autoLock(self->_setDefaultDeckBtn, 0, "", 0, 0, 0, 0, [done] { done({}); });
  }};
  CToolAsync::series(steps, [me](const CToolAsync::Args&) {
    auto self = me.lock();
    if (!self || self->_disposed) return;
    GuideManager::inst()->unlock();
    self->_locked = false;
    self->removeGuideMC();
    for (const auto& b : {self->_editBtn, self->_cardSwitchBtn, self->_myCardLibBtn}) self->setDim(b, false);
    if (self->_closeBtn) self->_closeBtn->setVisible(true);
    // Reaches onEventClose through the bus listener set in _initView, which puts up the picture
    // that closes the screen; the lock is already released so that this picture can be pressed.
    CEventBus::sharedBus()->dispatchEventWith(CLOSE_EVENT);
    UmengameManager::Event("EVENT_C1_EDITCARDDECK5");
  });
}

// Does not close the screen at once: it shows a guide picture whose hit area calls closeHandler
// when pressed.
void CardGroupMainView::onEventClose() {
  if (_disposed) return;
  auto mc = std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset("guide5"));
  if (!mc) {
    CToolLog::o()->error("CardGroupMainView: no guide picture guide5; the screen stays open");
    return;
  }
  // The frame is set before the area is looked up, since the named children of a clip can differ
  // from frame to frame.
  mc->gotoAndStop(23);
  auto area = mc->getChild<fl::InteractiveObject>("hitAreaMC");
  if (!area) {
    CToolLog::o()->error("CardGroupMainView: guide5 has no hitAreaMC; the screen stays open");
    return;
  }
  _closeMC = mc;
  std::weak_ptr<CardGroupMainView> me = std::static_pointer_cast<CardGroupMainView>(shared_from_this());
  // The area keeps the listener, so a strong pointer back to the area inside it would keep both
  // alive for good.
  std::weak_ptr<fl::InteractiveObject> weakArea = area;
  _onCloseArea = rt::EventListener([me, weakArea](rt::Event&) {
    auto self = me.lock();
    if (!self) return;
    // Detached after the first press because the guide picture is shared and must not close this
    // screen again when it is shown elsewhere.
    if (auto a = weakArea.lock()) a->removeEventListener(fl::MouseEvent::CLICK, self->_onCloseArea);
    if (self->_closeMC && self->_closeMC->parent()) self->_closeMC->parent()->removeChild(self->_closeMC);
    self->_closeMC = nullptr;
    self->closeHandler();
  });
  area->addEventListener(fl::MouseEvent::CLICK, _onCloseArea);
  addChild(mc);
}

void CardGroupMainView::dispose() {
  if (_disposed) return;
  // Set first, so a second call returns at once and callbacks that arrive late see a closed
  // screen.
  _disposed = true;
  if (_listeningGuideEnd) CEventBus::sharedBus()->removeEventListener(GUIDE_END_EVENT, _onGuideEnd);
  _listeningGuideEnd = false;
  CEventBus::sharedBus()->removeEventListener(CLOSE_EVENT, _onClose);
  for (auto& [o, l] : _clickListeners) o->removeEventListener(fl::MouseEvent::CLICK, l);
  _clickListeners.clear();
  removeEventListener(rt::Event::ADDED_TO_STAGE, _onAdded);
  // A lock still held by an unfinished guide is released here, as its callback does nothing once
  // the screen is disposed.
  if (_locked) GuideManager::inst()->unlock();
  VFlashLayer::dispose();
  CEngine::destroyModule(kModule);
}
