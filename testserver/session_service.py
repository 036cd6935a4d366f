"""The session side of the local test server: the connector server's protocol over TCP (loopback).

Per connection:
  - the client's handshake is answered with the handshake reply set by the test (by default
    {"code": 200, "sys": {"heartbeat": 10}}, with --lockstep {"code": 200, "sys": {"heartbeat": 0}});
    {"noReply": true} in it leaves the handshake unanswered,
    "delay" (ms) holds it back;
  - the server reads the client's messages with the route codes and descriptions the client holds: those
    of the last accepted reply that carried "sys" (a code equal to 200 as the client compares it, so the
    text "200" too), also across connections; a reply takes effect once it is written, so messages read
    before it still use the previous ones;
  - after the client's acknowledgement, when the heartbeat interval is not 0, the server sends the first
    heartbeat; each side answers the other's heartbeat after one interval; a client silent for
    2 * heartbeat + grace seconds ("grace" in the handshake settings, 20 by default: the client's own
    bound) is disconnected, and a duel it plays goes on by its choosing periods' time-outs. The
    interval is read as the client reads it: a number or numeric text, cut to a whole number ("1.5" is 1);
    anything else, or a negative value, is 0;
  - requests are answered from the scripted routes (below), a battle log's step may anchor on a
    notify (battle_log.py); a request on a route that no
    script nor built-in route answers gets {"code": 404, "errcode": 404, "errmsg": ...} and is logged on
    standard error;
  - a kick package is followed by the close of the connection;
  - every package received is recorded.

Time: the session side's timers (delays, heartbeats, battle log steps) run on its clock (SessionClock):
real time, or with --lockstep a clock that only the test moves (/__session/clock). The battle service's
server times (startTime) read the same clock. With a recorder (--record FILE) the battle routes'
requests and answers, the battle pushes and the kicks and closes the server makes are written to FILE as
a battle log (battle_log.py).

Control (on the HTTP side, JSON bodies; see http_service.py):
  POST /__session/handshake  {"code", "heartbeat", "dict", "protos", "sys" (a whole sys object in place of
                             the three), "noReply", "delay", "grace"}: the reply to the next handshakes
  POST /__session/script     a route script or a list of them, or a battle log ({"steps": [...]},
                             battle_log.py and docs/battle-log.md), played from now on in place of the
                             one playing. A route script:
                               route     the request route it answers
                               reply     the response body ({} by default)
                               delay     ms before answering
                               noReply   true: no answer
                               push      [{"route", "body", "delay"}] pushes sent after the answer
                               close     true: close the connection instead of answering
                               thenClose true: close the connection right after the answer
                               kick      true: send a kick instead of answering (then close)
                               raw       hex bytes sent instead of the answer
                               times     answer this many requests, then step aside
                               group     a name: when one script of the group steps aside, all of
                                         the group go with it (one drop among a screen's routes)
                               wrongTypes true: the reply ("reply", else the built-in route's) with
                                         each top-level value of the wrong type (text for a number
                                         or a flag, a number for a list or an object, null for a
                                         text; "errcode", "code" and "status" kept), the player's
                                         record as it was before the built-in route ran
  POST /__session/push       {"route", "body"}: a push to every open connection
  POST /__session/kick       a kick package to every open connection, each closed after it
  POST /__session/close      closes every open connection ({"uid"}: that player's only)
  POST /__session/raw        {"hex"}: bytes sent as they stand to every open connection
  GET  /__session/received   the recorded packages, oldest first:
                             {"conn", "type" (handshake|ack|heartbeat|data|kick|unknown), "body"
                             (handshake), "kind"/"id"/"route"/"code"/"msg" (data; code is the route code
                             the client used, 0 for a route sent as text), "unscripted" (a battle
                             request a playing battle log left to the default), "error" (undecodable)}
  GET  /__session/received?counts
                             {"received", "sent" (packages, in all), "connections": [{"conn", "port" (the
                             client's port), "open", "received", "sent"}], "now" (the session side's clock,
                             ms), "nextDue" (lockstep: when its next timer runs, if one waits)}; counts
                             taken once every package received so far is answered
  POST /__session/clock      {"now": ms}, with --lockstep only: moves the session side's clock (never
                             back), running every timer due on the way (scripted delays, pushes, battle
                             log steps, heartbeats) at its due time; answers the counts
  POST /__session/tokens     {token: uid, ...}: tokens the connector entry knows (added to "tok-1001": "1001")
  POST /__session/reset      forgets scripts, records and the route codes; closes connections; default
                             handshake again

Built-in routes (when no script answers): "connector.entryHandler.enter" answers {"uid"} for a known
`token` (the tokens above, then those of the player store), else {"errcode": 1001, "errmsg": "invalid
token"}; the role routes are served by the player store (player_store.py); "main.deviceHandler.updateDeviceInfo"
answers {"code": 200} (the request is recorded like every package); then the services of
SessionState.services in turn (guide_service.py: the guide routes; battle_service.py: the battle routes,
whose replies may carry pushes under "__push"); then the answers of ROAD_REPLIES, which let a fresh
player through the routes the client asks on its way in. A service's reply after which the player's
balances (coins, diamonds, tickets, energy, level, experience; balances.py) differ is followed by the
account push "onRemoteUserAccountChanged" with them, unless the service pushed the account itself;
one that granted cards past the player's "cardcap" by "onUserCardOverMaxNumber".
"""

