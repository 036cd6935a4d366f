"""Guide progress kept per player, for the session side's guide routes.

The progress lives in the player record as a plain dict `guides` {guide name: completed steps}. Players
come from a store with one operation, get_player(uid) -> dict (made on first use, kept for the run);
MemoryPlayers is the in-memory default.

Session routes (answered when no script answers them; the player is the one whose token the connection
entered with):
  main.guideHandler.getGuideInfo  {"guides": [{"guideName", "step"}, ...]} in the order the guides were
                                  first recorded; {"errcode": 1, "errmsg"} before the connector entry
  main.guideHandler.overGuide     {"guide": name}: one more step of that guide; {} (errcode 1 without a
                                  text guide or before the entry). A step the client rewards with a box of
                                  its own (GUIDE_REWARDS, the big card) credits that reward to the player as it is reached,
                                  once; the session side pushes the changed balances
                                  ("onRemoteUserAccountChanged"), and a card past the player's
                                  capacity with "onUserCardOverMaxNumber"

  main.guideHandler.getHeroList   {"heroList": [{"cardid", "desc"}, ...]}: the four starter heroes (the
                                  first two under the player's hero scenario "two-heroes")
  main.guideHandler.chooseHero    {"cardid"}: an offered cardid is kept on the player's hero record
                                  (hero_service.choose_hero: the hero card's "cardid", a record made
                                  for a player without one), so the hero routes go on answering,
                                  {"err_msg": ""}; another, or any under the scenario "hero-refused",
                                  {"err_msg": "..."}

Control (HTTP side, JSON bodies):
  GET  /__guides?uid=U            the player's guides {name: step}
  POST /__guides {"uid", "guides"} sets the named guides' steps (a step of null forgets the guide)
  GET  /__hero?uid=U              {"hero": the chosen cardid (a number) or null, "scenario": the hero scenario}
  POST /__hero {"uid", "scenario"} sets the player's hero scenario ("", "two-heroes", "hero-refused")
"""

import json
import threading
import urllib.parse

import player_store
from hero_service import choose_hero, chosen_hero
from values import whole

ROUTES = ("main.guideHandler.getGuideInfo", "main.guideHandler.overGuide", "main.guideHandler.getHeroList",
          "main.guideHandler.chooseHero")
HEROES = ({"cardid": 1011, "desc": "坚守城墙的老练统帅。"}, {"cardid": 10011, "desc": "擅长突袭的骑兵队长。"},
          {"cardid": 10021, "desc": "百步穿杨的神射手。"}, {"cardid": 10031, "desc": "通晓古法的智者。"})
HERO_SCENARIOS = ("", "two-heroes", "hero-refused")
# The guide steps whose reward the client shows in a box of fixed contents, {(guide, step reached):
# {balance: amount, "cards": [card id, ...]}}: the shop's welcome picture, tapped, shows "coin × 10000"
# (the shop tutorial's first step); the end of the first tutorial battle after the prologue shows the big
# card (player_store.BIG_CARD, at the first of player_store.BIG_CARD_STEPS: the world map's tutorial
# reports that battle's end as "battle0-1" after the prologue, as step 2 of "guide2" without it), and the
# upgrade tutorial's card (player_store.GUIDE_CARDS: shown as obtained by the deck overview once the card
# upgrade has opened, and as the upgrade tutorial's reward at its end). Steps set through /__guides credit
# nothing: they seed a player, they are not played.
GUIDE_REWARDS = {("guide_first_in_shop", 1): {"coin": 10000}}
# What a record without the balance holds, as the shop and the card services read it.
BALANCE_DEFAULTS = {"coin": 5000}


class MemoryPlayers:
    """A player store kept in memory: get_player(uid) answers the player's record, made on first use."""

    def __init__(self):
        self.lock = threading.Lock()
        self.players = {}

    def get_player(self, uid):
        with self.lock:
            return self.players.setdefault(str(uid), {"uid": str(uid)})


