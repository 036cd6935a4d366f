"""A player's balances as the world keeps them, one place for each: coins "coin", diamonds "diamond",
tickets "ticket", level and experience "level"/"exp" on the record; energy in the shop's entry
("shop": {"energy"}, which regenerates, shop_service.py) when the record has one, else in the story's
("story": {"energy"}), as the players seeded for the story, dig and tower tests keep it. Every service
that spends or grants energy goes through energy()/set_energy(), so a new player (who has a shop entry)
has one energy everywhere.
"""

from values import whole

FULL_ENERGY = 50  # the top of the energy's regeneration (a purchase may go above it)


def energy(record, default=30):
    shop = record.get("shop")
    if isinstance(shop, dict) and whole(shop.get("energy")) is not None:
        return whole(shop["energy"])
    story = record.get("story")
    value = whole(story.get("energy")) if isinstance(story, dict) else None
    return default if value is None else value


def set_energy(record, value):
    shop = record.get("shop")
    if isinstance(shop, dict) and whole(shop.get("energy")) is not None:
        shop["energy"] = value
    else:
        record.setdefault("story", {})["energy"] = value


def snapshot(record):
    """The balances the header shows, and the number of cards last, to tell whether a route changed them."""
    if not isinstance(record, dict):
        return None
    cards = record.get("cards")
    return tuple(record.get(k) for k in ("coin", "diamond", "ticket", "level", "exp")) + (
        energy(record, None), len(cards) if isinstance(cards, list) else 0)


def account_change(uid, record):
    """The account push's body for a change of balances: the fields the record holds (the client merges
    them into its account)."""
    info = {"uid": str(uid)}
    for key, name in (("coin", "coin"), ("diamond", "diamond"), ("ticket", "ldticket"), ("level", "level"),
                      ("exp", "exp")):
        if whole(record.get(key)) is not None:
            info[name] = whole(record[key])
    value = energy(record, None)
    if value is not None:
        info["energy"] = value
    return {"accountInfo": info}
