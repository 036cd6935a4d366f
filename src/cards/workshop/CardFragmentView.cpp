/*
 * Runs the screen on which a player trades fragments and coins for a card. The "fragment" table
 * and the two offer lists become _fragmentData; filtering clones the matching rows into
 * _dataProvider, which the grid shows through CardFragmentRenderer. A tapped cell calls back into
 * _onItemSelect, and the entry kept in _prevSelectedData is what the compose button checks,
 * confirms and sends. A renewal replaces both offer lists and runs the same build and filter steps
 * again. Both requests put up a loading overlay that has to be closed on whichever path the reply
 * takes, even when the view is gone.
 */
#include "workshop/CardFragmentView.h"

#include <cmath>
#include <string>
#include <utility>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/CImageUtils.h"
#include "assets/JsonManager.h"
#include "common/MessageBox.h"
#include "common/NoMoneyDialog.h"
#include "common/OpenScrollSelector.h"
#include "common/QuestionBox.h"
#include "data/CDataUserInfo.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "fl/MovieClip.h"
#include "fl/Sprite.h"
#include "fl/SymbolLibrary.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolClone.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/CToolString.h"
#include "rewards/RewardBoxBigCard.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "rt/System.h"
#include "ui/CReuseScrollGrid.h"
#include "upgrade/CardFilterBar.h"
#include "workshop/CardFragmentRenderer.h"

namespace {

using FragmentCodes = CSelectListItemTypeConsts;
constexpr const char* kFragmentOverlay = "CModuleNetworkLoading";

std::string fragmentText(const char* key, const rt::Value& params = nullptr) {
  return CToolLanguage::o()->getLanguageString(key, params);
}

// Takes the last two characters after a leading zero: 7 gives "07", 12 gives "012" and then "12".
// Meant for values from 0 to 99.
std::string twoDigits(int v) {
  const std::string s = "0" + std::to_string(v);
  return s.substr(s.size() - 2);
}

bool fragmentReplyOk(const rt::Value& reply) {
  return reply.isObject() && !reply.has("errcode") && reply.has("status") &&
         rt::Value::looseEquals(reply.get("status"), rt::Value(200));
}

// A record's whole-number field read as the runtime's uint() would, clamped at 0.
double wholeOf(const rt::Value& v) {
  const double n = v.toNumber();
  // NaN, infinities and negative numbers give 0, so a broken table field cannot reach the unsigned
  // casts as such; 12.9 gives 12.
  return std::isfinite(n) && n > 0 ? std::floor(n) : 0;
}

// Null when the data module is absent or of another type, so callers test the result.
std::shared_ptr<CDataUserInfo> userInfo() {
  return std::dynamic_pointer_cast<CDataUserInfo>(
      CEngine::sharedEngine()->dataManager()->getDataModule("CDataUserInfo"));
}

// On false, out may already hold a parsed lone value, so callers should use it only after true.
bool parseOfferText(const rt::Value& text, rt::Value& out, const char* what) {
  std::string error = "no text";
  // A list of offers is a JSON text of a list or an object: a number or a lone value is none.
  if (text.isString() && rt::JSON::tryParse(text.toString(), out, &error) && (out.isArray() || out.isObject()))
    return true;
  CToolLog::o()->error(std::string("CardFragmentView: the offer's ") + what + " is unreadable (" + error +
                       "): " + rt::JSON::stringify(text));
  return false;
}

}  // namespace

CardFragmentView::CardFragmentView(std::shared_ptr<fl::MovieClip> movieClip, uint32_t userFragment,
                                   rt::Value cardlist, rt::Value vip, uint32_t leftTime)
    : VFlashLayer("CardFragmentView"),
      _movieClip(std::move(movieClip)),
      _userFragment(userFragment),
      _cardlist(std::move(cardlist)),
      _vipCardList(std::move(vip)),
      _leftTime(leftTime) {}

