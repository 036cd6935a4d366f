#!/usr/bin/env python3
"""Structured seeds for the fuzz targets over the content libraries: every PNG colour type and depth
(interlaced too, with palette transparency and text chunks), their ATF containers, ZIP archives of
stored, deflated, described and nested members, MPEG audio frames of each layer and rate behind ID3
tags, texture atlases and particle descriptions that set every field. Written as files under OUT, one
folder per target (png, picture, atf, zip, mp3, texture_atlas, particle_xml, pex_emitter), and the HTTP
replies of fuzz_http_replies in their order (http_replies), the card library's card lists
(card_library, for fuzz_reply_card_library), and the local server's replies to the screens of the reply
targets whose screens stand only on them (tower, world_boss, dig, tasks, checkin, activity_tasks,
achievements, fragments, arena, special_events, friends, and the rows of ReplyScreens.h whose actions need
the server's lists: mail, profile, hero, decks, ...: seeds of fuzz_reply_<folder>; arena_draft for the
arena's draft, deck and reward screens), and replies that put screens where the seeded world does not (a
boss cooling down, the home's boss and head picture, an open arena lobby, a draft offer, an arena deck), and the
battle logs of fuzz_battle (battle: the local server's scripted battles and battles played and recorded on it):

    fuzz/make_seeds.py OUT
    build/fuzz/fuzz/fuzz_png -dict=fuzz/dicts/picture.dict OUT/png
"""
import argparse
import os
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def png(width, height, colour, depth, interlace=0, extra=b""):
    bits = CHANNELS[colour] * depth

    def rows(w, h):
        r = (w * bits + 7) // 8
        return b"".join(bytes([y % 5]) + bytes((x * 37 + y * 11) & 0xFF for x in range(r)) for y in range(h))

    if interlace:
        passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
        raw = b"".join(rows((width - x0 + dx - 1) // dx, (height - y0 + dy - 1) // dy)
                       for x0, y0, dx, dy in passes
                       if width > x0 and height > y0)
    else:
        raw = rows(width, height)
    head = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    body = chunk(b"IHDR", head)
    if colour == 3:
        body += chunk(b"PLTE", bytes((i * 7) & 0xFF for i in range(3 << depth)))
    body += extra
    return b"\x89PNG\r\n\x1a\n" + body + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def pngs():
    out = {}
    for colour, depths in {0: (1, 2, 4, 8, 16), 2: (8, 16), 3: (1, 2, 4, 8), 4: (8, 16), 6: (8, 16)}.items():
        for depth in depths:
            for interlace in (0, 1):
                out["c%d-d%d-i%d.png" % (colour, depth, interlace)] = png(7, 5, colour, depth, interlace)
    out["trns-palette.png"] = png(4, 4, 3, 8, 0, chunk(b"tRNS", bytes([0, 128, 255])))
    out["trns-gray.png"] = png(4, 4, 0, 8, 0, chunk(b"tRNS", b"\0\x10"))
    out["trns-rgb.png"] = png(4, 4, 2, 8, 0, chunk(b"tRNS", b"\0\x10\0\x20\0\x30"))
    out["text-gamma.png"] = png(3, 3, 6, 8, 0, chunk(b"gAMA", struct.pack(">I", 45455)) + chunk(b"tEXt", b"k\0v") +
                                chunk(b"zTXt", b"k\0\0" + zlib.compress(b"v")) + chunk(b"pHYs", b"\0" * 9))
    out["one-pixel.png"] = png(1, 1, 6, 8)
    out["wide.png"] = png(300, 1, 2, 8)
    return out


def atf(picture):
    width, height = struct.unpack(">II", picture[16:24])
    return b"ATF\x01" + struct.pack(">HHI", width, height, len(picture)) + picture


def zip_archive(members, descriptor=False):
    local, central, offset = b"", b"", 0
    for name, data, method in members:
        name = name.encode()
        body = zlib.compress(data)[2:-4] if method == 8 else data
        crc = zlib.crc32(data) & 0xFFFFFFFF
        flags = 8 if descriptor else 0
        head = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, method, 0, 0, 0 if descriptor else crc,
                           0 if descriptor else len(body), 0 if descriptor else len(data), len(name), 0)
        entry = head + name + body
        if descriptor:
            entry += struct.pack("<IIII", 0x08074B50, crc, len(body), len(data))
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, flags, method, 0, 0, crc, len(body),
                               len(data), len(name), 0, 0, 0, 0, 0, offset) + name
        local += entry
        offset += len(entry)
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(members), len(members), len(central), offset, 0)
    return local + central + end


def zips():
    table = b'[{"id": 1, "name": "a"}, {"id": 2, "name": "b"}]'
    return {
        "stored.zip": zip_archive([("card.json", table, 0)]),
        "deflated.zip": zip_archive([("card.json", table, 8), ("skill.json", b"{}", 8)]),
        "described.zip": zip_archive([("card.json", table, 8)], descriptor=True),
        "folders.zip": zip_archive([("json/", b"", 0), ("json/card.json", table, 8)]),
        "empty.zip": zip_archive([]),
        "nested.zip": zip_archive([("inner.zip", zip_archive([("a.json", b"[]", 0)]), 0)]),
        "sound.zip": zip_archive([("click.mp3", mp3_frames(1, 3, 9, 0, 3), 0)]),
    }


