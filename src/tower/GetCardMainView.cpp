/*
 * Turns a tap on a card back into a draw and the draw into a two-stage turning animation, and
 * handles leaving and reconnecting between flips. A tap goes to the draw module, whose answer is
 * stored and passed to flipCard; that waits for the face texture, then chains two tweens, the
 * second of which enables the backs again. The clips take the clicks, while the pictures that move
 * are GPU images placed at the clips' coordinates. _openTime starts at 3, falls as faces arrive,
 * and decides whether leaving asks first. The asynchronous steps of a flip hold the view weakly
 * and stop once it is gone or _disposed is set.
 */
#include "tower/GetCardMainView.h"

#include <cctype>

#include "artlib/CToolStarlingImage.h"
#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/CImageUtils.h"
#include "assets/VUXImageLoader.h"
#include "common/QuestionBox.h"
#include "data/Card.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "gpu/Image.h"
#include "gpu/Texture.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolLog.h"
#include "kernel/CToolString.h"
#include "rewards/BigCardTextures.h"
#include "rewards/CardFaces.h"
#include "rewards/RewardBoxBigCard.h"
#include "tower/CModuleGetCard.h"
#include "tw/Ease.h"
#include "tw/TweenLite.h"
#include "ui/VUX3DImage.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"

namespace {
constexpr const char* kFreeTip = "您有一次免费抽卡的机会！";
const int kRevealList[] = {30051, 20061, 50039};

// A picture name fit for the media folder: a plain file name, nothing that climbs or names a drive.
bool plainName(const std::string& name) {
  // "stage_1.atf" passes; "a/b.atf", "c:b.atf" and "..b" do not. An empty name fails too.
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find(':') == std::string::npos && name.find("..") == std::string::npos;
}

// What the face drawing gets for a drawn entry: a card id as a number, or an award text that is only a
// kind name with an optional amount ("coin", "coin:100"); anything else draws the empty face.
rt::Value faceIdOf(const rt::Value& id) {
  // Anything but a string is taken as a card id and skips the text checks.
  if (!id.isString()) return rt::Value(id.toInt());
  const std::string& text = id.asString();
  size_t colon = text.find(':');
  // "coin" splits into kind "coin" and amount "1", "coin:100" into "coin" and "100". "coin:" has
  // an empty amount and "coin:1:2" the amount "1:2", so both end as the empty face.
  std::string kind = text.substr(0, colon), amount = colon == std::string::npos ? "1" : text.substr(colon + 1);
  // Nine digits give at most 999999999, which still fits a 32-bit int.
  bool kindOk = !kind.empty() && kind.size() <= 32, amountOk = !amount.empty() && amount.size() <= 9;
  // The characters are read as unsigned because isalpha and isdigit are undefined for negative
  // values. Digits are not allowed in a kind, so an id sent as the text "30051" draws the empty
  // face.
  for (unsigned char c : kind) kindOk = kindOk && (std::isalpha(c) || c == '_');
  for (unsigned char c : amount) amountOk = amountOk && std::isdigit(c);
  if (kindOk && amountOk) return id;
  CToolLog::o()->warn("GetCardMainView: the award " + id.asString().substr(0, 64) + " is no kind name; empty face");
  return rt::Value("");
}
}  // namespace

GetCardMainView::GetCardMainView(std::shared_ptr<fl::MovieClip> ui) : VFlashLayer(""), _ui(std::move(ui)) {}

// A missing or empty name falls back silently, since that is a normal call; only a name that was
// given and rejected is logged.
std::string GetCardMainView::backgroundOf(const rt::Value& data) {
  rt::Value name = data.isObject() ? data.get("bgImageName") : rt::Value();
  if (!name.truthy()) return DEFAULT_BG;
  std::string text = name.toString();
  if (!plainName(text)) {
    CToolLog::o()->warn("GetCardMainView: the background " + text.substr(0, 64) + " is no plain name; default");
    return DEFAULT_BG;
  }
  return text;
}

void GetCardMainView::onInitialize() {
  VFlashLayer::onInitialize();
  bind();
}

