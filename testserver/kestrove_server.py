#!/usr/bin/env python3
"""Kestrove's local test server (Python 3, standard library only, loopback only).

Usage: kestrove_server.py [--port N] [--https-port N] [--session-port N] [--no-https] [--scenario FILE] [--version-scenario NAME] [--state FILE] [--lockstep] [--duel] [--battle-seed N] [--record FILE] [--token-days N] [--new-world] [--forever] [--verbose]

It listens on 127.0.0.1 only: plain HTTP on --port and HTTPS on --https-port (0, the default, lets the
system pick a free port; the HTTPS side uses the test certificate in certs/, which the client trusts
through its setting "http.caFile"), and the session protocol on --session-port (session_service.py).
Once listening it prints one JSON line on standard output:
    {"http": <port>, "https": <port or 0>, "session": <port>}
It stops by itself when its standard input closes or its parent process goes away (so a test that
started it cannot leave it behind); --forever keeps it running until it is killed.

A scenario file is a JSON object {"replies": [reply, ...], "session": {"handshake": {...}, "scripts":
[...], "steps": [...]}, "cards": {...}} with the reply objects of http_service.py, the session settings
of session_service.py and a card control body of card_service.py, loaded at start; a battle log
(battle_log.py, {"steps": [...]}) is a scenario file too. --lockstep runs the session side's timers on a
clock that only the test moves (POST /__session/clock); --record FILE writes the run's battle as a battle
log to FILE; --battle-seed N fixes the seeds of the computed duels (battle_service.py). --state FILE keeps
the players (player_store.py) in FILE across runs; without it they live in memory, starting from the
seeded ones; a missing FILE is made with them, an empty one only with --new-world, and a file that
cannot serve (not a player store, damaged, read-only, held by another server: one server per world) is
refused with one line on standard error and exit status 1, the file untouched. --token-days N: how long a
login token is accepted (30 days by default).
"""

import argparse
import json
import os
import ssl
import sys
import threading
import time
from http.server import ThreadingHTTPServer

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))


def _keep_compiled_modules():
    """Keeps the compiled form of the server's modules between starts, in a folder of this user's outside
    the source tree (unless the caller named one), so that a start does not compile them all again even
    where the environment turns writing it off: most of a start's time was that compiling."""
    if sys.pycache_prefix is None:
        folder = os.path.join(os.environ.get("TMPDIR") or "/tmp", "kestrove-pycache-%d" % os.getuid())
        try:
            os.makedirs(folder, mode=0o700, exist_ok=True)
            info = os.stat(folder)
            if info.st_uid != os.getuid() or info.st_mode & 0o022 or not os.access(folder, os.W_OK):
                return  # not ours alone to trust: compile as before
        except OSError:
            return
        sys.pycache_prefix = folder
    sys.dont_write_bytecode = False


_keep_compiled_modules()

from battle_log import Recorder  # noqa: E402
from battle_service import BattleService  # noqa: E402
from card_service import CardService  # noqa: E402
from guide_service import GuideService  # noqa: E402
from shop_service import DEFAULT_STORE_KEY, ShopService  # noqa: E402
from vip_service import VipService  # noqa: E402
from shop_packages_service import ShopPackagesService  # noqa: E402
from shop_offers_service import ShopOffersService  # noqa: E402
from home_service import HomeService  # noqa: E402
from chat_service import ChatService  # noqa: E402
from handbook_service import HandbookService  # noqa: E402
from story_service import StoryService  # noqa: E402
from tower_service import TowerService  # noqa: E402
from boss_service import BossService  # noqa: E402
from dig_service import DigService  # noqa: E402
from special_event_service import SpecialEventService  # noqa: E402
from task_service import TaskService  # noqa: E402
from upgrade_service import UpgradeService  # noqa: E402
from workshop_service import WorkshopService  # noqa: E402
from hall_service import HallService  # noqa: E402
from arena_service import ArenaService  # noqa: E402
from hero_service import HeroService  # noqa: E402
from friend_service import FriendService  # noqa: E402
from mail_service import MailService  # noqa: E402
from profile_service import ProfileService  # noqa: E402
from checkin_service import CheckinService  # noqa: E402
from board_service import BoardService  # noqa: E402
from achievement_service import AchievementService  # noqa: E402
from oauth_service import OAuthPages  # noqa: E402
from weibo_proxy import WeiboProxy  # noqa: E402
from share_service import ShareService  # noqa: E402
from http_service import HttpState, make_handler  # noqa: E402
from player_store import TOKEN_DAYS, PlayerStore, StoreError  # noqa: E402
from session_service import ROAD_REPLIES, SessionClock, SessionState, make_session_server  # noqa: E402
from world_service import WorldService  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def _watch_stdin():
    try:
        while sys.stdin.buffer.read(4096):
            pass
    except (OSError, ValueError):
        pass
    os._exit(0)


