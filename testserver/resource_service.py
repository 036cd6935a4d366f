"""The resource server of the content update, on the HTTP and HTTPS sides of the local test server.

It publishes one folder: the remote manifest at /res/asset/md5_new.json.<version>.txt, built from the
MD5 of every file under the folder and the flags the test gives ({key: {"update": ..., "platform": ...}}),
and each file at /res/asset/<key>.<md5>. The version check's built-in answer names /res/ as the resource
base (RESOUNRCE_SERVER) and the published version as MD5_REMOTE.

Control (JSON body): POST /__resources {"folder", "flags", "version", "scenario"} publishes (and forgets
what the scenarios did so far). Scenarios, for file downloads only:
  corrupt    the first file asked for gets wrong bytes once (same length); later requests are served well
  wrong-md5  every file gets wrong bytes
  drop       the first file asked for is cut off once: the full length announced, half the body sent,
             the connection closed
  slow       every file trickles a few bytes, then stalls for a minute
  hostile    the manifest also lists the keys "../x", "/abs" and "a/../../b" (flagged "update")
"""

import hashlib
import json
import os
import threading
import time
import urllib.parse

PREFIX = "/res/asset/"
MANIFEST = "md5_new.json."


class ResourceState:
    def __init__(self):
        self.lock = threading.Lock()
        self.folder = None
        self.flags = {}
        self.version = ""
        self.scenario = ""
        self.spent = False  # the one-time scenarios have struck

    def publish(self, body):
        with self.lock:
            self.folder = body.get("folder")
            self.flags = body.get("flags") or {}
            self.version = str(body.get("version", ""))
            self.scenario = body.get("scenario") or ""
            self.spent = False

    def files(self):
        found = {}
        if not self.folder or not os.path.isdir(self.folder):
            return found
        for root, _dirs, names in os.walk(self.folder):
            for name in names:
                path = os.path.join(root, name)
                key = os.path.relpath(path, self.folder).replace(os.sep, "/")
                with open(path, "rb") as f:
                    found[key] = f.read()
        return found

    def manifest(self, files):
        out = {}
        for key in sorted(files):
            entry = {"md5": hashlib.md5(files[key]).hexdigest()}
            entry.update(self.flags.get(key) or {})
            out[key] = entry
        if self.scenario == "hostile":
            for key in ("../x", "/abs", "a/../../b"):
                out[key] = {"md5": hashlib.md5(key.encode()).hexdigest(), "update": True}
        return out


def handle(state, handler, path):
    """Serves a GET under /res/; answers False when the path is not the resource server's."""
    if not path.startswith(PREFIX):
        return False
    rest = urllib.parse.unquote(path[len(PREFIX):])
    with state.lock:
        files = state.files()
        manifest = state.manifest(files)
        version = state.version
        scenario = state.scenario
    if rest == MANIFEST + version + ".txt":
        handler._send(200, json.dumps(manifest), "text/plain; charset=utf-8")
        return True
    for key, data in files.items():
        md5 = manifest[key]["md5"]
        if rest not in (key + "." + md5, key):
            continue
        with state.lock:
            once = not state.spent and scenario in ("corrupt", "drop")
            if once:
                state.spent = True
        if scenario == "wrong-md5" or (once and scenario == "corrupt"):
            data = bytes(b ^ 0x5A for b in data) if data else b"x"
        partial = once and scenario == "drop" or scenario == "slow"
        if not partial:
            handler._send(200, data, "application/octet-stream")
            return True
        handler.send_response(200)
        handler.send_header("Content-Type", "application/octet-stream")
        handler.send_header("Content-Length", str(len(data)))
        handler.end_headers()
        if scenario == "slow":
            handler.wfile.write(data[:2])
            handler.wfile.flush()
            time.sleep(60)
            handler.close_connection = True
            return True
        handler.wfile.write(data[: len(data) // 2])
        handler.wfile.flush()
        handler.close_connection = True
        handler.connection.shutdown(2)
        return True
    handler._send(404, json.dumps({"errcode": 404, "errmsg": "no such file: " + rest}), "application/json")
    return True