def mp3_frames(version_bits, layer_bits, rate_index, sample_index, count, mode=0):
    # A frame header with a zero body: silence every decoder reads.
    header = 0xFFE00000 | (version_bits << 19) | (layer_bits << 17) | (1 << 16) | (rate_index << 12) | \
        (sample_index << 10) | (mode << 6)
    samples = {3: (48000, 44100, 32000)}.get(version_bits, (24000, 22050, 16000))
    if version_bits == 0:
        samples = (12000, 11025, 8000)
    kbps_l3 = {3: [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
               2: [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160]}
    kbps = (kbps_l3[3] if version_bits == 3 else kbps_l3[2])[rate_index]
    per = 144 if version_bits == 3 else 72
    length = per * kbps * 1000 // samples[sample_index]
    frame = struct.pack(">I", header) + b"\0" * (length - 4)
    return frame * count


def mp3s():
    id3 = b"ID3\x03\x00\x00\x00\x00\x00\x0a" + b"TIT2\x00\x00\x00\x00\x00\x00"
    return {
        "mpeg1-l3.mp3": mp3_frames(3, 1, 9, 0, 8),
        "mpeg1-l3-mono.mp3": mp3_frames(3, 1, 5, 1, 8, mode=3),
        "mpeg2-l3.mp3": mp3_frames(2, 1, 8, 1, 8),
        "mpeg25-l3.mp3": mp3_frames(0, 1, 8, 2, 8),
        "id3-mpeg1.mp3": id3 + mp3_frames(3, 1, 9, 1, 4),
        "tag-at-end.mp3": mp3_frames(3, 1, 9, 0, 4) + b"TAG" + b"\0" * 125,
    }


def atlases():
    subs = "".join('<SubTexture name="s%d" x="%d" y="0" width="8" height="8" frameX="-1" frameY="-2" '
                   'frameWidth="10" frameHeight="12"%s/>' % (i, i * 8, ' rotated="true"' if i % 2 else "")
                   for i in range(6))
    pivots = ('<SubTexture name="p" x="0" y="0" width="4" height="4" pivotX="2" pivotY="-3"/>'
              '<SubTexture name="q" x="4" y="0" width="4" height="4" pivotY="1e309"/>'
              '<SubTexture name="p" x="nan" y="-0" width="-4" height="0x10"/>')
    return {
        "atlas.xml": '<?xml version="1.0"?><TextureAtlas imagePath="a.png">%s</TextureAtlas>' % subs,
        "plain.xml": '<TextureAtlas imagePath="b.png"><SubTexture name="x" x="0" y="0" width="1" height="1"/>'
                     "</TextureAtlas>",
        # Pivots (one alone), a name given twice, numbers out of range; other roots and no parse at all.
        "pivots.xml": '<TextureAtlas imagePath="c.png">%s<other/></TextureAtlas>' % pivots,
        "other-root.xml": '<Atlas imagePath="d.png"><SubTexture name="x"/></Atlas>',
        "unclosed.xml": '<TextureAtlas imagePath="e.png"><SubTexture name="x"',
        # One region past the reader's bound (gpu::TextureAtlas::kMaxRegions, 16384).
        "past-bound.xml": "<TextureAtlas>%s</TextureAtlas>" % ("<SubTexture/>" * 16385),
    }


def xml_bounds():
    """Documents at the asset groups' XML bounds (AssetGroupManager: depth 64, 100,000 nodes, no document
    type): one inside each, one past each."""
    def nested(depth):
        return "<a>" * depth + "</a>" * depth
    return {
        "depth-inside.pex": nested(63),
        "depth-past.pex": nested(65),
        "nodes-inside.pex": "<r>%s</r>" % ("<a/>" * 99990),
        "nodes-past.pex": "<r>%s</r>" % ("<a/>" * 100001),
        "doctype.pex": '<?xml version="1.0"?><!DOCTYPE a [<!ENTITY e "x">]><a>&e;</a>',
        "pi-and-text.pex": '<?xml version="1.0"?><?pi x?><a>t<![CDATA[c]]><!--c--><b c="&lt;&#x41;"/></a>',
    }


def particles():
    values = ("speed speedVariance particleLifeSpan particleLifespanVariance angle angleVariance radialAcceleration "
              "tangentialAcceleration radialAccelVariance tangentialAccelVariance maxParticles startParticleSize "
              "startParticleSizeVariance finishParticleSize FinishParticleSizeVariance duration emitterType maxRadius "
              "maxRadiusVariance minRadius rotatePerSecond rotatePerSecondVariance blendFuncSource "
              "blendFuncDestination rotationStart rotationStartVariance rotationEnd rotationEndVariance").split()
    out = {}
    for kind in (0, 1):
        fields = "".join('<%s value="%s"/>' % (v, kind if v == "emitterType" else "1.5") for v in values)
        colours = "".join('<%s red="0.5" green="0.5" blue="0.5" alpha="1"/>' % c
                          for c in ("startColor", "startColorVariance", "finishColor", "finishColorVariance"))
        points = "".join('<%s x="1" y="2"/>' % p for p in ("sourcePosition", "sourcePositionVariance", "gravity"))
        out["emitter-%d.pex" % kind] = ('<?xml version="1.0"?><particleEmitterConfig><texture name="t.png"/>%s%s%s'
                                        "</particleEmitterConfig>" % (fields, colours, points))
    out["comments.pex"] = ('<?xml version="1.0"?><!-- c --><particleEmitterConfig><![CDATA[x]]>'
                           '<speed value="&#49;0"/></particleEmitterConfig>')
    return out


def http_replies():
    """Replies in the order fuzz_http_replies asks them (version check, update manifest, token, gate, the
    session's entry, the receipt post, the proxy): successes, refusals, a non-JSON body with its status."""
    import json
    version = {"data": {"RESOUNRCE_SERVER": "http://127.0.0.1:9/res/", "MD5_REMOTE": "v1",
                        "version": {"min-version": "1.0.0", "suggest-update": "1.0.0", "max-version": "9.9.9",
                                    "download-url": "http://127.0.0.1/d", "share-url": "http://127.0.0.1/s"}}}
    forced = {"data": {"directUser": {"direct": 1, "update-text": "new", "download-url": "http://127.0.0.1/x",
                                      "force": 1}}}
    lower = {"data": {"version": {"min-version": "99.0.0", "too-lower-text": "old"}}}
    token = {"uid": "1001", "token": "tok"}
    gate = {"host": "127.0.0.1", "port": 3010}
    entry = {"code": 200, "user": {"uid": 1001, "nickname": "n", "level": 3}}
    out = {
        "all-in-one.json": json.dumps({**version, **token, **gate, "id": 1}),
        "in-turn.json": json.dumps([version, {}, token, gate, entry, {"errcode": 0, "msg": "ok"}, {"id": 1}]),
        "forced.json": json.dumps([forced, {}, token, gate, entry, {"errcode": 11006}]),
        "lower.json": json.dumps(lower),
        "refusals.json": json.dumps([{"errcode": 500, "errmsg": "down"}, {"errcode": 202}, {"errcode": 11001},
                                     {"error_code": 21332, "error": "invalid_access_token"}]),
        "mistyped.json": json.dumps([{"data": 7}, "x", {"uid": None, "token": 3}, {"host": "", "port": -1}, [],
                                     {"errcode": "0"}]),
        "bad-gateway.txt": "502\n<html>Bad Gateway</html>",
    }
    return out


def card_library():
    """The card library's replies as the local server gives them: the owned cards of the sample player and
    of the awakening player (a card with an awakened form among them), the decks after. Without a card list
    the library fails on entry and none of its buttons (sell, capacity, workshop, awakening) is reached."""
    import json
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "testserver")
    sys.path.insert(0, here)
    from card_service import DEFAULT_CAP, sample_cards, sample_decks
    from upgrade_service import seed_awaken_players
    awaken = next(iter(seed_awaken_players().values()))["cards"]
    decks = {"alldecks": sample_decks("2001")}
    out = {}
    for name, cards in (("sample", sample_cards("2001")), ("awaken", awaken)):
        reply = {"cardcap": DEFAULT_CAP, "allcards": cards}
        out[name + ".json"] = json.dumps(reply, ensure_ascii=False)
        # In turn: the cards, the decks, then a success for each action's request.
        out[name + "-in-turn.json"] = json.dumps([reply, decks, {"errcode": 0, "cardcap": 250}, reply],
                                                 ensure_ascii=False)
    return out


