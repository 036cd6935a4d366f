/*
 * Draws the soldier bars and the two card panels of a battle movie, then plays blood, tower,
 * strength and result effects on them. onInitialize reads the parameters first and builds
 * everything from the cards and counts they give. Later, showEffectUpdate stores an effect name
 * and updateView picks the matching effect. The card panels sit inside _playerInfoPanel, which is
 * flattened, so a change within it needs a new flatten; the bars and soldier counts sit on the
 * layer itself and can change freely. The win or lose effect ends by leaving the movie module.
 */
#include "movie/BattleEffectLayer.h"

#include <algorithm>
#include <cstdio>

#include "artlib/CToolStarlingImage.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfSprite.h"
#include "assets/CFontUtils.h"
#include "assets/VUXImageLoader.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "gpu/BlurFilter.h"
#include "gpu/Image.h"
#include "gpu/TextField.h"
#include "gpu/TextureAtlas.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"
#include "model/BattleConsts.h"
#include "model/Round.h"
#include "movie/BattleTower.h"
#include "movie/MovieArt.h"
#include "rt/DynamicObject.h"
#include "tw/TweenLite.h"

namespace {
std::shared_ptr<gpu::Image> hudImage(const std::string& name, double x, double y) {
  // A missing texture still yields an image at the given place, just without a size taken from the
  // art, so callers need no null check.
  auto t = movie_art::texture(name);
  auto img = std::make_shared<gpu::Image>(t);
  if (t) img->readjustSize();
  img->setX(x);
  img->setY(y);
  return img;
}
// The card's own "<key>_actual" when it has one, else its key, as an integer.
int shown(const Card& card, const std::string& key) {
  return (card.has(key + "_actual") ? card.get(key + "_actual") : card.get(key)).toInt();
}
tw::Vars props(std::initializer_list<std::pair<std::string, double>> p) { return tw::Vars(p); }
// A card of the card type with its strength set (the demonstration's).
std::shared_ptr<Card> demoCard(uint32_t cardid, int strength) {
  auto card = std::make_shared<Card>();
  if (!card->initWithCardid(static_cast<int32_t>(cardid)))
    CToolLog::o()->error("battle movie: no card type " + std::to_string(cardid) + " for the demonstration");
  // Both keys are written because the panel prefers "strength_actual" when present and readParams
  // reads that key for the starting number.
  card->set("strength", strength);
  card->set("strength_actual", strength);
  return card;
}
}  // namespace

BattleEffectLayer::BattleEffectLayer(std::string initState, rt::Value params)
    : VUXSprite("", nullptr), _currentEffectName(std::move(initState)), _params(std::move(params)) {}

BattleEffectLayer::~BattleEffectLayer() {
  // A loader may still be waiting for its picture when the layer goes; without this its completion
  // would call into a destroyed object.
  for (auto& loader : _loaders) loader->removeEventListener(VUXImageLoader::EVENT_IMAGE_COMPLETE, _onPicture);
}

void BattleEffectLayer::readParams() {
  // Without parameters the layer shows a demonstration: strength 86 against 36, with 0 and 4
  // soldiers.
  if (_params.isNullish()) {
    _myCard = demoCard(20011, 86);
    _oppoCard = demoCard(30011, 36);
    _leftBloodValue = 0;
    _rightBloodValue = 4;
  } else {
    auto round = _params["round"].as<Round>();
    // The round decides which side is "mine"; a missing round or choice gives no card and 0
    // soldiers.
    auto mine = round ? round->myChoose() : nullptr;
    auto theirs = round ? round->oppoChoose() : nullptr;
    _myCard = mine ? mine->card() : nullptr;
    _oppoCard = theirs ? theirs->card() : nullptr;
    _leftBloodValue = mine ? mine->soldierNum() : 0;
    _rightBloodValue = theirs ? theirs->soldierNum() : 0;
  }
  // Blank cards stand in for missing ones, so the panel code below can read fields without
  // checking for null.
  if (!_myCard) _myCard = std::make_shared<Card>();
  if (!_oppoCard) _oppoCard = std::make_shared<Card>();
  // showStrengthAnimation counts up from these numbers.
  _leftStrenthNum = _myCard->get("strength_actual").toInt();
  _rightStrenthNum = _oppoCard->get("strength_actual").toInt();
}