import heapq
import json
import math
import re
import socket
import socketserver
import sys
import threading
import time

import balances
import player_store
import session_codec as sc

# The handshake reply's default: a heartbeat every HEARTBEAT seconds, and a session silent for longer than
# twice that plus SILENCE_GRACE seconds is ended (the bound the client closes its own side by). A lockstep
# server declares none unless the test asks: its clock only moves when the test moves it.
HEARTBEAT = 10
SILENCE_GRACE = 20
DEFAULT_HANDSHAKE = {"code": 200, "heartbeat": HEARTBEAT, "grace": SILENCE_GRACE}
LOCKSTEP_HANDSHAKE = {"code": 200, "heartbeat": 0}
ACCOUNT_PUSH = "onRemoteUserAccountChanged"
OVER_CAPACITY_PUSH = "onUserCardOverMaxNumber"
DEFAULT_TOKENS = {"tok-1001": "1001"}

# Routes the client asks on its way in whose answers only decide optional features: a fresh player
# without the comment offer, decks or VIP status.
KEPT_TYPES = ("errcode", "code", "status")


def wrong_types(reply):
    """A reply of the same keys with values of the wrong types (see the route script key wrongTypes)."""
    if isinstance(reply, list):
        return 7
    if not isinstance(reply, dict):
        return {}
    out = {}
    for key, value in reply.items():
        if key.startswith("__"):
            continue
        if key in KEPT_TYPES:
            out[key] = value
        elif isinstance(value, bool) or isinstance(value, (int, float)):
            out[key] = "x%s" % value
        elif isinstance(value, (list, dict)):
            out[key] = 7
        elif isinstance(value, str):
            out[key] = None
        else:
            out[key] = "null"
    return out


ROAD_REPLIES = {
    "main.breakFruitHandler.isEatable": {"valid": False, "hasCommented": False},
    "main.deckHandler.getAllDecks": {"alldecks": []},
    "main.vipHandler.isUserVip": {"status": -1, "viplevel": 0},
    "main.deviceHandler.mapGetui": {"code": 200},
}

_DECIMAL = re.compile(r"[+-]?(Infinity|(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)")
_HEX = re.compile(r"0[xX][0-9a-fA-F]+")


def to_number(value):
    """The number the client's runtime makes of a JSON value (NaN where it makes none)."""
    if value is None:
        return 0.0
    if isinstance(value, bool):
        return 1.0 if value else 0.0
    if isinstance(value, (int, float)):
        return float(value)
    if isinstance(value, str):
        text = value.strip(" \t\n\r\v\f\u00a0\ufeff\u2028\u2029")
        if not text:
            return 0.0
        if _HEX.fullmatch(text):
            return float(int(text[2:], 16))
        if _DECIMAL.fullmatch(text):
            return float(text.replace("Infinity", "inf"))
        return math.nan
    if isinstance(value, list):
        if not value:
            return 0.0
        # A one-element array reads as its element's text; "true", "false" and "[object Object]" are no
        # numbers.
        if len(value) == 1 and not isinstance(value[0], (bool, dict)):
            return to_number("" if value[0] is None else value[0])
    return math.nan


def accepted(code):
    """Whether a handshake reply's code equals 200 as the client compares it (loosely)."""
    return not isinstance(code, bool) and to_number(code) == 200