# The reply targets whose screens stand only on the local server's own replies, and the failure sweep's
# screens (tests/sweep/sweep_table.py) whose routes they are asked, in the order the screens ask them:
# target folder -> (the seeded player's device, the sweep's screens).
SERVER_SCREENS = {
    "tower": ("tour", ["tower", "tower-reset", "tower-reset-confirm"]),
    "world_boss": ("tour", ["boss", "boss-cd", "boss-cd-confirm"]),
    "dig": ("tour", ["dig", "dig-done", "dig-free"]),
    "tasks": ("tour", ["tasks"]),
    "checkin": ("tour", ["checkin"]),
    "activity_tasks": ("tour", ["activity-tasks"]),
    "achievements": ("tour", ["achievements"]),
    "fragments": ("fragments", ["fragments"]),
    "arena": ("tour", ["hall-arena", "hall-arena-join", "hall-arena-season", "hall-arena-reward", "hall-arena-start",
                       "hall-arena-leave"]),
    # The arena's draft, its deck and its reward (fuzz_reply_arena_draw, _arena_deck, _arena_reward).
    "arena_draft": ("tour", ["arena-draw", "arena-draw-pick", "arena-deck", "arena-reward"]),
    "special_events": ("tour", ["events"]),
    # The friends, and the card of the first friend their list shows (its fight and delete buttons).
    "friends": ("tour", ["user-info", "friends"]),
    # The screens of ReplyScreens.h whose actions reach their requests only over the server's own lists
    # (a letter to open, a hero with experience, a second deck, the ladder's score boxes).
    "mail": ("tour", ["mail"]),
    "profile": ("tour", ["profile"]),
    "hero": ("hero-fresh", ["hero"]),
    "decks": ("tour", ["decks"]),
    "deck_edit": ("tour", ["deck-edit"]),
    "decompose": ("tour", ["decompose"]),
    "vip": ("tour", ["vip"]),
    "energy": ("tour", ["energy"]),
    "hall_free": ("tour", ["hall-free"]),
    "hall_ladder": ("tour", ["hall-ladder"]),
    # The map, its progress again with the tenth stage of chapter 3 not yet visited (its drama, then the
    # first-visit notice), the first visit, the prologue.
    "world_map": ("tour", ["worldmap", "@worldmap-first", "main.storyHandler.getProgress", "worldmap-first",
                           "worldmap-prelude"]),
    "tower_award": ("tour", ["tower-award"]),
    "share": ("tour", ["share"]),
    "menu": ("tour", ["menu"]),
    # The notice board of a reader with notices not yet read (a tap on one tells the server).
    "board": ("board-reader", ["board"]),
    # Routes without a screen of the sweep's are named as they stand. The start-up road's: the push
    # client's id, the device record, the rating offer, then the role state's check.
    "startup": ("tour", ["main.deviceHandler.mapGetui", "main.deviceHandler.updateDeviceInfo",
                         "main.breakFruitHandler.isEatable", "main.roleInitHandler.getInitState"]),
    # The battle recovery's checks, over a tower award made pending (a control call) to draw.
    "battle_recovery": ("tour", [("/__award", {"uid": "UID"}), "battle.battleHandler.getDuel",
                                 "main.towerHandler.hasAward", "main.towerHandler.getAwardGetted"]),
    # The game initialisation's upload of the card-use counts; the starter hero choice.
    "game_init": ("tour", ["main.userAccountHandler.getMyAccountAndEx", "main.guideHandler.getGuideInfo",
                           "main.cardHandler.updateCardStatsticInfo"]),
    "choose_hero": ("tour", ["main.guideHandler.getHeroList", "main.guideHandler.chooseHero"]),
}
# The routes a target's actions reach beyond its screens' rows (asked on another screen of the sweep's),
# asked after them: the mail writer's friend picker, the decks start-up reads for the deck overview.
MORE_ROUTES = {
    "mail": ["main.friendHandler.getFriends2"],
    "decks": ["main.deckHandler.getAllDecks"],
}
# The fuzz engine's own player (the uid of "CDataUserInfo" in fuzz/ReplyFuzz.h): the profile shows the
# account its reply holds under that uid, so the profile's seeds hold the seeded player's under it.
ENGINE_UID = "1001"
OWN_ACCOUNT = ("profile",)
# The targets whose first action is picked by the input's length (fuzz/ReplyFuzz.h) and whose actions
# leave boxes or panels over the screen that the next action cannot pass (a letter open over the mail
# list, a refused photo over the hero): their merged replies are given at eight lengths, so that each
# of up to eight actions comes first in one of them.
MERGED_AT_EIGHT_LENGTHS = ("mail", "board", "vip", "decks", "deck_edit", "profile", "hero")
# What the client's request of a route names besides the player (the tower, the digger, the friend asked).
REQUEST_BODIES = {
    "main.towerHandler.getTowerProgress": {"towerId": 1},
    "main.towerHandler.checkReset2": {"towerId": 1},
    "main.towerHandler.towerResetCost": {"towerId": 1},
    "main.towerHandler.resetOneTowerByDaimand": {"towerId": 1},
    "main.towerHandler.challengeLevel": {"towerId": 1, "levelId": 6},
    "main.digHandler.doDig": {"digid": "3_2"},
    "main.digHandler.speedup": {"digid": "3_1"},
    "main.digHandler.acceptDig": {"digid": "3_1"},
    "main.userAchievementHandler.getAchReward": {"aid": 3},
    "main.friendHandler.getStrongerListByKeyWord": {"keyword": "星河"},
    "main.friendHandler.requestBeFriend": {"fuid": "2602"},
    "main.friendHandler.agreeAddFriend": {"fuid": "2602"},
    "main.friendHandler.refuseAddFriend": {"fuid": "2602"},
    "main.friendHandler.deleteFriend": {"fuid": "2602"},
    "main.friendHandler.requestFight": {"fuid": "2602"},
    "main.friendHandler.cancelaRequestFight": {"fuid": "2602"},
    "main.friendHandler.agreeReuqestFight": {"fuid": "2602"},
    "main.friendHandler.refuseaRequestFight": {"fuid": "2602"},
    "main.hongbaoHandler.sendHongbao": {"reciver_uid": "2602"},
    "main.arenaHandler.draw": {"cardid": 10031},
    "main.heroCardHandler.updateHeroCardGroupId": {"groupid": 0},
    "main.heroCardHandler.updateHeroCardSkillData": {"skillId": 0},
    "main.heroCardHandler.upgradeHeroCardSkillTree": {"skillId": 11},
    "main.heroCardHandler.updateHeroCardPhoto": {"photo": 2},
    "main.userAccountHandler.updateUserTitle": {"titleid": 0},
    "main.userAccountHandler.updateUserHeadPic": {"headpic": "card_head_1002.png"},
    "main.userAccountHandler.updateUserNickname": {"nickname": "新名"},
    "main.userAccountHandler.updateAccountEx": {"signature": "好好学习"},
    "main.deckHandler.setDefaultDeck": {"defaultDeckid": 2},
    "main.deckHandler.setDeck": {"deckid": 1, "deckcontent": [100, 101, 102, 103, 104, 105, 106, 107]},
    "main.mediaHandler.updateUserSysAnnounceInfo": {"id": 3},
    "main.mailHandler.writeMail": {"recieveerId": "2602", "content": "明天见"},
    "main.mailHandler.feedback": {"content": "卡住了"},
    "main.ladderHandler.acceptUserScoreReward": {"rewardid": 1},
    "main.guideHandler.chooseHero": {"cardid": 10011},
    "main.cardHandler.updateCardStatsticInfo": {"cardorderids": ["20011", "20031"], "usedtimes": [3, 1]},
}
# The order a target's module asks its routes in where the sweep's screens list them in another, and a
# reader refuses a reply of another route's shape (the ladder lobby's top players are a list, its record
# an object): target -> (the entry's routes, the routes of each of the target's actions, in the order of
# its actions). Its seeds answer the entry, then the actions from each first one in turn, one seed for
# each first action (its length picks it, ReplyFuzz.h).
IN_ORDER = {
    "hall_ladder": (["main.ladderHandler.getTopPlayers", "main.ladderHandler.getMyScore",
                     "main.ladderHandler.getDenyGroup", "main.ladderHandler.getUserScoreReward"],
                    [["main.ladderHandler.acceptUserScoreReward"], ["main.ladderHandler.getSeasonRewards"],
                     ["hall.hallHandler.joinLadderBattle", "hall.hallHandler.leaveLadderBattle"]]),
}
# The targets whose server seeds (those whose names start so) are also given at each length modulo their
# number of actions, so that each action is the first one tapped over each seed (ReplyFuzz.h picks it by
# the input's length): an action that enters a battle, closes a dialog or deletes the friend whose card
# the next one opens leaves the ones after it nothing to tap.
ROTATED = {"world_map": (3, ""), "friends": (9, "merged-push")}
# A target's own bodies of a route, over REQUEST_BODIES (and over the player's uid): the friends' card
# of the first friend of their list, the bot, whose challenge the friends' seeds carry.
TARGET_BODIES = {
    "friends": {"main.userAccountHandler.getUserInfo": {"uid": "2602"},
                "main.friendHandler.checkIsFriend": {"fuid": "2602"}},
}
# The pushes a target's seeds carry, each made by a control call of the local server (path, body with
# "UID" for the player's uid) and read off the session: the bot's challenge of the player.
TARGET_PUSHES = {
    "friends": [("/__friends", {"action": "challenge", "uid": "UID", "peer": "2602"}, "requestFright")],
}


