"""Records of the sample art-library descriptions that the make-*-art.py tools share: a picture
description, a child placement, a button over a picture, a rounded-rectangle shape, a race plate's label,
a pressed button's colour.
"""


def pic(w, h, colour, label, alpha=1, label_colour=None):
    """A picture drawn by the pack tool: a w x h box in colour with its label (white, or label_colour)."""
    d = {"width": w, "height": h, "color": colour, "alpha": alpha, "label": label}
    if label_colour is not None:
        d["labelColor"] = label_colour
    return d


def child(sym, kind, x, y, name, alpha=1, scale=1):
    """A symbol placed in a sprite or a clip's frame: at (x, y), scaled, with its alpha and instance name."""
    return [sym, kind, x, y, scale, scale, 0, 0, alpha, name, None, None]


def button(lib, name, w, h, colour, label):
    """Adds a picture and a button showing it to the library; answers the button's symbol."""
    lib["img"]["img_" + name] = pic(w, h, colour, label)
    lib["btn"]["btn_" + name] = [child("img_" + name, "img", 0, 0, "")]
    return "btn_" + name


def rect(w, h, colour, alpha=1, r=0):
    """A shape of one rounded rectangle (corner radius r)."""
    return [["roundRect", 0, 0, w, h, r, r, colour, alpha]]


def race_label(race):
    """A race plate's label: the race's mark in each half of the plate. A card of two races shows the left
    half of its first race's plate beside the right half of its second's, and each half must name its race."""
    return "G%d        G%d" % (race, race)


def pressed_colour(colour):
    """A button's colour while it is pressed: six tenths of its own ("#rrggbb")."""
    return "#" + "".join("%02x" % (int(colour[i:i + 2], 16) * 6 // 10) for i in (1, 3, 5))