def heartbeat_seconds(sys_part):
    """The heartbeat interval the client takes from a reply's "sys": a whole number of seconds, 0 when
    absent, not a number or negative."""
    value = to_number(sys_part.get("heartbeat")) if isinstance(sys_part, dict) else 0.0
    if math.isnan(value) or math.isinf(value):
        return 0
    n = int(value) & 0xFFFFFFFF
    n = n - (1 << 32) if n & 0x80000000 else n
    return max(n, 0)


def codec_for(sys_part):
    """The codec for the route codes and descriptions of a reply's "sys" (empty ones where it has none)."""
    if not isinstance(sys_part, dict):
        return sc.Codec()
    dictionary, protos = sys_part.get("dict"), sys_part.get("protos")
    return sc.Codec(dictionary if isinstance(dictionary, dict) else None, protos if isinstance(protos, dict) else None)


class SessionClock:
    """The session side's time: real time, or with lockstep a clock that only the test moves (POST
    /__session/clock), whose timers run, in due order, inside that call."""

    def __init__(self, lockstep=False):
        self.lockstep = lockstep
        self.lock = threading.RLock()
        self._now = 0.0
        self._timers = []  # heap of (due, seq, timer)
        self._seq = 0

    def now_ms(self):
        if not self.lockstep:
            return time.time() * 1000.0
        with self.lock:
            return self._now

    def later(self, ms, fn):
        """Runs fn ms from now; answers a handle with cancel()."""
        if not self.lockstep:
            t = threading.Timer(max(ms, 0) / 1000.0, fn)
            t.daemon = True
            t.start()
            return t
        timer = _ClockTimer(fn)
        with self.lock:
            self._seq += 1
            heapq.heappush(self._timers, (self._now + max(ms, 0), self._seq, timer))
        return timer

    def next_due(self):
        with self.lock:
            while self._timers and self._timers[0][2].cancelled:
                heapq.heappop(self._timers)
            return self._timers[0][0] if self._timers else None

    def set(self, ms):
        """Moves the lockstep clock to ms (never back), running every timer due on the way at its due time."""
        with self.lock:
            while True:
                due = self.next_due()
                if due is None or due > ms:
                    break
                _, _, timer = heapq.heappop(self._timers)
                self._now = max(self._now, due)
                timer.run()
            self._now = max(self._now, float(ms))


class _ClockTimer:
    def __init__(self, fn):
        self.fn = fn
        self.cancelled = False

    def cancel(self):
        self.cancelled = True

    def run(self):
        if not self.cancelled:
            self.cancelled = True
            self.fn()


