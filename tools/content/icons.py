#!/usr/bin/env python3
"""Lists the icons of both sets whose names contain any of the words."""

import argparse

from packages import ICON_SETS, Packages
from project import Cache

SKIN_TONES = ("-light", "-medium", "-dark")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("words", nargs="+")
    packages = Packages(Cache())
    for word in parser.parse_args().words:
        for kind in ICON_SETS:
            names = [name for name in packages.icon_names(kind) if word in name]
            names = [name for name in names if kind != "emoji" or not name.endswith(SKIN_TONES)]
            if names:
                print(f"{word}: {kind}: {' '.join(names)}")


if __name__ == "__main__":
    main()
