"""The failure sweep: the client run headless against the local server once per (screen, fault), the
fault injected on every request route of the screen (sweep_table.py, faults.py), several runs at a time,
and a table screen x fault -> pass or what failed.

A run: the seeded player "tour" logs in; once its home stands the fault's route scripts are set (for the
home screen itself, before the login); the screen's module is entered; 2.5 s later and again after the
request time-out plus 2 s the visible texts are logged and a screenshot taken; the screen's close step;
then, after a tap on the home's sky (it closes a message box left open), the home's fight button must
open the hall. Checks, from the client's log and the server's record:
  overlay   the waiting overlay (CModuleNetworkLoading) is gone by the second look
  told      some visible text after the fault tells of a failure (the standard connection-failure text,
            or one of failure words); under "empty" and "types" not asked when every faulted route's
            success carries nothing (sweep_table.EMPTY_SUCCESS): such a reply is a success
  success   no visible text of success after the failed request
  words     no "undefined", "null" or "NaN" in a visible text
  warning   a log line at warning level or above names one of the screen's routes
  home      every step ran (the close step left the screen, the home's fight button opened the hall)
  state     the player's balances and card count on the server are what they were before the fault
            (fault "types" included: its route scripts keep the record, see session_service.py)

A screen whose table entry scripts the taps of its main actions ("taps") is swept a second time as
"SCREEN+actions": its entry answered as usual, the fault on the tapped actions' routes, each action's
taps after the screen stands, the looks after the last of them (for a screen that "tellsBriefly", under
"noreply" the first just after the request's time-out). A screen with several tapped actions is
swept once per action instead, as "SCREEN+ACTION" (each failure looked at on its own: a box left by one
action would take the next one's taps). A screen's "silent" may name the actions whose failures tell
the player nothing by design (a list, "enter" for its entry), instead of the whole screen (true). Its
"setup" (per action, control calls of the local server, "UID", "TODAY" and "SOON" filled in) gives the
player of an action run what the action acts on, before the client starts; its "actionOpen" is the way
in of its action runs when it differs from the entry's (a screen the home opens by itself for the player
set up so). A tap step "control:PATH:JSON" is a control call of the local server made at that point of
the run (a friend's challenge pushed to the player), "UID" and the rest filled in as for the setup. Its
"skip" ({action: {fault: why}}) names the faults an action's run is not made under.
An entry's "setup" may also be a plain list of control calls, posted before every run of the screen
("$uid" the player's uid, in the path or a value), and its "skipActions" ({fault: why}) names the
faults its action runs are not made under (their faulted reply is then their own success).

With --rotate, each screen runs one fault only, the kinds taken in turn down the table (so every kind
runs on some screens): the continuous-integration sweep.

With --known FILE (lines "SCREEN FAULT CHECK", # comments), the failures listed there are the open
ones: the exit code is 0 when every failure is listed (a listed one that passes is named, to be taken
off the list), so that CI holds what passes while the list shrinks.

Usage: sweep.py [--build DIR] [--jobs N] [--faults a,b] [--rotate] [--known FILE] [--out DIR] [SCREEN...]
"""

import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import faults  # noqa: E402
import sweep_table  # noqa: E402

REQUEST_TIMEOUT_MS = 15000  # the request channel's own time-out (errcode 203)
DEVICE = "tour"
# "fail!" is the hero editor's own refusal text.
FAILURE_WORDS = ("失败", "断开", "稍后", "错误", "重试", "异常", "小差", "fail!")
CONNECT_FAIL = "连接服务器失败，请检查网络后重试。"
SUCCESS_WORDS = ("成功",)
BAD_WORDS = re.compile(r"\b(undefined|null|NaN)\b")
BALANCES = ("coin", "diamond", "ticket", "level", "exp", "energy", "vip", "cardcap")
TEXT_LINE = re.compile(r"\] run: text ([^:]*): (.*)$")
WARN_LINE = re.compile(r"\[(warn|warning|error|fatal)\]", re.I)
CLOSE_NAMES = ("closeBtn", "closeButton", "close_button", "close_btn")
CHECKS = ("overlay", "told", "success", "words", "warning", "home", "state")


def http(port, path, body=None):
    data = None if body is None else json.dumps(body).encode()
    with urllib.request.urlopen(urllib.request.Request("http://127.0.0.1:%d%s" % (port, path), data=data),
                                timeout=20) as r:
        raw = r.read()
        return json.loads(raw) if raw else {}