void BattleEffectLayer::onInitialize() {
  rt::Value battle = BattleParams::params();
  // Must be known before fillCardPanel runs, which uses it to choose the elemental picture.
  _isInGuideLevel = battle.isObject() && battle["battleType"].toInt() == CBattleConsts::GuideLevel;
  _playerInfoPanel = std::make_shared<gpu::Sprite>();
  addChild(_playerInfoPanel);
  readParams();
  _playerInfoPanel->addChild(hudImage("B_soldierBg", 14.95, 23.95));
  _playerInfoPanel->addChild(hudImage("B_soldierBg", 709.95, 23.95));
  _leftBloodBar = hudImage("B_bloodBarBlueBar", 26, 34.45);
  _rightBloodBar = hudImage("B_bloodBarRedBar", 720.95, 34.45);
  addChild(_leftBloodBar);
  addChild(_rightBloodBar);
  addChild(hudImage("B_bloodBarBlueHead", 77, 4));
  addChild(hudImage("B_bloodBarRedHead", 777.95, 4));
  _glow = std::make_shared<gpu::BlurFilter>(1, 1);
  _glow->mode = gpu::BlurFilter::MODE_BELOW;
  _glow->setUniformColor(true, 0x000000, 1);
  // Both counters share their settings; the tuple carries the address of the member, so the loop
  // stores each text field where bloodLose will find it.
  for (auto [text, x, count] : {std::tuple{&_leftBloodText, 127.95, _leftBloodValue},
                                std::tuple{&_rightBloodText, 828.9, _rightBloodValue}}) {
    auto tf = std::make_shared<gpu::TextField>(100, 38, "x" + std::to_string(count),
                                               CApplicationConfig::o()->FONT_NAME.toString(), 28, 0xFFFFFF, true);
    tf->setHAlign("left");
    tf->setX(x);
    tf->setY(21.45);
    tf->setFilter(_glow);
    *text = tf;
    addChild(tf);
  }
  auto swf = StarlingSwfManager::o()->getSwf("battle_normal");
  _content = swf ? swf->createSprite("spr_moviePanel") : nullptr;
  // A missing panel sprite is logged and the rest of the layer still works: the strength texts
  // stay null, and their setters check for that.
  if (!_content) {
    CToolLog::o()->error("battle movie: no spr_moviePanel in battle_normal; the card panels stay empty");
  } else {
    _playerInfoPanel->addChild(_content);
    auto mine = _content->getSprite("myCardPanel"), theirs = _content->getSprite("oppoCardPanel");
    if (mine) fillCardPanel(mine, _myCard, true);
    if (theirs) fillCardPanel(theirs, _oppoCard, false);
    _leftStrengthText = mine ? mine->getTextField("strengthText") : nullptr;
    _rightStrengthText = theirs ? theirs->getTextField("strengthText") : nullptr;
  }
  // Done last, once both panels are filled; pictures that arrive later trigger another flatten.
  _playerInfoPanel->flatten();
}

