"""Energy and store receipts over the player store.

A player record's optional "shop" entry: {"energy", "nextPointAt" (server ms of the next regenerated
point, when energy is below 50), "firstBuyEnergy" (bool)}; diamonds are the record's "diamond" (100
when absent). Energy regenerates one point every 600000 ms of the server's clock up to 50.

Session routes (answered for players with a "shop" entry when no script answers them):
  main.userAccountHandler.getMyAccountAndEx  {"accountInfo": {..., "nickname", "gender", "energy", "diamond", "nextEnergyTime"}}
  main.energyHandler.rechargeEnergy3         diamonds >= 50: -50 diamonds, +20 energy, energy counted
                                             as bought once ("firstBuyEnergy"), the account pushed ("onRemoteUserAccountChanged"), {}; else
                                             {"errcode": 2002, "errmsg"}

HTTP route "/iap/buyIAP" (form: receipt, token, channel, version, productid, applicationUsername): the
token names the sender (as the connector entry knows it); a receipt signed under --store-key (base64 of
{"product", "transaction", "issued", "applicationUsername"}, ".", hex HMAC-SHA256 of that base64 text)
for a product of PRODUCTS credits the payer it names (the purchase's application user name: a uid of
the store; the form's applicationUsername, when given, must be the same), or the sender for a receipt
that names none (diamonds, pushed with the
account; or a VIP level for 30 days, pushed as "onUserBuyVipSuccess") and answers {"errcode": 0,
"msg"}; the receipt and the balance change commit together in the player store (PlayerStore.credit),
so the same transaction again, in this run or a later one on the same --state, is credited no more: its
own payer (a client posting its kept receipts again) is answered the success it was, another player
{"errcode": 11006, "errmsg"}; a bad signature, product, token or payer
{"errcode": 11001, "errmsg"}. Busy answers come from POST /__script like any reply.

Control (HTTP side):
  GET  /__iap                     the credits, oldest first: [{"uid", "product", "transaction"}]
  POST /__account {"uid", "energy", "diamond", "nextEnergyTime", "firstBuyEnergy"} sets what is
                                  given and pushes the account to the player's open connections
"""

import base64
import hashlib
import hmac
import json
import sys
import threading

from balances import FULL_ENERGY
from values import role_names

DEFAULT_STORE_KEY = "kestrove-test-store-key"
MAX_ENERGY = FULL_ENERGY
RECOVER_MS = 600000
ENERGY_PRICE, ENERGY_AMOUNT = 50, 20
VIP_DAYS_MS = 30 * 86400000
PRODUCTS = {
    "com.kestrove.diamond60": {"diamond": 60},
    "com.kestrove.diamond300": {"diamond": 300},
    "com.kestrove.vip1": {"vip": 1},
    "com.kestrove.vip2": {"vip": 2},
    "com.kestrove.vip3": {"vip": 3},
}
ROUTES = ("main.userAccountHandler.getMyAccountAndEx", "main.energyHandler.rechargeEnergy3")


def seed_shop_players():
    """The seeded shop players: "energy-47" (energy 47, next point in 200000 ms, 50 diamonds, no energy
    bought yet, past the home screen's pointer tutorials)."""
    return {
        "2501": {"uid": "2501", "keys": ["mobile:energy-47"], "tokens": [],
                 "role": {"nickname": "energy-47", "gender": 0, "signature": "", "code": ""},
                 "guides": {"first_in": 1, "guide0": 1, "guide_ladder_fight": 1, "guide_arena_fight": 1,
                            "guide_fragment": 1},
                 "diamond": 50,
                 "shop": {"energy": 47, "nextIn": 200000, "firstBuyEnergy": False}},
    }


def sign(body, key):
    return hmac.new(key.encode("utf-8"), body.encode("ascii"), hashlib.sha256).hexdigest()