// Accepts a list or an object; of an object the values count and the keys are ignored, and
// anything else gives no ids. Order and duplicates are kept. The list is cut at MAX_OFFER, with
// one warning for the whole rest.
std::vector<int32_t> CardFragmentView::offerIds(const rt::Value& list) {
  std::vector<int32_t> ids;
  std::vector<rt::Value> values;
  if (list.isArray())
    values.assign(list.items().begin(), list.items().end());
  else if (list.isObject())
    for (const auto& [key, v] : list.entries()) values.push_back(v);
  for (const auto& v : values) {
    if (ids.size() >= MAX_OFFER) {
      CToolLog::o()->warn("CardFragmentView: an offer of more than " + std::to_string(MAX_OFFER) +
                          " cards; the rest is left out");
      break;
    }
    ids.push_back(v.toInt());
  }
  return ids;
}

std::string CardFragmentView::clockText(double ms) {
  // Reads the remaining milliseconds as a moment counted from midnight UTC, so no local time zone
  // shifts the hours: 3661000 gives "01:01:01". The hours are those of a day, so this suits spans
  // under 24 hours.
  const rt::LocalDate d = rt::utcDate(ms);
  return twoDigits(d.hours) + ":" + twoDigits(d.minutes) + ":" + twoDigits(d.seconds);
}

// Remembers target, type and listener so that onDispose can undo the binding. A null target is
// ignored, which lets _initView pass lookups straight in.
void CardFragmentView::_listen(const std::shared_ptr<fl::DisplayObject>& target, const char* type,
                               rt::EventListener listener) {
  if (!target) return;
  target->addEventListener(type, listener);
  _listeners.push_back({target, type, std::move(listener)});
}

void CardFragmentView::onInitialize() {
  VFlashLayer::onInitialize();
  // The view is built before the account and stage listeners are added, so their handlers find the
  // text fields in place.
  _initView();
  std::weak_ptr<CardFragmentView> weak = std::static_pointer_cast<CardFragmentView>(shared_from_this());
  // Kept in a member because the bus is shared and onDispose must take this same listener off it.
  _onAccount = gpu::EventListener::bindWeak(weak, &CardFragmentView::_onRemoteDataChanged);
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataUserInfo_RemoteData, _onAccount);
  _onStage = rt::EventListener([weak](rt::Event&) {
    if (auto self = weak.lock()) self->_onAddedToStage();
  });
  addEventListener(rt::Event::ADDED_TO_STAGE, _onStage);
}