class SessionState:
    def __init__(self, clock=None):
        self.lock = threading.Lock()
        # Held while a package is handled, a timer runs or counts are read: counts then always include
        # the answers to every package received.
        self.busy = threading.RLock()
        self.clock = clock or SessionClock()
        # Every connection made since the last reset, for the counts.
        self.all_connections = []
        # The battle log playing (battle_log.BattleLog) and the run's recorder (battle_log.Recorder).
        self.battle_log = None
        self.recorder = None
        self.handshake = self.default_handshake()
        self.scripts = []
        self.received = []
        self.connections = []
        self.next_conn = 1
        self.port = 0
        self.tokens = dict(DEFAULT_TOKENS)
        # Built-in route services: handle(uid, route, body) -> a reply, or None for a route not theirs.
        self.services = []
        # The players (player_store.PlayerStore) whose tokens the entry also accepts, or None.
        self.store = None
        # What the client holds from the last accepted handshake reply with "sys", for the next
        # connection: the codec of its route codes and descriptions, and the heartbeat interval.
        self.codec = sc.Codec()
        self.heartbeat = 0
        # The routes of the requests nothing answered (404), oldest first (GET /__world).
        self.unanswered = []
        # Where notes on requests that nothing answered go (one line each).
        self.log = lambda line: print(line, file=sys.stderr, flush=True)

    # -- control --

    def default_handshake(self):
        return dict(LOCKSTEP_HANDSHAKE if self.clock.lockstep else DEFAULT_HANDSHAKE)

    def set_handshake(self, settings):
        if not isinstance(settings, dict):
            raise ValueError("a handshake object")
        with self.lock:
            self.handshake = dict(settings)

    def add_scripts(self, scripts):
        if isinstance(scripts, dict):
            scripts = [scripts]
        if not isinstance(scripts, list):
            raise ValueError("a route script or a list of them")
        with self.lock:
            for s in scripts:
                if not isinstance(s, dict) or not isinstance(s.get("route"), str):
                    raise ValueError("every route script needs a text \"route\"")
                self.scripts.append(dict(s))

    def take_script(self, route):
        with self.lock:
            for s in self.scripts:
                if s["route"] != route:
                    continue
                if "times" in s:
                    s["times"] -= 1
                    if s["times"] <= 0:
                        group = s.get("group")
                        self.scripts = [o for o in self.scripts
                                        if o is not s and (group is None or o.get("group") != group)]
                return dict(s)
        return None

    def record(self, entry):
        with self.lock:
            self.received.append(entry)

    def records(self):
        with self.lock:
            return list(self.received)

    def open_connections(self):
        with self.lock:
            return [c for c in self.connections if not c.closed]

    def entered_connections(self):
        """The open connections that have shaken hands and entered as a player."""
        return [c for c in self.open_connections() if c.uid is not None]

    def reset(self):
        for c in self.open_connections():
            c.close(by_server=False)
        with self.lock:
            self.handshake = self.default_handshake()
            self.scripts = []
            self.received = []
            self.tokens = dict(DEFAULT_TOKENS)
            self.codec = sc.Codec()
            self.heartbeat = 0
            self.all_connections = []
        with self.busy:
            if self.battle_log is not None:
                self.battle_log.stop()
            self.battle_log = None

    def play_log(self, log):
        """Plays a battle log (battle_log.py) from now on, in place of the one playing."""
        import battle_log
        with self.busy:
            played = battle_log.BattleLog(self, log)
            if self.battle_log is not None:
                self.battle_log.stop()
            self.battle_log = played
            played.advance()

    def counts(self):
        """Packages received and sent, in all and per connection (with the client's port)."""
        with self.busy:
            with self.lock:
                conns = list(self.all_connections)
            per = [{"conn": c.number, "port": c.peer_port, "open": not c.closed, "received": c.received_count,
                    "sent": c.sent_count} for c in conns]
            out = {"received": sum(c["received"] for c in per), "sent": sum(c["sent"] for c in per),
                   "connections": per, "now": self.clock.now_ms()}
            due = self.clock.next_due() if self.clock.lockstep else None
            if due is not None:
                out["nextDue"] = due
            return out

    def is_battle_route(self, route):
        return isinstance(route, str) and route.startswith("battle.")


