#!/usr/bin/env python3
"""Adds the battle movie's head-up display to the sample GPU art library content/art/battle_normal.json.

"spr_moviePanel": the two card panels "myCardPanel" (left) and "oppoCardPanel" (right), each with the
holders "headPos", "elementalPos", "rarityPos" and "starPos", the texts "nameText", "leadershipText",
"powerText" and "strengthText", and the bars "expBar" and "awakenBar". Pictures: the rarity bars
"img_cardbar_5", "img_cardbar_4", "img_cardbar_1", the level stars "img_moviestar" and
"img_movieemptystar". The finishers' backdrop emitter "particle_xiulizi" (a drift of small sparks, texture
"img_xiulizi").

Run from the repository root (after the other battle art tools): python3 tools/make-movie-art.py
"""
import json
from art_records import pic, child


def text(name, x, y, w, h, size, colour, value, align="left"):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "Verdana", colour, size, align, False, True, value,
            None, None]


def merge(path, add):
    with open(path) as f:
        lib = json.load(f)
    for kind, table in add.items():
        lib.setdefault(kind, {}).update(table)
    with open(path, "w") as out:
        json.dump(lib, out, ensure_ascii=False, indent=None, separators=(",", ":"))
        out.write("\n")


movie = {"img": {}, "spr": {}}
i = movie["img"]
i["img_moviePanelBg"] = pic(250, 110, "#202838", "", alpha=0.8)
i["img_movieExpBar"] = pic(120, 8, "#40c0e0", "")
i["img_movieAwakenBar"] = pic(120, 8, "#e0a020", "")
for r, colour in ((5, "#e0a020"), (4, "#a040e0"), (1, "#8a8a8a")):
    i["img_cardbar_%d" % r] = pic(60, 10, colour, "")
i["img_moviestar"] = pic(24, 24, "#ffd000", "")
i["img_movieemptystar"] = pic(21, 21, "#605840", "")
movie["spr"]["spr_movieHolder"] = []
# A card's head picture is 118 pixels: its holder draws it at half size, in the panel's first 64 pixels,
# so that it lies under none of the texts. The counts stand below the element's picture (40 x 38), the
# bars and stars below them.
movie["spr"]["spr_movieCardPanel"] = [
    child("img_moviePanelBg", "img", 0, 0, "bg"),
    child("spr_movieHolder", "spr", 6, 6, "headPos", scale=0.5),
    child("spr_movieHolder", "spr", 70, 6, "elementalPos"),
    text("nameText", 114, 4, 130, 20, 14, 0xFFFFFF, ""),
    text("leadershipText", 70, 46, 50, 20, 14, 0xFFFFFF, "0"),
    text("powerText", 130, 46, 50, 20, 14, 0xFFFFFF, "0"),
    # The strength is drawn in the 65-point font the movie gives it: its field is as large.
    text("strengthText", 180, 30, 150, 84, 28, 0xFFFFFF, "0"),
    child("spr_movieHolder", "spr", 6, 70, "rarityPos"),
    child("img_movieExpBar", "img", 70, 70, "expBar"),
    child("img_movieAwakenBar", "img", 70, 70, "awakenBar"),
    child("spr_movieHolder", "spr", 70, 82, "starPos"),
]
movie["spr"]["spr_moviePanel"] = [
    child("spr_movieCardPanel", "spr", 10, 520, "myCardPanel"),
    child("spr_movieCardPanel", "spr", 700, 520, "oppoCardPanel"),
]
i["img_xiulizi"] = pic(8, 8, "#ffe080", "")
movie["particle"] = {"particle_xiulizi": [
    '<particleEmitterConfig><sourcePositionVariance x="0" y="200"/><speed value="120"/>'
    '<speedVariance value="40"/><particleLifeSpan value="2"/><particleLifespanVariance value="0.5"/>'
    '<angle value="0"/><angleVariance value="10"/><maxParticles value="40"/>'
    '<startParticleSize value="8"/><finishParticleSize value="2"/><duration value="-1"/>'
    '<startColor red="1" green="0.9" blue="0.5" alpha="1"/><finishColor red="1" green="0.5" blue="0.1" alpha="0"/>'
    '</particleEmitterConfig>', "img_xiulizi"]}
merge("content/art/battle_normal.json", movie)
