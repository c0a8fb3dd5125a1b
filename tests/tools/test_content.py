"""Tests of the content build and its lint."""

import itertools
import random
import sys
import tempfile
import unittest
from pathlib import Path
from xml.etree import ElementTree

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "content"))

import atlas
import font
import lint
import sounds
import synth
import texts
from build import Build
from drawing import Drawing
from packages import BODY_FONT
from project import Problems, run
from raster import Bitmap
from recipes import Recipes


class ContentTest(unittest.TestCase):
    def setUp(self):
        self.folder = Path(self.enterContext(tempfile.TemporaryDirectory()))
        self.problems = Problems()

    def write(self, name, text):
        (self.folder / name).write_text(text, encoding="utf-8")
        return str(self.folder / name)

    def assert_problems(self, *patterns):
        self.assertEqual(len(self.problems), len(patterns), self.problems)
        for problem, pattern in zip(self.problems, patterns):
            self.assertRegex(problem, pattern)


class PictureTest(ContentTest):
    def recipes(self, text):
        return Recipes([self.write("a.art", text)], self.problems)

    def render(self, text):
        recipes = self.recipes(text)
        return Bitmap.from_png(run(["rsvg-convert"], Drawing(recipes.pictures["a.png"], recipes, None).svg().encode()))

    def test_ranges_and_tables_make_every_combination(self):
        recipes = self.recipes("folder x\n{k}_{09..10}.png 8 = fill {n:red blue} r={n*2+1}\n  | k\n  | a\n  | b\n")
        self.assertEqual(list(recipes.pictures), ["x/a_09.png", "x/a_10.png", "x/b_09.png", "x/b_10.png"])
        self.assertEqual(recipes.pictures["x/b_09.png"].layers, [["fill", "blue", "r=19"]])

    def test_a_bad_recipe_is_named_and_spares_the_others(self):
        recipes = self.recipes(
            "good.png 8 = fill\nsize.png big = fill\ncolour.png 8 = fill mauve\n"
            "self.png 8 = picture self.png\nring.png -> ring.png\n"
        )
        for picture in recipes.pictures.values():
            with self.problems.at(picture.place):
                Drawing(recipes.resolve(picture.path), recipes, None).svg()
        self.assert_problems("a.art:2: 'big'", "a.art:3: 'mauve'", "a.art:4: .*itself", "a.art:5: no recipe")

    def test_a_flipbook_fills_its_cells_in_reading_order_and_leaves_the_rest_clear(self):
        sheet = self.render("a.png 10 frames=3,2x2 scale=1 = fill #ff0000 opacity=1>0\n")
        alphas = [sheet.row(y)[x * 4 + 3] for y in (5, 15) for x in (5, 15)]
        for alpha, expected in zip(alphas, (212, 128, 42, 0)):
            self.assertAlmostEqual(alpha, expected, delta=1)
        self.assertEqual(list(sheet.row(15)[20:23]), [255, 0, 0], "alpha is straight")

    def test_packed_pictures_keep_their_gutters_and_stay_on_the_page(self):
        chance = random.Random(1)
        sizes = {key: (chance.randint(1, 700), chance.randint(1, 700)) for key in range(80)}
        pages, gutter = atlas.pack(sizes), atlas.EXTRUSION
        self.assertCountEqual([key for page in pages for key in page], sizes)
        for page in pages:
            boxes = [
                (x - gutter, y - gutter, x + sizes[key][0] + gutter, y + sizes[key][1] + gutter)
                for key, (x, y) in page.items()
            ]
            self.assertTrue(all(0 <= edge <= atlas.PAGE_SIDE for box in boxes for edge in box))
            for a, b in itertools.combinations(boxes, 2):
                self.assertTrue(a[2] <= b[0] or b[2] <= a[0] or a[3] <= b[1] or b[3] <= a[1])

    def test_edges_are_extruded(self):
        tile = Bitmap(2, 1)
        tile.pixels[:] = b"AAAABBBB"
        (self.folder / "tile").write_bytes(tile.to_png())
        page = Bitmap.from_png(atlas.compose({self.folder / "tile": (2, 2)}))
        self.assertEqual(page.pixels, (b"A" * 12 + b"B" * 12) * 5)


