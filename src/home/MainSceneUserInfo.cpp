/*
 * Shows the player's name, level, money, energy, head picture and VIP badge in the home header.
 * Initialization looks up the named parts of a sprite built elsewhere, connects the listeners and
 * fills everything once; after that the user and VIP events on the bus repeat the matching
 * refresh, which reads the data anew from CEngine. The head picture takes a longer way: a loader
 * fetches it, its callback flattens it into a round GPU image, and a generation number drops
 * answers that come too late. A part missing from the art leaves a null pointer, which the users
 * of that part test.
 */
#include "home/MainSceneUserInfo.h"

#include <algorithm>
#include <cmath>

#include "artlib/Button.h"
#include "artlib/CToolStarlingImage.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "assets/CFontUtils.h"
#include "ctl/Button.h"
#include "data/DataManagers.h"
#include "extensions/UmengameManager.h"
#include "fl/Sprite.h"
#include "gpu/Image.h"
#include "gpu/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "kernel/CToolString.h"
#include "kernel/FPathUtils.h"
#include "ui/ShopServices.h"
#include "ui/VUXTextureImage.h"
#include "ui/common/HeadImageLoader.h"

namespace {

// A child of the wrong type counts as missing: the cast gives null and the name is logged. Without
// a sprite the answer is null with no log line.
template <class T>
std::shared_ptr<T> childOf(const std::shared_ptr<SwfSprite>& ui, const char* name) {
  if (!ui) return nullptr;
  auto c = std::dynamic_pointer_cast<T>(ui->getChildByName(name));
  if (!c) CToolLog::o()->warn(std::string("home header: no child ") + name);
  return c;
}

// The text cut to at most max characters (UTF-8 sequences kept whole).
std::string capped(const std::string& s, size_t max) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. With max 2, "a你b"
    // counts a at byte 0 and 你 at byte 1, skips bytes 2 and 3, and at byte 4 finds the count
    // already 2, so the first four bytes, "a你", are returned.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == max) return s.substr(0, i);
  }
  return s;
}

}  // namespace

MainSceneUserInfo::MainSceneUserInfo(std::shared_ptr<SwfSprite> ui) : VUXSprite("", nullptr), _ui(std::move(ui)) {
  // The member is used because the parameter has been moved from and is empty by now.
  if (_ui) addChild(_ui);
}

MainSceneUserInfo::~MainSceneUserInfo() {
  // Does the removal for a header destroyed without dispose; after a dispose the flag is false and
  // nothing is left to remove.
  if (_listening) {
    auto* bus = CEventBus::sharedBus();
    bus->removeEventListener(MainSceneUserInfo::HEAD_UPDATE, _onHeadUpdate);
    bus->removeEventListener(CDataEventConsts::KDataUserInfo, _onUser);
    bus->removeEventListener(CDataEventConsts::KDataVipInfo, _onVip);
  }
}

void MainSceneUserInfo::dispose() {
  if (_listening) {
    _listening = false;
    auto* bus = CEventBus::sharedBus();
    bus->removeEventListener(HEAD_UPDATE, _onHeadUpdate);
    bus->removeEventListener(CDataEventConsts::KDataUserInfo, _onUser);
    bus->removeEventListener(CDataEventConsts::KDataVipInfo, _onVip);
  }
  ++_headGeneration;  // a loader still on its way composes nothing
  // The pointer is reset so that a second dispose does not touch the same image again.
  if (_headImage) {
    _headImage->removeFromParent();
    _headImage->dispose();
    _headImage.reset();
  }
  VUXSprite::dispose();
}

void MainSceneUserInfo::onInitialize() {
  // The lookup has to come first: the listeners and both refreshes use the pointers it fills, and
  // skip those that are null.
  _initUI();
  _initListener();
  _refreshUI();
  _refreshVipInfo();
}