void BattleEffectLayer::fillCardPanel(const std::shared_ptr<SwfSprite>& panel, const std::shared_ptr<Card>& card,
                                      bool mine) {
  auto swf = StarlingSwfManager::o()->getSwf("battle_normal");
  // Puts a loader into the named holder; a panel without that holder is passed over. The path
  // partly comes from card data, so it must pass isValidKey before it is requested.
  auto load = [&](const char* holder, const std::string& path) {
    auto at = panel->getSprite(holder);
    if (!at) return;
    if (!FPathUtils::isValidKey(path)) {
      CToolLog::o()->error("battle movie: picture \"" + path + "\" is not a content name, not loaded");
      return;
    }
    auto loader = std::make_shared<VUXImageLoader>();
    // Listening starts before the source is set, so a picture that completes during that call is
    // still noticed.
    loader->addEventListener(VUXImageLoader::EVENT_IMAGE_COMPLETE, _onPicture);
    // Kept so the destructor can take the listener off again.
    _loaders.push_back(loader);
    at->addChild(loader);
    loader->setImageSource(path);
  };
  if (!card->get("headpic").isNullish()) load("headPos", card->get("headpic").toString());
  // Elemental id 3 asks for "elemental_sx3.png"; in the guide level one fixed picture replaces the
  // numbered ones.
  load("elementalPos",
       _isInGuideLevel ? std::string("elemental_sx_guide.png")
                       : "elemental_sx" + std::to_string(card->get("elementalid").toInt()) + ".png");
  auto setText = [&](const char* name, const rt::Value& value) {
    if (auto tf = panel->getTextField(name)) CFontUtils::setStarlingEmbeddedFonts(tf, value);
  };
  setText("nameText", card->get("cardname").isNullish() ? rt::Value("") : rt::Value(card->get("cardname").toString()));
  setText("leadershipText", std::to_string(shown(*card, "leadership")));
  setText("powerText", std::to_string(shown(*card, "power")));
  if (auto strength = panel->getTextField("strengthText")) {
    strength->setFontName("gateEndFont");
    strength->setFontSize(65);
    strength->setColor(0xFFFFFFF);
    strength->setText(std::to_string(shown(*card, "strength")));
  }
  int rarity = card->get("rarity").toInt();
  if (auto pos = panel->getSprite("rarityPos"); pos && swf) {
    // Rarities 5 and 4 have bars of their own; every other value, including a missing one, uses
    // bar 1.
    auto bar = swf->createImage(rarity == 5 ? "img_cardbar_5" : rarity == 4 ? "img_cardbar_4" : "img_cardbar_1");
    if (bar) pos->addChild(bar);
    if (!mine) {
      // Measured after the bar is added and before mirroring. With width 200, scale -1 and pivot
      // 200 send x 0 to 200 and x 200 to 0, so the opponent's bar is flipped but covers the same
      // area.
      double w = pos->width();
      pos->setScaleX(-1);
      pos->setPivotX(w);
    }
  }
  auto exp = panel->getImage("expBar"), awaken = panel->getImage("awakenBar");
  // Card 1011 also counts as awakened once it has a skilleffecttype, even if its awaken field is
  // 0.
  bool awakened = card->get("awaken").toInt() != 0 ||
                  (card->get("cardid").toInt() == 1011 && !card->get("skilleffecttype").isNullish());
  if (awaken) awaken->setVisible(awakened);
  if (exp) {
    exp->setVisible(!awakened);
    rt::Value need = card->get("needexp");
    // The bar is cut only when there is a level to reach: 30 exp of 120 needed gives a ratio of
    // 0.25. A needexp that is missing or -1 leaves the bar uncut.
    if (!awakened && !need.isNullish() && need.toNumber() != -1 && exp->texture())
      CToolStarlingImage::cutImageWidth(exp, card->get("exp").toNumber() / need.toNumber(), exp->texture()->width());
  }
  if (auto stars = panel->getSprite("starPos"); stars && swf) {
    // The limit of 100 bounds the number of images a card record can create.
    int level = card->get("level").toInt(), most = std::min(card->get("cardmaxlevel").toInt(), 100);
    double x = 0;
    for (int i = 0; i < most; ++i) {
      // Each star moves the next by its own width: level 3 of 5 puts full stars at 0, 29 and 58,
      // then empty ones at 87 and 113, set 3 lower.
      bool full = i + 1 <= level;
      auto star = swf->createImage(full ? "img_moviestar" : "img_movieemptystar");
      if (!star) break;
      star->setX(x);
      star->setY(full ? 0 : 3);
      stars->addChild(star);
      x += full ? 29 : 26;
    }
  }
}

void BattleEffectLayer::onPictureLoaded(gpu::Event&) {
  // The flattened panel still shows its state from before the picture came, so it is flattened
  // anew.
  if (_playerInfoPanel) _playerInfoPanel->flatten();
}