void CardFragmentView::_initView() {
  // The view holds these listeners in _listeners, so they refer back to it weakly; otherwise the
  // two would keep each other alive.
  std::weak_ptr<CardFragmentView> weak = std::static_pointer_cast<CardFragmentView>(shared_from_this());
  auto onClick = [weak](void (CardFragmentView::*handler)()) {
    return rt::EventListener([weak, handler](rt::Event&) {
      if (auto self = weak.lock()) (self.get()->*handler)();
    });
  };
  auto missing = [](const std::string& what) {
    CToolLog::o()->error("CardFragmentView: the art has no " + what);
  };
  if (!_movieClip) {
    missing("main clip");
    _movieClip = std::make_shared<fl::MovieClip>();
  }
  // Never returns null: a missing field is logged and replaced by an unattached one, whose text
  // can be set without being seen.
  auto textOf = [&](const std::shared_ptr<fl::MovieClip>& clip, const char* name) {
    auto t = clip->getChild<fl::TextField>(name);
    if (!t) {
      missing(name);
      t = std::make_shared<fl::TextField>();
    }
    return t;
  };
  // 1. The grid under the art, the art's backdrop under both.
  _scrollGrid = std::make_shared<CReuseScrollGrid>(937, 455, 2, 2, 352, 170, 15, 0, true);
  _scrollGrid->setX(40);
  _scrollGrid->setY(95);
  _scrollGrid->itemRendererFactory = [] { return std::make_shared<CardFragmentRenderer>(); };
  addChild(_scrollGrid);
  // Children added later lie higher. The grid goes in first and the art over it, then mainBg is
  // moved out of the art to index 0, since inside the art it would cover the grid.
  addChild(_movieClip);
  if (auto bg = _movieClip->getChild<fl::DisplayObject>("mainBg"))
    addChildAt(bg, 0);
  else
    missing("mainBg");
  // 2. Buttons and the rules panel.
  _listen(_movieClip->getChild<fl::DisplayObject>("closeBtn"), fl::MouseEvent::CLICK,
          onClick(&CardFragmentView::_onCloseClicked));
  _listen(_movieClip->getChild<fl::DisplayObject>("refreshBtn"), fl::MouseEvent::CLICK,
          onClick(&CardFragmentView::_onRefreshButtonClick));
  _listen(_movieClip->getChild<fl::DisplayObject>("ruleBtn"), fl::MouseEvent::CLICK,
          onClick(&CardFragmentView::_onRuleButtonClick));
  _ruleContent = _movieClip->getChild<fl::MovieClip>("ruleContent");
  if (!_ruleContent) {
    missing("ruleContent");
    _ruleContent = std::make_shared<fl::MovieClip>();
  }
  _listen(_ruleContent->getChild<fl::DisplayObject>("okBtn"), fl::MouseEvent::CLICK,
          onClick(&CardFragmentView::_onRuleOKButtonClick));
  _ruleContent->setVisible(false);
  // 3. Texts.
  const rt::Value account = CEngine::getData("CDataUserInfo");
  _userFragmentTF = textOf(_movieClip, "fragmentCount");
  _userCoinTF = textOf(_movieClip, "userCoin");
  _userDiamondTF = textOf(_movieClip, "userDiamond");
  _coinTF = textOf(_movieClip, "coin");
  _leftTimeTF = textOf(_movieClip, "leftTime");
  _refreshUserFragmentTF();
  _userCoinTF->setText(CToolNumberChange::numberToString(account.get("coin"), 10000000));
  _userDiamondTF->setText(CToolNumberChange::numberToString(account.get("diamond"), 100000));
  _coinTF->setText("0");
  for (const auto& t : {_userFragmentTF, _userCoinTF, _userDiamondTF, _coinTF, _leftTimeTF})
    CFontUtils::setEmbeddedFonts(t);
  // 4. The count-down, its first value shown at once.
  _intervalId = rt::setInterval(
      [weak] {
        if (auto self = weak.lock()) self->_refreshTimer();
      },
      1000);
  _refreshTimer();
  // 5. The offer and the first list.
  _allFragmentDataDict = rt::Value::object();
  const rt::Value rows = JsonManager::o()->getJson("fragment", true);
  if (rows.isArray())
    for (const auto& row : rows.items())
      if (row.isObject() && row.has("cardid")) _allFragmentDataDict.set(std::to_string(row.get("cardid").toInt()), row);
  if (_allFragmentDataDict.empty()) CToolLog::o()->warn("CardFragmentView: no \"fragment\" table; nothing on offer");
  _buildFragmentData(false);
  _scrollGrid->initReuseItem(8);
  // Indexed by filter type, with 0 meaning no filter. It has to be set before the first filter
  // call, which reads and writes it.
  _prevFilterStatus = rt::Value::array({0, 0, 0, 0});
  _filterDataProviderAndRefreshView(FragmentCodes::SSLIST_FILTER_RACE, 0);
  // 6. The compose button, grey until an entry is chosen.
  _composeBtn = _movieClip->getChild<fl::DisplayObject>("composeBtn");
  if (!_composeBtn) missing("composeBtn");
  _listen(_composeBtn, fl::MouseEvent::CLICK, onClick(&CardFragmentView::_onComposeBtnClick));
  // The grey is only a look. The button still takes clicks, and _onComposeBtnClick returns when
  // nothing is chosen.
  if (_composeBtn) _composeBtn->setFilters(CImageUtils::GetGreyFilter(0));
  // 7. The filter items.
  _filterRaceContentArray = card_filter_bar::withAll(FragmentCodes::SSLIST_FILTER_RACE, fragmentText("SSLIST_RACE"),
                                                     CardDataManager::InitGroupListContent());
  rt::Value rarities = rt::Value::array();
  const std::pair<const char*, int> rarities45[] = {{"SSLIST_RARITY_4", 4}, {"SSLIST_RARITY_5", 5}};
  for (const auto& [key, value] : rarities45)
    rarities.push(card_filter_bar::item(FragmentCodes::SSLIST_FILTER_RARITY, fragmentText(key), value, false));
  _filterRarityContentArray =
      card_filter_bar::withAll(FragmentCodes::SSLIST_FILTER_RARITY, fragmentText("SSLIST_RARITY"), rarities);
  // 8. The filter bar over a stage-size catcher.
  _bitMapSprite = card_filter_bar::catcher();
  _listen(_bitMapSprite, fl::MouseEvent::CLICK, onClick(&CardFragmentView::_onFilterBarBackgroundClicked));
  // The catcher is added before the bar and so lies below it but above the rest: a tap beside the
  // bar reaches the catcher, a tap on the bar does not.
  addChild(_bitMapSprite);
  auto barClass = CClass::getClassDirect(FILTER_BAR, LIBRARY);
  _filterBar = barClass ? barClass->createAs<fl::MovieClip>() : nullptr;
  if (!_filterBar) {
    missing(FILTER_BAR);
    _filterBar = std::make_shared<fl::MovieClip>();
  }
  _filterBar->setVisible(false);
  addChild(_filterBar);
  _listen(_movieClip->getChild<fl::DisplayObject>("filterBtn"), fl::MouseEvent::CLICK,
          onClick(&CardFragmentView::_onFilterButtonClick));
  _filterRaceBtn = _filterBar->getChild<fl::DisplayObject>("filterRaceBtn");
  _filterRarityBtn = _filterBar->getChild<fl::DisplayObject>("filterRarityBtn");
  _listen(_filterRaceBtn, fl::MouseEvent::CLICK, onClick(&CardFragmentView::_onFilterRaceBtnClick));
  _listen(_filterRarityBtn, fl::MouseEvent::CLICK, onClick(&CardFragmentView::_onFilterRarityBtnClick));
  _filterRaceBtnText = textOf(_filterBar, "filterRaceBtnText");
  _filterRarityBtnText = textOf(_filterBar, "filterRarityBtnText");
  for (const auto& t : {_filterRaceBtnText, _filterRarityBtnText}) {
    // The labels must not take the taps meant for the filter buttons.
    t->setMouseEnabled(false);
    CFontUtils::setEmbeddedFonts(t);
  }
  // 9. The renewal price.
  _diamondCost = 0;
  const rt::Value xdata = JsonManager::o()->getJson("xdata", false);
  if (xdata.isArray())
    for (const auto& row : xdata.items())
      if (row.isObject() && row.get("id") == rt::Value("fragDiamond")) {
        _diamondCost = static_cast<uint32_t>(wholeOf(row.get("cost")));
        break;
      }
}