// Compares with the name of each text field itself; null for an unknown name, and before _initUI
// has run.
std::shared_ptr<gpu::TextField> MainSceneUserInfo::text(const std::string& childName) const {
  for (const auto& t : {_nameTxt, _lvTxt, _diamondTxt, _coinTxt, _energyTxt})
    if (t && t->name() == childName) return t;
  return nullptr;
}

void MainSceneUserInfo::_initUI() {
  _headPos = childOf<SwfSprite>(_ui, "headPos");
  _nameTxt = childOf<gpu::TextField>(_ui, "nameTxt");
  _lvTxt = childOf<gpu::TextField>(_ui, "lvTxt");
  _diamondTxt = childOf<gpu::TextField>(_ui, "diamondTxt");
  _coinTxt = childOf<gpu::TextField>(_ui, "coinTxt");
  _energyTxt = childOf<gpu::TextField>(_ui, "energyTxt");
  _addEnergyBtn = childOf<ctl::Button>(_ui, "addEnergyBtn");
  _addDiamondBtn = childOf<ctl::Button>(_ui, "addDiamondBtn");
  _energyBarMask = childOf<gpu::DisplayObject>(_ui, "energyBar");
  _vipMC = childOf<SwfMovieClip>(_ui, "vipMC");
  _vipKuang = childOf<SwfMovieClip>(_ui, "mcVipKuang");
  for (const auto& t : {_nameTxt, _lvTxt, _diamondTxt, _coinTxt, _energyTxt})
    if (t) CFontUtils::setStarlingEmbeddedFonts(t);
  for (const auto& b : {_addEnergyBtn, _addDiamondBtn}) {
    if (!b) continue;
    // Widens the area that answers to a finger without changing the size of the drawn button.
    b->setMinTouchWidth(ADD_TOUCH);
    b->setMinTouchHeight(ADD_TOUCH);
  }
  if (_vipMC) _vipMC->gotoAndStop(0, true);
  if (_vipKuang) _vipKuang->gotoAndStop(0, true);
  _vipMCContainer = std::make_shared<gpu::Sprite>();
  if (_vipMC && _ui) {
    // The container goes in at the badge's own index, so the badge keeps its depth among the other
    // parts. The index must be read before the next line moves the badge out of _ui. The
    // container's position is not set, so the badge's x and y still hold.
    _ui->addChildAt(_vipMCContainer, _ui->getChildIndex(_vipMC.get()));
    _vipMCContainer->addChild(_vipMC);
  } else if (_ui) {
    _ui->addChild(_vipMCContainer);
  }
}

void MainSceneUserInfo::_initListener() {
  // The flag pairs this with the removal in dispose and in the destructor, so the bus listeners
  // are added once.
  if (!_listening) {
    _listening = true;
    auto* bus = CEventBus::sharedBus();
    bus->addEventListener(HEAD_UPDATE, _onHeadUpdate);
    bus->addEventListener(CDataEventConsts::KDataUserInfo, _onUser);
    bus->addEventListener(CDataEventConsts::KDataVipInfo, _onVip);
  }
  _addVipClickFn();
  if (_addDiamondBtn) _addDiamondBtn->addEventListener(gpu::Event::TRIGGERED, _onAddDiamond);
  if (_addEnergyBtn) _addEnergyBtn->addEventListener(gpu::Event::TRIGGERED, _onAddEnergy);
  // The listener sits on the holder and not on the touch button, because _composeHead replaces
  // that button with every new picture.
  if (_headPos) _headPos->addEventListener(gpu::Event::TRIGGERED, _onHead);
}