// Stores the number even without a text field. The text lies in the flattened panel, so the caller
// has to unflatten it for the change to show.
void BattleEffectLayer::leftStrenthNum(int v) {
  _leftStrenthNum = v;
  if (_leftStrengthText) _leftStrengthText->setText(std::to_string(v));
}

void BattleEffectLayer::rightStrenthNum(int v) {
  _rightStrenthNum = v;
  if (_rightStrengthText) _rightStrengthText->setText(std::to_string(v));
}

std::string BattleEffectLayer::showEffectUpdate(const std::string& effectName, const rt::Value& params) {
  _currentEffectName = effectName;
  return updateView(params);
}

// Dispatches on the stored name; an unknown name changes nothing and is still returned.
std::string BattleEffectLayer::updateView(const rt::Value& params) {
  if (_currentEffectName == Effect_BloodLose) {
    bloodLose(params);
  } else if (_currentEffectName == Effect_BreakCastle) {
    // A "Tower" value that is missing or of another class is passed over silently.
    if (auto tower = params["Tower"].as<BattleTower>()) breakCastle(*tower);
  } else if (_currentEffectName == Effect_WinOrLose) {
    winOrLoseEffect(params);
  }
  return _currentEffectName;
}

void BattleEffectLayer::breakCastle(BattleTower& tower) { tower.changeTowerState(1); }

void BattleEffectLayer::bloodLose(const rt::Value& params) {
  auto number = [&](const char* key) {
    double v = params[key].toNumber();
    // NaN is the one value unequal to itself, so a total that is not a number becomes 0 and gives
    // an empty bar.
    return v == v ? v : 0.0;
  };
  _leftBloodValue = params["leftBlood"].toInt();
  _rightBloodValue = params["rightBlood"].toInt();
  for (auto [bar, text, count, whole] :
       {std::tuple{_leftBloodBar, _leftBloodText, _leftBloodValue, number("wholeLeftBlood")},
        std::tuple{_rightBloodBar, _rightBloodText, _rightBloodValue, number("wholeRightBlood")}}) {
    // 3 soldiers of 12 give 0.25. A total of 0 or less gives 0 instead of a division, and the
    // clamp holds counts above the total at a full bar.
    double ratio = whole > 0 ? std::clamp(count / whole, 0.0, 1.0) : 0.0;
    if (bar && bar->texture()) CToolStarlingImage::cutImageWidth(bar, ratio, bar->texture()->width());
    if (text) text->setText("x" + std::to_string(count));
  }
}

void BattleEffectLayer::winOrLoseEffect(const rt::Value& params) {
  rt::Value win = params["LeftOrRightWin"];
  // Accepts a bool or a number; any non-zero number means the left side won.
  int leftWin = win.isBool() ? (win.truthy() ? 1 : 0) : win.toInt();
  _WinOrLose = leftWin != 0 ? 1 : 0;
  // Clamped to 1 to 12 before it forms a texture name: 7 becomes "B_minus_07", and 0 is shown as
  // 1. The clamp also keeps the text within the digits buffer.
  int stamina = std::clamp(params["Stamina"].toInt(), 1, 12);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%02d", stamina);
  // The stamina label appears on the losing side: at the right when the left side won, otherwise
  // at the left.
  auto first = hudImage("B_Stamina", _WinOrLose ? 824.1 : 17, 181.7);
  auto minus = movie_art::atlas("B_minusAtlas");
  auto numberTexture = minus ? minus->getTexture(std::string("B_minus_") + digits) : nullptr;
  auto number = std::make_shared<gpu::Image>(numberTexture);
  if (numberTexture) number->readjustSize();
  // Placed 5 to the right of the label, so the label's size must be settled first.
  number->setX(first->x() + first->width() + 5);
  number->setY(181.7);
  std::weak_ptr<BattleEffectLayer> weak = std::static_pointer_cast<BattleEffectLayer>(shared_from_this());
  // Each picture sinks by 60 while it fades in over 0.5 s, then fades out over another 0.5 s.
  for (const auto& pic : {first, number}) {
    pic->setAlpha(0);
    addChild(pic);
    // Both pictures finish moving together, so only the label's tween calls showBanner; otherwise
    // two banners would appear.
    bool lead = pic == first;
    tw::TweenLite::to(pic, 0.5, props({{"y", 241.7}}).setOnComplete([weak, lead] {
      if (auto self = weak.lock(); self && lead) self->showBanner();
    }));
    std::weak_ptr<gpu::DisplayObject> p = pic;
    tw::TweenLite::to(pic, 0.5, props({{"alpha", 1}}).setOnComplete([p] {
      if (auto me = p.lock()) tw::TweenLite::to(me, 0.5, tw::Vars{{"alpha", 0}});
    }));
  }
}

