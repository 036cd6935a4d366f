/*
 * Turns the fields of a card, or a reward text, into what a face shows: names, colours, positions,
 * texts and small display trees. Ids meant for picture names go through idText, nameId and
 * wholeNumber, and a refused one is logged and comes back empty. Most functions depend on their
 * arguments alone; the guide-level probe is the one state kept here, held per game slot. The race
 * icons belong to the caller, who passes the same RaceIcons to showRaces on each refresh so that
 * the pair is built once.
 */
#include "rewards/FaceRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "artlib/CToolStarlingImage.h"
#include "assets/CClass.h"
#include "assets/VFlashImageLoader.h"
#include "assets/VUXImageLoader.h"
#include "data/Card.h"
#include "fl/Filters.h"
#include "fl/MovieClip.h"
#include "fl/SymbolLibrary.h"
#include "gpu/Image.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"
#include "kernel/GameSlot.h"

namespace facerules {

std::optional<long long> wholeNumber(const rt::Value& v) {
  if (v.isNumber()) {
    double d = v.asNumber();
    // The finite test comes first because the cast below is undefined for infinity and NaN; the
    // bound matches the nine digits allowed in a text.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 999999999.0) return std::nullopt;
    return static_cast<long long>(d);
  }
  if (!v.isString()) return std::nullopt;
  const std::string& s = v.asString();
  size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  // Refuses an empty text and a lone sign, and the limit of nine digits keeps std::stoll from
  // overflowing.
  if (s.size() == i || s.size() - i > 9) return std::nullopt;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return std::nullopt;
  long long n = std::stoll(s.substr(i));
  // The result is a number, so a text is normalised when it is printed again: "+007" becomes 7.
  return s[0] == '-' ? -n : n;
}

std::optional<long long> nameId(const Card& card, const char* field, const char* face) {
  rt::Value v = card.get(field);
  auto n = wholeNumber(v);
  if (!n) CToolLog::o()->warn(std::string(face) + ": " + field + " is no whole number: " + v.toString());
  return n;
}

bool acceptedPicture(const std::string& name, const char* face, const char* what) {
  if (!name.empty() && FPathUtils::isValidKey("media/" + name)) return true;
  CToolLog::o()->warn(std::string(face) + ": refused picture name for " + what + ": \"" + name + "\"");
  return false;
}

long long borderRarity(long long rarity) { return rarity >= 3 ? rarity : 1; }

// The limits are exclusive: rarity 3 still gets the last colour, 4 the middle one and 5 the first.
uint32_t glowColor(double rarity) {
  if (rarity > 4) return 0xEA2200;
  if (rarity > 3) return 0x771295;
  return 0x046499;
}

std::optional<std::string> portraitFor(const rt::Value& unlockLevel) {
  if (!unlockLevel.isNumber() && !unlockLevel.isString()) return std::nullopt;
  double level = unlockLevel.toNumber();
  static const double kLevels[] = {1, 11, 21, 31, 41};
  for (int i = 0; i < 5; ++i)
    if (level == kLevels[i]) return "card_big_101" + std::to_string(i + 1) + ".jpg";
  return std::nullopt;
}

void applyPortrait(Card& card) {
  if (!card.has("unlockLevel")) return;
  // Overwrites the card's own field, so every later reader of originpic sees the portrait.
  if (auto pic = portraitFor(card.get("unlockLevel"))) card.set("originpic", rt::Value(*pic));
}

int parseIntToInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned base = 10;
  // The prefix needs a character after the 0, so a plain "0" is read as decimal.
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  uint32_t value = 0;  // int() keeps the low 32 bits
  bool any = false;
  for (; i < text.size(); ++i) {
    int c = std::tolower(static_cast<unsigned char>(text[i]));
    // 99 stands for no digit at all, being above both bases.
    unsigned d = std::isdigit(c) ? unsigned(c - '0') : (c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10) : 99);
    // Reading ends at the first character outside the base: "12abc" gives 12, and "0x1fg" gives
    // 31.
    if (d >= base) break;
    value = value * base + d;
    any = true;
  }
  if (!any) return 0;
  // Negated while unsigned, where wrapping is defined; "-5" becomes 4294967291 and the cast makes
  // it -5.
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

