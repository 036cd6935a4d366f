"""Battle logs: what the session side does in a battle, step by step, for scripted runs and recordings
(docs/battle-log.md). A log is {"steps": [step, ...]}; a step uses the keys of a route script
(session_service.py) with these meanings:

  route, n    answers the n-th request of route in this run (1 for the first; by default the one after
              the last that an earlier step of the same route answers) as a route script would: "reply"
              ({} by default), "noReply", "raw", "close" or "kick" in place of an answer, "push" after it
  push        without "route": sends the pushes; [{"route", "body", "delay"}] as in route scripts, or
              one such object; "route" defaults to "battle.onBattleCommand"
  route, n, notify: true
              anchors on the n-th notify of route instead (a notify has no answer): sends only the
              step's "push", to the notifying connection; "reply", "noReply", "raw", "close", "kick"
              and "thenClose" are refused on it. Notifies are counted apart from requests
  kick, close without "route": kicks or closes every open connection
  delay       ms after the step before it has gone out (0 by default); a step that answers a request
              goes no earlier than the request, and its delay counts from the later of the two
  default     true: written by the recorder for a request nothing scripted answered (a plain step)

Steps go out strictly in order: a step waits for the one before it. A text "$request" in a reply or
push body stands for the anchoring request's body, "$request.a.b" for its key a.b (null when missing):
a step's own request, else that of the nearest answering step before it. A text "$now" there stands for
the session side's clock in ms when the step goes out (server times such as chooseStartTime).

While a log plays, a battle route request that no step (and no route script) answers gets {} at once,
marked "unscripted" in /__session/received and logged. The Recorder writes a run as such a log (a battle
route notify as a notify step).
"""

import json
import math
import os
import threading

PUSH_ROUTE = "battle.onBattleCommand"
MAX_STEPS = 10000
# How deep a step may nest: the session side writes every body out as JSON, whose writer stops near a
# thousand levels; a log nested deeper is refused when it is loaded rather than failing when it plays.
MAX_DEPTH = 800
# What a notify step may not carry: a notify is never answered.
ANSWER_KEYS = ("reply", "noReply", "raw", "close", "kick", "thenClose")


class LogError(ValueError):
    pass


def _number(value, what, minimum=0):
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value) or value < minimum:
        raise LogError("%s: a number of at least %d" % (what, minimum))
    return value


def _pushes(value, where):
    items = value if isinstance(value, list) else [value]
    out = []
    for p in items:
        if not isinstance(p, dict):
            raise LogError("%s: push is an object or a list of them" % where)
        route = p.get("route", PUSH_ROUTE)
        if not isinstance(route, str):
            raise LogError("%s: a push route is a text" % where)
        out.append({"route": route, "body": p.get("body", {}), "delay": _number(p.get("delay", 0), where + " push delay")})
    return out


def normalise(log):
    """The steps of a log, checked, with every "n" filled in; raises LogError."""
    if not isinstance(log, dict) or not isinstance(log.get("steps"), list):
        raise LogError("a battle log is {\"steps\": [...]}")
    if len(log["steps"]) > MAX_STEPS:
        raise LogError("a battle log holds at most %d steps" % MAX_STEPS)
    last = {}
    steps = []
    for i, raw in enumerate(log["steps"]):
        where = "step %d" % (i + 1)
        if not isinstance(raw, dict):
            raise LogError(where + ": an object")
        if depth(raw) > MAX_DEPTH:
            raise LogError(where + ": nests deeper than %d levels" % MAX_DEPTH)
        step = dict(raw)
        step["delay"] = _number(step.get("delay", 0), where + " delay")
        if "push" in step:
            step["push"] = _pushes(step["push"], where)
        if "notify" in step:
            if step["notify"] is not True or "route" not in step:
                raise LogError(where + ": notify is true, on a step with a route")
            refused = [k for k in ANSWER_KEYS if k in step]
            if refused:
                raise LogError(where + ": a notify step has no answer (%s)" % ", ".join(refused))
        if "route" in step:
            if not isinstance(step["route"], str) or not step["route"]:
                raise LogError(where + ": route is a text")
            key = (step["route"], "notify" in step)
            n = step.get("n", last.get(key, 0) + 1)
            if isinstance(n, bool) or not isinstance(n, int) or n < 1:
                raise LogError(where + ": n is a whole number from 1")
            step["n"] = n
            last[key] = max(n, last.get(key, 0))
            if "raw" in step:
                try:
                    bytes.fromhex(step["raw"])
                except (TypeError, ValueError):
                    raise LogError(where + ": raw is hex text")
        elif not ("push" in step or step.get("kick") or step.get("close")):
            raise LogError(where + ": route, push, kick or close")
        steps.append(step)
    return steps


