"""Tests that the game's own pictures agree where two of them stand for one thing."""

from xml.etree import ElementTree

from test_content import ContentTest

import tables
from project import CONTENT, files_under
from recipes import Recipes


def icons_of(recipes, path):
    """The icons that a picture draws, through its macros."""
    picture = recipes.resolve(path)
    found = set()
    layers = list(picture.layers)
    while layers:
        head, *arguments = [str(word) for word in layers.pop()]
        expanded = recipes.expand_macro(head, [word for word in arguments if "=" not in word], picture.place)
        if expanded is not None:
            layers.extend(expanded)
        elif head in ("emoji", "glyph") and arguments:
            found.add(arguments[0])
    return found


class GamePictureTest(ContentTest):
    def test_an_event_games_pass_carries_the_sign_of_its_game(self):
        recipes = Recipes(files_under(CONTENT / "art", ".art"), self.problems)
        lobby = ElementTree.parse(CONTENT / "ui" / "out_game" / "event_game_lobby.csb")
        signs = {card.get("name"): card.get("pic") for card in lobby.iter("event-game")}
        games = tables.read_tables(self.problems)["DataEventGame"]
        self.assertTrue(games)
        for game in games:
            key, item = game["key"], game["gameTrialItemKey"]
            with self.subTest(game=key):
                kind, _, name = signs[f"game_{key}"].removesuffix(".png").partition("/")
                self.assertEqual(kind, "emoji")
                self.assertIn(name, icons_of(recipes, f"item/{item}.png"))
        self.assert_problems()

    def test_the_badge_points_medal_stands_for_badge_points_alone(self):
        # A best score, a ranking or a mission total beside the medal reads as the player's badge points.
        recipes = Recipes(files_under(CONTENT / "art", ".art"), self.problems)
        medal = {f"emoji/{name}.png" for name in icons_of(recipes, "item/104.png")}
        self.assertTrue(medal)
        for path in files_under(CONTENT / "ui", ".csb", ".xml"):
            for node in ElementTree.parse(path).iter():
                for value in node.attrib.values():
                    with self.subTest(file=path, node=node.get("name", node.tag)):
                        self.assertNotIn(value, medal)
        self.assert_problems()
