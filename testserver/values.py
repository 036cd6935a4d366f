"""The values the services read from requests and records, read one way everywhere.

whole(value, default=None, texts=False, cut=False): value as a whole number, else default. A whole number
is an int (not a Boolean) or a float without a fraction part; with cut, any finite float, its fraction cut
off; with texts, also a decimal text of up to 15 digits (spaces around it and a minus sign allowed). A float
that is not finite, or as large as 1e15 or more, is no whole number.

next_card_order(record): the order id for a card new to the record's "cards": past every id it holds and
every id it ever gave ("cardOrderTop", kept in the record), so an order id names one card for good: a card
that left (an upgrade's cost, a sale, a decomposition) never lends its id to a later one, which a deck, a
list the client keeps or a check of what was gained would take for the card that left.
keep_card_order_top(record): notes the record's highest order id before cards leave it.

role_names(record): the name and gender a record's role gives the account replies, {"nickname", "gender"}:
the role's nickname ("" without one) and its gender, 1 or 0 (0 for anything but 1, and for a record with no
role yet).
"""

import re

_TEXT = re.compile(r"\s*-?[0-9]{1,15}\s*")
_LIMIT = 1e15


def whole(value, default=None, texts=False, cut=False):
    if isinstance(value, bool):
        return default
    if isinstance(value, int):
        return value
    if isinstance(value, float):
        if value != value or abs(value) >= _LIMIT or (not cut and not value.is_integer()):
            return default
        return int(value)
    if texts and isinstance(value, str) and _TEXT.fullmatch(value):
        return int(value)
    return default


def role_names(record):
    role = record.get("role") if isinstance(record, dict) else None
    role = role if isinstance(role, dict) else {}
    nickname = role.get("nickname")
    return {"nickname": nickname if isinstance(nickname, str) else "",
            "gender": 1 if whole(role.get("gender")) == 1 else 0}


def keep_card_order_top(record):
    cards = record.get("cards") if isinstance(record.get("cards"), list) else []
    ids = [whole(c.get("cardorderid"), texts=True) for c in cards if isinstance(c, dict)]
    top = max([i for i in ids if i is not None] + [whole(record.get("cardOrderTop"), 0)])
    record["cardOrderTop"] = top
    return top


def next_card_order(record):
    order = keep_card_order_top(record) + 1
    record["cardOrderTop"] = order
    return order
