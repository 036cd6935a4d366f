"""The HTTP side of the local test server.

Every request to a path that does not begin with "/__" is recorded and answered from the scripted
replies (set by the test or by a scenario file), else from the built-in routes, else with 404.

Control routes (used by the tests, never by the client):
  POST /__script    a reply object, or a list of them (see Reply below); later scripts for the same path
                    and method go after earlier ones
  GET  /__received  the recorded requests as a JSON list, oldest first; "?path=/x" keeps only that path
  POST /__reset     forgets the scripted replies and the recorded requests
  GET  /__health    {"ok": true}
  /__session/...    the session side's control routes (session_service.py)
  /__guides         the guide progress per player (guide_service.py)
  /__iap, /__account  the store credits and the account controls (shop_service.py)
  /__story          the story progress and energy per player (story_service.py)

Reply object (every key but "path" is optional):
  path         the request path it answers (without the query), e.g. "/clientError"
  method       "GET" or "POST"; any method when absent
  status       the HTTP status, 200 by default
  json         a value sent as the JSON body
  body         a text sent as the body as it stands (when "json" is absent)
  contentType  the Content-Type, by default "application/json" for "json" and "text/plain" for "body"
  delay        milliseconds to wait before answering (or before dropping)
  drop         true: close the connection without sending any reply
  times        answer this many requests, then step aside for the next reply of the path
  headers      further response headers {name: value} (with "body" only), e.g. {"Location": ...}

Built-in routes besides "/clientError" (when no script answers the path): "/gate/queryEntry" answers
{"host", "port"} of the session side; "/mobile/version/check" answers {"data": {"RESOUNRCE_SERVER",
"MD5_REMOTE"}} naming the resource server of the side asked (http or https) and its published version;
GET "/res/asset/..." is the resource server (resource_service.py, controlled by POST /__resources);
the token routes "/auth/..." are served by the player store (player_store.py); "/iap/buyIAP" by the
shop service (shop_service.py).
The version check's "data" also carries the version rules of the version scenario in force (POST
/__version {"scenario"}, or --version-scenario): none (the default) lets every version play on;
"force" demands an update (its "min-version" is above every version); "offer" offers one
("suggest-update" above every version); "direct" gives a direct, not forced, instruction ("directUser");
"no-version" leaves the rules out. The rules carry "share-url", a page of this server (the address
shared links point at).

Recorded request: {"method", "path", "query" (the raw query text), "args" (the decoded query),
"body" (the raw body text), "form" (the decoded body when it is form-encoded), "headers" (lower-case names)}.
"""

import contextlib
import json
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler

import player_store
import resource_service
import session_service

# The version rules and direct instructions of the version scenarios.
DOWNLOAD_URL = "http://127.0.0.1/kestrove/download"
PASSING_RULES = {"min-version": "0", "too-lower-text": "", "suggest-update": "0", "update-text": "",
                 "max-version": "1.0.0", "download-url": DOWNLOAD_URL}
VERSION_SCENARIOS = {
    "": {"version": PASSING_RULES},
    "force": {"version": dict(PASSING_RULES, **{"min-version": "99.0.0", "too-lower-text": "请更新到最新版本"})},
    "offer": {"version": dict(PASSING_RULES, **{"suggest-update": "99.0.0", "max-version": "99.0.0"})},
    "direct": {"version": PASSING_RULES,
               "directUser": {"direct": 1, "force": 0, "update-text": "有新的版本，需要更新吗？",
                              "download-url": DOWNLOAD_URL}},
    "no-version": {},
}


# Built-in routes: what the game's HTTP endpoints answer when no script says otherwise.
BUILTIN_REPLIES = {
    "/clientError": {"status": 200, "json": {"errcode": 0}},
}


class HttpState:
    """Scripts and records, shared by every handler thread."""

    def __init__(self):
        self.lock = threading.Lock()
        self.scripts = []
        self.received = []
        self.version_scenario = ""

    def set_version_scenario(self, name):
        if name not in VERSION_SCENARIOS:
            raise ValueError("no such version scenario: " + str(name))
        with self.lock:
            self.version_scenario = name
        # The players (player_store.PlayerStore) behind the token routes, or None.
        self.store = None

    def add_scripts(self, replies):
        if isinstance(replies, dict):
            replies = [replies]
        if not isinstance(replies, list):
            raise ValueError("a reply object or a list of them")
        with self.lock:
            for reply in replies:
                if not isinstance(reply, dict) or not isinstance(reply.get("path"), str):
                    raise ValueError("every reply needs a text \"path\"")
                self.scripts.append(dict(reply))

    def reset(self):
        with self.lock:
            self.scripts = []
            self.received = []

    def record(self, entry):
        with self.lock:
            self.received.append(entry)

    def records(self, path=None):
        with self.lock:
            return [r for r in self.received if path is None or r["path"] == path]

    def take_reply(self, method, path):
        with self.lock:
            for reply in self.scripts:
                if reply["path"] != path or reply.get("method", method) != method:
                    continue
                if "times" in reply:
                    reply["times"] -= 1
                    if reply["times"] <= 0:
                        self.scripts.remove(reply)
                return dict(reply)
        builtin = BUILTIN_REPLIES.get(path)
        if builtin is not None:
            return dict(builtin)
        return None


def _decode_pairs(text):
    return dict(urllib.parse.parse_qsl(text, keep_blank_values=True))


