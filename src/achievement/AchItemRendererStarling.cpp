/*
 * Shows one achievement as a list row and lets the player claim its reward. The parts are looked
 * up once in a sprite from the library and kept as members; refreshData then sets them anew from
 * the row's data, so one renderer can show different rows in turn. A press on the reward button
 * sends a claim, and a successful reply opens the reward popup, updates AchDataManager, switches
 * the row to its claimed look and announces the claim on the shared event bus. Parts absent from
 * the artwork stay null and are skipped.
 */
#include "achievement/AchItemRendererStarling.h"

#include <cmath>
#include <string>

#include "achievement/AchievementViewAlt.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfButton.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "assets/CFontUtils.h"
#include "data/AchDataManager.h"
#include "gpu/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "rewards/RewardBox.h"
#include "rt/Json.h"

namespace {

void show(const std::shared_ptr<gpu::DisplayObject>& o, bool shown) {
  if (o) o->setVisible(shown);
}

void setText(const std::shared_ptr<gpu::TextField>& field, const std::string& text) {
  if (field) field->setText(text);
}

// Goes through a double, so an amount held as numeric text prints the same way as one held as a
// number.
std::string number(const rt::Value& v) { return rt::Value(v.toNumber()).toString(); }

}  // namespace

AchItemRendererStarling::AchItemRendererStarling() = default;

AchItemRendererStarling::~AchItemRendererStarling() {
  // The button is shared and may outlive the row, so the row's listener is taken off it here.
  if (_rewardBtn) _rewardBtn->removeEventListener(gpu::Event::TRIGGERED, _onClaim);
}

void AchItemRendererStarling::initialize() {
  VUXListItem::initialize();
  _init();
}

void AchItemRendererStarling::_init() {
  // Both initialize and refreshData come through here, whichever is first; a second pass would add
  // another sprite and another listener.
  if (_built) return;
  _built = true;
  setItemHeight(kRowHeight);
  auto swf = StarlingSwfManager::o()->getSwf(LIBRARY);
  if (swf && swf->hasSprite("spr_item")) _contentSprite = swf->createSprite("spr_item");
  if (!_contentSprite) {
    CToolLog::o()->warn(std::string("achievement row: no sprite spr_item in ") + LIBRARY + "; the row stays empty");
    // An empty sprite keeps _contentSprite non-null, so the lookups below need no check of their
    // own.
    _contentSprite = std::make_shared<SwfSprite>();
  }
  addChild(_contentSprite);
  _achDesc = _contentSprite->getTextField("achDesc");
  _rewardItem1 = _contentSprite->getTextField("rewardItem1");
  _rewardItem2 = _contentSprite->getTextField("rewardItem2");
  for (const auto& tf : {_achDesc, _rewardItem1, _rewardItem2})
    if (tf) CFontUtils::setStarlingEmbeddedFonts(tf, rt::Value(tf->text()));
  _iconCoin = _contentSprite->getImage("iconCoin");
  _iconTicket = _contentSprite->getImage("iconTicket");
  _iconDiamond = _contentSprite->getImage("iconDiamond");
  // Without this clip the six big icons stay null, and show() passes over them.
  if (auto big = _contentSprite->getMovie("bigIcon")) {
    _bigIconDiamond = big->getImage("bigIconDiamond");
    _bigIconTicket = big->getImage("bigIconTicket");
    _bigIconCoin = big->getImage("bigIconCoin");
    _bigIconDiamondGrey = big->getImage("bigIconDiamondGrey");
    _bigIconTicketGrey = big->getImage("bigIconTicketGrey");
    _bigIconCoinGrey = big->getImage("bigIconCoinGrey");
  }
  _rewardBtn = _contentSprite->getButton("rewardBtn");
  _greyBg = _contentSprite->getImage("greyBg");
  _shineBg = _contentSprite->getImage("shineBg");
  _iconComplete = _contentSprite->getImage("iconComplete");
  _iconUndone = _contentSprite->getImage("iconUndone");
  _titlebar = _contentSprite->getImage("titlebar");
  _titlebarGrey = _contentSprite->getImage("titlebarGrey");
  _title = _contentSprite->getImage("title");
  if (_rewardBtn) _rewardBtn->addEventListener(gpu::Event::TRIGGERED, _onClaim);
}

