"""The five faults the sweep injects on a screen's requests, as route scripts of the local server
(testserver/session_service.py): a refusal without a text, no reply, an empty success, a success of wrong
types, the session dropped while the request is out."""

import sweep_table

FAULTS = {
    "errcode": {"reply": {"errcode": 500}},
    "noreply": {"noReply": True},
    "empty": {"reply": {}},
    "types": {"wrongTypes": True},
    # Once per route: the client reconnects by itself and asks again, as after a real drop.
    "drop": {"close": True, "times": 1},
}


def fault_scripts(screen, kind):
    """The route scripts that answer every request route of screen with the fault kind."""
    return scripts_for(sweep_table.screen_routes(screen), kind, screen)


def scripts_for(routes, kind, screen=None):
    """The route scripts that answer each of routes with the fault kind. A screen whose row says
    "dropOnce" has its session dropped once in all: the first of its routes asked drops it, the rest
    answer as usual."""
    scripts = [dict(FAULTS[kind], route=route) for route in routes]
    if kind == "drop" and screen and sweep_table.SCREENS.get(screen.split("+")[0], {}).get("dropOnce"):
        for s in scripts:
            s["group"] = "drop"
    return scripts
