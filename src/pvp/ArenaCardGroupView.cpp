/*
 * Fills the screen art from the user data and the run's record, turns the saved id list into card
 * records for the deck list, and carries a redraw to the server and back. The filling happens in
 * _initView, where a missing piece of art is skipped or replaced so that the rest still shows. A
 * redraw goes from the button through a question box to the request and its reply. Those callbacks
 * can run after the view has closed, so they hold it weakly and test _disposed before using it.
 */
#include "pvp/ArenaCardGroupView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "assets/CFontUtils.h"
#include "assets/VFlashImageLoader.h"
#include "common/MessageBox.h"
#include "common/NoMoneyDialog.h"
#include "common/QuestionBox.h"
#include "data/Card.h"
#include "data/DataManagers.h"
#include "data/UserCardData.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"
#include "pvp/ArenaDraft.h"
#include "rewards/CardLists.h"
#include "rt/Json.h"
#include "ui/CListBase.h"

namespace {

constexpr const char* kGroupOverlay = "CModuleNetworkLoading";
constexpr const char* kGroupModule = "CModuleArenaCardGroup";
// The errcode in a redraw reply that opens a no-money dialog instead of the general error box.
constexpr int kRedrawPoor = 2002;

void warnGroup(const std::string& what) { CToolLog::o()->warn("ArenaCardGroupView: " + what); }

std::string groupText(const std::string& key, const rt::Value& params = nullptr) {
  return CToolLanguage::o()->getLanguageString(key, params);
}

// A record of the card tables alone (the arena deck's cards are not owned); none, logged, for an unknown id.
std::shared_ptr<UserCardData> groupRecord(const rt::Value& id, double& levelSum) {
  // An unknown id returns before the sum is touched, so it adds no level. Each level is cut to a
  // whole number before adding: 3.7 and 2.5 add 5, not 6. A level that is no finite number is left
  // out, since one NaN would spoil the whole sum.
  auto card = std::make_shared<Card>();
  if (!card->initWithCardid(id.toInt())) {
    warnGroup("card " + rt::JSON::stringify(id) + " is not in the card tables; left out");
    return nullptr;
  }
  const double level = std::trunc(card->get("level").toNumber());
  if (std::isfinite(level)) levelSum += level;
  rt::Value fields = rt::Value::object();
  for (const auto& key : card->keys()) fields.set(key, card->get(key));
  // Set after the loop, so these computed values win over table fields of the same name.
  fields.set("power", card->power());
  fields.set("leadership", card->leadership());
  return std::make_shared<UserCardData>(fields, false);
}

}  // namespace

// A record that is no object becomes an empty one, so the later reads need no check of their own.
ArenaCardGroupView::ArenaCardGroupView(std::shared_ptr<fl::MovieClip> movieClip, rt::Value userArenaInfo)
    : VFlashLayer("ArenaCardGroupView"),
      _movieClip(std::move(movieClip)),
      _userArenaInfo(userArenaInfo.isObject() ? std::move(userArenaInfo) : rt::Value::object()) {}

void ArenaCardGroupView::onInitialize() { _initView(); }

// Never returns null: a missing field is replaced by a detached one, so callers can set its text
// without a check and nothing shows.
std::shared_ptr<fl::TextField> ArenaCardGroupView::field(const char* name) const {
  auto tf = _movieClip ? _movieClip->getChild<fl::TextField>(name) : nullptr;
  if (!tf) {
    warnGroup(std::string("no text field ") + name);
    tf = std::make_shared<fl::TextField>();
  }
  CFontUtils::setEmbeddedFonts(tf);
  return tf;
}

// Ignores a null target, so callers can pass a failed lookup straight in. The pair is kept because
// dispose needs the same listener to remove it.
void ArenaCardGroupView::listen(const std::shared_ptr<fl::InteractiveObject>& o, rt::EventListener l) {
  if (!o) return;
  o->addEventListener(fl::MouseEvent::CLICK, l);
  _clickListeners.emplace_back(o, std::move(l));
}