def screen_states():
    """Replies that put a screen where the local server's seeded world does not: the world boss cooling
    down (its reset button shown; the reset's price and the reset), the home's globe turned to the boss
    (alive or not, its drama played or not) and the header's head picture (none, a name that is no
    content key, a valid one, of either gender), the arena lobby open to a join (state 0 and 1: its mode
    chooser and the purchases), a draft offer to pick from, the arena deck's run to edit or redraw, and
    the special events' screen (a first fight, a help fight, a cool-down to reset, a drama to play).
    Also the VIP screen with every card claim offered, a hero with skills and its race open and the boss's
    drama not yet played.
    Each is given at both parities of its length, which picks a target's first action."""
    import json
    cooling = [90000, [{"uid": 2845, "nickname": "co-op-friend", "headpic": "card_head_1001.png", "score": 5000}],
               [0, "2026-04-11T11:00:00.000Z", "2026-04-11T10:00:00.000Z"], 10800, 20]
    boss_rest = {"cost": 20, "rank": {"rank": [{"uid": 2845, "nickname": "f", "score": 5000}], "bossHP": 8000},
                 "score": 120}
    arena = {"info": {"state": 0, "pt": 1, "px": 5, "win": 0, "lose": 0, "type": 0,
                      "drawlist": "[10031, 10032, 10011, 10012, 10013]"},
             "p1": 500, "p2": 20, "myScore": {"score": 80, "monthwin": 3, "hiscore": []}, "status": 200}
    offer = {"cardlist": [10031, 10041, 10071], "progress": 2, "drawList": [10051, 10052]}
    run = {"score": 80, "monthWin": 7, "win": 0, "lose": 0, "type": 0, "reset": 100, "status": 200}
    deck = dict(run, cardlist="[10011, 10031, 10041, 10051, 10061, 10071, 10081, 10091]")
    # The special events' screen: an event list of the player's own event (uid 1001, the fuzz engine's
    # player) and a friend's, the fight information of a first fight (none fought yet: the fight), of a
    # help fight (fighters listed: the card chooser, then the help fight), a cool-down running (its
    # reset), and an event whose drama was not played (the drama, then its "played" report).
    def events(drama_played=1, cooling_until="2026-04-11T09:00:00.000Z"):
        record = {"event_order_id": 101, "event_id": 9001, "uid": 1001, "boss_level": 3, "boss_hp": 100,
                  "boss_left_hp": 100, "event_expired": "2026-04-12T10:00:00.000Z", "buffTxt": "+10%",
                  "drama_played": drama_played}
        friend = dict(record, event_order_id=102, event_id=9002, uid=2842, boss_left_hp=8)
        return {"errcode": 0, "eventList": [record, friend], "cdcost": 20, "serverTime": "2026-04-11T10:00:00.000Z",
                "nextCoolDownTime": cooling_until, "uncompleteNum": 2,
                "usersInfo": {"1001": {"uid": 1001, "nickname": "Ayla", "headpic": "card_head_9001_1.png"},
                              "2842": {"uid": 2842, "nickname": "f", "headpic": "card_head_9001_1.png"}}}
    first = {"errcode": 0, "users": [], "leftHp": 100, "memInfo": {}}
    helped = {"errcode": 0, "users": [2842], "leftHp": 60,
              "memInfo": {"2842": {"nickname": "f", "cardid": 10011, "damage": 40}}}
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "testserver"))
    from card_service import sample_cards
    cards = {"allcards": sample_cards("1001")}
    sets = {
        "special_events": {
            "fight": [events(), first, {"errcode": 0}],
            # The pushes' list requests come between: the last reply answers them and the chooser's card
            # list alike (no errcode: a card list with one is refused).
            "help-fight": [events(), helped, dict({k: v for k, v in events().items() if k != "errcode"}, **cards)],
            "cooling": [events(cooling_until="2026-04-11T11:00:00.000Z"), first, {"errcode": 0}],
            "drama": [events(drama_played=0), first, {"errcode": 0}],
        },
        "world_boss": {"cooling": [cooling, boss_rest]},
        "home": {
            "boss-alive": {"isBossAlive": True, "result": {"played": False}, "errcode": 0},
            "boss-played": {"isBossAlive": True, "result": {"played": True}},
            "boss-gone": {"isBossAlive": False, "msg": "the boss rests"},
            "head-none": [{"accountInfo": {"headpic": "", "gender": 1}, "pic": ""}, {"accountInfo": {"gender": 0}}],
            "head-bad": [{"accountInfo": {"headpic": "../../etc/passwd", "gender": "x"}, "pic": "../x.png"},
                         {"pic": 7}],
            "head-good": [{"accountInfo": {"headpic": "card_head_1001.png", "gender": 0},
                           "pic": "card_head_1002.png"}],
            # The boss alive and its drama not played (an errcode, even 0, is a refusal to the drama's
            # check): the drama, then its "played" report; the first energy purchase's flag too.
            "boss-drama": {"isBossAlive": True, "result": {"played": False}, "buyed": False},
        },
        # A hero with its first skills and the race node (the tree's last) open, every change answered
        # "ok": the skill and race choosers, as the seeded hero has none open.
        "hero": {"skills-open": {"heroCard": {"uid": 1001, "level": 3, "cardmaxlevel": 5, "leadership": 1,
                                              "maxleadership": 9, "power": 1, "maxpower": 9, "photo": 1, "rarity": 3,
                                              "groupid": 0, "elementalid": 6, "skilltype": 0,
                                              "skillTree": [1, 1] + [0] * 13 + [1]},
                                 "costExp": {"attrcostexp": 0, "skillcostexp": 0}, "achData": {"a3": {"aid": 3}},
                                 "status": "ok"}},
        # VIP with every card class's gift at some level and nothing claimed today: each claim row's button.
        "vip": {"every-claim": {"status": 200, "lefttime": 5 * 86400000,
                                "vipcardlist": {"card_b_vip1": [10061], "card_a_vip2": [10031], "card_s_vip3": [10101]},
                                "diamond": False, "energy": False, "hamburg": False,
                                "bcardId": 0, "acardId": 0, "scardId": 0, "cardlist": [10061]}},
        # The role creation of an account without a role (its name offered, then sent), and one with a
        # role, which goes on to the game's initialisation.
        "role_init": {"new-role": [{"status": 200, "inited": False}, {"status": 200, "name": "星河"}, {"status": 200}],
                      "has-role": {"status": 200, "inited": True}},
        "game_init": {"answered": {"status": 200, "errcode": 0, "guide": {"guide0": 1}, "tips": {}}},
        "arena": {"state0": arena, "state1": dict(arena, info=dict(arena["info"], state=1))},
        "arena_draw": {"offer": [offer, {"status": 200, "cardlist": [10051, 10052, 10053], "progress": 3}],
                       "offer-merged": dict(offer, status=200),
                       "last-pick": [dict(offer, progress=11), {"status": 200}]},
        "arena_deck": {"run": [run, {"status": 200}]},
        # The bindings, their authorisations completed by the fuzz web view: the rows unbound, then each
        # binding answered bound to this player, or to another one.
        "menu": {"bind-self": {"weiboStatus": 10, "qqStatus": 20, "state": 120, "nickname": "企鹅"},
                 "bind-weibo-self": {"weiboStatus": 10, "qqStatus": 20, "state": 100, "nickname": "微博"},
                 "bind-other": [{"weiboStatus": 10, "qqStatus": 20}, {"state": 220}, {"state": 200}]},
        # The share's token valid, or expired: renewed through the authorisation (or refused); then the post
        # (the proxy answers with the last element) and the share's reward.
        "share": {"token-ok": [{"state": "user token ok", "accessToken": "fuzz-token"},
                               {"id": 1, "status": 0, "ticket": 5}],
                  "token-expired": [{"state": "user token expired"}, {"accessToken": "fuzz-token"},
                                    {"id": 1, "status": 0, "ticket": 5}],
                  "renewal-refused": [{"state": "user token expired"}, {"errcode": 3, "errmsg": "x"}]},
        "arena_card_group": {"deck": [deck, {"status": 200}], "deck-elite": [dict(deck, type=1), {"errcode": 2002}]},
    }
    return {target: {"%s%s.json" % (name, suffix): json.dumps(reply) + pad
                     for name, reply in files.items() for suffix, pad in (("", ""), ("-b", " "))}
            for target, files in sets.items()}