def player_uid(port, device=DEVICE):
    """The uid of the seeded player device logs in as (its login made once here)."""
    body = ("macaddr=%s&ifa=&version=1.0.0" % device).encode()
    with urllib.request.urlopen(urllib.request.Request("http://127.0.0.1:%d/auth/getTokenByMobile" % port,
                                                       data=body), timeout=20) as r:
        return str(json.loads(r.read())["uid"])


def balances(record):
    """What the player holds, as the state check compares it."""
    rec = record.get("player", record) if isinstance(record, dict) else {}
    out = {k: rec.get(k) for k in BALANCES}
    out["cards"] = len(rec.get("cards") or [])
    shop = rec.get("shop") if isinstance(rec.get("shop"), dict) else {}
    out["shopEnergy"] = shop.get("energy")
    return out


ACTIONS = "+actions"
# Faults answered at once: the second look need not wait for the request's time-out.
PROMPT_FAULTS = ("errcode", "empty", "types")


def base_screen(screen):
    return screen.split("+", 1)[0]


def tapped_actions(screen):
    """The actions a run of screen taps, in the table's order: none for the screen itself, every tapped
    one for SCREEN+actions, the one named for SCREEN+ACTION."""
    base, _, which = screen.partition("+")
    if not which:
        return []
    taps = sweep_table.SCREENS[base].get("taps", {})
    actions = []
    for action, _ in sweep_table.SCREENS[base]["rows"]:
        if action in taps and action not in actions and which in (ACTIONS[1:], action):
            actions.append(action)
    return actions


def action_runs(screen):
    """The runs of a screen's tapped actions: one "SCREEN+actions", or one per action when it has several."""
    actions = tapped_actions(screen + ACTIONS)
    if len(actions) < 2:
        return [screen + ACTIONS] if actions else []
    return ["%s+%s" % (screen, action) for action in actions]


def faulted_routes(screen):
    """The routes a run of screen faults: the entry's and actions' rows, or for SCREEN+actions (or
    SCREEN+ACTION) the routes of the tapped actions."""
    base = base_screen(screen)
    if screen == base:
        return sweep_table.screen_routes(base)
    actions = tapped_actions(screen)
    seen = []
    for action, route in sweep_table.SCREENS[base]["rows"]:
        if action in actions and route not in seen:
            seen.append(route)
    return seen


def silent_run(screen):
    """Whether the failures of a run of screen tell the player nothing by design."""
    silent = sweep_table.SCREENS[base_screen(screen)].get("silent")
    if isinstance(silent, (list, tuple)):
        return all(a in silent for a in tapped_actions(screen) or ["enter"])
    return bool(silent)


def setup_calls(screen, uid):
    """The control calls (path, body) that give an action run's player what its actions act on: "UID" the
    player's uid, "TODAY" the local date, "SOON" the time (ms) ten minutes on."""
    setup = sweep_table.SCREENS[base_screen(screen)].get("setup", {})
    if isinstance(setup, (list, tuple)):  # the screen's state for all of its runs
        return filled(list(setup), uid)
    return filled([call for action in tapped_actions(screen) for call in setup.get(action, [])], uid)


def skipped(screen, kind):
    """Why a run of an action is not made under a fault kind (its "skip" entry), or None."""
    entry = sweep_table.SCREENS[base_screen(screen)]
    skip = entry.get("skip", {})
    reasons = [skip[a][kind] for a in tapped_actions(screen) if kind in skip.get(a, {})]
    if screen != base_screen(screen) and kind in entry.get("skipActions", {}):
        reasons.append(entry["skipActions"][kind])
    return reasons[0] if reasons else None


def swept(screen, kind):
    """Whether screen runs under fault kind (the entry's own run always does)."""
    return not skipped(screen, kind)


CONTROL = "control:"


def control_calls(screen, uid):
    """The control calls (path, body) of a run's "control:PATH:JSON" tap steps, in their order."""
    taps = sweep_table.SCREENS[base_screen(screen)].get("taps", {})
    calls = [step[len(CONTROL):].split(":", 1) for action in tapped_actions(screen) for step in taps[action]
             if step.startswith(CONTROL)]
    return filled([(path, json.loads(body)) for path, body in calls], uid)


def control_picture(shots, n):
    """The picture a run takes where its n-th control call is to be made (the runner waits for it)."""
    return os.path.join(shots, "control-%d.png" % n)


def filled(calls, uid):
    """The calls with "UID" (the player's uid), "TODAY" (the local date) and "SOON" (the time in ms ten
    minutes on) filled in."""
    fill = {"UID": str(uid), "TODAY": time.strftime("%Y-%m-%d", time.localtime()),
            "SOON": int(time.time() * 1000) + 600000}

    def value(v):
        return fill.get(v, v.replace("$uid", str(uid))) if isinstance(v, str) else v
    return [(path.replace("$uid", str(uid)), json.loads(json.dumps(body), object_hook=lambda o: {
        k: value(v) for k, v in o.items()})) for path, body in calls]