// Reached from both onInitialize and show, whichever comes first. _bound is set before the art is
// tested, so missing art is reported once and not tried again. This work cannot move to the
// constructor, because shared_from_this needs an owning shared_ptr.
void GetCardMainView::bind() {
  if (_bound) return;
  _bound = true;
  if (!_ui) {
    CToolLog::o()->error("GetCardMainView: built without its art; nothing shown");
    return;
  }
  addChild(_ui);
  _diamandTxt = _ui->getChild<fl::TextField>("diomandTxt");
  _tipsTxt = _ui->getChild<fl::TextField>("tipsTxt");
  _completeBtn = _ui->getChild<fl::DisplayObject>("completeBtn");
  _rechargeBtn = _ui->getChild<fl::DisplayObject>("rechargeBtn");
  _bgMC = _ui->getChild<fl::MovieClip>("bgMC");
  for (const auto& field : {_tipsTxt, _diamandTxt})
    if (field) CFontUtils::setEmbeddedFonts(field);
  std::weak_ptr<GetCardMainView> me = std::static_pointer_cast<GetCardMainView>(shared_from_this());
  auto listen = [&](const std::shared_ptr<fl::DisplayObject>& target, void (GetCardMainView::*method)(rt::Event&)) {
    // An element absent from the art simply gets no listener; the rest of the screen still works.
    if (!target) return;
    auto listener = rt::EventListener::bindWeak(me, method);
    target->addEventListener("click", listener);
    // Target and listener are kept as a pair because onDispose must remove the same listener
    // object it was added with.
    _clicks.emplace_back(target, listener);
  };
  for (int i = 0; i < 3; ++i) {
    Back back;
    // The art counts its backs from 1 and the code from 0: position 0 is "cardback1".
    back.clip = _ui->getChild<fl::MovieClip>("cardback" + std::to_string(i + 1));
    back.index = i;
    if (!back.clip) CToolLog::o()->error("GetCardMainView: no cardback" + std::to_string(i + 1) + " in the art");
    listen(back.clip, &GetCardMainView::_onFlip);
    // A back without a clip is still added, so that _backs[i] stays position i and the list has
    // three entries.
    _backs.push_back(back);
  }
  listen(_rechargeBtn, &GetCardMainView::_onRecharge);
  listen(_completeBtn, &GetCardMainView::_onComplete);
  _reconnectListener = gpu::EventListener::bindWeak(me, &GetCardMainView::_onReconnected);
  CEventBus::sharedBus()->addEventListener(CEventConsts::KReconnectedToServer, _reconnectListener);
}

void GetCardMainView::onDispose() {
  for (auto& [target, listener] : _clicks) target->removeEventListener("click", listener);
  _clicks.clear();
  if (_reconnectListener)
    CEventBus::sharedBus()->removeEventListener(CEventConsts::KReconnectedToServer,
                                                std::exchange(_reconnectListener, nullptr));
  VFlashLayer::onDispose();
}

void GetCardMainView::dispose() {
  // Set first, so that a callback running during the teardown already sees it. The back texture is
  // shared by all back images and goes last; the exchange makes a second dispose skip it.
  _disposed = true;
  _leave = rt::TimerHandle();
  VFlashLayer::dispose();
  if (auto texture = std::exchange(_backImageTexture, nullptr)) texture->dispose();
}

// Null while no scene is running, so callers have to test the result.
std::shared_ptr<gpu::DisplayObjectContainer> GetCardMainView::gpuLayer() const {
  auto scene = VUXDirector::o()->currentStarlingScene();
  return scene ? scene->normalLayer() : nullptr;
}

void GetCardMainView::show(const rt::Value& data) {
  bind();
  auto loader = std::make_shared<VUXImageLoader>();
  loader->setImageSource(backgroundOf(data));
  if (auto layer = gpuLayer()) {
    _background = loader;
    layer->addChild(loader);
    auto config = CApplicationConfig::o();
    auto quad = std::make_shared<gpu::Quad>(config->STAGE_WIDTH, config->STAGE_HEIGHT, 0);
    quad->setAlpha(0.3);
    _dim = quad;
    // Added after the picture, so that it lies over it and darkens it; the cards are added later
    // still and stay bright.
    layer->addChild(quad);
  }
  // Empties the art's own background clip, since the picture comes from the GPU layer.
  if (_bgMC) _bgMC->removeChildren();
  _data = data;
  _openTime = 3;
  if (_tipsTxt) CFontUtils::setEmbeddedFonts(_tipsTxt, rt::Value(kFreeTip));
  refreshDiamonds();
}

void GetCardMainView::refreshDiamonds() {
  rt::Value user = CEngine::getData("CDataUserInfo");
  rt::Value diamond = user.isObject() ? user.get("diamond") : rt::Value(0);
  if (_diamandTxt) CFontUtils::setEmbeddedFonts(_diamandTxt, rt::Value(CToolNumberChange::numberToString(diamond, 100000)));
}

void GetCardMainView::enableBacks(bool on) {
  for (auto& b : _backs)
    if (b.clip) {
      // Both switches are needed: with mouseEnabled alone off, a child of the clip could still
      // take the click and let it bubble up.
      b.clip->setMouseEnabled(on);
      b.clip->setMouseChildren(on);
    }
}