def engine_own(reply, uid):
    """The reply with the seeded player's account (accountInfo under uid) under the engine's uid."""
    accounts = reply.get("accountInfo") if isinstance(reply, dict) else None
    if not isinstance(accounts, dict) or str(uid) not in accounts:
        return reply
    accounts = {(ENGINE_UID if key == str(uid) else key): value for key, value in accounts.items()}
    return dict(reply, accountInfo=accounts)


def in_order(target, by_route):
    """The seeds of IN_ORDER's target from its replies by route: "order-K.json" answers the entry, then
    the actions from action K on, its length padded to K modulo the number of actions."""
    import json
    entry, actions = IN_ORDER[target]
    out = {}
    for first in range(len(actions)):
        routes = entry + [r for k in range(len(actions)) for r in actions[(first + k) % len(actions)]]
        text = json.dumps([by_route[r] for r in routes if r in by_route], ensure_ascii=False)
        text += " " * ((first - len(text.encode())) % len(actions))
        out["order-%d.json" % first] = text
    return out


def server_replies():
    """The local server's replies to the routes of the screens of SERVER_SCREENS, asked by a process of the
    server (a world of its own, in a temporary folder) the way the client asks them: a device login, the
    connector entry, the state the sweep's screens set up, then each route. Per target: every reply in
    the screens' order ("in-turn.json", request k answered by element k), each reply alone, and all the
    replies' members in one object ("merged.json", answering every request)."""
    import json
    import subprocess
    import tempfile
    import urllib.parse
    import urllib.request
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    for folder in ("testserver", os.path.join("tests", "session"), os.path.join("tests", "sweep")):
        sys.path.insert(0, os.path.join(top, folder))
    import session_codec  # noqa: F401  (the session's codec, which test_route_coverage speaks)
    import sweep
    import sweep_table
    from test_route_coverage import Session

    out = {}
    with tempfile.TemporaryDirectory() as state:
        server = subprocess.Popen([sys.executable, os.path.join(top, "testserver", "kestrove_server.py"),
                                   "--no-https", "--state", os.path.join(state, "world.db")],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True)
        try:
            ports = json.loads(server.stdout.readline())
            for target, (device, screens) in SERVER_SCREENS.items():
                body = urllib.parse.urlencode({"macaddr": device, "ifa": "", "version": "1.0.0"}).encode()
                with urllib.request.urlopen("http://127.0.0.1:%d/auth/getTokenByMobile" % ports["http"], body,
                                            timeout=20) as r:
                    login = json.loads(r.read())
                session = Session(ports["session"])
                try:
                    uid = session.request("connector.entryHandler.enter", {"token": login["token"]})["uid"]
                    replies = []
                    for screen in screens:
                        # A pair is a control call of the server, a name with a dot a route asked as it
                        # stands, "@" and a sweep screen that screen's state set up, another name a sweep
                        # screen (its state set up, its routes asked).
                        if isinstance(screen, tuple):
                            for path, call in sweep.filled([screen], uid):
                                sweep.http(ports["http"], path, call)
                            continue
                        if "." in screen:
                            routes = [screen]
                        else:
                            for path, call in sweep.setup_calls(screen.lstrip("@") + "+actions", uid):
                                sweep.http(ports["http"], path, call)
                            routes = [] if screen.startswith("@") else sweep_table.screen_routes(screen)
                        for route in routes:
                            ask = {"uid": uid}
                            ask.update(REQUEST_BODIES.get(route, {}))
                            ask.update(TARGET_BODIES.get(target, {}).get(route, {}))
                            replies.append((route, session.request(route, ask)))
                    for route in MORE_ROUTES.get(target, []):
                        replies.append((route, session.request(route, dict(REQUEST_BODIES.get(route, {}), uid=uid))))
                    if target in OWN_ACCOUNT:
                        replies = [(route, engine_own(reply, uid)) for route, reply in replies]
                    pushes = []
                    for path, call, route in TARGET_PUSHES.get(target, []):
                        for path, call in sweep.filled([(path, call)], uid):
                            sweep.http(ports["http"], path, call)
                        pushed = session.wait_push(route)
                        if pushed is not None:
                            pushes.append((route, pushed))
                finally:
                    session.close()
                files = {"in-turn.json": [reply for _, reply in replies]}
                merged = {}
                for n, (route, reply) in enumerate(replies):
                    files["%02d-%s.json" % (n, route.split(".", 1)[1])] = reply
                    if isinstance(reply, dict):
                        merged.update({k: v for k, v in reply.items() if k not in merged})
                files["merged.json"] = merged
                for route, body in pushes:
                    # The push alone, and over the merged replies (a screen's entry and the push in one input).
                    files["push-%s.json" % route] = body
                    if isinstance(body, dict):
                        files["merged-push-%s.json" % route] = dict(merged, **body)
                out[target] = {name: json.dumps(reply, ensure_ascii=False) for name, reply in files.items()}
                if target in MERGED_AT_EIGHT_LENGTHS:
                    for pad in range(1, 8):
                        out[target]["merged-%d.json" % pad] = out[target]["merged.json"] + " " * pad
                if target in IN_ORDER:
                    out[target].update(in_order(target, dict(replies)))
                n, prefix = ROTATED.get(target, (0, ""))
                for name, text in list(out[target].items()) if n else []:
                    if not name.startswith(prefix):
                        continue
                    for first in range(1, n):
                        pad = (first - len(text.encode())) % n
                        out[target]["%s-first%d.json" % (name[:-5], first)] = text + " " * pad
                    out[target][name] = text + " " * (-len(text.encode()) % n)
        finally:
            server.stdin.close()
            server.wait(timeout=20)
            server.stdout.close()
    return out


