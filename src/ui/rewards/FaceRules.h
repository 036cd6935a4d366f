// The rules every card face shares (big and small, display list and GPU): which border a rarity gets,
// the name glow, hero portraits, reward-pack texts, star rows, skill texts and the full experience bar.
// Values from outside enter picture, image and text-key names only as whole numbers.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rt/Value.h"

class Card;
class VFlashImageLoader;
class VUXImageLoader;
namespace fl {
class BitmapFilter;
class DisplayObject;
class MovieClip;
class Sprite;
}  // namespace fl

namespace facerules {

// The value as a whole number (a finite integral number of at most nine digits, or such a decimal text
// with an optional sign); nothing otherwise.
std::optional<long long> wholeNumber(const rt::Value& v);
// The card's field as a whole number for a name; nothing (logged with the face and field) otherwise.
std::optional<long long> nameId(const Card& card, const char* field, const char* face);

// Whether a picture name from outside (the card tables, the server's records) may go to the picture
// views: "media/" + name is a content key. A refused name is logged with the face and what it was for.
bool acceptedPicture(const std::string& name, const char* face, const char* what);

// The border's rarity: the card's own from 3 on, else 1.
long long borderRarity(long long rarity);
// The name glow's colour by rarity.
uint32_t glowColor(double rarity);

// The hero portrait of an unlock level (1, 11, 21, 31, 41 give "card_big_1011.jpg" … "card_big_1015.jpg").
std::optional<std::string> portraitFor(const rt::Value& unlockLevel);
// Writes the portrait of the card's own `unlockLevel` into its `originpic`; other levels leave it.
void applyPortrait(Card& card);

// A reward pack read from its text: a kind, one separator character and a count.
enum class AwardKind { Coin, Fragment, Diamond, LdTicket, Unknown };
struct Award {
  AwardKind kind = AwardKind::Unknown;
  std::string caption;
  int count = 0;
  int flashFrame = 1;  // the badge clip's frame on the display list (1-based)
  int gpuFrame = 2;    // the badge clip's frame on the GPU (0-based)
  std::string art = "card_big_jingzuan.jpg";
  bool hideBadge = false;  // a single fragment shows no badge clip and count
};
Award parseAward(const std::string& text);
// int(parseInt(text)): leading blanks, a sign, decimal digits (or "0x" and hex digits), wrapped to 32
// bits; 0 when no digit follows.
int parseIntToInt(const std::string& text);

// A star of a row: where it goes and whether it is lit.
struct Star {
  double x;
  bool lit;
};
// maxValue stars (none when not positive, at most cap), the first levelValue lit, from x0 on; x grows by
// litStep after a lit star and emptyStep after an empty one. A row whose last star would start past
// lastX (its face's width less a star's) is drawn closer: every step shrinks by one factor, so that the
// last star starts at lastX.
std::vector<Star> starRow(int levelValue, int maxValue, double x0, double litStep, double emptyStep, int cap,
                          double lastX = std::numeric_limits<double>::infinity());

// The card's skill text (group: the race-skill twins "g…"): "NONE_TEXT" without an effect type, else the
// condition texts (while set, up to 20) followed by the effect text filled with "value" + j.
std::string skillText(const Card& card, bool group);

// The text of a key made from card data; "" (logged) when the text table lacks it.
std::string text(const std::string& key, const rt::Value& params = nullptr);

// Whether the experience bar is full: `awaken` not 0, or the hero card 1011 with a skill effect type. A
// missing `awaken` counts as not 0 on the display-list faces; the GPU small face counts it (and a text
// that is no number) as 0.
bool fullExperience(const Card& card, bool missingAwakenIsFull = true);
// The x of the small face's experience mask for a card whose bar is not full: −max(1 − int(exp) /
// needexp, 0) × (maskWidth + 2); 0 when `needexp` is −1, 0 or missing.
double expMaskX(const Card& card, double maskWidth);

// ---- Parts of the faces' trees

// The card's field as decimal text for a picture name; "" (logged) when it is no whole number.
std::string idText(const Card& card, const char* field, const char* face);

// A new instance of a symbol of a loaded display-list library; null (logged) when it has none.
std::shared_ptr<fl::DisplayObject> newSymbol(const char* name, const char* library, const char* face);
// A new picture view, scaled, added to the clip's holder named pos (logged when the clip has none).
std::shared_ptr<VFlashImageLoader> pictureIn(const std::shared_ptr<fl::MovieClip>& clip, const char* pos,
                                             const char* face, double scale = 1);

// The race icon of a display-list face: one picture for a one-race card; for a two-race card, a pair
// made on first need in the content's holder, two whole race pictures side by side, each cut by a
// filled rectangle beside it, the left one (0, 0, split, height), the right one (split, 0, rightWidth,
// height).
struct RaceIcons {
  std::shared_ptr<VFlashImageLoader> single;
  std::shared_ptr<fl::Sprite> pair;
  std::shared_ptr<VFlashImageLoader> left, right;
};
struct RaceLayout {
  const char* prefix;  // the picture names: prefix + race id + ".png"
  const char* holder;  // the content's child that takes the pair
  double split, rightWidth, height;
};
// Shows the card's races (ids that are no whole numbers leave their picture as it is, logged).
void showRaces(RaceIcons& icons, const Card& card, const RaceLayout& layout, fl::MovieClip& content,
               const char* face);
// Hides both the single picture and the pair.
void hideRaces(const RaceIcons& icons);

// A GPU picture view of the file name, cut to the part from..to of width once it has loaded (from < 0:
// not cut). The cut is registered before the load is asked for, so a picture in memory is cut as well.
std::shared_ptr<VUXImageLoader> cutPicture(const std::string& name, double from, double to, double width);

// The name field's filters after a refresh: the first filter read (a glow; any other: a new glow) in the
// rarity's colour, alone. The list is a copy read from the field; it takes effect once assigned.
std::vector<std::shared_ptr<fl::BitmapFilter>> nameGlow(std::vector<std::shared_ptr<fl::BitmapFilter>> filters,
                                                        double rarity);

// Whether a guide-level battle is under way, as the battle tells the faces (false until it does; the
// probe belongs to the current game).
void setGuideLevelProbe(std::function<bool()> probe);
bool inGuideLevel();

}  // namespace facerules