// Finds an image by its name in the artwork. Null means either an unknown name or a part the
// artwork lacks.
std::shared_ptr<SwfImage> AchItemRendererStarling::part(const std::string& name) const {
  const std::pair<const char*, const std::shared_ptr<SwfImage>*> parts[] = {
      {"iconCoin", &_iconCoin},           {"iconTicket", &_iconTicket},
      {"iconDiamond", &_iconDiamond},     {"bigIconDiamond", &_bigIconDiamond},
      {"bigIconTicket", &_bigIconTicket}, {"bigIconCoin", &_bigIconCoin},
      {"bigIconDiamondGrey", &_bigIconDiamondGrey}, {"bigIconTicketGrey", &_bigIconTicketGrey},
      {"bigIconCoinGrey", &_bigIconCoinGrey},       {"greyBg", &_greyBg},
      {"shineBg", &_shineBg},             {"iconComplete", &_iconComplete},
      {"iconUndone", &_iconUndone},       {"titlebar", &_titlebar},
      {"titlebarGrey", &_titlebarGrey},   {"title", &_title}};
  for (const auto& [n, p] : parts)
    if (name == n) return *p;
  return nullptr;
}

void AchItemRendererStarling::refreshData() {
  const rt::Value d = data();
  if (!d.isObject()) return;
  // Data may arrive before initialize has run, so the parts are built here if they are not there
  // yet.
  _init();
  // At most one of the six big icons is shown per row, so all are hidden first; otherwise the icon
  // of the row shown before could remain.
  for (const auto& icon : {_bigIconCoin, _bigIconTicket, _bigIconDiamond, _bigIconCoinGrey, _bigIconTicketGrey,
                           _bigIconDiamondGrey})
    show(icon, false);
  const bool done = d.get("isDone").truthy();
  const rt::Value row = AchDataManager::GetAchievementInfoById(static_cast<uint32_t>(d.get("achievementid").toNumber()));
  // Rewards are read from the achievement table, or from the row's own data when the table has no
  // entry. State, progress and description always come from the row's data.
  const rt::Value config = row.isObject() ? row : d;

  struct Currency {
    const char* key;
    std::shared_ptr<SwfImage> small, big, grey;
  };
  const Currency currencies[] = {{"rewardcoin", _iconCoin, _bigIconCoin, _bigIconCoinGrey},
                                 {"rewardldt", _iconTicket, _bigIconTicket, _bigIconTicketGrey},
                                 {"rewarddiamond", _iconDiamond, _bigIconDiamond, _bigIconDiamondGrey}};
  const Currency* shown = nullptr;
  // The first currency with a positive amount wins, in the order of the array. With rewardcoin 0,
  // rewardldt 5 and rewarddiamond 2, the row shows the ticket icon and "× 5", and the diamonds are
  // not shown.
  for (const auto& c : currencies)
    if (config.get(c.key).toNumber() > 0) {
      shown = &c;
      break;
    }
  // Compares addresses within the array, so the loop has to run by reference. When no currency was
  // found, shown is null and all three small icons are hidden.
  for (const auto& c : currencies) show(c.small, shown == &c);
  if (shown) {
    show(done ? shown->big : shown->grey, true);
    show(_rewardItem1, true);
    setText(_rewardItem1, "× " + number(config.get(shown->key)));
  } else {
    // A row without a currency reward keeps nothing of the row this renderer showed before.
    show(_rewardItem1, false);
    setText(_rewardItem1, "");
  }

  const rt::Value titleId = config.get("rewardtitleid");
  // An id of -1 marks an achievement without a title; the title image and its text are then
  // hidden.
  const bool noTitle = titleId.toNumber() == -1;
  show(_title, !noTitle);
  show(_rewardItem2, !noTitle);
  if (!noTitle) setText(_rewardItem2, CToolLanguage::o()->getLanguageString("TITLE_" + number(titleId)));

  const double progress = d.get("progress").toNumber();
  const double maxProgress = d.get("maxProgress").toNumber();
  std::string desc = CToolLanguage::o()->getLanguageString(d.get("description").toString());
  // Counts the progress reply lacks: no bracket without a maximum, 0 done without a progress.
  if (!std::isnan(maxProgress) && maxProgress != 1) {
    // The count never exceeds the maximum: progress 7 of 5 reads "(5 / 5)", and so does a done row
    // with progress 3. A NaN progress fails the comparison and falls through to the isnan test,
    // giving "(0 / 5)".
    const double count = done || progress > maxProgress ? maxProgress : std::isnan(progress) ? 0 : progress;
    desc += " (" + number(count) + " / " + number(maxProgress) + ")";
  }
  setText(_achDesc, desc);

  // Three states follow: not done shows the grey parts and the undone icon, done but not
  // dispatched shows the claim button, and done and dispatched shows the complete icon in its
  // place.
  const bool dispatched = d.get("dispatched").toNumber() == 1;
  show(_greyBg, !done);
  show(_shineBg, done);
  show(_rewardBtn, done && !dispatched);
  show(_iconComplete, done && dispatched);
  show(_iconUndone, !done);
  show(_titlebar, done);
  show(_titlebarGrey, !done);
  // Comes after every part is set, so that flattening captures the finished row. A row with a
  // button to press stays unflattened, which also lets the claim reply swap the button for the
  // icon.
  if (done && !dispatched) unflatten();
  else flatten();
}