// Rebuilds the unfiltered offer in display order: random S, random A, the normal list, the VIP
// list. Lists [11, 12] and [30] thus give six rows when the table has them all. The caller must
// filter again afterwards, since _dataProvider still holds clones of the old rows.
void CardFragmentView::_buildFragmentData(bool renewal) {
  _fragmentData = rt::Value::array();
  auto add = [this](int32_t cardid, const char* vip) {
    const rt::Value row = _allFragmentDataDict.get(std::to_string(cardid));
    if (!row.isObject()) {
      CToolLog::o()->warn("CardFragmentView: no \"fragment\" row for card " + std::to_string(cardid) + "; left out");
      return;
    }
    // Each offer row is its own copy: a card on both lists keeps each list's VIP flag.
    rt::Value copy = CToolClone::clone(row);
    // vip has three states: "true" and "false" overwrite the flag, null leaves what the table row
    // says. Normal cards are forced to false on a renewal and keep the table's value on the first
    // build.
    if (vip) copy.set("vip", std::string(vip) == "true");
    _fragmentData.push(copy);
  };
  add(-1, nullptr);
  add(-2, nullptr);
  for (int32_t id : offerIds(_cardlist)) add(id, renewal ? "false" : nullptr);
  for (int32_t id : offerIds(_vipCardList)) add(id, "true");
}