# The single duel's request, answered as the local server answers it: the battle's first step on the road
# that makes the duel on the server.
SINGLE_DUEL = {"route": "main.battleHandler.createSingleDuel", "reply": {}}
# The tower's challenge enters the battle with its type: the skip button shows in place of the escape.
TOWER_BATTLE = {"battleType": 5}


def battle_steps(log):
    """The steps of a battle log file's content (at the top or under "session"), or None."""
    if not isinstance(log, dict):
        return None
    steps = log.get("steps")
    if steps is None and isinstance(log.get("session"), dict):
        steps = log["session"].get("steps")
    return steps if isinstance(steps, list) and steps else None


def typed(value, battle_type):
    """A copy of a battle log's value with every duel record's "battleType" set to battle_type."""
    if isinstance(value, dict):
        return {k: battle_type if k == "battleType" else typed(v, battle_type) for k, v in value.items()}
    if isinstance(value, list):
        return [typed(v, battle_type) for v in value]
    return value


def battle_roads(name, steps):
    """A battle log played on each road into a battle: the single duel (its request answered first), the
    tower's challenge (its duel a tower's, whose skip button shows in place of the escape), and the
    single duel entrusted once its first round has started."""
    def starts_round(step):
        pushes = step.get("push") if isinstance(step, dict) else None
        pushes = pushes if isinstance(pushes, list) else [pushes]
        return any(isinstance(p, dict) and isinstance(p.get("body"), dict) and
                   p["body"].get("subroute") == "onRoundStart" for p in pushes)
    first = next((i for i, step in enumerate(steps) if starts_round(step)), None)
    single = [dict(SINGLE_DUEL)] + steps
    out = {name + ".json": {"steps": single}, name + "-tower.json": {"battle": TOWER_BATTLE,
                                                             "steps": typed(steps, TOWER_BATTLE["battleType"])}}
    if first is not None:
        entrusted = single[:first + 2] + [{"tap": ["entrustButton", "confirmBtn"]}] + single[first + 2:]
        out[name + "-entrust.json"] = {"steps": entrusted}
    return out


