"""The test server's share routes, its fake authorisation pages and its microblog proxy."""

import json
import os
import sys
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import oauth_service as oa  # noqa: E402
import share_service as ss  # noqa: E402
import weibo_proxy as wp  # noqa: E402

S = "main.shareHandler."
DAY = 86400000


class Players:
    def __init__(self):
        self.players = {}
        self.saves = 0

    def get_player(self, uid):
        return self.players.setdefault(str(uid), {})

    def save(self):
        self.saves += 1


class ShareRoutesTest(unittest.TestCase):
    def setUp(self):
        self.now = 10 * DAY + 5
        self.players = Players()
        self.service = ss.ShareService(self.players, clock=lambda: self.now)

    def call(self, route, body=None, uid="2854"):
        return self.service.handle(uid, S + route, body or {})

    def test_an_expired_token_is_renewed_only_by_the_pages_code(self):
        self.assertEqual(self.call("checkWeiboExpiration"), {"state": "user token expired"})
        self.assertEqual(self.call("updateWeiboToken", {"code": "other"})["errcode"], 7)
        token = self.call("updateWeiboToken", {"code": oa.CODES["weibo"]})["accessToken"]
        self.assertEqual(self.call("checkWeiboExpiration"), {"state": "user token ok", "accessToken": token})
        self.players.get_player("2854")["weiboShare"]["expired"] = True
        self.assertEqual(self.call("checkWeiboExpiration"), {"state": "user token expired"})
        self.assertEqual(self.call("checkWeiboExpiration", uid=None)["errcode"], 1)
        self.assertIsNone(self.service.handle("2854", "main.other.route", {}))

    def test_the_reward_once_a_day_per_channel_and_source(self):
        cases = [({"chn": "Weibo", "type": "board", "cptnum": 0}, {"status": 0, "ticket": 5}),
                 ({"chn": "Weibo", "type": "board", "cptnum": 0}, {"status": 1}),
                 ({"chn": "WX", "type": "board", "cptnum": 0}, {"status": 0, "ticket": 5}),
                 ({"chn": "Weibo", "type": "chapter", "cptnum": 2}, {"status": 0, "ticket": 5}),
                 ({"chn": "QQ", "type": "board", "cptnum": 0}, {"errcode": 2, "errmsg": "no such channel"})]
        for body, reply in cases:
            with self.subTest(body=body):
                self.assertEqual(self.call("queryWeiboWXReward", body), reply)
        self.assertEqual(self.players.get_player("2854")["ticket"], 15)
        self.now += DAY
        self.assertEqual(self.call("queryWeiboWXReward", cases[0][0])["status"], 0)
        self.assertGreater(self.players.saves, 0)


def location(reply):
    return urllib.parse.urlsplit(reply["headers"]["Location"])


class OAuthPagesTest(unittest.TestCase):
    def setUp(self):
        self.pages = oa.OAuthPages()

    def get(self, path, **args):
        return self.pages.http_reply(path, {"method": "GET", "args": args})

    def scenario(self, name):
        return self.pages.control("POST", urllib.parse.urlsplit("/__oauth"), json.dumps({"scenario": name}).encode())

    def test_each_page_redirects_to_a_loopback_address_with_its_code_and_state(self):
        back = "http://127.0.0.1:8080/back?x=1"
        qq = self.get("/cgi-bin/oauth2/authorize", redirect_uri=back, state="s1")
        self.assertEqual(qq["status"], 302)
        self.assertEqual(dict(urllib.parse.parse_qsl(location(qq).query)),
                         {"x": "1", "code": "qq-page-code", "state": "s1", "openid": "openid-0001",
                          "openkey": "openkey-0001"})
        weibo = self.get("/oauth2/authorize", redirect_uri=back, state="s2")
        self.assertEqual(dict(urllib.parse.parse_qsl(location(weibo).query)),
                         {"x": "1", "code": "weibo-page-code", "state": "s2"})
        self.assertEqual(self.get("/oauth2/authorize", redirect_uri="http://example.com/back")["status"], 400)
        self.assertIsNone(self.get("/elsewhere", redirect_uri=back))
        self.assertIsNone(self.pages.http_reply("/oauth2/authorize", {"method": "POST", "args": {}}))

    def test_the_deny_and_wrong_state_scenarios(self):
        back = "http://localhost:9/back"
        self.assertEqual(self.scenario("oauth-deny")[0], 200)
        self.assertEqual(dict(urllib.parse.parse_qsl(location(self.get("/oauth2/authorize", redirect_uri=back)).query)),
                         {"error_code": "21330", "error": "access_denied"})
        self.assertEqual(self.scenario("oauth-wrong-state")[0], 200)
        query = dict(urllib.parse.parse_qsl(location(self.get("/cgi-bin/oauth2/authorize", redirect_uri=back,
                                                               state="s")).query))
        self.assertEqual(query["state"], "others")
        self.assertEqual(self.scenario("nonsense")[0], 400)


class WeiboProxyTest(unittest.TestCase):
    BOUNDARY = "----b"

    def post(self, proxy, fields):
        body = b""
        for name, value in fields.items():
            body += (b"--" + self.BOUNDARY.encode() + b"\r\nContent-Disposition: form-data; name=\"" +
                     name.encode() + b"\"\r\n\r\n" + value + b"\r\n")
        body += b"--" + self.BOUNDARY.encode() + b"--\r\n"
        return proxy.http_reply("/web/weiboproxy.php", {
            "method": "POST", "raw": body,
            "headers": {"content-type": "multipart/form-data; boundary=" + self.BOUNDARY}})

    def test_posts_are_kept_and_answered_by_scenario(self):
        proxy = wp.WeiboProxy()
        fields = {"status": "你好 http://127.0.0.1/share.html".encode(), "source": b"key",
                  "access_token": b"t", "pic": b"\xff\xd8\xff\xe0rest"}
        self.assertEqual(self.post(proxy, fields), {"json": {"id": 1}})
        status, posts = proxy.control("GET", urllib.parse.urlsplit("/__weibo"), b"")
        self.assertEqual(posts, [{"status": "你好 http://127.0.0.1/share.html", "source": "key", "token": True,
                                  "picBytes": 8, "jpeg": True}])
        for scenario, check in (("proxy-error", lambda r: r["status"] == 400),
                                ("proxy-silent", lambda r: r.get("drop") is True)):
            proxy.control("POST", urllib.parse.urlsplit("/__weibo"), json.dumps({"scenario": scenario}).encode())
            self.assertTrue(check(self.post(proxy, {"status": b"x", "pic": b"png"})), scenario)
        self.assertFalse(proxy.posts[-1]["jpeg"])
        self.assertIsNone(proxy.http_reply("/web/weiboproxy.php", {"method": "GET"}))


if __name__ == "__main__":
    unittest.main()