// Applies the filter being changed from the arguments and the other one from memory. With race 2
// remembered and a call for rarity 5, the rarity slot is cleared, race 2 comes from
// _prevFilterStatus and rarity 5 from value; then 5 is stored. With type -1 just the remembered
// filters apply and nothing is stored.
void CardFragmentView::_filterDataProviderAndRefreshView(int type, uint32_t value) {
  if (type >= 0 && static_cast<size_t>(type) < _prevFilterStatus.size())
    _prevFilterStatus.setAt(static_cast<size_t>(type), rt::Value(0));
  _dataProvider = rt::Value::array();
  const double race = _prevFilterStatus[FragmentCodes::SSLIST_FILTER_RACE].toNumber();
  const double rarityFilter = _prevFilterStatus[FragmentCodes::SSLIST_FILTER_RARITY].toNumber();
  std::weak_ptr<CardFragmentView> weak = std::static_pointer_cast<CardFragmentView>(shared_from_this());
  const rt::Value onSelect = rt::Value::function([weak](const rt::ValueList& args) {
    if (auto self = weak.lock()) self->_onItemSelect(args.empty() ? rt::Value(nullptr) : args[0]);
    return rt::Value();
  });
  for (const auto& row : _fragmentData.items()) {
    const int32_t cardid = row.get("cardid").toInt();
    double rarity = 0;
    // These stay null for the random entries, which therefore match no race and drop out as soon
    // as a race filter is set. The rarity filter still finds them, as 5 or 4.
    rt::Value group = nullptr, group2 = nullptr;
    if (cardid == -1 || cardid == -2) {
      rarity = cardid == -1 ? 5 : 4;  // the random entries have no race
    } else {
      auto probe = std::make_shared<Card>();
      probe->initWithCardid(cardid);
      rarity = probe->get("rarity").toNumber();
      group = probe->get("groupid");
      group2 = probe->get("groupid2");
    }
    // Either of a card's two groups is enough for a match. Callers test for 0 beforehand, because
    // 0 stands for no filter and not for a race.
    auto raceOk = [&](double r) {
      return group.toNumber() == r || group2.toNumber() == r;
    };
    if (race != 0 && !raceOk(race)) continue;
    if (rarityFilter != 0 && rarity != rarityFilter) continue;
    if (type == FragmentCodes::SSLIST_FILTER_RACE && value != 0 && !raceOk(value)) continue;
    if (type == FragmentCodes::SSLIST_FILTER_RARITY && value != 0 && rarity != value) continue;
    // The entry is a fresh clone, so selection marks and callbacks stay out of _fragmentData. It
    // also means that an entry chosen before this call is no longer in the list.
    rt::Value entry = CToolClone::clone(row);
    entry.set("isSelected", false);
    entry.set("onSelect", onSelect);
    // Turned into a plain boolean because the renderer compares the flag with true instead of
    // testing whether it is truthy.
    entry.set("vip", row.get("vip").truthy());
    _dataProvider.push(entry);
  }
  if (_scrollGrid) {
    _scrollGrid->dataProvider = _dataProvider;
    _scrollGrid->scrollToIndex(0, 0, 100);
    _scrollGrid->reload();
  }
  if (type >= 0 && static_cast<size_t>(type) < _prevFilterStatus.size())
    _prevFilterStatus.setAt(static_cast<size_t>(type), rt::Value(static_cast<double>(value)));
}

// Called by the cell before it flips the entry's mark, so this method must not set the mark of the
// tapped entry itself. It keeps at most one entry chosen by unmarking the previous one.
void CardFragmentView::_onItemSelect(const rt::Value& data) {
  if (!data.isObject()) return;
  if (!_prevSelectedData.isNullish()) {
    // A second tap on the chosen entry undoes the choice; the cell's flip after this return clears
    // the mark. Identity is compared, not content, so two entries for the same card remain
    // distinct.
    if (_prevSelectedData.sameReference(data)) {
      _clearAllSelectedItems();
      return;
    }
    // The entry is shared with the grid's list, so the change shows once the reload redraws its
    // cell.
    _prevSelectedData.set("isSelected", false);
    if (_scrollGrid) _scrollGrid->reload();
  }
  if (_coinTF) {
    _coinTF->setText(data.get("coin").toString());
    _coinTF->setAutoSize("left");
  }
  _prevSelectedData = data;
  if (_composeBtn) _composeBtn->setFilters({});
}

