#!/usr/bin/env python3
"""The game's window and command line on a virtual X11 display of landscape shape.

The window opens in portrait and fits the display; a damaged settings file is set aside; a second game on the same
profile is refused with words for the player, and so is a server address that is not one; a resized window shows the
whole game; SIGTERM ends the game as closing the window does, with exit status 0.
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

DISPLAY_WIDTH, DISPLAY_HEIGHT = 1280, 800
TITLE = "Vexlo Defense"


def start_display():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               f"{DISPLAY_WIDTH}x{DISPLAY_HEIGHT}x24", "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        return server, ":" + numbers.readline().strip()


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, holds, what):
        print(("ok: " if holds else "FAILED: ") + what)
        if not holds:
            self.failures.append(what)


def command_line(game, checks):
    shown = subprocess.run([game, "--help"], capture_output=True, text=True, timeout=30)
    named = all(word in shown.stdout for word in ("--profile", "--server", "--version"))
    checks.expect(shown.returncode == 0 and named, "--help names the options and exits 0")
    shown = subprocess.run([game, "--version"], capture_output=True, text=True, timeout=30)
    checks.expect(shown.returncode == 0 and shown.stdout.startswith("vexlo "), "--version prints the version")
    shown = subprocess.run([game, "--no-such-option"], capture_output=True, text=True, timeout=30)
    checks.expect(shown.returncode != 0, "an unknown option is refused")
    with tempfile.TemporaryDirectory(prefix="vexlo-window-") as profile:
        shown = subprocess.run([game, "--profile", profile, "--server", "ftp://example"], capture_output=True,
                               text=True, timeout=30)
    checks.expect(shown.returncode == 1 and "is not a server address" in shown.stderr,
                  "a server address that is not one is refused: " + shown.stderr.strip())


def find_window(env):
    window = subprocess.run(["xdotool", "search", "--sync", "--name", TITLE], env=env, capture_output=True, text=True,
                            timeout=60, check=True).stdout.split()[0]
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env, capture_output=True,
                              text=True, timeout=30, check=True).stdout
    size = dict(line.split("=") for line in geometry.split())
    return window, int(size["WIDTH"]), int(size["HEIGHT"])


def pixel(picture, x, y):
    """The (red, green, blue) of one pixel of a picture, from ImageMagick's text form."""
    out = subprocess.run(["convert", picture, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"], capture_output=True,
                         text=True, timeout=30, check=True).stdout
    values = out.splitlines()[-1].split("(")[1].split(")")[0].split(",")
    return tuple(round(float(value)) for value in values[:3])


def main(game):
    checks = Checks()
    command_line(game, checks)

    server, display = start_display()
    env = {**os.environ, "DISPLAY": display, "SDL_AUDIODRIVER": "dummy"}
    profile = tempfile.mkdtemp(prefix="vexlo-window-")
    settings = os.path.join(profile, "settings.json")
    with open(settings, "w") as damaged:
        damaged.write('{"operators": [')
    player = subprocess.Popen([game, "--profile", profile], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
    try:
        window, width, height = find_window(env)
        checks.expect(height > width and abs(width * 16 - height * 9) <= 16,
                      f"the window is portrait at 9:16 ({width}x{height})")
        checks.expect(height <= DISPLAY_HEIGHT and width <= DISPLAY_WIDTH, "the window fits the display")
        checks.expect(os.path.exists(settings + ".damaged"), "the damaged settings file is set aside")
        with open(settings) as written:
            checks.expect('"operators": []' in written.read(), "the settings file is written anew with its defaults")

        second = subprocess.run([game, "--profile", profile], env=env, capture_output=True, text=True, timeout=60)
        checks.expect(second.returncode == 1 and "Another game is running" in second.stderr,
                      "a second game on the profile is refused: " + second.stderr.strip())

        # Made landscape, the window shows the whole game between bars.
        subprocess.run(["xdotool", "windowsize", window, "700", "500"], env=env, timeout=30, check=True)
        time.sleep(3)
        picture = os.path.join(profile, "window.png")
        subprocess.run(["import", "-window", window, picture], env=env, timeout=30, check=True)
        checks.expect(pixel(picture, 350, 250) != (0, 0, 0) and pixel(picture, 20, 250) == (0, 0, 0),
                      "a resized window shows the game in the middle, with bars at the sides")

        started = time.time()
        player.send_signal(signal.SIGTERM)
        status = player.wait(timeout=15)
        checks.expect(status == 0, f"SIGTERM ends the game with status 0 (got {status})")
        checks.expect(time.time() - started < 10, "and soon: queued writes may hold it up for five seconds at most")
        errors = player.stderr.read()
        checks.expect("damaged" in errors and "stopped" not in errors, "standard error: " + errors.strip())
    finally:
        if player.poll() is None:
            player.kill()
            player.wait()
        server.terminate()
        server.wait(timeout=10)

    if checks.failures:
        print(f"{len(checks.failures)} failed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
