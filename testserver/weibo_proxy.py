"""The microblog proxy of the web service: POST /web/weiboproxy.php, a multipart form (status, source,
access_token, pic). Each post is kept (GET /__weibo gives them: status, source, whether a token came,
the picture's size and whether it is a JPEG) and answered {"id"} counting from 1.

Scenarios (POST /__weibo {"scenario"}): "" posts; "proxy-error" answers {"error_code": 21332, "error":
"invalid_access_token"} with status 400; "proxy-silent" holds the request for 60 s and then drops it.
"""

import email.parser
import email.policy
import json
import threading

SCENARIOS = ("", "proxy-error", "proxy-silent")
MAX_POSTS = 100


def parse_multipart(content_type, body):
    """The fields of a multipart body: name -> bytes."""
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + body)
    fields = {}
    if not message.is_multipart():
        return fields
    for part in message.iter_parts():
        name = part.get_param("name", header="content-disposition")
        if name:
            fields[name] = part.get_payload(decode=True) or b""
    return fields


class WeiboProxy:
    def __init__(self):
        self.lock = threading.Lock()
        self.scenario = ""
        self.posts = []

    def http_reply(self, path, entry):
        if path != "/web/weiboproxy.php" or entry.get("method") != "POST":
            return None
        raw = entry.get("raw") or b""
        fields = parse_multipart(entry.get("headers", {}).get("content-type", ""), raw)
        pic = fields.get("pic", b"")
        post = {"status": fields.get("status", b"").decode("utf-8", "replace"),
                "source": fields.get("source", b"").decode("utf-8", "replace"),
                "token": bool(fields.get("access_token")), "picBytes": len(pic),
                "jpeg": pic[:3] == b"\xff\xd8\xff"}
        with self.lock:
            scenario = self.scenario
            if len(self.posts) < MAX_POSTS:
                self.posts.append(post)
            count = len(self.posts)
        if scenario == "proxy-error":
            return {"status": 400, "json": {"error_code": 21332, "error": "invalid_access_token"}}
        if scenario == "proxy-silent":
            return {"delay": 60000, "drop": True}
        return {"json": {"id": count}}

    def control(self, method, url, raw):
        if url.path != "/__weibo":
            return None
        if method == "GET":
            with self.lock:
                return 200, list(self.posts)
        scenario = (json.loads(raw.decode("utf-8")) or {}).get("scenario") or ""
        if scenario not in SCENARIOS:
            return 400, {"error": "no such scenario: " + scenario}
        with self.lock:
            self.scenario = scenario
        return 200, {"ok": True}
