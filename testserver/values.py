"""The values the services read from requests and records, read one way everywhere.

whole(value, default=None, texts=False, cut=False): value as a whole number, else default. A whole number
is an int (not a Boolean) or a float without a fraction part; with cut, any finite float, its fraction cut
off; with texts, also a decimal text of up to 15 digits (spaces around it and a minus sign allowed). A float
that is not finite, or as large as 1e15 or more, is no whole number.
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