// Plays the result banner as a chain of tweens: grow from 0.083 to 1.075 in 0.3 s, settle to 1 in
// 0.15 s, hold for 1.1 s, shrink to 0 in 0.3 s. The module is left about 1.85 s after the start.
void BattleEffectLayer::showBanner() {
  auto banner = hudImage(_WinOrLose == 1 ? "B_gameResultWin" : "B_gameResultLose", 482, 264);
  // The centre is taken before scaling, while width and height still give the full size, so the
  // banner grows from its middle.
  banner->setPivotX(banner->width() / 2);
  banner->setPivotY(banner->height() / 2);
  banner->setScaleX(0.083);
  banner->setScaleY(0.083);
  addChild(banner);
  std::weak_ptr<gpu::DisplayObject> weak = banner;
  // The steps are defined last to first because each one captures the step that follows it.
  auto step4 = [weak] {
    if (auto b = weak.lock())
      tw::TweenLite::to(b, 0.3, tw::Vars{{"scaleX", 0}, {"scaleY", 0}}.setOnComplete([] {
        CEngine::exitModule("CModuleBattleMovie");
      }));
  };
  auto step3 = [weak, step4] {
    // The banner's alpha is not changed elsewhere in the chain, so this tween works purely as a
    // pause.
    if (auto b = weak.lock()) tw::TweenLite::to(b, 1.1, tw::Vars{{"alpha", 1}}.setOnComplete(step4));
  };
  auto step2 = [weak, step3] {
    if (auto b = weak.lock()) tw::TweenLite::to(b, 0.15, tw::Vars{{"scaleX", 1}, {"scaleY", 1}}.setOnComplete(step3));
  };
  tw::TweenLite::to(banner, 0.3, tw::Vars{{"scaleX", 1.075}, {"scaleY", 1.075}}.setOnComplete(step2));
}

// Counts one side's strength up to double its present value over 0.4 s, so 36 runs to 72. The
// setters store the running number, so a second call would start from 72. The rt::Value parameter
// is not read.
void BattleEffectLayer::showStrengthAnimation(bool isLeft, const rt::Value&, std::function<void()> callback) {
  // Unflattened for the duration, since a flattened panel would not show the changing text; the
  // completion step flattens it again.
  if (_playerInfoPanel) _playerInfoPanel->unflatten();
  int from = isLeft ? _leftStrenthNum : _rightStrenthNum;
  // A plain record serves as the tween target, and the update callback reads the current number
  // back from it.
  auto number = std::make_shared<rt::DynamicObject>();
  number->set("n", from);
  std::weak_ptr<BattleEffectLayer> weak = std::static_pointer_cast<BattleEffectLayer>(shared_from_this());
  tw::Vars vars{{"n", 2.0 * from}};
  vars.setEase(&tw::Linear::easeNone)
      .setOnUpdate([weak, number, isLeft] {
        auto self = weak.lock();
        if (!self) return;
        int v = number->get("n").toInt();
        isLeft ? self->leftStrenthNum(v) : self->rightStrenthNum(v);
      })
      .setOnComplete([weak, callback] {
        if (auto self = weak.lock(); self && self->_playerInfoPanel) self->_playerInfoPanel->flatten();
        // Runs even if the layer is already gone, so a caller waiting for the animation still
        // continues.
        if (callback) callback();
      });
  tw::TweenLite::to(number, 0.4, std::move(vars));
}