// Resets the view's side alone: the entry's isSelected is left to the caller, the cell's flip or a
// rebuilt list.
void CardFragmentView::_clearAllSelectedItems() {
  _prevSelectedData = nullptr;
  if (_coinTF) _coinTF->setText("0");
  if (_composeBtn) _composeBtn->setFilters(CImageUtils::GetGreyFilter(0));
}

void CardFragmentView::_onComposeBtnClick() {
  if (_prevSelectedData.isNullish()) return;
  const rt::Value account = CEngine::getData("CDataUserInfo");
  // Coins are checked first, then fragments, and having exactly the price is enough in both. Coins
  // come from the account data, fragments from the view's own count, which _onCombineReply keeps
  // current.
  if (account.get("coin").toNumber() < _prevSelectedData.get("coin").toNumber()) {
    NoMoneyDialog::popNoCoinDialog();
    return;
  }
  if (static_cast<double>(_userFragment) < _prevSelectedData.get("fragment").toNumber()) {
    MessageBox::popWithData(fragmentText("CARD_FRAGMENT_MSG1"));
    return;
  }
  std::weak_ptr<CardFragmentView> weak = std::static_pointer_cast<CardFragmentView>(shared_from_this());
  QuestionBox::popWithData(fragmentText("CARD_FRAGMENT_MSG2"), [weak] {
    if (auto self = weak.lock()) self->_doCombineFragment();
  });
}

void CardFragmentView::_doCombineFragment() {
  // Checked again because the answer to the question comes later than the click that asked it.
  if (_prevSelectedData.isNullish()) return;
  CEngine::enterModule(kFragmentOverlay);
  std::weak_ptr<CardFragmentView> weak = std::static_pointer_cast<CardFragmentView>(shared_from_this());
  // The request names the table row by its "id", not the card by its "cardid".
  CRemoteCall::o()->request(COMBINE_ROUTE, rt::Value::object({{"id", _prevSelectedData.get("id")}}),
                            CRemoteCall::Action([weak](const rt::Value& reply) {
                              if (auto self = weak.lock())
                                self->_onCombineReply(reply);
                              else
                                CEngine::exitModule(kFragmentOverlay);
                            }));
}

void CardFragmentView::_onCombineReply(const rt::Value& reply) {
  // Closed before the checks, so that the early returns below do not leave the overlay up.
  CEngine::exitModule(kFragmentOverlay);
  if (!fragmentReplyOk(reply)) {
    CToolLog::o()->warn(std::string("CardFragmentView: ") + COMBINE_ROUTE + " was refused: " + rt::JSON::stringify(reply));
    return;
  }
  const double newCard = reply.get("cardid").toNumber();
  // The range is tested in negated form so that NaN, for which both comparisons are false, is
  // refused too. The floor test turns away fractions such as 12.5. Past this point the cast to
  // uint32_t is exact.
  if (!(newCard >= 1 && newCard <= 4294967295.0) || std::floor(newCard) != newCard) {
    // No card to show as gained: taken as failed, the fragments stay.
    CToolLog::o()->warn(std::string("CardFragmentView: ") + COMBINE_ROUTE +
                        " answered without the composed card: " + rt::JSON::stringify(reply));
    return;
  }
  const uint32_t cardid = static_cast<uint32_t>(newCard);
  // The callback captures just the card id, so the closing message works even if the view has been
  // disposed of meanwhile. For a card the tables lack, the name is left empty.
  RewardBoxBigCard::popWithData(cardid, [cardid] {
    auto card = std::make_shared<Card>();
    std::string name;
    if (card->initWithCardid(static_cast<int32_t>(cardid)))
      name = fragmentText(("CARD_NAME_" + card->get("cardtype").toString()).c_str());
    else
      CToolLog::o()->warn("CardFragmentView: the composed card " + std::to_string(cardid) + " is not in the tables");
    MessageBox::popWithData(fragmentText("CARD_FRAGMENT_MSG3", rt::Value::object({{"value1", name}})));
  });
  // The price is read from the chosen entry, so this step has to come before
  // _clearAllSelectedItems drops it.
  const rt::Value entry = _prevSelectedData;
  if (!entry.isNullish()) {
    const double price = wholeOf(entry.get("fragment"));
    // Compared before subtracting so that the unsigned count cannot go below zero: 80 less 50
    // leaves 30, while 30 against a price of 50 leaves 0.
    _userFragment = price >= _userFragment ? 0 : static_cast<uint32_t>(_userFragment - price);
    _refreshUserFragmentTF();
    // The data module follows: a return to the stage reads the count from there.
    if (auto user = userInfo()) user->fragment(_userFragment);
    entry.set("isSelected", false);
  }
  _clearAllSelectedItems();
  if (_scrollGrid) _scrollGrid->reload();
}

