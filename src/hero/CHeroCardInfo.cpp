/*
 * Fills a hero record from a server object and turns it into a battle card. Each key goes through
 * DynamicObject::set, where the table built in cls() leads a name to its typed member, and names
 * not listed there stay dynamic values. convertToCard reads both kinds, so a record has to be
 * filled before it is converted. The starting hero takes the same path from a literal record,
 * which keeps the two kinds of card alike.
 */
#include "hero/CHeroCardInfo.h"

#include <algorithm>

#include "assets/JsonManager.h"
#include "data/Card.h"
#include "kernel/CToolArray.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"

namespace {

// A Number field of the record by name, over its getter and setter.
template <double (CHeroCardInfo::*Get)() const, void (CHeroCardInfo::*Set)(double)>
rt::Property numberProp() {
  // The downcasts are unchecked, so such a property belongs only in the table of CHeroCardInfo. A
  // write is converted with toNumber(), so the member holds a double whatever type arrived.
  return {[](const rt::Object& o) { return rt::Value((static_cast<const CHeroCardInfo&>(o).*Get)()); },
          [](rt::Object& o, const rt::Value& v) { (static_cast<CHeroCardInfo&>(o).*Set)(v.toNumber()); }};
}

// Expands to one link of the ClassInfo chain. The same member name is given twice because the
// template's parameter types pick the getter overload first and the setter overload second.
#define KESTROVE_HERO_NUM(name, field) raw(name, numberProp<&CHeroCardInfo::field, &CHeroCardInfo::field>())

// The server key of each typed Number field whose name differs from its key.
struct Renamed {
  const char* key;
  const char* field;
};
constexpr Renamed kRenamed[] = {{"cardmaxlevel", "maxLevel"}, {"skilleffectvalue_1", "skillvalue1"},
                                {"skilleffectvalue_2", "skillvalue2"}};

}  // namespace

const rt::ClassInfo& CHeroCardInfo::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<CHeroCardInfo>("vuxt.game.module.heroCard.CHeroCardInfo", &rt::DynamicObject::cls())
          .KESTROVE_HERO_NUM("uid", uid)
          .KESTROVE_HERO_NUM("level", level)
          .KESTROVE_HERO_NUM("maxLevel", maxLevel)
          .KESTROVE_HERO_NUM("leadership", leadership)
          .KESTROVE_HERO_NUM("maxleadership", maxleadership)
          .KESTROVE_HERO_NUM("power", power)
          .KESTROVE_HERO_NUM("maxpower", maxpower)
          .KESTROVE_HERO_NUM("photo", photo)
          .KESTROVE_HERO_NUM("rarity", rarity)
          .KESTROVE_HERO_NUM("groupid", groupid)
          .KESTROVE_HERO_NUM("elementalid", elementalid)
          .KESTROVE_HERO_NUM("skilltype", skilltype)
          .KESTROVE_HERO_NUM("skillvalue1", skillvalue1)
          .KESTROVE_HERO_NUM("skillvalue2", skillvalue2)
          .raw("skillTree", rt::Property{[](const rt::Object& o) {
                                           return static_cast<const CHeroCardInfo&>(o).skillTree();
                                         },
                                         [](rt::Object& o, const rt::Value& v) {
                                           static_cast<CHeroCardInfo&>(o).skillTree(v);
                                         }});
  return c;
}

void CHeroCardInfo::initWithData(const rt::Value& data) {
  if (!data.isObject()) {
    CToolLog::o()->warn("CHeroCardInfo.initWithData: the hero record is not an object: " +
                        rt::JSON::stringify(data));
    return;
  }
  for (const auto& [key, value] : data.entries()) {
    if (key == "skillTree") {
      // The same array, not a copy; anything else is no tree.
      _skillTree = value.isArray() ? value : rt::Value();
      continue;
    }
    bool renamed = false;
    // A "skilleffectvalue_1" of 30 is written to skillvalue1 and again under its own key, where
    // convertToCard finds it through SKILL_KEYS. A "cardmaxlevel" of 5 goes to maxLevel alone.
    for (const auto& r : kRenamed) {
      if (key != r.key) continue;
      DynamicObject::set(r.field, value);
      renamed = true;
    }
    // The two effect values are kept in the server's form too; every other key lands on its field or
    // under its own name.
    if (!renamed || key.rfind("skilleffectvalue_", 0) == 0) DynamicObject::set(key, value);
  }
}

