#!/usr/bin/env python3
"""The real game in a real X11 window takes mouse clicks and typing: a player joins by e-mail under Xvfb.

The driver tells where the buttons and fields are; the window may be scaled to fit the screen, so the places are
mapped through the window's own geometry. The account that the typed address names must then be in the profile's
database.
"""
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import time

DESIGN_WIDTH, DESIGN_HEIGHT = 720, 1280
EMAIL, PASSWORD = "xplayer@example.com", "secret123"
SCREEN = "LayerLoginWithFirebase"


def node_boxes(drive):
    """Design-space boxes (left, bottom, width, height) of the nodes of the join form, by name."""
    # Panels slide in, so each is measured once it has settled.
    script = "\n".join([
        f"await {SCREEN}",
        "wait 3",
        f"tree {SCREEN}/btn_login_with_email",
        "tap btn_login_with_email",
        "wait 2",
        f"tree {SCREEN}/btn_join",
        "tap btn_join",
        "wait 2",
        f"tree {SCREEN}/join_with_email/node_email",
        f"tree {SCREEN}/join_with_email/node_password",
        f"tree {SCREEN}/join_with_email/node_password_check",
        f"tree {SCREEN}/btn_join_and_login",
    ]) + "\n"
    out = subprocess.run([drive], input=script, capture_output=True, text=True, timeout=120, check=True).stdout
    boxes = {}
    for line in out.splitlines():
        found = re.match(r"^(\w+) \[(-?\d+),(-?\d+) (\d+)x(\d+)\]", line)
        if found:
            boxes[found[1]] = tuple(int(v) for v in found.groups()[1:])
    return boxes


def xdotool(display, *args):
    return subprocess.run(["xdotool", *args], env={**os.environ, "DISPLAY": display}, capture_output=True,
                          text=True, timeout=30, check=True).stdout


def start_display():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x1400x24", "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        return server, ":" + numbers.readline().strip()


def design_clicker(display, window, pause):
    """A function that clicks the window at a place in design points (y up from the bottom), as the game maps them
    into a window that may be scaled to fit the screen, and then waits `pause` seconds."""
    geometry = xdotool(display, "getwindowgeometry", "--shell", window)
    size = dict(line.split("=") for line in geometry.split())
    scale = min(int(size["WIDTH"]) / DESIGN_WIDTH, int(size["HEIGHT"]) / DESIGN_HEIGHT)
    left = (int(size["WIDTH"]) - DESIGN_WIDTH * scale) / 2
    top = (int(size["HEIGHT"]) - DESIGN_HEIGHT * scale) / 2

    def click(x, y):
        px, py = left + x * scale, top + (DESIGN_HEIGHT - y) * scale
        xdotool(display, "mousemove", "--window", window, str(round(px)), str(round(py)), "click", "1")
        time.sleep(pause)

    return click


def account_uid(database):
    if not os.path.exists(database):
        return None
    with sqlite3.connect(database) as store:
        row = store.execute("SELECT uid FROM accounts WHERE email = ?", (EMAIL,)).fetchone()
    return row[0] if row else None


def main(game, drive):
    boxes = node_boxes(drive)
    server, display = start_display()
    profile = tempfile.mkdtemp(prefix="vexlo-x11-")
    player = subprocess.Popen([game, "--profile", profile], env={**os.environ, "DISPLAY": display,
                              "SDL_AUDIODRIVER": "dummy"}, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        window = xdotool(display, "search", "--sync", "--name", "Vexlo Defense").split()[0]
        click_at = design_clicker(display, window, 2.0)

        def click(name):
            x, bottom, width, height = boxes[name]
            click_at(x + width / 2, bottom + height / 2)

        def type_text(text):
            xdotool(display, "type", "--window", window, "--delay", "40", text)
            time.sleep(0.5)

        time.sleep(10)  # the logo ignores touches until it has played, then the sign-in panel slides in
        click("btn_login_with_email")
        click("btn_join")
        for field, text in (("node_email", EMAIL), ("node_password", PASSWORD), ("node_password_check", PASSWORD)):
            click(field)
            type_text(text)
        click("btn_join_and_login")

        database = os.path.join(profile, "database.sqlite")
        deadline = time.time() + 30
        while time.time() < deadline and not account_uid(database):
            time.sleep(0.5)
        if not account_uid(database):
            picture = os.path.join(profile, "window.png")
            subprocess.run(["import", "-window", "root", picture], env={**os.environ, "DISPLAY": display})
            print(f"no account for {EMAIL} after clicking and typing in the window; see {picture}", file=sys.stderr)
            return 1
        print(f"joined as {account_uid(database)} by clicks and typing")
        return 0
    finally:
        player.terminate()
        try:
            player.wait(timeout=10)
        except subprocess.TimeoutExpired:
            player.kill()
        server.terminate()
        server.wait(timeout=10)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