void CardFragmentView::_onRefreshButtonClick() {
  std::weak_ptr<CardFragmentView> weak = std::static_pointer_cast<CardFragmentView>(shared_from_this());
  QuestionBox::popWithData(
      fragmentText("CARD_FRAGMENT_MSG4", rt::Value::object({{"value1", static_cast<double>(_diamondCost)}})), [weak] {
        if (auto self = weak.lock()) self->_doRefresh();
      });
}

void CardFragmentView::_doRefresh() {
  // Checked after the player has agreed to the price, with the balance of that moment. A balance
  // equal to the price passes.
  if (CEngine::getData("CDataUserInfo").get("diamond").toNumber() < static_cast<double>(_diamondCost)) {
    NoMoneyDialog::popNoDiamondDialog();
    return;
  }
  CEngine::enterModule(kFragmentOverlay);
  std::weak_ptr<CardFragmentView> weak = std::static_pointer_cast<CardFragmentView>(shared_from_this());
  CRemoteCall::o()->request(REFRESH_ROUTE, rt::Value::object(), CRemoteCall::Action([weak](const rt::Value& reply) {
                              if (auto self = weak.lock())
                                self->_onRefreshReply(reply);
                              else
                                CEngine::exitModule(kFragmentOverlay);
                            }));
}

void CardFragmentView::_onRefreshReply(const rt::Value& reply) {
  CEngine::exitModule(kFragmentOverlay);
  if (!fragmentReplyOk(reply)) {
    CToolLog::o()->warn(std::string("CardFragmentView: ") + REFRESH_ROUTE + " was refused: " + rt::JSON::stringify(reply));
    return;
  }
  // Both texts are parsed into locals before either member changes. If one is unreadable, the old
  // offer stays whole instead of mixing with half a new one.
  rt::Value cardlist, vip;
  if (!parseOfferText(reply.get("cardlist"), cardlist, "cardlist") || !parseOfferText(reply.get("vip"), vip, "vip")) {
    CToolLog::o()->error(std::string("CardFragmentView: ") + REFRESH_ROUTE + " is taken as failed; the offer stays");
    return;
  }
  MessageBox::popWithData(fragmentText("CARD_FRAGMENT_MSG5"));
  _cardlist = cardlist;
  _vipCardList = vip;
  _buildFragmentData(true);
  // Passing the remembered value back in keeps the filter: the argument is read before the slot is
  // cleared, applied as the new value and stored again. With race 2 and rarity 5 set, the renewed
  // list is again cut down to both.
  _filterDataProviderAndRefreshView(FragmentCodes::SSLIST_FILTER_RACE,
                                    _prevFilterStatus[FragmentCodes::SSLIST_FILTER_RACE].toUint());
  _filterDataProviderAndRefreshView(FragmentCodes::SSLIST_FILTER_RARITY,
                                    _prevFilterStatus[FragmentCodes::SSLIST_FILTER_RARITY].toUint());
}

