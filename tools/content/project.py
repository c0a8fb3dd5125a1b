"""Where the content lives, and what every step of its build shares: errors, source lines and the cache."""

import contextlib
import fcntl
import hashlib
import os
import re
import subprocess
import tempfile
from pathlib import Path

TOOLS = Path(__file__).resolve().parent
ROOT = TOOLS.parents[1]
CONTENT = ROOT / "content"
SOURCES = ROOT / "src"
WORKERS = os.cpu_count() or 4


class ContentError(Exception):
    """A mistake in a source file, worded for its author."""


class Problems(list):
    """Collects mistakes, so that one bad entry does not keep the others from being built."""

    def add(self, place, message):
        if f"{place}: {message}" not in self:
            self.append(f"{place}: {message}")

    @contextlib.contextmanager
    def at(self, place):
        try:
            yield
        except ContentError as error:
            self.add(place, error)


def shown(path):
    """The path as messages name it."""
    return str(path).removeprefix(f"{ROOT}/")


def files_under(folder, *suffixes):
    """The paths of the files below a folder, sorted. They are plain strings because every build lists thousands."""
    return sorted(
        f"{parent}/{name}"
        for parent, _, names in os.walk(folder)
        for name in names
        if not name.startswith(".") and (not suffixes or name.endswith(suffixes))
    )


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as file:
        return file.read()


def entries(path):
    """Yields ("file:line", lines) for each entry of a source file: a line and the indented lines below it."""
    place, lines = None, []
    for number, line in enumerate(read_text(path).split("\n"), 1):
        text = line.strip()
        if not text or text == "#" or text.startswith("# ") or line.startswith("#"):
            continue
        if lines and line[0].isspace():
            lines.append(text)
            continue
        if lines:
            yield place, lines
        place, lines = f"{shown(path)}:{number}", [text]
    if lines:
        yield place, lines


_WORD = re.compile(r"""'([^']*)'|"([^"]*)"|(\S+)""")


class Quoted(str):
    """A word that stood in quotes, and so is never an operator or an option."""


def words(text):
    """Splits at blanks, keeping quoted stretches whole and dropping a trailing " # comment"."""
    found = []
    for single, double, bare in _WORD.findall(text):
        if bare == "#":
            break
        found.append(bare or Quoted(single or double))
    return found


def split_words(items, separator):
    groups = [[]]
    for word in items:
        if word == separator and not isinstance(word, Quoted):
            groups.append([])
        else:
            groups[-1].append(word)
    return groups


def number(text):
    try:
        return float(text)
    except ValueError:
        raise ContentError(f"'{text}' is not a number") from None


def digest(*parts):
    hasher = hashlib.sha1()
    for part in parts:
        hasher.update(part if isinstance(part, bytes) else repr(part).encode())
    return hasher.hexdigest()


def write_atomically(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    handle, temporary = tempfile.mkstemp(dir=path.parent, prefix=".")
    with os.fdopen(handle, "wb") as file:
        file.write(data)
    os.chmod(temporary, 0o644)
    os.replace(temporary, path)


def run(command, data=None, **options):
    """Runs a tool and returns what it printed."""
    try:
        result = subprocess.run(command, input=data, capture_output=True, check=False, **options)
    except FileNotFoundError:
        raise ContentError(f"{command[0]} is not installed (./check installs it)") from None
    if result.returncode != 0:
        raise ContentError(f"{command[0]} failed: {result.stderr.decode(errors='replace').strip()}")
    return result.stdout


class Cache:
    """Files named by a hash of what they are made from. Several builds may share one cache at the same time."""

    def __init__(self, build_folder=ROOT / "build"):
        self.folder = Path(os.environ.get("VEXLO_CACHE") or Path(build_folder) / "cache").resolve()

    def path(self, kind, key):
        return self.folder / kind / key

    def get(self, kind, key, make):
        """The path of the cached file; make() supplies its bytes if it is not there yet."""
        path = self.path(kind, key)
        if not path.exists():
            with self.lock(f"{kind}-{key[:2]}"):
                if not path.exists():
                    write_atomically(path, make())
        return path

    @contextlib.contextmanager
    def lock(self, name):
        (self.folder / "locks").mkdir(parents=True, exist_ok=True)
        with open(self.folder / "locks" / name, "w", encoding="utf-8") as file:
            fcntl.flock(file, fcntl.LOCK_EX)
            yield