Award parseAward(const std::string& text) {
  struct Kind {
    const char* prefix;
    AwardKind kind;
    const char* caption;
    int flashFrame, gpuFrame;
    // The prefix length plus one for the separator: "coin" has four letters, so the count of
    // "coin_50" starts at index 5. A new row must keep to this.
    size_t countFrom;
    const char* art;
  };
  static const Kind kKinds[] = {
      {"coin", AwardKind::Coin, "一包金币", 1, 0, 5, "card_big_jinbi.jpg"},
      {"fragment", AwardKind::Fragment, "卡牌碎片", 4, 3, 9, "card_big_fragment.jpg"},
      {"diamond", AwardKind::Diamond, "一包晶钻", 2, 1, 8, "card_big_jingzuan.jpg"},
      {"ldticket", AwardKind::LdTicket, "一包纹章", 3, 2, 9, "card_big_jingzuan.jpg"},
  };
  Award award;
  for (const auto& k : kKinds) {
    if (text.rfind(k.prefix, 0) != 0) continue;
    award.kind = k.kind;
    award.caption = k.caption;
    award.flashFrame = k.flashFrame;
    award.gpuFrame = k.gpuFrame;
    award.art = k.art;
    // substr throws when it starts past the end, as it would for a bare "coin"; such a text counts
    // 0.
    award.count = text.size() > k.countFrom ? parseIntToInt(text.substr(k.countFrom)) : 0;
    award.hideBadge = k.kind == AwardKind::Fragment && award.count == 1;
    return award;
  }
  // No prefix matched: the award keeps the defaults of the struct, with kind Unknown and count 0.
  return award;
}

std::vector<Star> starRow(int levelValue, int maxValue, double x0, double litStep, double emptyStep, int cap,
                          double lastX) {
  std::vector<Star> row;
  // std::clamp needs its upper limit not below the lower one, hence the inner max for a negative
  // cap.
  int count = std::clamp(maxValue, 0, std::max(cap, 0));
  row.reserve(count);
  double x = x0;
  for (int i = 0; i < count; ++i) {
    bool lit = i + 1 <= levelValue;
    row.push_back({x, lit});
    // The step depends on the star just placed, so a change in the lit count moves the stars after
    // it.
    x += lit ? litStep : emptyStep;
  }
  // Five stars from 0 in steps of 10 end at 40; with lastX 20 the factor is 0.5 and they stand at
  // 0, 5, 10, 15 and 20. The last test keeps the divisor above zero, so a single star is never
  // moved.
  if (!row.empty() && row.back().x > lastX && row.back().x > x0) {
    const double k = std::max(0.0, lastX - x0) / (row.back().x - x0);
    for (Star& star : row) star.x = x0 + (star.x - x0) * k;
  }
  return row;
}

std::string text(const std::string& key, const rt::Value& params) {
  return CToolLanguage::o()->checkedText("card face", key, params);
}

std::string skillText(const Card& card, bool group) {
  // Only the field names change for the group skill; the text keys are the same for both.
  const std::string g = group ? "g" : "";
  rt::Value type = card.get(g + "skilleffecttype");
  if (!type.truthy()) return text("NONE_TEXT");
  std::string out;
  for (int i = 1; i <= 20; ++i) {
    rt::Value cond = card.get(g + "skillcond_" + std::to_string(i));
    // The first unset condition ends the list, so a skillcond_3 behind a missing skillcond_2 is
    // not read. The effect values below follow the same rule.
    if (!cond.truthy()) break;
    out += text("SKILL_COND_" + cond.toString());
  }
  rt::Value params = rt::Value::object();
  for (int j = 1; j <= 20; ++j) {
    rt::Value value = card.get(g + "skilleffectvalue_" + std::to_string(j));
    if (!value.truthy()) break;
    params.set("value" + std::to_string(j), value);
  }
  return out + text("SKILL_EFFECT_SHORT_" + type.toString(), params);
}

bool fullExperience(const Card& card, bool missingAwakenIsFull) {
  rt::Value awaken = card.get("awaken");
  bool awakened;
  if (awaken.isNullish()) {
    awakened = missingAwakenIsFull;
  } else {
    double a = awaken.toNumber();
    // NaN != 0 is true, so a text that is no number counts as awakened in the first form; the
    // second rules it out.
    awakened = missingAwakenIsFull ? a != 0 : (!std::isnan(a) && a != 0);
  }
  return awakened || (card.get("cardid").toNumber() == 1011 && card.get("skilleffecttype").truthy());
}

double expMaskX(const Card& card, double maskWidth) {
  rt::Value needexp = card.get("needexp");
  double need = needexp.toNumber();
  // These cases return before the division; callers get an unshifted mask.
  if (!needexp.truthy() || need == -1 || std::isnan(need)) return 0;
  double exp = card.get("exp").toInt();
  // With need 200, exp 50 and a mask width of 98 the result is -0.75 * 100 = -75. Experience
  // beyond the need is held at 0, so the mask never moves to the right.
  return -std::max(1 - exp / need, 0.0) * (maskWidth + 2);
}

namespace {
struct GuideProbe {
  std::function<bool()> probe;
};
GuideProbe& guideProbe() {
  return GameSlot::current().single<GuideProbe>([] { return std::make_shared<GuideProbe>(); });
}
}  // namespace

void setGuideLevelProbe(std::function<bool()> probe) { guideProbe().probe = std::move(probe); }

bool inGuideLevel() {
  auto& p = guideProbe().probe;
  // An empty std::function throws when called, so it is tested first; no probe means no guide
  // level.
  return p && p();
}

std::string idText(const Card& card, const char* field, const char* face) {
  auto n = nameId(card, field, face);
  return n ? std::to_string(*n) : "";
}