def battle_logs():
    """The local server's battle logs (testserver/scenarios/battles/) on each road into a battle."""
    import glob
    import json
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    out = {}
    for path in sorted(glob.glob(os.path.join(top, "testserver", "scenarios", "battles", "*.json"))):
        with open(path, encoding="utf-8") as f:
            steps = battle_steps(json.load(f))
        if steps:
            out.update(battle_roads(os.path.basename(path)[:-5], steps))
    return out


# The battles played on the local server and recorded by it: the player's way through each, as
# (name, what the player does once a round with that number has started: "choose", "escape", "skip",
# "reload").
PLAYED_BATTLES = [
    ("played", {}),
    ("escaped", {1: "escape"}),
    ("skipped", {1: "skip"}),
    ("reloaded", {2: "reload"}),
]


def recorded_battles():
    """Computed duels of the failure sweep's player, each played on a local server of its own (a world in
    a temporary folder, seeded duels) the way the client plays one: the single duel made, the duel asked
    for, ready, then at every round's start ready for the round and a card chosen (card r - 1 with two
    soldiers in round r), the escape, the skip or a reload in the rounds PLAYED_BATTLES names, until the
    duel's end. The server's recording (--record) of each is its battle log, put on each road."""
    import json
    import subprocess
    import tempfile
    import time
    import urllib.parse
    import urllib.request
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    for folder in ("testserver", os.path.join("tests", "session")):
        sys.path.insert(0, os.path.join(top, folder))
    from test_route_coverage import Session

    out = {}
    for name, moves in PLAYED_BATTLES:
        with tempfile.TemporaryDirectory() as state:
            record = os.path.join(state, "battle.json")
            server = subprocess.Popen([sys.executable, os.path.join(top, "testserver", "kestrove_server.py"),
                                       "--no-https", "--state", os.path.join(state, "world.db"), "--battle-seed",
                                       "1", "--record", record],
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                      text=True)
            try:
                ports = json.loads(server.stdout.readline())
                body = urllib.parse.urlencode({"macaddr": "tour", "ifa": "", "version": "1.0.0"}).encode()
                with urllib.request.urlopen("http://127.0.0.1:%d/auth/getTokenByMobile" % ports["http"], body,
                                            timeout=20) as r:
                    login = json.loads(r.read())
                session = Session(ports["session"])
                try:
                    session.request("connector.entryHandler.enter", {"token": login["token"]})
                    session.request("main.battleHandler.createSingleDuel", {})
                    session.request("battle.battleHandler.getDuel", {})
                    session.request("battle.battleHandler.readyDuel", {})
                    for _ in range(64):
                        command = session.wait_push("battle.onBattleCommand")
                        if not isinstance(command, dict) or command.get("subroute") == "onDuelEnd":
                            break
                        if command.get("subroute") != "onRoundStart":
                            continue
                        number = (command.get("round") or {}).get("roundNum", 1)
                        move = moves.get(number, "choose")
                        session.request("battle.battleHandler.readyRound", {})
                        if move == "escape":
                            session.request("battle.battleHandler.escapeDuel", {})
                            continue
                        if move == "skip":
                            session.request("battle.battleHandler.autoBattle", {})
                        if move == "reload":
                            session.request("battle.battleHandler.reloadDuel", {})
                        session.request("battle.battleHandler.chooseCardFight",
                                        {"cardIndex": max(0, number - 1), "soldierNum": 2})
                    # The server writes a push to its recording once it has sent it: the end is in the
                    # file a moment after the client has read it.
                    for _ in range(200):
                        with open(record, encoding="utf-8") as f:
                            if '"onDuelEnd"' in f.read():
                                break
                        time.sleep(0.05)
                finally:
                    session.close()
            finally:
                server.stdin.close()
                server.wait(timeout=20)
                server.stdout.close()
            with open(record, encoding="utf-8") as f:
                steps = battle_steps(json.load(f))
            # The client asks for a reload once its session has come back after a drop.
            for i, step in enumerate(steps or []):
                if step.get("route") == "battle.battleHandler.reloadDuel":
                    steps.insert(i, {"close": True})
                    break
        if steps:
            out.update(battle_roads(name, steps))
    return out