def _copy(value):
    """A deep copy of a JSON value, made without recursion (a body may nest as deep as its sender likes)."""
    return _walk(value, lambda v: (False, v))


def _walk(value, leaf):
    """value rebuilt bottom-up without recursion: leaf(v) answers (True, replacement) to replace v outright,
    else (False, v); lists and objects are rebuilt from their rebuilt members."""
    done, out = leaf(value)
    if done or not isinstance(value, (dict, list)):
        return out
    root = {} if isinstance(value, dict) else []
    stack = [(value, root)]
    while stack:
        source, target = stack.pop()
        items = source.items() if isinstance(source, dict) else enumerate(source)
        for key, member in items:
            done, out = leaf(member)
            if not done and isinstance(member, (dict, list)):
                out = {} if isinstance(member, dict) else []
                stack.append((member, out))
            if isinstance(target, dict):
                target[key] = out
            else:
                target.append(out)
    return root


def depth(value):
    """How deep lists and objects nest in value (0 for a plain value), counted without recursion."""
    deepest, stack = 0, [(value, 1)]
    while stack:
        v, level = stack.pop()
        if isinstance(v, (dict, list)):
            deepest = max(deepest, level)
            stack.extend((m, level + 1) for m in (v.values() if isinstance(v, dict) else v))
    return deepest


def substitute(value, request, now=None):
    """value with every "$request..." text replaced from the request body and, with now given, every
    "$now" text by now (the session side's clock in whole ms)."""
    def leaf(v):
        if v == "$now" and now is not None:
            return True, int(now)
        if isinstance(v, str) and (v == "$request" or v.startswith("$request.")):
            found = request
            for key in v.split(".")[1:]:
                if isinstance(found, dict):
                    found = found.get(key)
                elif isinstance(found, list) and key.isdigit() and int(key) < len(found):
                    found = found[int(key)]
                else:
                    found = None
            return True, _copy(found)
        return False, v
    return _walk(value, leaf)


def _key(route, n, notify):
    return (route, n, bool(notify))


