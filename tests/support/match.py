#!/usr/bin/env python3
"""Plays a scenario of several players on one shared server: each player is a game process of its own.

A match file holds one driver script for each player, each after a line "=== NAME". Lines before the first are
comments. The players start together on a fresh server; the scenario passes when every one of them does and the
server stops cleanly. They share a folder in which the words that they tell one another are kept.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

TIMEOUT = 270


def read_players(path):
    players = []
    with open(path, encoding="utf-8") as source:
        for line in source:
            header = re.match(r"^=== (\S+)", line)
            if header:
                players.append((header.group(1), []))
            elif players:
                players[-1][1].append(line)
    if len(players) < 2:
        sys.exit(f"{path}: a match needs two players or more")
    return players


def start_server(program, folder):
    server = subprocess.Popen([program, "--listen", "127.0.0.1:0", "--database", os.path.join(folder, "db.sqlite")],
                              stderr=subprocess.PIPE, text=True)
    log = []
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        line = server.stderr.readline()
        if not line:
            break
        log.append(line)
        found = re.search(r"listening on (ws://\S+)", line)
        if found:
            threading.Thread(target=lambda: log.extend(server.stderr), daemon=True).start()
            return server, found.group(1), log
    server.kill()
    sys.exit("the server did not start:\n" + "".join(log))


def start_clock(told, pid):
    """Counts no frames yet for a player, so that the others wait for it from the start, even before it runs."""
    clocks = os.path.join(told, "clocks")
    os.makedirs(clocks, exist_ok=True)
    try:
        clock = os.open(os.path.join(clocks, str(pid)), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
    except FileExistsError:
        return
    os.write(clock, bytes(8))
    os.close(clock)


def main():
    arguments = argparse.ArgumentParser(description=__doc__)
    arguments.add_argument("--server", required=True, help="the vexlo-server program")
    arguments.add_argument("--driver", required=True, help="the vexlo-drive program")
    arguments.add_argument("match")
    options = arguments.parse_args()

    players = read_players(options.match)
    with tempfile.TemporaryDirectory() as folder:
        server, url, server_log = start_server(options.server, folder)
        games = []
        told = os.path.join(folder, "told")
        os.mkdir(told)
        environment = dict(os.environ, VEXLO_MATCH_FOLDER=told)
        try:
            for seed, (name, lines) in enumerate(players, start=1):
                script = os.path.join(folder, name + ".drive")
                with open(script, "w", encoding="utf-8") as out:
                    out.writelines(lines)
                output = open(os.path.join(folder, name + ".log"), "w+", encoding="utf-8")
                game = subprocess.Popen([options.driver, "--server", url, "--seed", str(seed),
                                         "--profile", os.path.join(folder, name), script],
                                        stdout=output, stderr=subprocess.STDOUT, env=environment)
                games.append((name, game, output))
                start_clock(told, game.pid)
            deadline = time.monotonic() + TIMEOUT
            failed = False
            for name, game, output in games:
                try:
                    code = game.wait(max(deadline - time.monotonic(), 1))
                except subprocess.TimeoutExpired:
                    game.kill()
                    code = "timed out"
                output.seek(0)
                text = output.read()
                if code != 0:
                    failed = True
                    print(f"--- {name} failed ({code}):\n{text}")
                elif text.strip():
                    print(f"--- {name}:\n{text}")
        finally:
            for _, game, _ in games:
                if game.poll() is None:
                    game.kill()
            server.terminate()
            server.wait(10)
        # A fault that a sanitized server finds shows only in how it stops.
        if server.returncode != 0:
            failed = True
            print(f"--- the server did not stop cleanly ({server.returncode})")
        if failed:
            print("--- server:\n" + "".join(server_log))
            sys.exit(1)


if __name__ == "__main__":
    main()