class TextTest(ContentTest):
    def test_tables_take_the_forms_that_the_game_reads(self):
        source = 'A = "<a> " | 가\\n&&\npopup p OK CLOSE = T | 제\n  | M\\n | 글\nconst C[] = 1 2\npopup q YES = a|b\n'
        files = texts.table_files(texts.Texts([self.write("a.txt", source)], self.problems))
        ui, popups, constants = (ElementTree.fromstring(text) for text in files.values())
        self.assertEqual(ui.find("List[@key='A']/*/Explain_g").attrib, {"value_en": "<a> ", "value_kr": "가\n&&"})
        self.assertEqual(popups.find("List/DataPopup/Message_g").get("value_en"), "M\\n")
        self.assertEqual(constants.find("List[@key='C']/*/DataArray").attrib, {"value_0": "1", "value_1": "2"})
        self.assert_problems("a.txt:5: expected")

    def test_lint_finds_faulty_texts(self):
        first = self.write("a.txt", "FINE = %d%% of %s | %d%% %s 중\nCOUNT = x%d\n")
        second = self.write("b.txt", "FINE = a | 가\nB = %d %s | %s %d\nC = Good luck\nD = a |\nE = [1] | [2]\nF = ก\nG = a | 갂\n")
        drawable = font.characters(BODY_FONT.read_bytes())
        lint.check_texts(texts.Texts([first, second], self.problems), drawable, self.problems)
        self.assert_problems("b.txt:1: .*a.txt:1", "conversions", "Korean", "empty", "placeholders", r"U\+0E01", r"U\+AC02")

    def test_lint_checks_whole_literals_only(self):
        code = self.write(
            "a.cpp",
            'f("x/there.png", "x/%d.png", folder + "y/piece.png", uiText("RANK_" + n));\n'
            'playSound("gone.mp3");\nuiText("GONE", 1);\nf("x/spare.csb"); // not shipped\n',
        )
        known = {"file": {"x/there.png"}, "text": {}, "const": {}, "popup": {}}
        lint.check_references([code], lint.CODE_PATTERNS, known, self.problems)
        self.assert_problems("a.cpp:2: .*gone.mp3", "a.cpp:3: .*GONE")


class SoundTest(ContentTest):
    def render(self, name, text):
        ((_, sound),) = sounds.read_sounds([self.write(name, text)], self.problems).values()
        return sound.render()

    def test_an_effect_is_in_tune_and_levelled_whatever_its_gain(self):
        (samples,) = self.render("a.sound", "a level=-20 = sine A4 1 hold=1 gain=50\n")
        rises = sum(a < 0 <= b for a, b in itertools.pairwise(samples))
        self.assertAlmostEqual(rises, 440, delta=2)
        self.assertAlmostEqual(synth.loudness(samples), 0.1, delta=0.005)

    def test_a_tune_lasts_its_beats_and_rings_over_the_seam(self):
        left, _ = self.render("a.tune", "tempo 120\nlead beat=1 ring=0.4 = sine hold=0.8\n  . A4\n")
        self.assertEqual(len(left), synth.RATE)
        self.assertGreater(synth.peak(left[:1000]), 0.1)
        self.assertLessEqual(synth.peak(left), synth.HIGHEST_PEAK)


class BuildTest(ContentTest):
    def test_a_step_runs_again_only_when_needed_and_removes_what_it_no_longer_makes(self):
        out, source, runs = self.folder / "res", self.write("source", "a b"), []

        def build():
            def make():
                runs.append(None)
                return {name: name for name in Path(source).read_text(encoding="utf-8").split()}

            Build(out).step("names", [source], make)
            return len(runs), sorted(path.name for path in out.glob("[ab]"))

        self.assertEqual(build(), (1, ["a", "b"]))
        self.assertEqual(build(), (1, ["a", "b"]))
        (out / "a").unlink()
        self.assertEqual(build(), (2, ["a", "b"]))
        self.write("source", "a")
        self.assertEqual(build(), (3, ["a"]))


if __name__ == "__main__":
    unittest.main()