void GetCardMainView::_onFlip(rt::Event& e) {
  int position = -1;
  for (const auto& b : _backs)
    if (b.clip && b.clip.get() == e.currentTarget()) position = b.index;
  if (position < 0) return;
  auto module = CModuleGetCard::registered();
  if (!module) {
    CToolLog::o()->error("GetCardMainView: no draw module; no draw");
    return;
  }
  std::weak_ptr<GetCardMainView> me = std::static_pointer_cast<GetCardMainView>(shared_from_this());
  // The backs stay enabled until the answer comes; taps in between are dropped by the module,
  // which allows one draw at a time. The server's positions start at 1, hence position + 1 below.
  module->getTowerAward(
      [me, position](const rt::Value& cards) {
        auto self = me.lock();
        if (!self || self->_disposed) return;
        // Marked before the flip, because both the sharing test at its end and flipLeftCard rely
        // on it.
        self->_backs[position].opened = true;
        // Entry 0 is the drawn card; the others are kept for the backs that flipLeftCard turns.
        self->_renCard = cards;
        self->flipCard(cards.isArray() ? cards.at(0) : rt::Value(), position, true);
      },
      position + 1);
}

// Replaces the clip with a GPU image of itself, asks for the face, and starts turning only when
// the face is there. The backs are disabled from the start of the flip until its second tween
// ends.
void GetCardMainView::flipCard(const rt::Value& id, int position, bool mayShare) {
  // Tested before the backs are disabled, so a position that cannot turn leaves them usable.
  if (position < 0 || position >= int(_backs.size()) || !_backs[position].clip) return;
  enableBacks(false);
  auto& back = _backs[position];
  // One picture, taken from the first clip that turns, serves all three backs.
  if (!_backImageTexture) _backImageTexture = CToolStarlingImage::drawFlashToTexture(*back.clip);
  auto layer = gpuLayer();
  auto backImage = std::make_shared<VUX3DImage>(_backImageTexture, false, 0, 0);
  backImage->setX(back.clip->x());
  backImage->setY(back.clip->y());
  if (layer) layer->addChild(backImage);
  back.clip->setVisible(false);
  back.backImage = backImage;
  std::shared_ptr<Card> card;
  // An award text has no card object, and without one the flip is never shared.
  if (!id.isString()) {
    card = std::make_shared<Card>();
    if (!card->initWithCardid(id.toInt()))
      CToolLog::o()->warn("GetCardMainView: no card " + std::to_string(id.toInt()) + " in the card table");
  }
  back.card = card;
  std::weak_ptr<GetCardMainView> me = std::static_pointer_cast<GetCardMainView>(shared_from_this());
  BigCardTextures::drawBigCardToTexture(
      faceIdOf(id),
      [me, position, backImage, card, mayShare](const std::shared_ptr<gpu::Texture>& face) {
        auto self = me.lock();
        if (!self || self->_disposed || !face) {
          // A face that arrives after the view has gone has no one left to own it, so it is
          // released here.
          if (face && (!self || self->_disposed)) face->dispose();
          return;
        }
        auto& b = self->_backs[position];
        auto front = std::make_shared<VUX3DImage>(face, true, self->_backImageTexture->width() * 0.5, 0);
        front->setX(b.clip->x());
        front->setY(b.clip->y());
        // The face starts edge-on and so stays unseen while the back turns.
        front->setRotationY(-90);
        if (auto layer = self->gpuLayer()) layer->addChild(front);
        b.frontImage = front;
        // Counts when the face arrives, not on the tap. The first flip takes 3 to 2, which already
        // swaps the free tip for the price.
        if (--self->_openTime <= 2 && self->_tipsTxt) {
          int price = 0;
          if (auto module = CModuleGetCard::registered()) price = module->againDiamond();
          CFontUtils::setEmbeddedFonts(self->_tipsTxt,
                                       rt::Value("只需" + std::to_string(price) + "晶钻就能再抽一次，试试手气吧！"));
        }
        // The back speeds up to its edge in 0.5 s and is hidden there, then the face swings in for
        // 0.6 s, so a turn takes 1.1 s in all. The second tween starts from the first one's
        // completion, which keeps the two pictures from showing together.
        tw::TweenLite::to(
            backImage, BACK_SECONDS,
            tw::Vars{{"rotationY", 90}}.setEase(&tw::Circ::easeIn).setOnComplete([me, backImage, front, position, card,
                                                                                 mayShare] {
              auto view = me.lock();
              if (!view || view->_disposed) return;
              backImage->setVisible(false);
              tw::TweenLite::to(front, FRONT_SECONDS,
                                tw::Vars{{"rotationY", 0}}
                                    .setEase(&tw::Back::easeOutOvershoot3)
                                    .setOnComplete([me, position, card, mayShare] {
                                      auto v = me.lock();
                                      if (!v || v->_disposed) return;
                                      v->refreshDiamonds();
                                      v->enableBacks(true);
                                      // A rarity of 4 is shared and 3 is not. mayShare keeps out
                                      // the flips of leaving and reconnecting.
                                      if (mayShare && v->_backs[position].opened && card &&
                                          card->get("rarity").toNumber() > 3)
                                        v->share(card);
                                    }));
            }));
      },
      CARD_SCALE);
}

