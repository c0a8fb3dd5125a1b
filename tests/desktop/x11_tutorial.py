#!/usr/bin/env python3
"""The real game in a real X11 window, from a fresh profile: a new player signs in with one click and plays the first
battle's tutorial to its end by mouse clicks alone, under Xvfb. The profile's database must then hold the tutorial as
completed.

The tutorial's prompts stand at fixed places (content/data/tutorials.table). A click that comes before a prompt is
ready, or beside it, changes nothing, so each place is clicked a few times.
"""
import os
import sqlite3
import sys
import tempfile
import time

import x11_input

# (x, y from the bottom, clicks) in design points, in the order in which the tutorial asks for them.
ANYWHERE = (360, 640)
STEPS = [
    ((360, 400), 3),   # the starter kit's popup, then the sign-in's
    (ANYWHERE, 3),     # the welcome page
    ((360, 368), 3),   # PLAY
    (ANYWHERE, 3),     # the board, with a line to its text
    ((272, 124), 2),   # the summon card
    (ANYWHERE, 3),     # the page on the help that the first battle gives
    ((272, 50), 4),    # three more towers, and one that SP does not stretch to
    (ANYWHERE, 8),     # the upgrades' page, once the towers have fought a while
    ((292, 286), 3),   # the upgrade tab
    ((448, 124), 3),   # the storms' upgrade
    (ANYWHERE, 3),     # the elites' page
    ((427, 286), 3),   # the elite tab
    ((96, 124), 3),    # the first elite
    ((360, 1158), 3),  # the enemy limit
    (ANYWHERE, 16),    # the closing page, once the battle has gone on again
]
SECONDS_BETWEEN_CLICKS = 1.5
SECONDS_AFTER_SIGN_IN_BUTTON = 4


def tutorial_state(database):
    if not os.path.exists(database):
        return ""
    with sqlite3.connect(database) as store:
        row = store.execute("SELECT value FROM nodes WHERE path LIKE '/users/%/common/tutorial_state'").fetchone()
    return row[0].strip('"') if row else ""


def main(game):
    server, display = x11_input.start_display()
    profile = tempfile.mkdtemp(prefix="vexlo-x11-")
    player = x11_input.subprocess.Popen([game, "--profile", profile], env={**os.environ, "DISPLAY": display,
                                        "SDL_AUDIODRIVER": "dummy"}, stdout=x11_input.subprocess.DEVNULL,
                                        stderr=x11_input.subprocess.PIPE, text=True)
    try:
        window = x11_input.xdotool(display, "search", "--sync", "--name", "Vexlo Defense").split()[0]
        click = x11_input.design_clicker(display, window, SECONDS_BETWEEN_CLICKS)

        time.sleep(10)  # the logo ignores touches until it has played, then the sign-in panel slides in
        click(360, 400)  # the device account's button
        time.sleep(SECONDS_AFTER_SIGN_IN_BUTTON)
        for (x, y), count in STEPS:
            for _ in range(count):
                click(x, y)

        database = os.path.join(profile, "database.sqlite")
        deadline = time.time() + 30
        while time.time() < deadline and not tutorial_state(database).startswith("01"):
            time.sleep(0.5)
        if not tutorial_state(database).startswith("01"):
            picture = os.path.join(profile, "window.png")
            x11_input.subprocess.run(["import", "-window", "root", picture], env={**os.environ, "DISPLAY": display})
            print(f"the first tutorial is not completed after the clicks ({tutorial_state(database)!r}); "
                  f"see {picture}", file=sys.stderr)
            return 1
        print("played the first tutorial by clicks")
        return 0
    finally:
        player.terminate()
        try:
            player.wait(timeout=10)
        except x11_input.subprocess.TimeoutExpired:
            player.kill()
        server.terminate()
        server.wait(timeout=10)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
