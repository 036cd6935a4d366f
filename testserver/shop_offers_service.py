"""Recharge offers, VIP packages, redeem codes and issued codes over the player store, and the
web-payment page's stand-in.

Session routes (answered for players with a "packages" entry):
  main.shopHandler.getRechargePackage  {"errcode": 0, "valid": true, "rebateStr", "fontSize", "data"}:
                                       store rows ("type" "AppStore", the store products of
                                       shop_service.PRODUCTS), web rows ("type" "alipay", an "eid"
                                       each) and a free row
  main.shopHandler.getVipPackage       {"errcode": 0, "valid": true, "data"}: VIP 1 to 3 of both pay
                                       types ("vip" the level) and a free row
  main.dhmHandler.useDHM {"keyid"}     the one valid code REDEEM_CODE, once a player: +100 diamonds
                                       (the account pushed), {"errcode": 0, "msg"}; used again
                                       {"errcode": 12002, "errmsg"}; any other {"errcode": 12001, "errmsg"}
  main.dhmHandler.getSBM               {"errcode": 0, "sbm"}: the player's issued code

HTTP GET WEB_PAYMENT_PATH?eid=..&uid=..: what a browser fetches from the web-payment page: the offer
of that eid is paid for that player (diamonds pushed with the account, or the VIP level pushed as
"onUserBuyVipSuccess") and {"errcode": 0, "paid": eid} answers; an unknown eid or player answers 400.
"""

import threading

from shop_service import VIP_DAYS_MS

ROUTES = ("main.shopHandler.getRechargePackage", "main.shopHandler.getVipPackage", "main.dhmHandler.useDHM",
          "main.dhmHandler.getSBM")
WEB_PAYMENT_PATH = "/alipay/alipayapi.php"
REDEEM_CODE = "KESTROVE2026"
REDEEM_DIAMONDS = 100
RECHARGE = [
    {"type": "AppStore", "rmb": 6, "diamond": 60, "rebate": 10, "iapproductid": "com.kestrove.diamond60",
     "pic": "rechargePackage1.png"},
    {"type": "AppStore", "rmb": 30, "diamond": 300, "rebate": 0, "iapproductid": "com.kestrove.diamond300",
     "rebateStr": "首充双倍", "rebateSize": 18, "pic": "rechargePackage2.png"},
    {"type": "alipay", "rmb": 6, "diamond": 60, "rebate": 10, "eid": "w60", "pic": "rechargePackage3.png"},
    {"type": "alipay", "rmb": 30, "diamond": 300, "rebate": 15, "eid": "w300", "pic": "rechargePackage4.png"},
    {"type": "AppStore", "rmb": 0, "diamond": 0, "pic": "rechargePackage1.png"},
]
VIP = [
    {"type": "AppStore", "rmb": 30, "vip": 1, "rebate": 5, "iapproductid": "com.kestrove.vip1", "pic": "vipPackage1.png"},
    {"type": "AppStore", "rmb": 68, "vip": 2, "rebate": 8, "iapproductid": "com.kestrove.vip2", "pic": "vipPackage2.png"},
    {"type": "AppStore", "rmb": 128, "vip": 3, "rebate": 0, "iapproductid": "com.kestrove.vip3", "pic": "vipPackage3.png"},
    {"type": "alipay", "rmb": 30, "vip": 1, "rebate": 5, "eid": "wvip1", "pic": "vipPackage1.png"},
    {"type": "AppStore", "rmb": 0, "vip": 0, "pic": "vipPackage1.png"},
]
WEB_OFFERS = {r["eid"]: r for r in RECHARGE + VIP if "eid" in r}


class ShopOffersService:
    def __init__(self, players, shop=None, clock=None):
        self.players = players
        self.shop = shop
        self.clock = clock or (lambda: 0)
        self.lock = threading.Lock()
        self.paid = []

    def _record(self, uid):
        record = self.players.get_player(uid) if uid is not None else None
        return record if isinstance(record, dict) and isinstance(record.get("packages"), dict) else None

    def handle(self, uid, route, body):
        if route not in ROUTES:
            return None
        record = self._record(uid)
        if record is None:
            return None
        body = body if isinstance(body, dict) else {}
        if route == "main.shopHandler.getRechargePackage":
            return {"errcode": 0, "valid": True, "rebateStr": "充值返利进行中", "fontSize": 22,
                    "data": [dict(r) for r in RECHARGE]}
        if route == "main.shopHandler.getVipPackage":
            return {"errcode": 0, "valid": True, "data": [dict(r) for r in VIP]}
        if route == "main.dhmHandler.getSBM":
            return {"errcode": 0, "sbm": "KS-%s-7731" % uid}
        code = str(body.get("keyid") or "")
        if code != REDEEM_CODE:
            return {"errcode": 12001, "errmsg": "兑换码无效"}
        with self.lock:
            packages = record["packages"]
            if packages.get("redeemed"):
                return {"errcode": 12002, "errmsg": "兑换码已使用"}
            packages["redeemed"] = True
            record["diamond"] = record.get("diamond", 100) + REDEEM_DIAMONDS
        self.players.save()
        reply = {"errcode": 0, "msg": "兑换成功，获得%d钻石" % REDEEM_DIAMONDS}
        if self.shop is not None:
            reply["__push"] = [{"route": "onRemoteUserAccountChanged", "body": self.shop.account(uid, record)}]
        return reply

    def pay(self, eid, uid):
        """The web payment of eid by uid: the credit, or None for an unknown offer or player."""
        offer = WEB_OFFERS.get(eid)
        record = self._record(uid)
        if offer is None or record is None:
            return None
        with self.lock:
            self.paid.append({"uid": uid, "eid": eid})
            record["packages"]["recharged"] = True
            if "diamond" in offer:
                record["diamond"] = record.get("diamond", 100) + offer["diamond"]
            else:
                record["viplevel"] = offer["vip"]
                record["vipExpires"] = self.clock() + VIP_DAYS_MS
        self.players.save()
        if self.shop is not None:
            if "diamond" in offer:
                self.shop.push_to(uid, "onRemoteUserAccountChanged", self.shop.account(uid, record))
            else:
                self.shop.push_to(uid, "onUserBuyVipSuccess", {"status": 200, "viplevel": offer["vip"]})
        return offer

    def http_reply(self, path, entry):
        if path != WEB_PAYMENT_PATH or entry.get("method") != "GET":
            return None
        args = entry.get("args") or {}
        offer = self.pay(str(args.get("eid") or ""), str(args.get("uid") or "") or None)
        if offer is None:
            return {"status": 400, "json": {"errcode": 400, "errmsg": "unknown offer or player"}}
        return {"json": {"errcode": 0, "paid": offer["eid"]}}
