"""The hero-card routes, answered from the player record's "hero", and the seeded hero players.

Every route checks what it sells again (costs from content/json's hero tables, limits, prerequisites and
unlocks); the spendable experience is the account's "exp" less both spent counters, which the routes keep.
Refusals answer {"status": "fail"}, malformed input {"errcode": 1, "errmsg"}. A player without a "hero"
record is not this service's. The hero record is {"card": the hero card, "attrcostexp", "skillcostexp",
"freeResets", "achievements"}; the starter hero choice (guide_service.py) keeps the chosen card id as the
card's "cardid" (choose_hero). A record whose "hero" is a bare card id (what an earlier server kept for
the choice) is read as a fresh hero record of that choice, and kept so.

Session routes:
  main.heroCardHandler.getHeroCard        {"heroCard": the hero record}
  main.heroCardHandler.getCostExp         {"costExp": {"attrcostexp", "skillcostexp"}}
  main.vipHandler.getUserFreeResetHeroLeftTimes  {"status": 200, "leftTimes"} while free resets remain,
                                          else {"status": -1}
  main.userAchievementHandler.getUserAchievementInfo2  {"achData": {"a<id>": {"aid": id}}}
  main.heroCardHandler.upgradeHeroCardSkillTree {skillId}: a known skill below its maximum, its
                                          achievement held, its prerequisites open, the next level's
                                          cost spendable: one level more, {"status": "ok"}
  main.heroCardHandler.subHeroCardMaxStar  more than three stars and the cost of the current count
                                          spendable: one star less, {"status": "ok", "maxlevel", "level"}
  main.heroCardHandler.upgradeHeroCardPower, main.heroCardHandler.upgradeHeroCardLeaderShip: up to 9
  main.heroCardHandler.updateHeroCardGroupId {groupid}: the race skill open, a known race or 0
  main.heroCardHandler.updateHeroCardSkillData {skillId}: an open skill (not the race node) or 0
  main.heroCardHandler.resetHeroCardVIP   {"status": 200} while free resets remain, else {"status": -1}
  main.heroCardHandler.resetHeroCard      diamonds at least the price (row 9 of "xdata", 200 without):
                                          {"status": "ok"} and the account pushed
  main.heroCardHandler.updateHeroCardPhoto {photo}: 1 to 5, unlocked by the player's level (1, 20, 30,
                                          40, 50): {"status": "ok"}
  main.userAccountHandler.getMyAccountAndEx  the account of a hero player ({"accountInfo"}, the role's
                                             nickname and gender among it)

Seeded players: "hero-fresh" (uid 2451: level 35, exp 5000, the default hero among its cards, 2 free
resets, achievements 3 and 7, 300 diamonds), "hero-guide" (2452: as hero-fresh, "gcard_hero_upgrade" at
step 0), "hero-spent" (2453: spent counters above its exp).
"""

import copy
import json
import os

from values import role_names, whole

CONTENT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "content", "json")
ROUTES = ("main.heroCardHandler.getHeroCard", "main.heroCardHandler.getCostExp",
          "main.vipHandler.getUserFreeResetHeroLeftTimes", "main.userAchievementHandler.getUserAchievementInfo2",
          "main.heroCardHandler.upgradeHeroCardSkillTree", "main.heroCardHandler.subHeroCardMaxStar",
          "main.heroCardHandler.upgradeHeroCardPower", "main.heroCardHandler.upgradeHeroCardLeaderShip",
          "main.heroCardHandler.updateHeroCardGroupId", "main.heroCardHandler.updateHeroCardSkillData",
          "main.heroCardHandler.resetHeroCardVIP", "main.heroCardHandler.resetHeroCard",
          "main.heroCardHandler.updateHeroCardPhoto", "main.userAccountHandler.getMyAccountAndEx")
PHOTO_LEVELS = (1, 20, 30, 40, 50)
RACE_NODE = 15
FAIL = {"status": "fail"}
HERO_DONE = ("first_in", "guide0", "guide1", "guide2", "guide3", "guide4", "guide5", "guide_prelude_7_0",
             "guide_home_fight_btn", "guide_home_hero_btn", "guide_home_frag_btn", "guide_home_shop_btn",
             "gudie_shop", "guide7", "guide_card", "guide_first_card", "guide_home_card_btn", "guide_ladder_fight",
             "guide_arena_fight", "guide_fragment", "gcard_deck_edit", "gcard_upgrade")


def _table(name):
    with open(os.path.join(CONTENT, name + ".json"), encoding="utf-8") as f:
        return json.load(f)


class Tables:
    def __init__(self):
        self.skills = {row["id"]: row for row in _table("heroCardSkillActive")}
        # Tree positions: the ids sorted as texts.
        self.order = sorted(self.skills, key=str)
        self.power = {row["level"]: row["exptotal"] for row in _table("heroCardPower")}
        self.leadership = {row["level"]: row["exptotal"] for row in _table("heroCardLeaderShip")}
        self.stars = {row["maxlevel"]: row["exptotal"] for row in _table("heroCardMaxLevel")}
        self.groups = [row["groupid"] for row in _table("group")]
        price = [row.get("heroDiamondCost") for row in _table("xdata") if row.get("id") == 9]
        self.reset_price = price[0] if price and isinstance(price[0], int) else 200