void MainSceneUserInfo::_refreshUI() {
  const rt::Value user = CEngine::getData(CModules::D_USER);
  // Without account data the header keeps what it shows.
  if (!user.isObject()) return;
  if (_coinTxt) _coinTxt->setText(CToolNumberChange::numberToString(user["coin"], 10000000));
  if (_diamondTxt) _diamondTxt->setText(CToolNumberChange::numberToString(user["diamond"], 100000));
  if (_lvTxt) _lvTxt->setText(user["level"].toString());
  if (_nameTxt) _nameTxt->setText(capped(user["nickname"].isNullish() ? "" : user["nickname"].toString(), NICKNAME_MAX));
  _loadHead(user["headpic"].isNullish() ? std::string() : user["headpic"].toString(), "the account's headpic");
  const double max = AccountDataManager::Max_Energy();
  const rt::Value energy = user["energy"];
  if (_energyTxt) _energyTxt->setText(energy.toString() + "/" + rt::Value(max).toString());
  // The bar is clamped while the text is not: with a maximum of 120, energy 30 gives a quarter of
  // BAR_WIDTH, and 150 gives the full width beside the text "150/120". A maximum of 0 sends any
  // positive energy to the full branch, so the division does not meet it.
  const double e = energy.toNumber();
  double w = 0;
  if (!std::isfinite(e) || e <= 0)
    w = 0;
  else if (e >= max)
    w = BAR_WIDTH;
  else
    w = BAR_WIDTH * e / max;
  if (_energyBarMask) _energyBarMask->setWidth(w);
}

void MainSceneUserInfo::_loadHead(const std::string& requested, const char* source) {
  std::string name = requested;
  // A new player has chosen no head picture yet: the default portrait of the player's gender is shown,
  // and that is no fault. A name that is no content key is one, and comes to the same portrait.
  if (!name.empty() && !FPathUtils::isValidKey("media/" + name)) {
    CToolLog::o()->warn("home header: refused head picture \"" + name + "\" of " + source +
                        "; the default head is shown");
    name.clear();
  }
  if (name.empty()) {
    // Without account data an empty value is passed on as the gender.
    const rt::Value user = CEngine::getData(CModules::D_USER);
    name = HeadImageLoader::defaultPortrait(user.isObject() ? user["gender"] : rt::Value());
  }
  // Each request takes a new number, and the callback carries its own copy. If picture 1 answers
  // after picture 2 was asked for, its 1 no longer equals 2 and _composeHead returns.
  const uint64_t generation = ++_headGeneration;
  std::weak_ptr<MainSceneUserInfo> weak = std::static_pointer_cast<MainSceneUserInfo>(shared_from_this());
  _headImg = std::make_shared<HeadImageLoader>(HEAD_SIZE, HEAD_SIZE, -1, [weak, generation] {
    if (auto self = weak.lock()) self->_composeHead(generation);
  });
  // The source is set after the loader is stored in _headImg, so a callback that comes during this
  // very call already finds it.
  _headImg->setImageSource(name);
}

void MainSceneUserInfo::_composeHead(uint64_t generation) {
  // An earlier loader answering late draws nothing over the newer picture.
  if (generation != _headGeneration || !_headPos || !_headImg) return;
  auto holder = std::make_shared<fl::Sprite>();
  // Only the shape of the mask matters, not its colour: the picture shows inside a circle centred
  // at half of HEAD_SIZE.
  auto mask = std::make_shared<fl::Shape>();
  mask->graphics().beginFill(0x0000FF, 1);
  mask->graphics().drawCircle(HEAD_SIZE / 2, HEAD_SIZE / 2, HEAD_RADIUS);
  mask->graphics().endFill();
  holder->addChild(_headImg);
  holder->addChild(mask);
  _headImg->setMask(mask);
  auto image = CToolStarlingImage::drawFlashToImage(*holder);
  // The mask and the parent are undone once the image is drawn, since the loader stays in _headImg
  // while the holder ends with this call.
  _headImg->setMask(nullptr);
  holder->removeChild(_headImg);
  if (_headImage) {
    _headImage->removeFromParent();
    _headImage->dispose();
  }
  // The art's placeholder and the previous touch area go; the previous image is freed above.
  while (_headPos->numChildren() > 0) {
    auto child = _headPos->getChildAt(0);
    _headPos->removeChild(child);
    // An old touch button is disposed as well as removed; other children, such as the placeholder,
    // are just taken out.
    if (std::dynamic_pointer_cast<tqv::Button>(child)) child->dispose();
  }
  _headImage = image;
  if (image) _headPos->addChild(image);
  // An invisible quad serves as the touch area. It is added after the image, so it lies on top,
  // and it is there even when no image came out.
  auto quad = std::make_shared<gpu::Quad>(HEAD_TOUCH, HEAD_TOUCH, 0xFFFFFF);
  quad->setAlpha(0);
  _headPos->addChild(std::make_shared<tqv::Button>(quad));
}