class Connection:
    def __init__(self, state, sock, number):
        """Made with state.lock held."""
        self.state = state
        self.sock = sock
        self.number = number
        self.lock = threading.Lock()
        self.closed = False
        self.codec = state.codec
        self.heartbeat = state.heartbeat
        self.grace = float(SILENCE_GRACE)
        self.last_heard = time.monotonic()
        self.timers = []
        self.uid = None  # the player of the last successful connector entry
        self.received_count = 0
        self.sent_count = 0
        try:
            self.peer_port = sock.getpeername()[1]
        except OSError:
            self.peer_port = 0

    def send(self, data, packages=1):
        """Writes bytes; packages: how many whole packages they hold (None: counted from the bytes)."""
        if packages is None:
            try:
                packages = len(sc.PackageReader().feed(data))
            except sc.CodecError:
                packages = 0
        with self.lock:
            if self.closed:
                return
            try:
                self.sock.sendall(data)
                self.sent_count += packages
            except OSError:
                pass

    def send_message(self, kind, msg_id, route, body):
        """Encodes and writes one message with the codec in force when it is written."""
        with self.lock:
            if self.closed:
                return
            data = sc.pack(sc.DATA, self.codec.encode(kind, msg_id, route, body))
            try:
                self.sock.sendall(data)
                self.sent_count += 1
            except OSError:
                pass

    def kick(self, record=True):
        self.send(sc.pack(sc.KICK))
        self.close(by_server=False)
        if record and self.state.recorder is not None:
            self.state.recorder.server_action("kick")

    def later(self, ms, fn):
        if not ms:
            fn()
            return

        def run():
            with self.state.busy:
                fn()

        with self.lock:
            if self.closed:
                return
            self.timers.append(self.state.clock.later(ms, run))

    def close(self, by_server=True):
        with self.lock:
            if self.closed:
                return
            self.closed = True
            if by_server and self.state.recorder is not None:
                self.state.recorder.server_action("close")
            timers, self.timers = self.timers, []
        for t in timers:
            t.cancel()
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()

    # -- the protocol --

    def run(self):
        reader = sc.PackageReader()
        self.sock.settimeout(0.2)
        while not self.closed:
            if self.heartbeat and time.monotonic() - self.last_heard > 2 * self.heartbeat + self.grace:
                self.close()
                break
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                continue
            except OSError:
                break
            if not data:
                break
            try:
                packages = reader.feed(data)
            except sc.CodecError as e:
                with self.state.busy:
                    self.received_count += 1
                    self.state.record({"conn": self.number, "type": "unknown", "error": str(e)})
                break
            for kind, body in packages:
                self.last_heard = time.monotonic()
                with self.state.busy:
                    self.received_count += 1
                    self.on_package(kind, body)
        self.close(by_server=False)

    def on_package(self, kind, body):
        if kind == sc.HANDSHAKE:
            try:
                hello = json.loads(body.decode("utf-8"))
            except ValueError:
                hello = None
            self.state.record({"conn": self.number, "type": "handshake", "body": hello})
            self.answer_handshake()
        elif kind == sc.HANDSHAKE_ACK:
            self.state.record({"conn": self.number, "type": "ack"})
            if self.heartbeat:
                self.send(sc.pack(sc.HEARTBEAT))
        elif kind == sc.HEARTBEAT:
            self.state.record({"conn": self.number, "type": "heartbeat"})
            if self.heartbeat:
                self.later(self.heartbeat * 1000, lambda: self.send(sc.pack(sc.HEARTBEAT)))
        elif kind == sc.DATA:
            self.on_data(body)
        else:
            self.state.record({"conn": self.number, "type": "unknown", "packageType": kind})

    def answer_handshake(self):
        with self.state.lock:
            settings = dict(self.state.handshake)
        if settings.get("noReply"):
            return
        reply = {"code": settings.get("code", 200)}
        if "sys" in settings:
            sys_part = settings["sys"]
        else:
            sys_part = {k: settings[k] for k in ("heartbeat", "dict", "protos") if k in settings}
        if sys_part is not None:
            reply["sys"] = sys_part
        self.grace = float(settings.get("grace", SILENCE_GRACE))
        data = sc.pack(sc.HANDSHAKE, json.dumps(reply, ensure_ascii=False).encode("utf-8"))
        takes_effect = accepted(reply["code"]) and "sys" in reply

        def write():
            # The client reads every message after the reply with what the reply set, so the switch
            # happens with the write, under the lock that encoding and decoding take. The codes a next
            # connection starts with switch with it too, under the state's lock held across the write, so a
            # client that reconnects as soon as it has read the reply finds them. (Lock order: a
            # connection's, then the state's; the reply is small, the write does not wait long.)
            with self.lock, self.state.lock:
                if self.closed:
                    return
                try:
                    self.sock.sendall(data)
                    self.sent_count += 1
                except OSError:
                    return
                if not takes_effect:
                    return
                self.codec = codec_for(sys_part)
                self.heartbeat = heartbeat_seconds(sys_part)
                self.state.codec, self.state.heartbeat = self.codec, self.heartbeat

        self.later(settings.get("delay", 0), write)

    def on_data(self, body):
        with self.lock:
            codec = self.codec
        try:
            msg = codec.decode(body)
        except sc.CodecError as e:
            self.state.record({"conn": self.number, "type": "data", "error": str(e)})
            return
        kinds = {sc.REQUEST: "request", sc.NOTIFY: "notify"}
        entry = {"conn": self.number, "type": "data", "kind": kinds.get(msg["type"], str(msg["type"])),
                 "id": msg["id"], "route": msg["route"], "code": msg["code"], "msg": msg["body"]}
        script = self.state.take_script(msg["route"])
        if script is not None and script.get("wrongTypes") and msg["type"] == sc.REQUEST:
            base = script["reply"] if "reply" in script else self.builtin_unchanged(msg["route"], msg["body"])
            script["reply"] = wrong_types(base)
        if msg["type"] != sc.REQUEST:
            self.state.record(entry)
            if msg["type"] == sc.NOTIFY:
                # A battle log step may anchor on a notify; the recorder writes battle notifies as such.
                if self.state.recorder is not None and self.state.is_battle_route(msg["route"]):
                    self.state.recorder.notified(msg)
                log = self.state.battle_log
                if script is None and log is not None:
                    log.claim(self, msg, None, notify=True)
            return
        battle = self.state.is_battle_route(msg["route"])
        recorder = self.state.recorder
        ticket = recorder.request(msg) if recorder is not None and battle else None
        log = self.state.battle_log
        default = False
        if script is None and log is not None and log.claim(self, msg, ticket):
            self.state.record(entry)
            return
        if script is None:
            if log is not None and battle:
                # A battle route that the log playing does not answer: the default answer, marked.
                reply = {}
                entry["unscripted"] = True
                default = True
                self.state.log("[session] the battle log does not answer %r #%d; answered {} by default"
                               % (msg["route"], log.count(msg["route"])))
            else:
                reply = self.builtin(msg["route"], msg["body"])
            if reply is None:
                self.state.log("[session] no script or built-in route answers %r (connection %d, request %d)"
                               % (msg["route"], self.number, msg["id"]))
                reply = {"code": 404, "errcode": 404, "errmsg": "no such route: %s" % msg["route"]}
                with self.state.lock:
                    self.state.unanswered.append(msg["route"])
            # A service's reply may carry pushes to send after it (battle_service.py).
            pushes = reply.pop("__push", None) if isinstance(reply, dict) else None
            script = {"reply": reply, "push": pushes}
            # ... or wait before it is sent (home_service.py).
            if isinstance(reply, dict) and "__delay" in reply:
                script["delay"] = reply.pop("__delay")
            # ... or pushes to every entered connection, this one included (chat_service.py).
            if isinstance(reply, dict) and "__pushAll" in reply:
                script["pushAll"] = reply.pop("__pushAll")
            # ... or close the session in place of a reply (home_service.py).
            if isinstance(reply, dict) and reply.pop("__close", False):
                script = {"close": True}
        self.state.record(entry)
        self.later(script.get("delay", 0), lambda: self.answer(msg, script, ticket, default))

    def answer(self, msg, script, ticket=None, default=False):
        """Answers one request as a route script (or a log step) says."""
        recorder = self.state.recorder if ticket is not None else None
        step = {}
        if script.get("close"):
            step["close"] = True
            self.close(by_server=False)
        elif script.get("kick"):
            step["kick"] = True
            self.kick(record=False)
        else:
            if "raw" in script:
                self.send(bytes.fromhex(script["raw"]), None)
                step["raw"] = script["raw"]
            elif not script.get("noReply"):
                reply = script.get("reply", {})
                self.send_message(sc.RESPONSE, msg["id"], msg["route"], reply)
                step["reply"] = reply
            else:
                step["noReply"] = True
        if recorder is not None:
            recorder.answered(ticket, step, default)
        if "close" in step or "kick" in step:
            return
        for p in script.get("push") or []:
            self.later(p.get("delay", 0), lambda p=p: self.push_after_hook(p))
        for p in script.get("pushAll") or []:
            for c in self.state.entered_connections():
                c.push(p.get("route", ""), p.get("body", {}))
        if script.get("thenClose"):
            self.close()

    def builtin(self, route, body):
        if route == "connector.entryHandler.enter":
            token = body.get("token") if isinstance(body, dict) else None
            with self.state.lock:
                uid = self.state.tokens.get(token) if isinstance(token, str) else None
            if uid is None and self.state.store is not None:
                uid = self.state.store.uid_for_token(token)
            if uid is None:
                return {"errcode": 1001, "errmsg": "invalid token"}
            self.uid = uid
            return {"uid": uid}
        try:
            return self._served(route, body)
        except player_store.WriteError as e:
            # The change could not be written (a full disk): the store holds what it held, and the player
            # is told, the session kept.
            self.state.log("[session] %r of player %s not kept: %s" % (route, self.uid, e))
            text = player_store.WRITE_FAILED
            return {"errcode": 500, "status": 500, "code": 500, "errmsg": text, "err_msg": text}

    def _served(self, route, body):
        if route in player_store.ROLE_ROUTES and self.state.store is not None:
            return self.state.store.role_reply(self.uid, route, body)
        if route == "main.deviceHandler.updateDeviceInfo":
            return {"code": 200}
        store = self.state.store
        record = store.get_player(self.uid) if store is not None and self.uid is not None else None
        before = balances.snapshot(record)
        for service in self.state.services:
            reply = service.handle(self.uid, route, body)
            if reply is not None:
                return self._with_account_push(reply, record, before)
        if route in ROAD_REPLIES:
            return json.loads(json.dumps(ROAD_REPLIES[route]))
        return None

    def builtin_unchanged(self, route, body):
        """The built-in route's reply, the player's record left as it was (the sweep's malformed
        replies: the client gets the reply's shape, the server keeps its state)."""
        store = self.state.store
        record = store.get_player(self.uid) if store is not None and self.uid is not None else None
        kept = json.loads(json.dumps(record)) if record is not None else None
        reply = self.builtin(route, body)
        if record is not None:
            record.clear()
            record.update(kept)
            store.save()
        return reply

    def _with_account_push(self, reply, record, before):
        """A reply after which the player's balances differ carries the account push, unless its service
        pushed the account itself: the header shows every change at once."""
        if record is None or not isinstance(reply, dict) or reply.get("__close") or balances.snapshot(record) == before:
            return reply
        pushes = list(reply.get("__push") or [])
        routes = {p.get("route") for p in pushes if isinstance(p, dict)}
        now = balances.snapshot(record)
        if now[:-1] != before[:-1] and ACCOUNT_PUSH not in routes:
            pushes.append({"route": ACCOUNT_PUSH, "body": balances.account_change(self.uid, record)})
        # Cards granted past the capacity: the over-capacity push sends the player to the library.
        cards, cap = now[-1], record.get("cardcap")
        if cards > before[-1] and isinstance(cap, int) and cards > cap and OVER_CAPACITY_PUSH not in routes:
            pushes.append({"route": OVER_CAPACITY_PUSH, "body": {}})
        reply["__push"] = pushes
        return reply

    def push_after_hook(self, p):
        """Sends a scripted push; a service's "__before" callable (never from JSON) runs right before it,
        and the push is dropped when it answers False."""
        if callable(p.get("__before")) and p["__before"]() is False:
            return
        self.push(p.get("route", ""), p.get("body", {}))

    def push(self, route, body):
        self.send_message(sc.PUSH, 0, route, body)
        if self.state.recorder is not None and self.state.is_battle_route(route):
            self.state.recorder.push(route, body)