def steps_for(screen, shots, kind="noreply"):
    base = base_screen(screen)
    entry = sweep_table.SCREENS[base]
    lines = ["at on:loginInByMobileButton:tap:loginInByMobileButton",
             "screenshot on:MainSceneStarling:%s" % os.path.join(shots, "home.png"),
             "at +100:move:0,0"]
    if entry["module"] != "CModuleMainSceneStarling":
        # Once the home's own requests are answered, the faults are set (the run waits for this picture),
        # then the screen is entered; a way in through another screen that asks the same routes says
        # where the faults begin ("READY").
        ready = "screenshot +3500:%s" % os.path.join(shots, "ready.png")
        way = (screen != base and entry.get("actionOpen")) or entry.get("open") or \
            ["at +500:enter:%s" % entry["module"]]
        if "READY" not in way:
            way = ["READY"] + way
        lines += [ready if step == "READY" else step for step in way]
    if screen != base:
        # The screen stands (its entry answered), then each action is tapped in the table's order.
        lines.append("at +2500:move:0,0")
        controls = 0
        for action in tapped_actions(screen):
            for step in entry["taps"][action]:
                if step.startswith(CONTROL):
                    lines.append("screenshot +700:%s" % control_picture(shots, controls))
                    controls += 1
                    continue
                lines.append(step if step.startswith("at ") else "at +700:%s" % step)
    first, second = 2500, 2500 if kind in PROMPT_FAULTS else REQUEST_TIMEOUT_MS + 2000
    if kind == "noreply" and entry.get("tellsBriefly"):
        # A failure told for a few seconds only is looked at just after the request's time-out.
        first, second = REQUEST_TIMEOUT_MS + 1000, 3500
    lines += ["at +%d:texts" % first,
              "at +%d:texts" % second,
              "screenshot +0:%s" % os.path.join(shots, "fault.png")]
    # The message boxes the failure showed go first: a box takes every tap until its own art is tapped
    # (a tap on its text closes it; with no box left the tap is logged and passed over).
    lines += ["at +300:tap:msg", "at +300:tap:msg"]
    if entry["close"]:
        closes = entry["close"] if isinstance(entry["close"], list) else [entry["close"]]
        lines += ["at +300:%s" % step for step in closes]
        # Then the close buttons' other names, for a screen that shows another one on its way out (a
        # name nothing has is logged and passed over).
        lines += ["at +300:tap:%s" % name for name in CLOSE_NAMES if "tap:" + name not in closes]
    # A tap on the home's sky first closes a message box still open (a tap anywhere closes one).
    lines += ["at +1500:tap:600,20", "at +300:tap:287,397", "at on:CModuleHall:texts", "at +300:close"]
    return "\n".join(lines) + "\n"


def client_command(build, port, storage, steps, device=DEVICE):
    return [os.path.join(build, "kestrove"), "--headless", "--bundle", os.path.join(build, "bundle"),
            "--storage", storage, "--run-for", "120000",
            "--set", "server.updateHost=127.0.0.1", "--set", "server.updatePort=%d" % port,
            "--set", "server.gateHost=127.0.0.1", "--set", "server.gatePort=%d" % port,
            "--set", "server.authHost=127.0.0.1", "--set", "server.authPort=%d" % port,
            "--set", "server.errorLogHost=127.0.0.1", "--set", "server.errorLogPort=%d" % port,
            "--set", "server.webServiceBase=http://127.0.0.1:%d/" % port,
            "--set", "server.resourceBase=http://127.0.0.1:%d/res/" % port,
            "--set", "deviceId=%s" % device, "--set", "clock.start=10:00", "--steps", steps]


# The faults whose reply is a success with nothing in it for a route of sweep_table.EMPTY_SUCCESS.
SUCCESS_FAULTS = ("empty", "types")


def failing_routes(screen, kind):
    """The faulted routes of a run whose fault makes a failure (the player told, a warning naming one):
    all of them, except under "empty" and "types" the routes whose success carries nothing, and under
    "types" the routes whose success holds nothing to mistype (sweep_table.BARE_SUCCESS)."""
    routes = faulted_routes(screen)
    if kind in SUCCESS_FAULTS:
        routes = [r for r in routes if r not in sweep_table.EMPTY_SUCCESS]
    if kind == "types":
        routes = [r for r in routes if r not in sweep_table.BARE_SUCCESS]
    return routes


