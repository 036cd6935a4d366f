"""Fake authorisation pages of QQ and the microblog, for the client's in-app web view.

  GET /cgi-bin/oauth2/authorize (QQ) and GET /oauth2/authorize (microblog), with the query the client
  builds (client_id, redirect_uri, state, ...): a 302 to redirect_uri with code and state (QQ adds openid
  and openkey). The redirect address must be one of this server (loopback); another is refused (400).
  The codes are fixed, "qq-page-code" and "weibo-page-code": the token routes of the player store map
  each to one identity.

Scenarios (POST /__oauth {"scenario"}): "" (the default) authorises; "oauth-deny" redirects with an
error (QQ: error=access_denied; microblog: error_code=21330&error=access_denied); "oauth-wrong-state"
answers another state than the one asked.
"""

import json
import threading
import urllib.parse

PAGES = {"/cgi-bin/oauth2/authorize": "qq", "/oauth2/authorize": "weibo"}
CODES = {"qq": "qq-page-code", "weibo": "weibo-page-code"}
SCENARIOS = ("", "oauth-deny", "oauth-wrong-state")
LOOPBACK = ("127.0.0.1", "localhost", "::1")


class OAuthPages:
    def __init__(self):
        self.lock = threading.Lock()
        self.scenario = ""

    def http_reply(self, path, entry):
        kind = PAGES.get(path)
        if kind is None or entry.get("method") != "GET":
            return None
        args = entry.get("args") or {}
        redirect = args.get("redirect_uri") or ""
        target = urllib.parse.urlsplit(redirect)
        if target.scheme not in ("http", "https") or target.hostname not in LOOPBACK:
            return {"status": 400, "body": "the redirect address is not of this server"}
        with self.lock:
            scenario = self.scenario
        state = args.get("state") or ""
        if scenario == "oauth-deny":
            params = [("error", "access_denied")] if kind == "qq" else [("error_code", "21330"),
                                                                        ("error", "access_denied")]
        else:
            if scenario == "oauth-wrong-state":
                state = "other" + state
            params = [("code", CODES[kind]), ("state", state)]
            if kind == "qq":
                params += [("openid", "openid-0001"), ("openkey", "openkey-0001")]
        location = redirect + ("&" if "?" in redirect else "?") + urllib.parse.urlencode(params)
        return {"status": 302, "headers": {"Location": location}, "body": ""}

    def control(self, method, url, raw):
        if url.path != "/__oauth" or method != "POST":
            return None
        scenario = (json.loads(raw.decode("utf-8")) or {}).get("scenario") or ""
        if scenario not in SCENARIOS:
            return 400, {"error": "no such scenario: " + scenario}
        with self.lock:
            self.scenario = scenario
        return 200, {"ok": True}
