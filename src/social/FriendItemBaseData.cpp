/*
 * Turns the server's player objects into open key/value records and works out display values from
 * them on each read, so a changed key shows at the next call. The two list builders create their
 * records through the constructor, which puts the defaults in before the server's keys.
 */
#include "social/FriendItemBaseData.h"

#include <cmath>

#include "kernel/CToolLanguage.h"
#include "rt/Object.h"

const rt::ClassInfo& FriendItemBaseData::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<FriendItemBaseData>("vux.game.view.friend.FriendItemBaseData", &rt::DynamicObject::cls());
  return c;
}

FriendItemBaseData::FriendItemBaseData(const rt::Value& server) {
  set("giveYouHongBao", false);
  set("myHongBaoId", nullptr);
  set("giveFriendHongBao", false);
  if (!server.isObject()) return;
  for (const auto& [key, value] : server.entries()) set(key, value);
}

std::string FriendItemBaseData::signatureTxt() const {
  rt::Value s = get("signature");
  std::string text = s.isNullish() ? std::string() : s.toString();
  return text.empty() ? "我很懒，什么都不想说～" : text;
}

std::string FriendItemBaseData::titleName() const {
  std::string key = "TITLE_" + std::to_string(get("titleid").toInt());
  // A title the text table does not know (or none) shows nothing.
  if (!CToolLanguage::o()->hasLanguageString(key)) return "";
  return CToolLanguage::o()->getLanguageString(key);
}

int FriendItemBaseData::battleWinRate() const {
  int total = get("battletotal").toInt();
  if (total == 0) return 0;
  int win = get("battlewin").toInt();
  // The cast makes the division fractional: 7 wins in 9 fights give 77.8 and so 78, where
  // whole-number division would give 0. The return above keeps a total of 0 away from it.
  return static_cast<int>(std::lround(static_cast<double>(win) / total * 100));
}

std::shared_ptr<FriendItemBaseData> FriendItemBaseData::of(const rt::Value& element) {
  return element.as<FriendItemBaseData>();
}

rt::Value FriendItemBaseData::changeObjToArr(const rt::Value& map) {
  rt::Value out = rt::Value::array();
  if (!map.isObject()) return out;
  for (const auto& [key, value] : map.entries()) {
    if (!value.isObject()) continue;
    auto record = std::make_shared<FriendItemBaseData>(value);
    record->set("uid", key);
    out.push(rt::Value(record));
  }
  return out;
}

rt::Value FriendItemBaseData::fromList(const rt::Value& list) {
  // An object is taken as a map from uid to player and goes to changeObjToArr. In an array,
  // elements that are no objects are skipped, so positions in the result can differ from those in
  // the list.
  if (list.isObject()) return changeObjToArr(list);
  rt::Value out = rt::Value::array();
  if (!list.isArray()) return out;
  for (size_t i = 0; i < list.size(); ++i)
    if (list.at(i).isObject()) out.push(rt::Value(std::make_shared<FriendItemBaseData>(list.at(i))));
  return out;
}