class ShopService:
    def __init__(self, players, session_state=None, clock=None, store_key=DEFAULT_STORE_KEY):
        self.players = players
        self.session_state = session_state
        self.clock = clock or (lambda: 0)
        self.store_key = store_key
        self.lock = threading.Lock()

    # ---- energy

    def _energy(self, shop):
        """Brings the regeneration up to now; answers (energy, nextEnergyTime)."""
        now = self.clock()
        if "nextIn" in shop:
            shop["nextPointAt"] = now + shop.pop("nextIn")
        energy = shop.get("energy", 0)
        at = shop.get("nextPointAt")
        while energy < MAX_ENERGY and at is not None and now >= at:
            energy += 1
            at += RECOVER_MS
        if energy >= MAX_ENERGY:
            at = None
        elif at is None:
            at = now + RECOVER_MS
        shop["energy"], shop["nextPointAt"] = energy, at
        return energy, (at - now if at is not None else 0)

    def account(self, uid, record):
        shop = record.get("shop") or {}
        with self.lock:
            energy, next_ms = self._energy(shop)
        info = {"uid": str(uid), **role_names(record),
                "level": record.get("level", 30), "exp": record.get("exp", 0),
                "coin": record.get("coin", 5000), "diamond": record.get("diamond", 100), "energy": energy,
                "nextEnergyTime": next_ms}
        if "firstBuyEnergy" in shop:
            info["firstBuyEnergy"] = bool(shop["firstBuyEnergy"])
        # The card-package shop's balances: tickets and the luck the openings gather.
        if "ticket" in record:
            info["ldticket"] = record["ticket"]
        packages = record.get("packages")
        if isinstance(packages, dict) and "luck" in packages:
            info["luck_in_shop"] = packages["luck"]
        return {"accountInfo": info}

    def push_to(self, uid, route, body):
        if self.session_state is None:
            return
        for c in self.session_state.open_connections():
            if c.uid is not None and str(c.uid) == str(uid):
                c.push(route, body)

    def handle(self, uid, route, body):
        if route not in ROUTES or uid is None:
            return None
        record = self.players.get_player(uid)
        if not isinstance(record.get("shop"), dict):
            return None
        if route == "main.userAccountHandler.getMyAccountAndEx":
            return self.account(uid, record)
        with self.lock:
            diamond = record.get("diamond", 100)
            if diamond < ENERGY_PRICE:
                return {"errcode": 2002, "errmsg": "钻石不足"}
            record["diamond"] = diamond - ENERGY_PRICE
            self._energy(record["shop"])
            record["shop"]["energy"] += ENERGY_AMOUNT
            record["shop"]["firstBuyEnergy"] = True
        self.players.save()
        return {"__push": [{"route": "onRemoteUserAccountChanged", "body": self.account(uid, record)}]}

    # ---- receipts

    def uid_for_token(self, token):
        """The player of a token: the session side's known tokens first, then the player store's."""
        if not isinstance(token, str) or not token:
            return None
        if self.session_state is not None:
            with self.session_state.lock:
                uid = self.session_state.tokens.get(token)
            if uid is not None:
                return str(uid)
        return self.players.uid_for_token(token)

    def buy_iap(self, form):
        form = form or {}
        uid = self.uid_for_token(form.get("token"))
        receipt = form.get("receipt") or ""
        body, _, mac = receipt.partition(".")
        if uid is None or not mac or not hmac.compare_digest(sign(body, self.store_key), mac):
            return {"errcode": 11001, "errmsg": "凭证无效"}
        try:
            payload = json.loads(base64.b64decode(body, validate=True).decode("utf-8"))
        except (ValueError, UnicodeDecodeError):
            return {"errcode": 11001, "errmsg": "凭证无效"}
        product = PRODUCTS.get(payload.get("product")) if isinstance(payload, dict) else None
        transaction = payload.get("transaction") if isinstance(payload, dict) else None
        if product is None or not isinstance(transaction, str) or payload.get("product") != form.get("productid"):
            return {"errcode": 11001, "errmsg": "凭证无效"}
        # The payer is the one the store signed with the purchase, whoever sends the receipt: a kept
        # purchase posted under another login still goes to the player who paid.
        payer = payload.get("applicationUsername")
        if payer is not None:
            named = form.get("applicationUsername")
            if not isinstance(payer, str) or payer not in self.players.uids() or (named and named != payer):
                return {"errcode": 11001, "errmsg": "凭证无效"}
            uid = payer

        def apply(record):
            if "diamond" in product:
                record["diamond"] = record.get("diamond", 100) + product["diamond"]
            else:
                record["viplevel"] = product["vip"]
                record["vipExpires"] = self.clock() + VIP_DAYS_MS

        # The receipt and the balance change commit together; a receipt credited before (in any run) is
        # refused, except to its own payer: a client posts its kept receipts again when their answer never
        # came (the server went down right after the credit, the connection dropped), and is answered the
        # success it was, credited once.
        import player_store  # here: the store seeds the shop's players from this module
        try:
            credited = self.players.credit(transaction, uid, payload["product"], apply)
        except player_store.WriteError as e:
            # Not credited: the client keeps the receipt and posts it again.
            print("[shop] receipt %s not credited: %s" % (transaction, e), file=sys.stderr, flush=True)
            return {"errcode": 500, "errmsg": player_store.WRITE_FAILED}
        if not credited:
            earlier = self.players.credited(transaction)
            if earlier is None or earlier["uid"] != str(uid) or earlier["product"] != payload["product"]:
                return {"errcode": 11006, "errmsg": "该凭证已使用"}
        record = self.players.get_player(uid)
        if "diamond" in product:
            self.push_to(uid, "onRemoteUserAccountChanged", self.account(uid, record))
            return {"errcode": 0, "msg": "购买成功，获得%d钻石" % product["diamond"]}
        self.push_to(uid, "onUserBuyVipSuccess", {"status": 200, "viplevel": product["vip"]})
        return {"errcode": 0, "msg": "购买成功，VIP%d" % product["vip"]}

    def http_reply(self, path, entry):
        if path != "/iap/buyIAP" or entry.get("method") != "POST":
            return None
        return {"json": self.buy_iap(entry.get("form"))}

    def control(self, method, url, raw):
        if url.path == "/__iap" and method == "GET":
            return 200, self.players.credits()
        if url.path != "/__account" or method != "POST":
            return None
        value = json.loads(raw.decode("utf-8"))
        if not isinstance(value, dict) or "uid" not in value:
            return 400, {"error": "uid needed"}
        uid = str(value["uid"])
        record = self.players.get_player(uid)
        with self.lock:
            shop = record.setdefault("shop", {})
            if "energy" in value:
                shop["energy"] = int(value["energy"])
            if "nextEnergyTime" in value:
                shop["nextPointAt"] = None
                shop["nextIn"] = int(value["nextEnergyTime"])
            if "firstBuyEnergy" in value:
                shop["firstBuyEnergy"] = bool(value["firstBuyEnergy"])
            if "diamond" in value:
                record["diamond"] = int(value["diamond"])
        self.players.save()
        self.push_to(uid, "onRemoteUserAccountChanged", self.account(uid, record))
        return 200, {"ok": True}