class BattleLog:
    """Plays a log's steps over a session state (session_service.SessionState); every call is made with
    state.busy held."""

    def __init__(self, state, log):
        self.state = state
        self.steps = normalise(log)
        self.claimed = {_key(s["route"], s["n"], "notify" in s) for s in self.steps if "route" in s}
        self.counts = {}  # (route, notify) -> messages so far
        self.arrivals = {}  # (route, n, notify) -> (connection, message, ticket, time)
        self.next = 0
        self.last_time = state.clock.now_ms()
        self.anchor = None
        self.timer = None
        self.stopped = False

    def count(self, route, notify=False):
        return self.counts.get((route, notify), 0)

    def claim(self, conn, msg, ticket, notify=False):
        """Takes a request that a step answers, or a notify that a step anchors on (answers whether
        one does)."""
        route = msg["route"]
        counted = (route, notify)
        self.counts[counted] = self.counts.get(counted, 0) + 1
        key = _key(route, self.counts[counted], notify)
        if key not in self.claimed:
            return False
        self.arrivals[key] = (conn, msg, ticket, self.state.clock.now_ms())
        self.advance()
        return True

    def stop(self):
        self.stopped = True
        if self.timer is not None:
            self.timer.cancel()
            self.timer = None

    def done(self):
        return self.next >= len(self.steps)

    def advance(self):
        """Sends every step that is due, in order; waits on a timer for the next one."""
        if self.timer is not None:
            self.timer.cancel()
            self.timer = None
        while not self.stopped and self.next < len(self.steps):
            step = self.steps[self.next]
            start = self.last_time
            arrival = None
            if "route" in step:
                arrival = self.arrivals.get(_key(step["route"], step["n"], "notify" in step))
                if arrival is None:
                    return
                start = max(start, arrival[3])
            due = start + step["delay"]
            now = self.state.clock.now_ms()
            if now < due:
                self.timer = self.state.clock.later(due - now, self._on_timer)
                return
            self.next += 1
            self.last_time = due
            self.fire(step, arrival)

    def _on_timer(self):
        with self.state.busy:
            self.timer = None
            self.advance()

    def fire(self, step, arrival):
        if arrival is not None and step.get("notify"):
            conn, msg, _, _ = arrival
            self.anchor = msg.get("body")
            if not conn.closed:
                for p in substitute(step.get("push") or [], self.anchor, self.state.clock.now_ms()):
                    conn.later(p["delay"], lambda p=p: conn.push(p["route"], p["body"]))
            return
        if arrival is not None:
            conn, msg, ticket, _ = arrival
            self.anchor = msg.get("body")
            script = substitute({k: v for k, v in step.items() if k in ("reply", "push", "raw", "noReply", "close",
                                                                          "kick", "thenClose")}, self.anchor,
                                self.state.clock.now_ms())
            if not conn.closed:
                conn.answer(msg, script, ticket)
            return
        conns = self.state.open_connections()
        for p in substitute(step.get("push") or [], self.anchor, self.state.clock.now_ms()):
            for c in conns:
                c.later(p["delay"], lambda c=c, p=p: c.push(p["route"], p["body"]))
        if step.get("kick"):
            for c in conns:
                c.kick()
        elif step.get("close"):
            for c in conns:
                c.close()


class Recorder:
    """Writes a run as a battle log to a file, rewritten after every step: the battle route requests with
    their answers, the battle pushes, and the kicks and closes the server made."""

    def __init__(self, path, clock):
        self.path = path
        self.clock = clock
        self.lock = threading.Lock()
        self.steps = []
        self.counts = {}
        self.last_time = clock.now_ms()
        self.write()

    def request(self, msg):
        """A ticket for a request as it arrives: (route, n, arrival time)."""
        with self.lock:
            route = msg["route"]
            self.counts[route] = self.counts.get(route, 0) + 1
            return (route, self.counts[route], self.clock.now_ms())

    def notified(self, msg):
        """A notify on a battle route, written as a step that anchors on it."""
        with self.lock:
            counted = (msg["route"], "notify")
            self.counts[counted] = self.counts.get(counted, 0) + 1
            n = self.counts[counted]
        self._add({"route": msg["route"], "n": n, "notify": True}, self.clock.now_ms())

    def answered(self, ticket, fields, default=False):
        route, n, arrival = ticket
        step = {"route": route, "n": n}
        step.update(fields)
        if default:
            step["default"] = True
        self._add(step, max(self.last_time, arrival))

    def push(self, route, body):
        push = {"body": body} if route == PUSH_ROUTE else {"route": route, "body": body}
        self._add({"push": [push]}, self.last_time)

    def server_action(self, what):
        self._add({what: True}, self.last_time)

    def _add(self, step, start):
        with self.lock:
            now = self.clock.now_ms()
            delay = max(0, now - start)
            step["delay"] = int(delay) if float(delay).is_integer() else delay
            self.last_time = max(self.last_time, now)
            self.steps.append(json.loads(json.dumps(step)))
            self.write()

    def write(self):
        tmp = self.path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump({"steps": self.steps}, f, ensure_ascii=False, indent=1)
            f.write("\n")
        os.replace(tmp, self.path)