void CardFragmentView::_onFilterListChanged(const rt::Value& item) {
  if (!item.isObject()) return;
  // Must come before the filtering, which replaces the entries; the view would otherwise hold on
  // to one that is no longer shown.
  _clearAllSelectedItems();
  const int type = item.get("type").toInt();
  _filterDataProviderAndRefreshView(type, item.get("value").toUint());
  if (_filterBar) _filterBar->setVisible(false);
  if (type == FragmentCodes::SSLIST_FILTER_RACE && _filterRaceBtnText)
    _filterRaceBtnText->setText(item.get("text").toString());
  else if (type == FragmentCodes::SSLIST_FILTER_RARITY && _filterRarityBtnText)
    _filterRarityBtnText->setText(item.get("text").toString());
}

void CardFragmentView::_onFilterButtonClick() { card_filter_bar::toggle(_filterBar, _bitMapSprite); }

void CardFragmentView::_onFilterBarBackgroundClicked() { card_filter_bar::close(_filterBar, _bitMapSprite); }

void CardFragmentView::_onFilterRaceBtnClick() {
  // The bar is closed before the selector opens, so the two are not up together.
  _onFilterBarBackgroundClicked();
  openScrollSelector(_filterRaceContentArray, std::static_pointer_cast<CardFragmentView>(shared_from_this()), &CardFragmentView::_onFilterListChanged);
}

void CardFragmentView::_onFilterRarityBtnClick() {
  _onFilterBarBackgroundClicked();
  openScrollSelector(_filterRarityContentArray, std::static_pointer_cast<CardFragmentView>(shared_from_this()), &CardFragmentView::_onFilterListChanged);
}

void CardFragmentView::_refreshTimer() {
  // The count-down ends at zero and stays there.
  _leftTime = _leftTime > 1000 ? _leftTime - 1000 : 0;
  if (_leftTimeTF) _leftTimeTF->setText(clockText(_leftTime));
  if (_leftTime == 0) _stopTimer();
}

void CardFragmentView::_stopTimer() {
  // An id of 0 means no interval is running, so onDispose can call this after the count-down has
  // already ended.
  if (_intervalId != 0) rt::clearInterval(_intervalId);
  _intervalId = 0;
}

void CardFragmentView::_refreshUserFragmentTF() {
  if (_userFragmentTF) _userFragmentTF->setText(std::to_string(_userFragment));
}

void CardFragmentView::_onRemoteDataChanged(gpu::Event& e) {
  // Uses the same limits as _initView, so the totals keep their format. The fragment count is not
  // touched here; it changes in _onCombineReply and _onAddedToStage.
  if (_userCoinTF) _userCoinTF->setText(CToolNumberChange::numberToString(e.data().get("coin"), 10000000));
  if (_userDiamondTF) _userDiamondTF->setText(CToolNumberChange::numberToString(e.data().get("diamond"), 100000));
}

void CardFragmentView::_onAddedToStage() {
  // Replaces the view's count with the data module's when the module is there. That is why
  // _onCombineReply writes the reduced count back: otherwise a return to the stage would bring the
  // spent fragments back on screen.
  if (auto user = userInfo()) _userFragment = user->fragment();
  _refreshUserFragmentTF();
}

void CardFragmentView::_onCloseClicked() { CEngine::exitModule(MODULE); }

void CardFragmentView::_onRuleButtonClick() {
  if (_ruleContent) _ruleContent->setVisible(true);
}

void CardFragmentView::_onRuleOKButtonClick() {
  if (_ruleContent) _ruleContent->setVisible(false);
}

void CardFragmentView::onDispose() {
  _stopTimer();
  // The two listener members are empty if onInitialize never ran, hence the tests. The base class
  // is disposed of last, after the timer, the listeners and the grid have been let go.
  if (_onStage) removeEventListener(rt::Event::ADDED_TO_STAGE, _onStage);
  if (_onAccount) CEventBus::sharedBus()->removeEventListener(CDataEventConsts::KDataUserInfo_RemoteData, _onAccount);
  for (auto& l : _listeners) l.target->removeEventListener(l.type, l.listener);
  _listeners.clear();
  if (_scrollGrid) _scrollGrid->destroy();
  VFlashLayer::onDispose();
}