def judge(screen, log, code, before, after, kind):
    """The checks of one run of fault kind: {check: None (held) or what failed}."""
    lines = log.splitlines()
    looks, current = [], None
    overlay_open = False
    overlay_at_second_look = None
    for line in lines:
        if "进入模块 CModuleNetworkLoading" in line:
            overlay_open = True
        elif "退出模块 CModuleNetworkLoading" in line:
            overlay_open = False
        if line.endswith("] run: texts"):
            current = []
            looks.append(current)
            if len(looks) == 2:
                overlay_at_second_look = overlay_open
            continue
        m = TEXT_LINE.search(line)
        if m and current is not None:
            current.append((m.group(1), m.group(2)))
    after_fault = [t for look in looks[:2] for _, t in look]
    out = {}
    out["overlay"] = "the waiting overlay still up after %d ms" % (REQUEST_TIMEOUT_MS + 2000) \
        if overlay_at_second_look else None
    routes = failing_routes(screen, kind)
    told = any(CONNECT_FAIL in t or any(w in t for w in FAILURE_WORDS) for t in after_fault)
    silent = silent_run(screen) or not routes
    out["told"] = None if told or silent else "no failure text seen"
    # A reply that is the route's success unchanged may be told as one.
    bare = kind == "types" and all(r in sweep_table.BARE_SUCCESS for r in faulted_routes(screen))
    success = [] if bare else [t for t in after_fault if any(w in t for w in SUCCESS_WORDS)]
    # A success text is the truth when no faulted route failed (a success that carries nothing).
    out["success"] = "success text: %s" % success[0][:60] if success and routes else None
    bad = [t for look in looks for _, t in look if BAD_WORDS.search(t)]
    out["words"] = "visible: %s" % bad[0][:60] if bad else None
    warned = any(WARN_LINE.search(line) and any(r in line for r in routes) for line in lines)
    out["warning"] = None if warned or not routes else "no warning naming a route"
    if code == 0 and len(looks) >= 3:
        out["home"] = None
    else:
        waited = [line for line in lines if "wait" in line and "run" in line and ("[error" in line.lower())]
        out["home"] = "exit %s%s" % (code, (": " + waited[-1].split("] ", 1)[-1][:80]) if waited else "")
    if before is None or after is None:
        out["state"] = "record unread"
    else:
        diff = {k: (before[k], after.get(k)) for k in before if before[k] != after.get(k)}
        out["state"] = "changed %s" % json.dumps(diff) if diff else None
    return out