class GuideService:
    def __init__(self, players=None):
        self.players = players or MemoryPlayers()
        self.lock = threading.Lock()

    def guides(self, uid):
        player = self.players.get_player(uid)
        with self.lock:
            if not isinstance(player.get("guides"), dict):
                player["guides"] = {}
            return player["guides"]

    def handle(self, uid, route, body):
        """The reply to a guide route, or None when the route is not one of them."""
        if route not in ROUTES:
            return None
        if uid is None:
            return {"errcode": 1, "errmsg": "not entered"}
        if route in ("main.guideHandler.getHeroList", "main.guideHandler.chooseHero"):
            return self.hero_route(uid, route, body)
        guides = self.guides(uid)
        if route == "main.guideHandler.getGuideInfo":
            with self.lock:
                return {"guides": [{"guideName": name, "step": step} for name, step in guides.items()]}
        name = body.get("guide") if isinstance(body, dict) else None
        if not isinstance(name, str) or not name:
            return {"errcode": 1, "errmsg": "no guide"}
        player = self.players.get_player(uid)
        with self.lock:
            step = guides.get(name, 0) + 1
            guides[name] = step
            for key, amount in GUIDE_REWARDS.get((name, step), {}).items():
                player[key] = whole(player.get(key), BALANCE_DEFAULTS[key]) + amount
            if (name, step) in player_store.BIG_CARD_STEPS and not player_store.big_card_earned(guides, but=name):
                player_store.grant_card(uid, player, player_store.BIG_CARD)
            if (name, step) in player_store.GUIDE_CARDS:
                player_store.grant_card(uid, player, player_store.GUIDE_CARDS[(name, step)])
        self._saved()
        return {}

    def hero_route(self, uid, route, body):
        player = self.players.get_player(uid)
        with self.lock:
            scenario = player.get("heroScenario", "")
            offered = list(HEROES[:2] if scenario == "two-heroes" else HEROES)
            if route == "main.guideHandler.getHeroList":
                return {"heroList": [dict(h) for h in offered]}
            cardid = body.get("cardid") if isinstance(body, dict) else None
            chosen = [h["cardid"] for h in offered if str(h["cardid"]) == str(cardid)]
            if scenario == "hero-refused" or not chosen:
                return {"err_msg": "这位英雄暂时无法选择"}
            choose_hero(uid, player, chosen[0])
        self._saved()
        return {"err_msg": ""}

    def control(self, method, url, raw):
        """Answers (status, value) for /__guides and /__hero, or None when the path is another."""
        if url.path == "/__hero":
            return self.hero_control(method, url, raw)
        if url.path != "/__guides":
            return None
        if method == "GET":
            uid = urllib.parse.parse_qs(url.query).get("uid", [None])[0]
            if uid is None:
                return 400, {"error": "uid needed"}
            guides = self.guides(uid)
            with self.lock:
                return 200, dict(guides)
        if method != "POST":
            return 404, {"error": "no such control route: " + url.path}
        body = json.loads(raw.decode("utf-8")) if raw else None
        if not isinstance(body, dict) or body.get("uid") is None or not isinstance(body.get("guides"), dict):
            return 400, {"error": "{uid, guides} needed"}
        guides = self.guides(body["uid"])
        with self.lock:
            for name, step in body["guides"].items():
                if step is None:
                    guides.pop(name, None)
                elif isinstance(step, int) and not isinstance(step, bool) and step >= 0:
                    guides[name] = step
                else:
                    return 400, {"error": "a step is a whole number >= 0 or null: " + name}
        self._saved()
        return 200, {"ok": True}

    def hero_control(self, method, url, raw):
        if method == "GET":
            uid = urllib.parse.parse_qs(url.query).get("uid", [None])[0]
            if uid is None:
                return 400, {"error": "uid needed"}
            player = self.players.get_player(uid)
            with self.lock:
                return 200, {"hero": chosen_hero(player), "scenario": player.get("heroScenario", "")}
        if method != "POST":
            return 404, {"error": "no such control route: " + url.path}
        body = json.loads(raw.decode("utf-8")) if raw else None
        if not isinstance(body, dict) or body.get("uid") is None or body.get("scenario") not in HERO_SCENARIOS:
            return 400, {"error": "{uid, scenario} needed, the scenario one of " + ", ".join(HERO_SCENARIOS[1:])}
        player = self.players.get_player(body["uid"])
        with self.lock:
            player["heroScenario"] = body["scenario"]
        self._saved()
        return 200, {"ok": True}

    def _saved(self):
        save = getattr(self.players, "save", None)
        if save:
            save()
