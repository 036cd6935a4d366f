"""The card workshop's decomposition and fragment routes.

Session routes (the player is the one whose token the connection entered with):
  main.cardHandler.getUserFragmentInfo {}: {"fragmentInfo": the player's "fragment" count (0 when unset)}.
A player's "cardScenario" "fragments-fail" answers it {"errcode": 1, "errmsg"}.
"""

FRAGMENT_INFO = "main.cardHandler.getUserFragmentInfo"


def _count(v):
    """v as a non-negative int count; 0 for anything else."""
    if isinstance(v, bool) or not isinstance(v, (int, float)) or v != v or v in (float("inf"), float("-inf")):
        return 0
    return max(0, int(v))


class WorkshopService:
    def __init__(self, players):
        self.players = players

    def handle(self, uid, route, body):
        if route != FRAGMENT_INFO:
            return None
        if uid is None:
            return {"errcode": 1, "errmsg": "not entered"}
        player = self.players.get_player(uid)
        if player.get("cardScenario") == "fragments-fail":
            return {"errcode": 1, "errmsg": "refused by the scenario"}
        return {"fragmentInfo": _count(player.get("fragment"))}