def run_one(build, out_dir, screen, kind):
    run_dir = os.path.join(out_dir, "%s-%s" % (screen, kind))
    shutil.rmtree(run_dir, ignore_errors=True)
    os.makedirs(os.path.join(run_dir, "storage"))
    server = subprocess.Popen([sys.executable, "-S", os.path.join(TOP, "testserver", "kestrove_server.py"),
                               "--port", "0", "--no-https",
                               "--scenario", os.path.join(TOP, "testserver", "scenarios", "home.json"),
                               "--state", os.path.join(run_dir, "world.db")],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=open(os.path.join(run_dir, "server.err"), "w"), text=True)
    try:
        port = json.loads(server.stdout.readline())["http"]
        # A screen whose actions need what the tour's player lacks names a seeded player that has it.
        device = sweep_table.SCREENS[base_screen(screen)].get("device", DEVICE)
        uid = player_uid(port, device)
        for path, body in setup_calls(screen, uid):
            http(port, path, body)
        steps = os.path.join(run_dir, "steps")
        with open(steps, "w") as f:
            f.write(steps_for(screen, run_dir, kind))
        scripts = faults.scripts_for(faulted_routes(screen), kind, screen)
        home_screen = sweep_table.SCREENS[base_screen(screen)]["module"] == "CModuleMainSceneStarling"
        before = balances(http(port, "/__world?uid=%s" % uid)) if uid else None
        if home_screen:
            http(port, "/__session/script", scripts)
        log = open(os.path.join(run_dir, "client.log"), "w")
        client = subprocess.Popen(client_command(build, port, os.path.join(run_dir, "storage"), steps, device),
                                  stdout=log, stderr=subprocess.STDOUT, cwd=run_dir)
        # The record once the home stands (the way in gives a seeded player its missing entries); the faults
        # once its own requests are answered, just before the screen is entered.
        home = os.path.join(run_dir, "home.png")
        while client.poll() is None and not os.path.exists(home):
            time.sleep(0.02)
        if uid:
            before = balances(http(port, "/__world?uid=%s" % uid))
        if not home_screen:
            ready = os.path.join(run_dir, "ready.png")
            while client.poll() is None and not os.path.exists(ready):
                time.sleep(0.02)
            http(port, "/__session/script", scripts)
        # The control calls of the taps, each once the run has taken its picture.
        controls = list(enumerate(control_calls(screen, uid)))
        deadline = time.time() + 180
        while controls and client.poll() is None and time.time() < deadline:
            while controls and os.path.exists(control_picture(run_dir, controls[0][0])):
                http(port, *controls.pop(0)[1])
            time.sleep(0.05)
        code = client.wait(timeout=max(1, deadline - time.time()))
        log.close()
        after = balances(http(port, "/__world?uid=%s" % uid)) if uid else None
        with open(os.path.join(run_dir, "client.log"), errors="replace") as f:
            text = f.read()
        return screen, kind, judge(screen, text, code, before, after, kind), run_dir
    finally:
        server.stdin.close()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(TOP, "build", "release"))
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--faults", default=",".join(faults.FAULTS))
    parser.add_argument("--rotate", action="store_true",
                        help="one fault per screen, the kinds in turn down the table")
    parser.add_argument("--known", help="the open failures (SCREEN FAULT CHECK a line)")
    parser.add_argument("--out", default=os.path.join(TOP, "build", "sweep"))
    parser.add_argument("screens", nargs="*")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.out = os.path.abspath(args.out)
    every = []
    for s, e in sweep_table.SCREENS.items():
        # A screen that asks nothing on entry is swept through its actions only.
        if e["module"] and any(action == "enter" for action, _ in e["rows"]):
            every.append(s)
        if e["module"]:
            every += action_runs(s)
    screens = args.screens or every
    unknown = [s for s in screens if s not in every]
    if unknown:
        parser.error("no such screen: %s" % ", ".join(unknown))
    kinds = args.faults.split(",")
    if args.rotate:
        runs = []
        for i, s in enumerate(screens):
            turn = [kinds[(i + j) % len(kinds)] for j in range(len(kinds))]
            runs += [(s, k) for k in turn if not skipped(s, k)][:1]
    else:
        runs = [(s, k) for s in screens for k in kinds if not skipped(s, k)]
    os.makedirs(args.out, exist_ok=True)
    started = time.time()
    results = {}

    def write_table():
        """The table of the runs finished so far (rewritten after each run, so an interrupted sweep
        leaves what it found)."""
        rows = ["| screen | " + " | ".join(kinds) + " |", "|---" * (len(kinds) + 1) + "|"]
        for s in screens:
            cells = []
            for k in kinds:
                if (s, k) not in results:
                    cells.append("-" if (s, k) in runs else "")
                    continue
                failed = [c for c in CHECKS if results[(s, k)][0].get(c)]
                cells.append("pass" if not failed else ", ".join(failed))
            rows.append("| %s | %s |" % (s, " | ".join(cells)))
        detail = []
        for (s, k), (checks, run_dir) in sorted(results.items()):
            for c in CHECKS:
                if checks.get(c):
                    detail.append("- %s / %s / %s: %s (%s)" % (s, k, c, checks[c], os.path.join(run_dir, "fault.png")))
        report = "\n".join(rows) + "\n\n" + "\n".join(detail) + "\n\n%d runs, %.0f s wall\n" % (
            len(results), time.time() - started)
        with open(os.path.join(args.out, "table.md"), "w") as f:
            f.write(report)
        return report, detail

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = [pool.submit(run_one, args.build, args.out, s, k) for s, k in runs]
        for fut in concurrent.futures.as_completed(futures):
            screen, kind, checks, run_dir = fut.result()
            results[(screen, kind)] = (checks, run_dir)
            failed = {c: v for c, v in checks.items() if v}
            print("%-16s %-8s %s" % (screen, kind, "pass" if not failed else "; ".join(
                "%s: %s" % (c, v) for c, v in failed.items())), flush=True)
            write_table()
    report, detail = write_table()
    print(report)
    if not args.known:
        return 0 if not detail else 1
    known = set()
    with open(args.known) as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if len(line) == 3:
                known.add(tuple(line))
    failed = {(s, k, c) for (s, k), (checks, _) in results.items() for c in CHECKS if checks.get(c)}
    new = sorted(failed - known)
    mended = sorted(x for x in known - failed if (x[0], x[1]) in results)
    for x in new:
        print("NEW FAILURE: %s %s %s" % x)
    for x in mended:
        print("NOW PASSING (take it off %s): %s %s %s" % ((os.path.basename(args.known),) + x))
    return 0 if not new else 1


if __name__ == "__main__":
    sys.exit(main())
