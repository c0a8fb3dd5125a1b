#!/usr/bin/env python3
"""Kills the game by SIGKILL while it saves, over and over, and signs in again on the same profile.

Each round starts the driver on the profile, signs in (so the record must load), prints the stored gold, and then
keeps giving one gold, waiting until the service has answered, and printing the stored amount, until it is killed at
a random moment. Each answered gift must be in the stored gold, exactly once; what a round has seen stored must still
be there in the next round, and the gold never grows by more than the gifts that were made.
Several profiles are killed side by side, each in rounds of its own; a last round on each only signs in and checks.
"""

import argparse
import os
import random
import signal
import subprocess
import sys
import tempfile
import threading

GOLD = "/users/$uid/stack_item/ii100/amount"
GIFTS_PER_ROUND = 2000


def script(gifts):
    lines = ["sign-in", "await-saved", f"print-db {GOLD}"]
    for _ in range(gifts):
        lines += ["give 100 1", "await-saved", f"print-db {GOLD}"]
    return "\n".join(lines) + "\n"


class Profile:
    def __init__(self, driver, folder, seed):
        self.driver = driver
        self.folder = folder
        self.random = random.Random(seed)
        self.acknowledged = None  # the most gold that a round saw stored
        self.ceiling = None  # the most gold that the gifts so far can make
        self.failure = None
        self.saves = 0  # gifts seen stored before a kill

    def round(self, number, kill):
        """One run of the game; answers what went wrong, or None."""
        log_name = os.path.join(self.folder, f"round{number}.log")
        with open(log_name, "w") as log:
            game = subprocess.Popen(
                ["stdbuf", "-oL", self.driver, "--profile", os.path.join(self.folder, "profile"), "--seed",
                 str(number)],
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log, text=True)
            game.stdin.write(script(GIFTS_PER_ROUND if kill else 0))
            game.stdin.close()
            killer = threading.Timer(600, game.kill)
            killer.start()
            printed = []
            for line in game.stdout:
                if not line.strip().isdigit():
                    continue
                printed.append(int(line))
                # Killed once it has saved a gift, at a random moment of its saving.
                if kill and len(printed) == 2:
                    killer.cancel()
                    killer = threading.Timer(self.random.uniform(0, 0.4), game.send_signal, [signal.SIGKILL])
                    killer.start()
            status = game.wait()
            killer.cancel()
        if not printed or status not in (0, -signal.SIGKILL) or (not kill and status != 0):
            with open(log_name) as failed:
                return f"round {number}: the game ended with {status} after printing {printed}:\n{failed.read()[-3000:]}"
        first = printed[0]
        if self.acknowledged is not None and first < self.acknowledged:
            return f"round {number}: {first} gold stored after signing in again, {self.acknowledged} seen before"
        if self.ceiling is not None and first > self.ceiling:
            return f"round {number}: {first} gold stored after signing in again, at most {self.ceiling} given"
        # The n-th print follows n gifts, each of them answered.
        if any(gold != first + gifts for gifts, gold in enumerate(printed)):
            return f"round {number}: the stored gold went {printed}"
        self.acknowledged = max(printed)
        self.saves += printed[-1] - first
        # Each print follows a gift, and at most one gift more was made after the last print that came through.
        self.ceiling = first + len(printed)
        return None

    def run(self, kills, first_round):
        for number in range(first_round, first_round + kills + 1):
            self.failure = self.round(number, kill=number < first_round + kills)
            if self.failure:
                return


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--kills", type=int, default=200, help="kills in all, shared among the profiles")
    parser.add_argument("--profiles", type=int, default=4)
    arguments = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="vexlo-kills-") as scratch:
        profiles, threads = [], []
        for index in range(arguments.profiles):
            folder = os.path.join(scratch, f"p{index}")
            os.mkdir(folder)
            profile = Profile(arguments.driver, folder, index)
            kills = arguments.kills // arguments.profiles + (index < arguments.kills % arguments.profiles)
            profiles.append(profile)
            threads.append(threading.Thread(target=profile.run, args=(kills, index * 100000)))
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        failures = [profile.failure for profile in profiles if profile.failure]
        for failure in failures:
            print(failure)
        if not failures:
            saves = sum(profile.saves for profile in profiles)
            print(f"{arguments.kills} kills on {arguments.profiles} profiles, {saves} gifts stored between them: "
                  "every record loaded, no gift was lost and none was counted twice")
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