std::shared_ptr<fl::DisplayObject> newSymbol(const char* name, const char* library, const char* face) {
  auto cls = CClass::getClassDirect(name, library);
  if (!cls) {
    CToolLog::o()->warn(std::string(face) + ": no symbol " + name + " in " + library);
    return nullptr;
  }
  return cls->create();
}

std::shared_ptr<VFlashImageLoader> pictureIn(const std::shared_ptr<fl::MovieClip>& clip, const char* pos,
                                             const char* face, double scale) {
  // Returned even when the holder is missing, so callers can set a source without a null check,
  // though nothing is shown.
  auto loader = std::make_shared<VFlashImageLoader>();
  loader->setScaleX(scale);
  loader->setScaleY(scale);
  if (auto holder = clip ? clip->getChild<fl::DisplayObjectContainer>(pos) : nullptr)
    holder->addChild(loader);
  else
    CToolLog::o()->warn(std::string(face) + ": the symbol has no " + pos);
  return loader;
}

namespace {

std::shared_ptr<fl::Shape> maskRect(double x, double y, double w, double h) {
  auto shape = std::make_shared<fl::Shape>();
  shape->graphics().beginFill(0xFF0000);
  shape->graphics().drawRect(x, y, w, h);
  shape->graphics().endFill();
  return shape;
}

void makePair(RaceIcons& icons, const RaceLayout& layout, fl::MovieClip& content) {
  icons.pair = std::make_shared<fl::Sprite>();
  icons.left = std::make_shared<VFlashImageLoader>();
  icons.right = std::make_shared<VFlashImageLoader>();
  // The two masks meet at split: with split 20 and rightWidth 30 they cover x from 0 to 20 and
  // from 20 to 50.
  auto left = maskRect(0, 0, layout.split, layout.height);
  auto right = maskRect(layout.split, 0, layout.rightWidth, layout.height);
  icons.pair->addChild(icons.left);
  icons.pair->addChild(left);
  icons.left->setMask(left);
  icons.pair->addChild(icons.right);
  icons.pair->addChild(right);
  icons.right->setMask(right);
  // The pair stays in icons even if the holder is absent, so showRaces does not build it again.
  if (auto pos = content.getChild<fl::DisplayObjectContainer>(layout.holder)) pos->addChild(icons.pair);
}

void show(const std::shared_ptr<fl::DisplayObject>& o, bool shown) {
  if (o) o->setVisible(shown);
}

}  // namespace

void showRaces(RaceIcons& icons, const Card& card, const RaceLayout& layout, fl::MovieClip& content,
               const char* face) {
  std::string race = idText(card, "groupid", face);
  // The caller must have set icons.single before this; unlike show, this line does not test it for
  // null.
  if (!race.empty()) icons.single->setImageSource(layout.prefix + race + ".png");
  if (!card.get("groupid2").truthy()) {
    show(icons.single, true);
    show(icons.pair, false);
    return;
  }
  std::string race2 = idText(card, "groupid2", face);
  // Must come before the sources are set below, since it creates the left and right views; later
  // two-race cards reuse them.
  if (!icons.pair) makePair(icons, layout, content);
  show(icons.single, false);
  show(icons.pair, true);
  if (!race.empty()) icons.left->setImageSource(layout.prefix + race + ".png");
  if (!race2.empty()) icons.right->setImageSource(layout.prefix + race2 + ".png");
}

void hideRaces(const RaceIcons& icons) {
  show(icons.single, false);
  show(icons.pair, false);
}

std::shared_ptr<VUXImageLoader> cutPicture(const std::string& name, double from, double to, double width) {
  auto loader = std::make_shared<VUXImageLoader>();
  if (from >= 0) {
    // The loader keeps this listener, so capturing a shared pointer to itself would form a cycle
    // and it would never be freed.
    std::weak_ptr<VUXImageLoader> weak = loader;
    loader->addEventListener(VUXImageLoader::EVENT_IMAGE_COMPLETE, gpu::EventListener([weak, from, to, width](gpu::Event&) {
      auto l = weak.lock();
      // The event may find the loader gone or without an image, and then there is nothing to cut.
      if (!l || !l->image()) return;
      if (from == 0)
        CToolStarlingImage::cutImageWidth(l->image(), to, width);
      else
        CToolStarlingImage::cutImageWidth2(l->image(), from, to, width);
    }));
  }
  loader->setImageSource(name);
  return loader;
}

std::vector<std::shared_ptr<fl::BitmapFilter>> nameGlow(std::vector<std::shared_ptr<fl::BitmapFilter>> filters,
                                                        double rarity) {
  // The cast gives null for a filter of another kind, which leads to a new glow just as an empty
  // list does.
  auto glow = filters.empty() ? nullptr : std::dynamic_pointer_cast<fl::GlowFilter>(filters.front());
  if (!glow) glow = std::make_shared<fl::GlowFilter>();
  glow->color = glowColor(rarity);
  return {glow};
}

}  // namespace facerules