def make_handler(state, verbose=False, session_state=None, resource_state=None, controls=(), routes=()):
    resources = resource_state or resource_service.ResourceState()

    def world_turn():
        """The session side's turn lock (held while a package is handled or a timer runs), or none."""
        busy = getattr(session_state, "busy", None)
        return busy if busy is not None else contextlib.nullcontext()

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        server_version = "KestroveTestServer/1"
        # Nothing waits on the peer's delayed acknowledgement: each write goes out at once.
        disable_nagle_algorithm = True

        def log_message(self, fmt, *args):
            if verbose:
                BaseHTTPRequestHandler.log_message(self, fmt, *args)

        def do_GET(self):
            self._handle("GET")

        def do_POST(self):
            self._handle("POST")

        def _read_body(self):
            length = int(self.headers.get("Content-Length") or 0)
            return self.rfile.read(length) if length > 0 else b""

        def _send(self, status, body, content_type, headers=None):
            data = body.encode("utf-8") if isinstance(body, str) else body
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            for name, value in (headers or {}).items():
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(data)))
            self._end_with_body(data)

        def _end_with_body(self, data):
            # The head and the body leave in one write.
            self._headers_buffer.append(b"\r\n")
            self._headers_buffer.append(data)
            self.flush_headers()

        def _send_json(self, status, value):
            self._send(status, json.dumps(value, ensure_ascii=False), "application/json; charset=utf-8")

        def _handle(self, method):
            url = urllib.parse.urlsplit(self.path)
            raw = self._read_body()
            if url.path.startswith("/__"):
                self._control(method, url, raw)
                return
            body = raw.decode("utf-8", errors="replace")
            content_type = self.headers.get("Content-Type") or ""
            entry = {
                "method": method,
                "path": url.path,
                "query": url.query,
                "args": _decode_pairs(url.query),
                "body": body,
                "headers": {k.lower(): v for k, v in self.headers.items()},
            }
            if content_type.startswith("application/x-www-form-urlencoded"):
                entry["form"] = _decode_pairs(body)
            state.record(entry)
            reply = state.take_reply(method, url.path)
            if reply is None and method == "GET" and resource_service.handle(resources, self, url.path):
                return
            # The world changes of the HTTP side (logins, receipt credits) take turns with the session's
            # requests and timers: one change of a player's record at a time, none undoing another.
            with world_turn():
                if reply is None and state.store is not None and url.path in player_store.TOKEN_ROUTES:
                    reply = {"json": state.store.token_reply(url.path, entry.get("form"))}
                # Built-in routes of further services (http_reply(path, entry) -> a reply object, or None).
                for r in routes:
                    if reply is None:
                        reply = r.http_reply(url.path, dict(entry, raw=raw))
            if reply is None:
                reply = self._builtin(url.path)
            self._reply(reply)

        def _builtin(self, path):
            if path == "/share.html":
                return {"body": "<html><body><h1>Kestrove</h1></body></html>",
                        "contentType": "text/html; charset=utf-8"}
            if path == "/gate/queryEntry" and session_state is not None:
                return {"json": {"host": "127.0.0.1", "port": session_state.port}}
            if path == "/mobile/version/check":
                scheme = "https" if getattr(self.server, "secure", False) else "http"
                base = "%s://127.0.0.1:%d/res/" % (scheme, self.server.server_address[1])
                with resources.lock:
                    version = resources.version
                with state.lock:
                    rules = VERSION_SCENARIOS[state.version_scenario]
                data = {"RESOUNRCE_SERVER": base, "MD5_REMOTE": version}
                data.update(json.loads(json.dumps(rules)))
                if isinstance(data.get("version"), dict):
                    # The address shared links point at: a page of this server.
                    port = self.server.server_address[1]
                    data["version"]["share-url"] = "%s://127.0.0.1:%d/share.html" % (scheme, port)
                return {"json": {"data": data}}
            return {"status": 404, "json": {"errcode": 404, "errmsg": "no such route: " + path}}

        def _reply(self, reply):
            delay = reply.get("delay") or 0
            if delay > 0:
                time.sleep(delay / 1000.0)
            if reply.get("drop"):
                self.close_connection = True
                return
            status = int(reply.get("status", 200))
            if "json" in reply:
                self._send(status, json.dumps(reply["json"], ensure_ascii=False),
                           reply.get("contentType", "application/json; charset=utf-8"))
            else:
                self._send(status, reply.get("body", ""), reply.get("contentType", "text/plain; charset=utf-8"),
                           reply.get("headers"))

        def _control(self, method, url, raw):
            try:
                if session_state is not None and url.path.startswith("/__session/"):
                    status, value = session_service.control(session_state, method, url.path, raw, url.query)
                    self._send_json(status, value)
                elif url.path == "/__script" and method == "POST":
                    state.add_scripts(json.loads(raw.decode("utf-8")))
                    self._send_json(200, {"ok": True})
                elif url.path == "/__received" and method == "GET":
                    path = _decode_pairs(url.query).get("path")
                    self._send_json(200, state.records(path))
                elif url.path == "/__resources" and method == "POST":
                    resources.publish(json.loads(raw.decode("utf-8")))
                    self._send_json(200, {"ok": True})
                elif url.path == "/__version" and method == "POST":
                    state.set_version_scenario(json.loads(raw.decode("utf-8")).get("scenario") or "")
                    self._send_json(200, {"ok": True})
                elif url.path == "/__reset" and method == "POST":
                    state.reset()
                    self._send_json(200, {"ok": True})
                elif url.path == "/__health":
                    self._send_json(200, {"ok": True})
                else:
                    # Control routes of further services (control(method, url, raw) -> (status, value) or None).
                    for c in controls:
                        with world_turn():
                            answer = c.control(method, url, raw)
                        if answer is not None:
                            self._send_json(*answer)
                            break
                    else:
                        self._send_json(404, {"error": "no such control route: " + url.path})
            except (ValueError, UnicodeDecodeError, AttributeError) as e:
                self._send_json(400, {"error": str(e)})

    return Handler