void AchItemRendererStarling::_onRewardBtnClick(gpu::Event&) {
  if (hasScrolled) return;
  const rt::Value row = data();
  if (!row.isObject()) return;
  // Entered only after the early returns above, so a press that sends no request never enters the
  // module.
  CEngine::enterModule("CModuleNetworkLoading");
  // The reply may arrive after the row is gone, hence the weak pointer. The row data and id are
  // copied at the click, so the popup, the flag and the event work without the renderer.
  std::weak_ptr<AchItemRendererStarling> weak =
      std::static_pointer_cast<AchItemRendererStarling>(shared_from_this());
  const rt::Value aid = row.get("achievementid");
  CRemoteCall::o()->request(
      ROUTE_REWARD, rt::Value::object({{"aid", aid}}), CRemoteCall::Action([weak, row, aid](const rt::Value& reply) {
        // Runs before the reply is checked, so a failed claim leaves the loading module too.
        CEngine::exitModule("CModuleNetworkLoading");
        // A claim taken answers whether another reward waits (hasNewAch): without it nothing was claimed.
        const rt::Value more = reply.isObject() ? reply.get("hasNewAch") : rt::Value();
        // Tests the type of hasNewAch and not its truth, because false is a valid answer: the
        // claim succeeded and no other reward waits. On failure the button stays visible and the
        // claim can be sent again.
        if (!reply.isObject() || reply.has("errcode") || !(more.isBool() || more.isNumber())) {
          CToolLog::o()->warn("achievement row: the claim of " + aid.toString() + " failed: " + rt::JSON::stringify(reply));
          return;
        }
        const rt::Value config = AchDataManager::GetAchievementInfoById(static_cast<uint32_t>(aid.toNumber()));
        const rt::Value source = config.isObject() ? config : row;
        rt::Value items = rt::Value::array();
        const std::pair<const char*, const char*> amounts[] = {
            {"coin", "rewardcoin"}, {"ticket", "rewardldt"}, {"diamond", "rewarddiamond"}};
        // Unlike the row, which shows one currency, the popup gets every positive amount. Coin
        // 100, ticket 0, diamond 5 and title id 12 give three items: coin 100, diamond 5 and title
        // 12.
        for (const auto& [name, key] : amounts)
          if (source.get(key).toNumber() > 0)
            items.push(rt::Value::object({{"name", name}, {"value", source.get(key)}}));
        if (source.get("rewardtitleid").toNumber() != -1)
          items.push(rt::Value::object({{"name", "title"}, {"value", source.get("rewardtitleid")}}));
        RewardBox::popWithData(rt::Value(nullptr), items);
        AchDataManager::hasNewAch(reply.get("hasNewAch").truthy());
        // Gives the row the look refreshData gives a dispatched one, without waiting for new data.
        if (auto self = weak.lock()) {
          show(self->_rewardBtn, false);
          show(self->_iconComplete, true);
        }
        // Sent even when the renderer is gone; listeners receive the row's data as taken at the
        // click.
        CEventBus::sharedBus()->dispatchEventWith(AchievementViewAlt::EVENT_DISPATCHED, false, row);
      }));
}