std::shared_ptr<Card> CHeroCardInfo::convertToCard() const {
  auto card = std::make_shared<Card>();
  // Id and type are the fixed constants; a cardid or cardtype that came with the record is not
  // copied.
  card->set("cardid", HERO_CARD_ID);
  card->set("cardtype", HERO_CARD_TYPE);
  card->set("level", _level);
  card->set("cardmaxlevel", _maxLevel);
  card->leadership(rt::toInt32(_leadership));
  card->power(rt::toInt32(_power));
  card->set("needexp", -1);
  // The portrait is a Number: its decimal text is all a picture name gets from it.
  const std::string photo = rt::Value(_photo).toString();
  // Photo 1 gives "card_big_1011.jpg": the number follows the prefix 101 directly, with no
  // separator.
  card->set("originpic", "card_big_101" + photo + ".jpg");
  card->set("thumbnail", "card_small_101" + photo + ".jpg");
  card->set("headpic", "card_head_101" + photo + ".png");
  card->set("rarity", _rarity);
  card->set("groupid", _groupid);
  card->set("elementalid", _elementalid);
  card->set("soldieratlas", "soldier_1011.atf");
  card->set("bossatlas", "boss_1011.atf");
  // A skill key the record never received is left unset on the card instead of being written as an
  // empty value.
  for (const char* key : SKILL_KEYS)
    if (DynamicObject::has(key)) card->set(key, DynamicObject::get(key));
  card->set("skilltype", _skilltype);
  // The name key is built from the cardtype set above, so it reads "CARD_NAME_101".
  card->set("cardname", CToolLanguage::o()->getLanguageString("CARD_NAME_" + card->get("cardtype").toString()));
  // The race row over the card (every key, the row's values win); none for an unknown race.
  const rt::Value row = CToolArray::findSingleByAttr(JsonManager::o()->getJson("group"), "groupid", card->get("groupid"));
  if (row.isObject())
    for (const auto& [key, value] : row.entries()) card->set(key, value);
  // Runs after the race row is laid over the card, so for groupid 0 the five race skill keys end
  // up null even when a row supplied them.
  if (card->get("groupid").toNumber() == 0)
    for (const char* key : RACE_SKILL_KEYS) card->set(key, nullptr);
  // Set after the race row, so that a row key of the same name cannot displace the record's array.
  card->set("skillTree", _skillTree);
  return card;
}

std::shared_ptr<Card> CHeroCardInfo::makeInitCardData(int playerLv) {
  // Integer division: level 37 gives 3, levels below 10 give 0, and 50 or more stays at 5.
  const int grade = std::min(5, playerLv / 10);
  rt::Value tree = rt::Value::array();
  for (int i = 0; i < 16; ++i) tree.push(0);
  // Uses the server's key names so that the renaming in initWithData applies here too. There is no
  // uid, so that field stays not-a-number.
  rt::Value data = rt::Value::object({{"cardid", HERO_CARD_ID},
                                      {"cardtype", HERO_CARD_TYPE},
                                      {"cardmaxlevel", 5},
                                      {"level", grade},
                                      {"rarity", grade},
                                      {"photo", 1},
                                      {"groupid", 0},
                                      {"elementalid", 6},
                                      {"leadership", 1},
                                      {"maxleadership", 9},
                                      {"power", 1},
                                      {"maxpower", 9},
                                      {"skilltype", 0},
                                      {"skillcond_1", 0},
                                      {"skillcond_2", 0},
                                      {"skilleffecttype", 0},
                                      {"skilleffectvalue_1", 0},
                                      {"skilleffectvalue_2", 0},
                                      {"skillTree", tree}});
  CHeroCardInfo record;
  record.initWithData(data);
  return record.convertToCard();
}
