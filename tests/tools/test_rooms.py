"""The game's rooms stand one on another: each folder includes only from itself and the folders below it, so that a
change to a screen rebuilds no table or manager and a test of a manager needs none of the screens."""

import pathlib
import re
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
GAME = ROOT / "src" / "game"

# The folders of the game, lowest first, one to a level.
LEVELS = [
    "core",
    "data",
    "record",
    "online",
    "pvp",
    "managers",
    "widgets",
    "battle",
    "versus",
    "shell",
    "screens",
    "reserve",
    "startup",
]

# What a lower folder may still include from above: nothing. What a low room asks of the application goes through
# AppSeam in core/, and what it asks of a room above it through the hooks that that room fills.
ALLOWED = set()

INCLUDE = re.compile(r'^\s*#\s*include\s+"(game/([^/"]+)/[^"]+)"', re.MULTILINE)


def level_of(folder, levels):
    return levels.index(folder) if folder in levels else None


def reaches_up(game, levels=LEVELS, allowed=frozenset(ALLOWED)):
    """Every include of a file of the game that reaches a folder above its own, as 'file: header'."""
    found = []
    for path in sorted(game.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        name = path.relative_to(game).as_posix()
        level = level_of(name.split("/")[0], levels)
        if level is None:
            found.append(f"{name}: its folder is in no level")
            continue
        for header, target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            target_level = level_of(target, levels)
            if (target_level is None or target_level > level) and (name, header) not in allowed:
                found.append(f"{name}: {header}")
    return found


HEADER = re.compile(r'^\s*#\s*include\s+"game/([^"]+)"', re.MULTILINE)
DECLARED_CLASS = re.compile(r"^(?:class|struct)\s+(\w+)\b[^;]*$", re.MULTILINE)
DECLARED_FUNCTION = re.compile(r"^(?!\s)(?!return\b)[\w:<>&*, ]*?[\s*&](\w+)\([^;{)]*\)\s*;", re.MULTILINE)
DEFINED_MEMBER = re.compile(r"^[\w:<>&*, ]*?\b(\w+)::~?\w+\([^;]*?\)[^;{]*\n\{", re.MULTILINE)
DEFINED_FUNCTION = re.compile(r"^(?!static)[\w:<>&*, ]*?[\s*&](\w+)\([^;]*?\)\s*\n\{", re.MULTILINE)


def included(game, text, seen=None):
    """The game's headers that a file's text includes, and those that they include in turn."""
    seen = set() if seen is None else seen
    for header in HEADER.findall(text):
        if header not in seen and (game / header).is_file():
            seen.add(header)
            included(game, (game / header).read_text(encoding="utf-8"), seen)
    return seen


def defined_above(game, levels=LEVELS):
    """Every function that a source file defines for a header of a lower folder, as 'file: name of header'. The
    header may come in through another one. It reads definitions as the code is laid out: a member as
    `Class::name(...)` and a free function as `name(...)` at the head of a line, with the brace on the next."""
    found = []
    for path in sorted(game.rglob("*.cpp")):
        name = path.relative_to(game).as_posix()
        level = level_of(name.split("/")[0], levels)
        text = path.read_text(encoding="utf-8")
        for header in sorted(included(game, text)):
            header_level = level_of(header.split("/")[0], levels)
            if level is None or header_level is None or header_level >= level:
                continue
            declared = (game / header).read_text(encoding="utf-8")
            classes = set(DECLARED_CLASS.findall(declared))
            functions = set(DECLARED_FUNCTION.findall(declared))
            found += [f"{name}: {c} of {header}" for c in DEFINED_MEMBER.findall(text) if c in classes]
            found += [f"{name}: {f} of {header}" for f in DEFINED_FUNCTION.findall(text) if f in functions]
    return found


class RoomTest(unittest.TestCase):
    def test_every_folder_has_one_level(self):
        folders = {path.name for path in GAME.iterdir() if path.is_dir()}
        self.assertEqual(sorted(folders), sorted(LEVELS))
        self.assertEqual(len(LEVELS), len(set(LEVELS)))

    def test_the_build_stacks_the_folders_in_the_same_order(self):
        # Each folder but the top one is a target of its own on the one below it; the top one is the game.
        found = re.search(r"^set\(game_folders ([^)]*)\)", (ROOT / "CMakeLists.txt").read_text(), re.MULTILINE)
        self.assertIsNotNone(found)
        self.assertEqual(found.group(1).split() + ["startup"], LEVELS)

    def test_no_room_of_the_game_reaches_up(self):
        self.assertEqual(reaches_up(GAME), [])

    def test_no_room_defines_what_a_lower_one_declares(self):
        self.assertEqual(defined_above(GAME), [])

    def test_a_definition_for_a_lower_room_is_named(self):
        with tempfile.TemporaryDirectory() as folder:
            game = pathlib.Path(folder)
            files = {
                "core/LayerManager.h": "class LayerManager {\npublic:\n    static bool Show();\n};\n"
                "bool hasDebugLog();\n",
                "core/LayerManager.cpp": '#include "game/core/LayerManager.h"\n\nbool LayerManager::Show()\n{\n}\n',
                "shell/LayerBase.h": '#include "game/core/LayerManager.h"\n\nclass LayerBase {\n};\n',
                "shell/Indirect.cpp": '#include "game/shell/LayerBase.h"\n\nvoid LayerManager::Show()\n{\n}\n',
                "shell/Registry.cpp": '#include "game/core/LayerManager.h"\n#include "game/shell/LayerBase.h"\n\n'
                "bool LayerManager::Show()\n{\n}\n\nbool hasDebugLog()\n{\n}\n\nLayerBase::LayerBase()\n{\n}\n",
                "shell/Calls.cpp": '#include "game/core/LayerManager.h"\n\nvoid call()\n{\n    LayerManager::Show();\n}\n',
            }
            for name, text in files.items():
                (game / name).parent.mkdir(parents=True, exist_ok=True)
                (game / name).write_text(text, encoding="utf-8")
            self.assertEqual(
                defined_above(game, ["core", "shell"]),
                [
                    "shell/Indirect.cpp: LayerManager of core/LayerManager.h",
                    "shell/Registry.cpp: LayerManager of core/LayerManager.h",
                    "shell/Registry.cpp: hasDebugLog of core/LayerManager.h",
                ],
            )

    def test_an_include_that_reaches_up_is_named(self):
        with tempfile.TemporaryDirectory() as folder:
            game = pathlib.Path(folder)
            files = {
                "core/Floor.h": '#include "game/core/Other.h"\n',
                "data/Table.cpp": '#include "game/core/Floor.h"\n#include "game/record/UserDb.h"\n',
                "record/UserDb.h": '#include "game/data/Table.h"\n',
                "shell/LayerBase.cpp": '#include "game/screens/lobby/LayerLobby.h"\n#include "game/data/Table.h"\n',
                "screens/lobby/LayerLobby.cpp": '#include "game/shell/LayerBase.h"\n#include "game/nowhere/X.h"\n',
                "unknown/Thing.h": "",
            }
            for name, text in files.items():
                (game / name).parent.mkdir(parents=True, exist_ok=True)
                (game / name).write_text(text, encoding="utf-8")
            levels = ["core", "data", "record", "shell", "screens"]
            self.assertEqual(
                reaches_up(game, levels, frozenset()),
                [
                    "data/Table.cpp: game/record/UserDb.h",
                    "screens/lobby/LayerLobby.cpp: game/nowhere/X.h",
                    "shell/LayerBase.cpp: game/screens/lobby/LayerLobby.h",
                    "unknown/Thing.h: its folder is in no level",
                ],
            )
            # Nothing but the order decides: the same files pass once no include reaches up.
            (game / "data/Table.cpp").write_text('#include "game/core/Floor.h"\n', encoding="utf-8")
            (game / "shell/LayerBase.cpp").write_text('#include "game/data/Table.h"\n', encoding="utf-8")
            (game / "screens/lobby/LayerLobby.cpp").write_text('#include "game/shell/LayerBase.h"\n', encoding="utf-8")
            (game / "unknown/Thing.h").unlink()
            self.assertEqual(reaches_up(game, levels, frozenset()), [])


if __name__ == "__main__":
    unittest.main()