def _watch_parent(parent):
    while True:
        time.sleep(0.5)
        if os.getppid() != parent:
            os._exit(0)


def main():
    parser = argparse.ArgumentParser(description="Kestrove local test server")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--https-port", type=int, default=0)
    parser.add_argument("--session-port", type=int, default=0)
    parser.add_argument("--no-https", action="store_true")
    parser.add_argument("--scenario")
    parser.add_argument("--version-scenario", default="", help="force, offer, direct or no-version")
    parser.add_argument("--state")
    parser.add_argument("--export", help="also write the players as JSON to this file after every change")
    parser.add_argument("--new-world", action="store_true",
                        help="an empty --state file is taken as a new world (else it is refused)")
    parser.add_argument("--token-days", type=float, default=TOKEN_DAYS,
                        help="how many days a login token is accepted (%(default)s)")
    parser.add_argument("--lockstep", action="store_true")
    parser.add_argument("--duel", action="store_true", help="getDuel makes the built-in duel")
    parser.add_argument("--battle-seed", type=int, help="the seed of the computed duels' seeds (logged per duel)")
    parser.add_argument("--record")
    parser.add_argument("--forever", action="store_true")
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--store-key", default=DEFAULT_STORE_KEY, help="the key store receipts are signed with")
    args = parser.parse_args()

    state = HttpState()
    state.set_version_scenario(args.version_scenario)
    session_state = SessionState(SessionClock(lockstep=args.lockstep))
    try:
        state.store = session_state.store = PlayerStore(args.state, export=args.export, token_days=args.token_days,
                                                        new_world=args.new_world, exclusive=True)
    except StoreError as e:
        print("kestrove_server: %s" % e, file=sys.stderr, flush=True)
        sys.exit(1)
    if args.record:
        session_state.recorder = Recorder(args.record, session_state.clock)
    cards = CardService(players=state.store, session_state=session_state)
    home_options = {}
    if args.scenario:
        with open(args.scenario, encoding="utf-8") as f:
            scenario = json.load(f)
        if "cards" in scenario:
            status, answer = cards.apply(scenario["cards"])
            if status != 200:
                raise ValueError("scenario cards: %s" % answer)
        state.add_scripts(scenario.get("replies", []))
        home_options = scenario.get("home") or {}
        state.store.new_player = dict(scenario.get("newPlayer") or {})
        session = scenario.get("session") or {}
        if "handshake" in session:
            session_state.set_handshake(session["handshake"])
        session_state.add_scripts(session.get("scripts", []))
        steps = session.get("steps", scenario.get("steps"))
        if steps is not None:
            session_state.play_log({"steps": steps})

    guides = GuideService(players=state.store)
    shop = ShopService(players=state.store, session_state=session_state, clock=session_state.clock.now_ms,
                       store_key=args.store_key)
    session_state.services.append(guides)
    session_state.services.append(BattleService(clock=session_state.clock.now_ms, open_duels=args.duel,
                                                players=state.store, seed=args.battle_seed,
                                                later=session_state.clock.later))
    session_state.services.append(UpgradeService(players=state.store))  # before the card service: its scenarios
    session_state.services.append(WorkshopService(players=state.store))
    session_state.services.append(cards)
    session_state.services.append(HomeService(players=state.store, clock=session_state.clock.now_ms,
                                              options=home_options))
    session_state.services.append(HandbookService(players=state.store))
    session_state.services.append(ProfileService(players=state.store))
    battle = next(s for s in session_state.services if isinstance(s, BattleService))
    battle.session_state = session_state  # a friendly duel of two pushes to the other person too
    story = StoryService(players=state.store, battle=battle)
    session_state.services.append(story)
    tower = TowerService(players=state.store, battle=battle)
    session_state.services.append(tower)
    story.award_hooks.append(tower.set_award)
    session_state.services.append(DigService(players=state.store, clock=session_state.clock.now_ms))
    hall = HallService(players=state.store, battle=battle, session_state=session_state)
    session_state.services.append(hall)
    session_state.services.append(ArenaService(players=state.store))
    session_state.services.append(ChatService(players=state.store))
    session_state.services.append(shop)
    session_state.services.append(VipService(players=state.store, session_state=session_state,
                                              clock=session_state.clock.now_ms, shop=shop))
    packages = ShopPackagesService(players=state.store, shop=shop)
    session_state.services.append(packages)
    offers = ShopOffersService(players=state.store, shop=shop, clock=session_state.clock.now_ms)
    session_state.services.append(offers)
    # Ahead of the hero card's service: players with an achievement entry get the screen's form of the route.
    achievements = AchievementService(players=state.store, push=shop.push_to)
    session_state.services.append(achievements)
    session_state.services.append(HeroService(players=state.store, push=shop.push_to))
    tasks = TaskService(players=state.store, clock=session_state.clock.now_ms, session_state=session_state)
    session_state.services.append(tasks)
    story.won_hooks.append(lambda uid: tasks.done(uid, "story"))
    packages.bought_hooks.append(lambda uid: tasks.done(uid, "shop"))
    friends = FriendService(players=state.store, battle=battle, session_state=session_state)
    session_state.services.insert(0, friends)  # the friend routes of the battle and home services too
    mail = MailService(players=state.store, clock=session_state.clock.now_ms, session_state=session_state)
    session_state.services.insert(0, mail)  # ahead of the friends' red-packet claims and the home's badges
    events = SpecialEventService(players=state.store, battle=battle, clock=session_state.clock.now_ms,
                                 push=shop.push_to)
    session_state.services.append(events)
    checkin = CheckinService(players=state.store)
    session_state.services.append(checkin)
    board = BoardService(players=state.store)
    session_state.services.append(board)
    oauth = OAuthPages()
    weibo_proxy = WeiboProxy()
    share = ShareService(players=state.store, clock=session_state.clock.now_ms)
    session_state.services.append(share)
    session_state.services.append(BossService(players=state.store, battle=battle, clock=session_state.clock.now_ms,
                                              session_state=session_state))
    # Last: the answer of every route no service above gave one for.
    world = WorldService(players=state.store, services=session_state.services, road=ROAD_REPLIES,
                         session_state=session_state)
    session_state.services.append(world)
    handler = make_handler(state, args.verbose, session_state, controls=[world, guides, cards, story, hall, shop,
                                                                               friends, mail, tower, events, tasks,
                                                                               checkin, achievements, oauth,
                                                                               weibo_proxy],
                           routes=[shop, offers, oauth, weibo_proxy, board])
    session_server = make_session_server(session_state, args.session_port)
    session_state.port = session_server.server_address[1]
    servers = [Server(("127.0.0.1", args.port), handler)]
    board.http_base = "http://127.0.0.1:%d" % servers[0].server_address[1]
    https_port = 0
    if not args.no_https:
        secure = Server(("127.0.0.1", args.https_port), handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(HERE, "certs", "cert.pem"), os.path.join(HERE, "certs", "key.pem"))
        secure.socket = context.wrap_socket(secure.socket, server_side=True)
        secure.secure = True
        https_port = secure.server_address[1]
        servers.append(secure)

    for server in servers + [session_server]:
        threading.Thread(target=server.serve_forever, daemon=True).start()

    print(json.dumps({"http": servers[0].server_address[1], "https": https_port,
                      "session": session_server.server_address[1]}), flush=True)

    if args.forever:
        threading.Event().wait()
    threading.Thread(target=_watch_parent, args=(os.getppid(),), daemon=True).start()
    _watch_stdin()


if __name__ == "__main__":
    main()
