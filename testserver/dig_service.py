"""The dig expedition over the player record's "dig" entry, on the server's clock.

A player's "dig" entry: {"digid", "status" (0 free, 1 started and not collected), "endsAt" (server ms)};
"digScenario": "dig-bad-period" answers records whose costPeriod is 0. Periods and rewards come from the
"dig" table; a VIP player (record "viplevel" 1 to 3) digs 20 % shorter. Energy is the story entry's.

Session routes (a refusal is {"errcode", "errmsg"}):
  main.digHandler.getDigInfo   {"digInfo": {"digid", "status", "remaintime", "viplevel", "vipRatio",
                               "costPerTime", "costPeriod"}}
  main.digHandler.doDig        {digid}: a row of the table, no dig uncollected (else 500), 5 energy (else
                               2003); the dig starts
  main.digHandler.speedup      costPerTime x ceil(remaintime / costPeriod) diamonds (2002 when short); the
                               dig ends now
  main.digHandler.acceptDig    a finished dig: {"reward": [{"name": "exp"}, {"name": "coin"}], "digInfo"}
                               (free again); otherwise 500
"""

import json
import math
import os
import threading

import balances

TABLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "json")
ROUTES = tuple("main.digHandler." + r for r in ("getDigInfo", "doDig", "speedup", "acceptDig"))
DIG_ENERGY = 5
COST_PER_TIME = 2
COST_PERIOD = 600000
VIP_RATIO = 0.2


def dig_row(digid):
    with open(os.path.join(TABLES, "dig.json"), encoding="utf-8") as f:
        for row in json.load(f):
            if str(row.get("digid")) == str(digid):
                return row
    return None


def seed_dig(record):
    """Chapter 3's first digger finished and not collected."""
    record["dig"] = {"digid": "3_1", "status": 1, "endsAt": 0}
    return record


class DigService:
    def __init__(self, players, clock=None):
        self.players = players
        self.clock = clock or (lambda: 0)
        self.lock = threading.Lock()

    def _info(self, record):
        dig = record.get("dig") if isinstance(record.get("dig"), dict) else {"digid": "", "status": 0}
        level = record.get("viplevel") if isinstance(record.get("viplevel"), int) else 0
        left = max(0, int(dig.get("endsAt", 0)) - self.clock()) if dig.get("status") else 0
        period = 0 if record.get("digScenario") == "dig-bad-period" else COST_PERIOD
        return {"digid": dig.get("digid", ""), "status": dig.get("status", 0), "remaintime": left,
                "viplevel": level, "vipRatio": VIP_RATIO, "costPerTime": COST_PER_TIME, "costPeriod": period}

    def handle(self, uid, route, body):
        if route not in ROUTES:
            return None
        if uid is None:
            return {"errcode": 1, "errmsg": "not entered"}
        record = self.players.get_player(uid)
        body = body if isinstance(body, dict) else {}
        name = route.rsplit(".", 1)[1]
        with self.lock:
            info = self._info(record)
            if name == "getDigInfo":
                return {"digInfo": info}
            if name == "doDig":
                row = dig_row(body.get("digid"))
                if row is None or info["status"]:
                    return {"errcode": 500, "errmsg": "无法开始挖掘"}
                energy = balances.energy(record)
                if energy < DIG_ENERGY:
                    return {"errcode": 2003, "errmsg": "体力不足"}
                balances.set_energy(record, energy - DIG_ENERGY)
                minutes = float(row.get("period", 0)) * (1 - VIP_RATIO if info["viplevel"] else 1)
                record["dig"] = {"digid": str(row["digid"]), "status": 1, "endsAt": self.clock() + int(minutes * 60000)}
            elif name == "speedup":
                if not info["status"] or info["remaintime"] <= 0:
                    return {"errcode": 500, "errmsg": "没有进行中的挖掘"}
                price = COST_PER_TIME * math.ceil(info["remaintime"] / COST_PERIOD)
                diamond = record.get("diamond") if isinstance(record.get("diamond"), int) else 0
                if diamond < price:
                    return {"errcode": 2002, "errmsg": "晶钻不足"}
                record["diamond"] = diamond - price
                record["dig"]["endsAt"] = self.clock()
            else:
                if not info["status"] or info["remaintime"] > 0:
                    return {"errcode": 500, "errmsg": "挖掘尚未完成"}
                row = dig_row(info["digid"]) or {}
                record["dig"] = {"digid": info["digid"], "status": 0, "endsAt": 0}
                return {"reward": [{"name": "exp", "value": row.get("exp", 0)},
                                   {"name": "coin", "value": row.get("coin", 0)}], "digInfo": self._info(record)}
            return {"digInfo": self._info(record)}