def make_session_server(state, port=0):
    class Handler(socketserver.BaseRequestHandler):
        def handle(self):
            with state.lock:
                number = state.next_conn
                state.next_conn += 1
                conn = Connection(state, self.request, number)
                state.connections = [c for c in state.connections if not c.closed] + [conn]
                state.all_connections.append(conn)
            conn.run()

    class Server(socketserver.ThreadingTCPServer):
        daemon_threads = True
        allow_reuse_address = True

    return Server(("127.0.0.1", port), Handler)


def control(state, method, path, raw, query=""):
    """Answers (status, value) for a /__session/ control route, or None when the path is not one."""
    if not path.startswith("/__session/"):
        return None
    name = path[len("/__session/"):]
    body = json.loads(raw.decode("utf-8")) if raw else None
    if name == "received" and method == "GET":
        if "counts" in query.split("&"):
            return 200, state.counts()
        return 200, state.records()
    if method != "POST":
        return 404, {"error": "no such control route: " + path}
    with state.busy:
        return _post_control(state, name, path, body)


def _post_control(state, name, path, body):
    if name == "handshake":
        state.set_handshake(body)
    elif name == "script":
        if isinstance(body, dict) and "steps" in body:
            state.play_log(body)
        else:
            state.add_scripts(body)
    elif name == "clock":
        if not state.clock.lockstep:
            return 400, {"error": "the clock is set only with --lockstep"}
        now = body.get("now") if isinstance(body, dict) else None
        if isinstance(now, bool) or not isinstance(now, (int, float)) or not math.isfinite(now):
            return 400, {"error": "clock: {\"now\": ms}"}
        state.clock.set(now)
        return 200, state.counts()
    elif name == "tokens":
        with state.lock:
            state.tokens.update({str(k): str(v) for k, v in (body or {}).items()})
    elif name == "push":
        for c in state.open_connections():
            c.push(body.get("route", ""), body.get("body", {}))
    elif name == "kick":
        for c in state.open_connections():
            c.kick()
    elif name == "close":
        who = body.get("uid") if isinstance(body, dict) else None
        for c in state.open_connections():
            if who is None or str(getattr(c, "uid", None)) == str(who):
                c.close()
    elif name == "raw":
        data = bytes.fromhex(body.get("hex", ""))
        for c in state.open_connections():
            c.send(data, None)
    elif name == "reset":
        state.reset()
    else:
        return 404, {"error": "no such control route: " + path}
    return 200, {"ok": True, "connections": len(state.open_connections())}