void ArenaCardGroupView::_initView() {
  if (_movieClip) addChild(_movieClip);
  else warnGroup("no screen art; only the deck is shown");
  auto child = [&](const char* name) {
    return _movieClip ? _movieClip->getChild<fl::InteractiveObject>(name) : nullptr;
  };
  // shared_from_this needs a shared_ptr that already owns the view, so this cannot move to the
  // constructor. The view stores its listeners, so a strong pointer captured in one would keep the
  // view alive until dispose clears them.
  std::weak_ptr<ArenaCardGroupView> me = std::static_pointer_cast<ArenaCardGroupView>(shared_from_this());
  listen(child("close_btn"), rt::EventListener([](rt::Event&) { CEngine::exitModule(kGroupModule); }));

  const rt::Value user = CEngine::getData("CDataUserInfo");
  if (auto holder = _movieClip ? _movieClip->getChild<fl::DisplayObjectContainer>("head_photo") : nullptr) {
    _headPhoto = std::make_shared<VFlashImageLoader>();
    holder->addChild(_headPhoto);
    const rt::Value pic = user.get("headpic");
    // A missing or empty name loads nothing and logs nothing; only a name that fails the key check
    // is logged.
    const std::string name = pic.isString() ? pic.asString() : pic.isNullish() ? "" : pic.toString();
    if (!name.empty() && FPathUtils::isValidKey("media/" + name)) _headPhoto->setImageSource(name);
    else if (!name.empty()) warnGroup("the head picture " + name + " is no content key; no portrait");
    listen(_headPhoto, rt::EventListener([](rt::Event&) { CEngine::enterModule("CModulePlayerInfo"); }));
  }
  const uint32_t viplevel = CEngine::getData("CDataUserVipInfo").get("viplevel").toUint();
  if (auto vipMC = _movieClip ? _movieClip->getChild<fl::MovieClip>("vipMC") : nullptr) {
    // Frames count from 1, so level 0 shows frame 1; with 10 frames, level 12 stays on frame 10.
    // The sum is made in double because the largest uint32_t plus 1 would wrap to 0.
    const int total = std::max(1, vipMC->totalFrames());
    vipMC->gotoAndStop(static_cast<int>(std::min<double>(viplevel + 1.0, total)));
    listen(vipMC, rt::EventListener([](rt::Event&) { CEngine::enterModule("CModuleVip"); }));
  }
  if (auto frame = child("vipframe")) {
    frame->setVisible(VipDataManager::hasUserGodenFrame(viplevel));
    frame->setMouseEnabled(false);
  }
  field("hero_level")->setText(rt::Value(user.get("level").toNumber()).toString());
  field("playerNickName")->setText(user.get("nickname").isNullish() ? "" : user.get("nickname").toString());
  for (const auto& [name, key] : {std::pair{"scoreTF", "score"}, std::pair{"monthWinTF", "monthWin"},
                                  std::pair{"winTF", "win"}, std::pair{"loseTF", "lose"}})
    field(name)->setText(_userArenaInfo.get(key).isNullish() ? "" : _userArenaInfo.get(key).toString());

  // The deck: the record's JSON text, read with the reader's limits; missing or unreadable: empty.
  rt::Value ids;
  const rt::Value text = _userArenaInfo.get("cardlist");
  std::string why;
  // Text that parses but is no array, such as {"a":1}, counts as unreadable too, and ids is then
  // reset because it may hold that value. Without a parser reason the raw value is logged.
  if (!text.isString() || !rt::JSON::tryParse(text.asString(), ids, &why) || !ids.isArray()) {
    warnGroup("the deck record holds no readable card list (" + (why.empty() ? rt::JSON::stringify(text) : why) +
              "); an empty deck is shown");
    ids = rt::Value::array();
  }
  double levelSum = 0;
  // Bounds the work for an overlong record; ids past the limit get no cell.
  const size_t n = std::min(ids.size(), ArenaDraft::kMaxReadIds);
  for (size_t i = 0; i < n; ++i)
    if (auto record = groupRecord(ids[i], levelSum)) _records.push(rt::Value(record));
  field("deck_card_nums_text")->setText(std::to_string(ids.size()));
  field("deck_card_level_text")->setText(rt::Value(levelSum).toString());
  _cardlist = CardLists::newList(CardLists::Kind::Group, _records);
  addChildTo(_cardlist, 180, 100);

  auto redraw = child("redrawBtn");
  // A missing count is not above 0, so it leaves the button shown.
  if (_userArenaInfo.get("win").toNumber() > 0 || _userArenaInfo.get("lose").toNumber() > 0) {
    if (redraw) redraw->setVisible(false);
  } else {
    listen(redraw, rt::EventListener([me](rt::Event&) {
             if (auto self = me.lock(); self && !self->_disposed) self->_onRedrawBtnClick();
           }));
  }
}

