"""Tests of the table sources and their lint."""

from test_content import ContentTest

import lint
import table_lint
import tables
import texts


class TableTest(ContentTest):
    def read(self, text):
        return tables.read_tables(self.problems, [self.write("a.table", text)])

    def test_ranges_steps_and_formulas_expand(self):
        read = self.read(
            "let price(level) = 10 * level\n"
            "[DataAbility2Upgrade]\n"
            "    cumulativeCost = {previous('cumulativeCost') + badgeCost}\n"
            "key | badgeCost\n"
            "1..3 | {price(key)}\n"
            "[DataQuest]\n"
            "key | step | completeValue | score | _note\n"
            "7 | * | 5; 6; 9 | 1; 2 | {completeValue * 2}\n"
        )
        self.assertEqual([row["cumulativeCost"] for row in read["DataAbility2Upgrade"]], [10, 30, 60])
        steps = [(row["step"], row["score"], row["_note"]) for row in read["DataQuest"]]
        self.assertEqual(steps, [(0, 1, 10), (1, 2, 12), (2, 1, 18)])
        self.assertEqual(set(tables.properties(read["DataQuest"][0])), {"completeValue", "score"})
        self.assert_problems()

    def test_the_lint_names_the_line_of_each_fault(self):
        cases = {
            "[DataItem]\nkey | colour\n1 | 2": "a.table:3: DataItem has no property 'colour'",
            "[DataThing]\nkey\n1": "there is no record class DataThing",
            "[DataItem]\nkey\n1..3\n2": "a.table:4: the key 2 is already used at .*a.table:3",
            "[DataItem]\nkey\n1\n[DataItemSet]\nkey | ItemSet[]\n5 | 1[7:8]; 2": "names 2, which is no DataItem",
            "[DataItem]\nkey | itemNameKey\n1 | NOBODY": "there is no UI text 'NOBODY'",
            "[DataRanking]\nkey | name_g.en\n1 | Best": "name_g needs a text in each of en and kr",
            "[DataItem]\nkey | isStackable\n1 | 1": "a.table:3: isStackable is true or false, not '1'",
            "[DataItem]\nkey | rarity\n1 | {nothing}": "a.table:3: cannot work out 'nothing'",
            "[DataItem]\nkey\n1 | 2": "a.table:3: 2 cells for 1 columns",
        }
        for source, fault in cases.items():
            with self.subTest(fault):
                self.problems.clear()
                table_lint.check_tables(self.read(source), {}, self.problems)
                self.assert_problems(fault)

    def test_a_format_needs_one_conversion_for_each_argument(self):
        known = texts.Texts([self.write("a.txt", "WAVE = %d/%d")], self.problems).tables["text"]
        code = 'uiText("WAVE", max(a, b), count(",)"));\nuiText("WAVE");\nformatA(uiText("WAVE").c_str(), a);\n'
        lint.check_formats([self.write("a.cpp", code)], known, self.problems)
        self.assert_problems("a.cpp:3: WAVE has the conversions .* for 1 argument")