void MainSceneUserInfo::_refreshVipInfo() {
  const rt::Value vip = CEngine::getData("CDataUserVipInfo");
  if (!vip.isObject()) return;
  const rt::Value raw = vip["viplevel"];
  double level = rt::parseInt(raw.isNullish() ? std::string() : raw.toString());
  // A level that cannot be read as a number falls back to 0, so the badge still shows a frame that
  // exists.
  if (!std::isfinite(level)) {
    CToolLog::o()->warn("home header: viplevel \"" + raw.toString() + "\" is no number; badge frame 0");
    level = 0;
  }
  level = std::max(0.0, level);
  // Frames count from 0, so the last is totalFrames - 1: with 13 frames, level 20 shows frame 12.
  if (_vipMC) _vipMC->gotoAndStop(static_cast<int>(std::min<double>(level, _vipMC->totalFrames() - 1)), true);
  // Frame 1 is the golden frame and 0 the plain one. The limit of 1e9 keeps the level within what
  // a uint32_t can hold before the cast.
  if (_vipKuang)
    _vipKuang->gotoAndStop(VipDataManager::hasUserGodenFrame(static_cast<uint32_t>(std::min(level, 1e9))) ? 1 : 0,
                           true);
}

void MainSceneUserInfo::_addVipClickFn() {
  if (!_vipMCContainer) return;
  // The size and position are read from the badge, so _initUI must have found it; without a badge
  // the button is VIP_TOUCH_EXTRA wide and high.
  const double w = _vipMC ? _vipMC->width() : 0, h = _vipMC ? _vipMC->height() : 0;
  auto quad = std::make_shared<gpu::Quad>(w + VIP_TOUCH_EXTRA, h + VIP_TOUCH_EXTRA, 0xFFFFFF);
  quad->setAlpha(0);
  auto button = std::make_shared<tqv::Button>(quad);
  if (_vipMC) {
    button->setX(_vipMC->x());
    button->setY(_vipMC->y());
  }
  _vipMCContainer->addChild(button);
  _vipMCContainer->addEventListener(gpu::Event::TRIGGERED, _onVipClick);
}

void MainSceneUserInfo::onClickHead(gpu::Event&) {
  // The sound manager may be null; the player screen opens either way.
  if (auto* sound = CSoundManager::getInstance()) sound->playOpenPanelSound();
  CEngine::enterModule("CModulePlayerInfo");
}

void MainSceneUserInfo::onHeadUpdate(gpu::Event& e) {
  const rt::Value& data = e.data();
  if (!data.isObject()) return;
  // The picture's name comes with the event and not from the account data, so the head alone
  // changes. A missing name leads to the default portrait.
  _loadHead(data["pic"].isNullish() ? std::string() : data["pic"].toString(), "the profile's head update");
}

// The event's contents are not read here or in the next handler; the refresh fetches the current
// data itself.
void MainSceneUserInfo::onUserInfoChange(gpu::Event&) { _refreshUI(); }
void MainSceneUserInfo::refreshUserVipLogo(gpu::Event&) { _refreshVipInfo(); }

void MainSceneUserInfo::_onClickAddEnergy(gpu::Event&) { CEnergyManager::popBuyEnergy(); }

void MainSceneUserInfo::_onClickAddDiamond(gpu::Event&) {
  CEngine::enterModule(CModules::SHOP, rt::Value::object({{"showRecharge", true}}));
}

void MainSceneUserInfo::_showVipInfo(gpu::Event&) {
  UmengameManager::Event("EVENT_VIP_CLICK");
  CEngine::enterModule("CModuleVip");
}