void ArenaCardGroupView::_onRedrawBtnClick() {
  // Any run other than the coin run is paid in diamonds.
  const bool coins = _userArenaInfo.get("type").toNumber() == 0;
  const std::string question =
      groupText("ARENA_REDRAW_HINT", rt::Value::object({{"value1", _userArenaInfo.get("reset")},
                                                        {"value2", groupText(coins ? "COMMON_COIN" : "COMMON_DIAMAND")}}));
  std::weak_ptr<ArenaCardGroupView> me = std::static_pointer_cast<ArenaCardGroupView>(shared_from_this());
  QuestionBox::popWithData(rt::Value(question), [me] {
    if (auto self = me.lock(); self && !self->_disposed) self->_redraw();
  });
}

void ArenaCardGroupView::_redraw() {
  // The flag is set before the request goes out and cleared by its reply, so a failed redraw can
  // be tried again.
  if (_redrawPending) {
    warnGroup("a redraw is already asked; the second press is ignored");
    return;
  }
  _redrawPending = true;
  CEngine::enterModule(kGroupOverlay);
  const bool elite = _userArenaInfo.get("type").toNumber() != 0;
  std::weak_ptr<ArenaCardGroupView> me = std::static_pointer_cast<ArenaCardGroupView>(shared_from_this());
  CRemoteCall::o()->request(
      REDRAW_ROUTE, rt::Value::object(), CRemoteCall::Action([me, elite](const rt::Value& reply) {
        // Closed before the view is checked; otherwise the loading overlay would stay up when the
        // view was disposed during the request.
        CEngine::exitModule(kGroupOverlay);
        auto self = me.lock();
        if (!self || self->_disposed) return;
        self->_redrawPending = false;
        if (ArenaDraft::changeAccepted(reply)) {
          // These callbacks capture only elite, not the view, so they still work once it is gone.
          MessageBox::popWithData(rt::Value("重置成功！"), [elite] {
            rt::Value close = rt::Value::function([](const rt::ValueList&) {
              CEngine::exitModule(kGroupModule);
              return rt::Value();
            });
            CEngine::enterModule("CModuleArenaDraw", rt::Value::object({{"elite", elite}, {"enterCallback", close}}));
          });
          return;
        }
        warnGroup("the redraw failed: " + rt::JSON::stringify(reply));
        if (reply.isObject() && reply.has("errcode") && reply.get("errcode").toNumber() == kRedrawPoor) {
          if (elite) NoMoneyDialog::popNoDiamondDialog();
          else NoMoneyDialog::popNoCoinDialog();
          return;
        }
        MessageBox::popWithData(rt::Value("发生错误！"));
      }));
}

// A second call does nothing. The flag is set first, so a late reply or answer already finds the
// view closed.
void ArenaCardGroupView::dispose() {
  if (_disposed) return;
  _disposed = true;
  for (auto& [o, l] : _clickListeners) o->removeEventListener(fl::MouseEvent::CLICK, l);
  _clickListeners.clear();
  VFlashLayer::dispose();
}