void GetCardMainView::share(const std::shared_ptr<Card>& card) {
  // Counts attempts: it rises before the art is loaded, so a share that fails later is included.
  ++_shares;
  std::weak_ptr<GetCardMainView> me = std::static_pointer_cast<GetCardMainView>(shared_from_this());
  CClass::getClassAsync("vuxt.cardShow", "cardshow.swf", nullptr, [me, card](const rt::ValueList& args) {
    auto self = me.lock();
    if (!self || self->_disposed) return;
    // Each step yields null when the one before it failed, so the single test of view covers
    // missing art, a wrong symbol type and a failed creation.
    auto cls = args.empty() ? nullptr : args[0].as<fl::SymbolClass>();
    auto clip = cls ? std::dynamic_pointer_cast<fl::MovieClip>(cls->create({nullptr})) : nullptr;
    auto view = clip ? CardFaces::newCardShowView(clip) : nullptr;
    if (!view) {
      CToolLog::o()->error("GetCardMainView: no vuxt.cardShow in cardshow.swf; the card is not shared");
      return;
    }
    // The detail view joins the display list only for the snapshot and is taken off again right
    // after it is requested.
    self->addChild(view);
    view->refreshWithData(card);
    // Captures the card and not the view, so this callback does not depend on the draw screen.
    CImageUtils::GetSnapShotBitmapData(view, [card](const std::shared_ptr<fl::BitmapData>& data) {
      if (!data) {
        CToolLog::o()->error("GetCardMainView: no snapshot; the card is not shared");
        return;
      }
      auto image = std::make_shared<fl::Bitmap>(data, "auto", false);
      CEngine::enterModule("CModuleShareWeibo",
                           rt::Value::object({{"style", 3},
                                              {"defaultTxt", RewardBoxBigCard::shareText(*card)},
                                              {"image", rt::Value(std::static_pointer_cast<rt::Object>(image))}}));
    });
    self->removeChild(view);
  });
}

void GetCardMainView::_onComplete(rt::Event&) {
  // With all three flips used there is nothing left to give up, so no question is asked.
  if (_openTime < 1) {
    CEngine::exitModule(CModules::GETCARD);
    return;
  }
  std::weak_ptr<GetCardMainView> me = std::static_pointer_cast<GetCardMainView>(shared_from_this());
  QuestionBox::popWithData(rt::Value(std::string("确定要离开吗？") + "\n" + "你还有翻卡机会！"), [me] {
    auto self = me.lock();
    if (!self || self->_disposed) return;
    self->flipLeftCard();
    // The turns take 1.1 s once their faces are ready, which leaves up to 1.9 s of the 3 s to look
    // at the cards.
    self->_leave = rt::TimerHandle::timeout(
        rt::Loop::Callback::guarded(me, [] { CEngine::exitModule(CModules::GETCARD); }), LEAVE_DELAY_MS);
  });
}

// Deals the stored entries from the last one backwards. After a draw of [a, b, c] on position 1,
// position 0 gets c and position 2 gets b, while a, the drawn card, is not reused. Without a draw,
// positions 0 to 2 show 50039, 20061 and 30051.
void GetCardMainView::flipLeftCard() {
  rt::Value cards = _renCard;
  if (!cards.isArray()) cards = rt::Value::array({kRevealList[0], kRevealList[1], kRevealList[2]});
  int j = 2;
  for (int i = 0; i < int(_backs.size()); ++i) {
    if (_backs[i].opened) continue;
    flipCard(cards.at(size_t(std::max(j, 0))), i, false);
    --j;
  }
}

void GetCardMainView::_onReconnected(gpu::Event&) {
  auto module = CModuleGetCard::registered();
  if (!module) return;
  std::weak_ptr<GetCardMainView> me = std::static_pointer_cast<GetCardMainView>(shared_from_this());
  module->getAwardGetted([me](const rt::Value& cards) {
    auto self = me.lock();
    if (!self || self->_disposed || !cards.isArray()) return;
    // Here entry i belongs to position i, unlike in _renCard, where the drawn card comes first. An
    // empty entry, 0 or "0" means not drawn: [0, 30051, 0] turns position 1 alone.
    for (size_t i = 0; i < cards.size() && i < 3; ++i)
      if (cards.at(i).truthy() && cards.at(i).toString() != "0") self->flipCard(cards.at(i), int(i), false);
  });
}

void GetCardMainView::_onRecharge(rt::Event&) {
  CEngine::enterModule(CModules::SHOP, rt::Value::object({{"showRecharge", true}}));
}
