"""The game's rooms include only what lies below them, so that a change to a screen rebuilds no table or manager."""

import pathlib
import re
import tempfile
import unittest

GAME = pathlib.Path(__file__).resolve().parents[2] / "src" / "game"

# The folders of the game, lowest first. A folder includes from its own level and those below; the folders of one
# level lean on one another.
LEVELS = [
    {"core"},
    {"data", "record", "online", "managers"},
    {"battle", "pvp", "widgets", "shell", "screens", "reserve"},
]
# Within the top level the battle knows its screen only through LayerInGameInterface.
NEVER = {"battle": {"screens", "reserve"}, "pvp": {"screens", "reserve"}}

# What a lower folder may still include from above, and why.
ALLOWED = {
    # Anyone may post a scene message.
    ("*", "game/shell/MyApplication.h"),
    # The tutorial drives the screen it runs on, and the battle through its interface and the board.
    ("managers/TutorialManager.cpp", "game/shell/LayerBase.h"),
    ("managers/TutorialManagerActions.cpp", "game/shell/LayerBase.h"),
    ("managers/TutorialManagerActions.cpp", "game/battle/board/PlayerBase.h"),
    ("managers/TutorialManagerActions.cpp", "game/battle/rules/LayerInGameInterface.h"),
    # The user's managers own the PvP manager.
    ("managers/UserInfoManager.cpp", "game/pvp/PhotonManager.h"),
    # Two tables turn their texts into a picture path and a colour as the widgets do.
    ("data/DataDungeonList.cpp", "game/widgets/UiUtil.h"),
    ("data/DataItemOptionList.cpp", "game/widgets/UiUtil.h"),
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"(game/([^/"]+)/[^"]+)"', re.MULTILINE)


def level_of(folder):
    return next((index for index, folders in enumerate(LEVELS) if folder in folders), None)


def reaches_up(game):
    """Every include of a file of the game that reaches a folder it may not use, as 'file: header'."""
    found = []
    for path in sorted(game.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        name = path.relative_to(game).as_posix()
        folder = name.split("/")[0]
        level = level_of(folder)
        if level is None:
            found.append(f"{name}: its folder is in no level")
            continue
        for header, target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            target_level = level_of(target)
            fits = target_level is not None and target_level <= level and target not in NEVER.get(folder, ())
            if not fits and (name, header) not in ALLOWED and ("*", header) not in ALLOWED:
                found.append(f"{name}: {header}")
    return found


class RoomTest(unittest.TestCase):
    def test_no_room_of_the_game_reaches_up(self):
        self.assertEqual(reaches_up(GAME), [])

    def test_an_include_that_reaches_up_is_named(self):
        with tempfile.TemporaryDirectory() as folder:
            game = pathlib.Path(folder)
            files = {
                "core/Floor.h": '#include "game/core/Other.h"\n',
                "data/Table.cpp": '#include "game/screens/lobby/LayerLobby.h"\n#include "game/shell/MyApplication.h"\n',
                "battle/board/Board.cpp": '#include "game/shell/LayerBase.h"\n#include "game/screens/battle/Hud.h"\n',
                "managers/TutorialManager.cpp": '#include "game/shell/LayerBase.h"\n',
                "unknown/Thing.h": "",
            }
            for name, text in files.items():
                (game / name).parent.mkdir(parents=True, exist_ok=True)
                (game / name).write_text(text, encoding="utf-8")
            self.assertEqual(
                reaches_up(game),
                [
                    "battle/board/Board.cpp: game/screens/battle/Hud.h",
                    "data/Table.cpp: game/screens/lobby/LayerLobby.h",
                    "unknown/Thing.h: its folder is in no level",
                ],
            )


if __name__ == "__main__":
    unittest.main()