def main(out):
    import json
    pictures = pngs()
    sets = {
        "png": pictures,
        "picture": pictures,
        "atf": {name[:-4] + ".atf": atf(data) for name, data in pictures.items()},
        "zip": zips(),
        "mp3": mp3s(),
        "texture_atlas": atlases(),
        "particle_xml": {**particles(), **atlases(), **xml_bounds()},
        "pex_emitter": particles(),
        "http_replies": http_replies(),
        "card_library": card_library(),
    }
    sets.update(server_replies())
    sets["battle"] = {name: json.dumps(log, ensure_ascii=False)
                      for name, log in {**battle_logs(), **recorded_battles()}.items()}
    for target, files in screen_states().items():
        sets.setdefault(target, {}).update(files)
    for target, files in sets.items():
        folder = os.path.join(out, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data if isinstance(data, bytes) else data.encode())
    print("seeds in %s: %s" % (out, ", ".join("%s %d" % (t, len(f)) for t, f in sets.items())))


def parse_args(argv):
    parser = argparse.ArgumentParser(
        description="Writes structured seeds for the fuzz targets, a folder per target under OUT.")
    parser.add_argument("out", metavar="OUT", help="the folder to write the seed folders into")
    return parser.parse_args(argv)


if __name__ == "__main__":
    main(parse_args(sys.argv[1:]).out)