def default_hero(uid, level):
    grade = min(5, int(level) // 10)
    return {"uid": int(uid), "level": grade, "cardmaxlevel": 5, "leadership": 1, "maxleadership": 9, "power": 1,
            "maxpower": 9, "photo": 1, "rarity": grade, "groupid": 0, "elementalid": 6, "skilltype": 0,
            "skillcond_1": 0, "skillcond_2": 0, "skilleffecttype": 0, "skilleffectvalue_1": 0,
            "skilleffectvalue_2": 0, "skillTree": [0] * 16}


def fresh_hero(uid, level):
    """The hero record of a player who has spent nothing on the hero yet."""
    return {"card": default_hero(uid, level), "attrcostexp": 0, "skillcostexp": 0, "freeResets": 0,
            "achievements": []}


def choose_hero(uid, record, cardid):
    """Keeps the starter hero choice on the player's hero record (made fresh for the player's level
    when the record has none): the card's "cardid" is the chosen one; what was spent on the hero stays."""
    hero = record.get("hero")
    if not isinstance(hero, dict) or not isinstance(hero.get("card"), dict):
        hero = fresh_hero(uid, whole(record.get("level"), 1))
        record["hero"] = hero
    hero["card"]["cardid"] = cardid
    return hero


def chosen_hero(record):
    """The card id of the starter hero choice kept on the record, or None."""
    hero = record.get("hero")
    if isinstance(hero, dict) and isinstance(hero.get("card"), dict):
        return hero["card"].get("cardid")
    return whole(hero)


def _hero_player(uid, device, guides, attr=0, skill=0):
    return {"uid": uid, "keys": ["mobile:" + device], "tokens": [],
            "role": {"nickname": device, "gender": 0, "signature": "", "code": ""},
            "guides": guides, "level": 35, "exp": 5000, "diamond": 300,
            "cards": [{"uid": int(uid), "cardorderid": 700, "cardid": 1011, "exp": 0, "level": 3, "cardmaxlevel": 5},
                      {"uid": int(uid), "cardorderid": 701, "cardid": 10101, "exp": 0, "level": 1}],
            "cardcap": 100,
            "hero": {"card": default_hero(uid, 35), "attrcostexp": attr, "skillcostexp": skill, "freeResets": 2,
                     "achievements": [3, 7]}}


def seed_hero_players():
    done = {name: 9 for name in HERO_DONE}
    return {
        "2451": _hero_player("2451", "hero-fresh", dict(done, gcard_hero_upgrade=1)),
        "2452": _hero_player("2452", "hero-guide", dict(done, gcard_hero_upgrade=0)),
        "2453": _hero_player("2453", "hero-spent", dict(done, gcard_hero_upgrade=1), attr=4000, skill=3000),
    }


class HeroService:
    def __init__(self, players, push=None):
        # players: get_player(uid) -> the live record, save(); push(uid, route, body) reaches the player.
        self.players = players
        self.push = push
        self.tables = Tables()

    def handle(self, uid, route, body):
        if route not in ROUTES or uid is None:
            return None
        record = self.players.get_player(uid)
        if isinstance(record, dict) and whole(record.get("hero")) is not None:
            choose_hero(uid, record, whole(record["hero"]))
        hero = record.get("hero") if isinstance(record, dict) else None
        if not isinstance(hero, dict):
            return None
        body = body if isinstance(body, dict) else {}
        reply = self._route(uid, record, hero, route, body)
        self.players.save()
        return reply

    def account(self, uid, record):
        return {"accountInfo": {"uid": str(uid), **role_names(record),
                                "level": record.get("level", 1), "exp": record.get("exp", 0),
                                "coin": record.get("coin", 5000), "diamond": record.get("diamond", 0),
                                "energy": 30}}

    def _pool(self, record, hero):
        return record.get("exp", 0) - hero.get("attrcostexp", 0) - hero.get("skillcostexp", 0)

    def _route(self, uid, record, hero, route, body):
        card = hero["card"]
        t = self.tables
        if route == "main.userAccountHandler.getMyAccountAndEx":
            return self.account(uid, record)
        if route == "main.heroCardHandler.getHeroCard":
            return {"heroCard": copy.deepcopy(card)}
        if route == "main.heroCardHandler.getCostExp":
            return {"costExp": {"attrcostexp": hero.get("attrcostexp", 0), "skillcostexp": hero.get("skillcostexp", 0)}}
        if route == "main.vipHandler.getUserFreeResetHeroLeftTimes":
            left = hero.get("freeResets", 0)
            return {"status": 200, "leftTimes": left} if left > 0 else {"status": -1}
        if route == "main.userAchievementHandler.getUserAchievementInfo2":
            return {"achData": {"a%d" % aid: {"aid": aid} for aid in hero.get("achievements", [])}}
        if route == "main.heroCardHandler.upgradeHeroCardSkillTree":
            return self._skill_tree(hero, card, body, self._pool(record, hero))
        if route == "main.heroCardHandler.subHeroCardMaxStar":
            stars = card["cardmaxlevel"]
            cost = t.stars.get(stars - 1)
            if stars - 1 < 3 or cost is None or self._pool(record, hero) < cost:
                return FAIL
            card["cardmaxlevel"] = stars - 1
            card["level"] = min(card["level"], stars - 1)
            hero["attrcostexp"] = hero.get("attrcostexp", 0) + cost
            return {"status": "ok", "maxlevel": card["cardmaxlevel"], "level": card["level"]}
        if route in ("main.heroCardHandler.upgradeHeroCardPower", "main.heroCardHandler.upgradeHeroCardLeaderShip"):
            key, costs = ("power", t.power) if route.endswith("Power") else ("leadership", t.leadership)
            cost = costs.get(card[key] + 1)
            if card[key] + 1 > 9 or cost is None or self._pool(record, hero) < cost:
                return FAIL
            card[key] += 1
            hero["attrcostexp"] = hero.get("attrcostexp", 0) + cost
            return {"status": "ok"}
        if route == "main.heroCardHandler.updateHeroCardGroupId":
            groupid = whole(body.get("groupid"))
            if groupid is None:
                return {"errcode": 1, "errmsg": "bad groupid"}
            if card["skillTree"][RACE_NODE] <= 0 or (groupid != 0 and groupid not in t.groups):
                return FAIL
            card["groupid"] = groupid
            return {"status": "ok"}
        if route == "main.heroCardHandler.updateHeroCardSkillData":
            return self._choose_skill(card, body)
        if route == "main.heroCardHandler.resetHeroCardVIP":
            if hero.get("freeResets", 0) <= 0:
                return {"status": -1}
            hero["freeResets"] -= 1
            self._reset(uid, record, hero)
            return {"status": 200}
        if route == "main.heroCardHandler.resetHeroCard":
            if record.get("diamond", 0) < t.reset_price:
                return FAIL
            record["diamond"] = record.get("diamond", 0) - t.reset_price
            self._reset(uid, record, hero)
            if self.push:
                self.push(uid, "onRemoteUserAccountChanged", {"accountInfo": {"diamond": record["diamond"]}})
            return {"status": "ok"}
        if route == "main.heroCardHandler.updateHeroCardPhoto":
            photo = whole(body.get("photo"))
            if photo is None:
                return {"errcode": 1, "errmsg": "bad photo"}
            if not 1 <= photo <= 5 or record.get("level", 1) < PHOTO_LEVELS[photo - 1]:
                return FAIL
            card["photo"] = photo
            return {"status": "ok"}
        return None

    def _reset(self, uid, record, hero):
        hero["card"] = default_hero(uid, record.get("level", 1))
        hero["attrcostexp"] = 0
        hero["skillcostexp"] = 0

    def _skill_tree(self, hero, card, body, pool):
        t = self.tables
        skill = whole(body.get("skillId"))
        if skill is None or skill not in t.skills:
            return {"errcode": 1, "errmsg": "unknown skill"}
        row = t.skills[skill]
        index = t.order.index(skill)
        tree = card["skillTree"]
        level = tree[index]
        cost = row.get("level%dexp" % (level + 1))
        achievement = row.get("achievementid", -1)
        needs = [row.get("needskillid1", 0), row.get("needskillid2", 0)]
        if level >= row.get("maxlevel", 0) or cost is None or pool < cost:
            return FAIL
        if achievement >= 0 and achievement not in hero.get("achievements", []):
            return FAIL
        for need in needs:
            if need and (need not in t.skills or tree[t.order.index(need)] < 1):
                return FAIL
        tree[index] = level + 1
        hero["skillcostexp"] = hero.get("skillcostexp", 0) + cost
        return {"status": "ok"}

    def _choose_skill(self, card, body):
        t = self.tables
        skill = whole(body.get("skillId"))
        if skill is None:
            return {"errcode": 1, "errmsg": "bad skillId"}
        if skill == 0:
            card.update(skilltype=0, skillcond_1=0, skillcond_2=0, skilleffecttype=0, skilleffectvalue_1=0,
                        skilleffectvalue_2=0)
            return {"status": "ok"}
        if skill not in t.skills:
            return FAIL
        index = t.order.index(skill)
        level = card["skillTree"][index]
        if index >= RACE_NODE or level <= 0:
            return FAIL
        row = t.skills[skill]
        card.update(skilltype=skill, skillcond_1=row.get("skillcond_1", 0), skillcond_2=row.get("skillcond_2", 0),
                    skilleffecttype=row.get("skilltype", 1),
                    skilleffectvalue_1=row.get("skilllevel%dvalue_1" % level, 1),
                    skilleffectvalue_2=row.get("skilllevel%dvalue_2" % level, 1))
        return {"status": "ok"}
