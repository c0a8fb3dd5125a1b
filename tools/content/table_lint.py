"""Finds what the game's table loader lets pass in silence: unknown columns, repeated keys, dangling references."""

import re

from project import SOURCES, files_under, read_text
from tables import LANGUAGES, properties

_DEFINITION = re.compile(r"DEFINE_PROPERTIES\((\w+)\)\s*\{(.*?)\n\}", re.DOTALL)
_TRUTH_FIELD = re.compile(r"^\s*bool (\w+)\b", re.MULTILINE)
# The game reads a word it does not know, "1" too, as false; the tables keep to the two plain words.
TRUTH_WORDS = ("true", "false")
_SLOT_AMOUNTS = re.compile(r"\[[^\]]*\]")
_OPTION_COLUMNS = [f"{rank}Option" for rank in "normal good magic rare epic legend myth god".split()]
MISSION_CATEGORY = 2

# record: {column: the tables of which one must hold each key that the column names}. 0 and below name nothing.
REFERENCES = {
    "DataAttendanceReward": {"itemIndex": ["DataItem"]},
    "DataDungeon": {"enemyList[]": ["DataEnemy"], "bossList[]": ["DataEnemy"]},
    "DataEventGame": {"gameTrialItemKey": ["DataItem"], "rewardItemKey": ["DataItem"]},
    "DataItem": {"itemSetKey": ["DataItemSet"], **{column: ["DataItemOption"] for column in _OPTION_COLUMNS}},
    "DataItemDecomposition": {"itemIndex": ["DataItem"]},
    "DataItemEnchant": {"itemIndex": ["DataItem"]},
    "DataItemSet": {"ItemSet[]": ["DataItem"]},
    "DataQuest": {"rewardType": ["DataItem"]},
    "DataRelicDecomposition": {"itemIndex": ["DataItem"]},
    "DataShop": {"itemIndex": ["DataItemSet", "DataItem"]},
    "DataTutorialFlow": {
        "PreTutorial": ["DataTutorialFlow"],
        "SameTutorials": ["DataTutorialFlow"],
        "MaterialItemSetIndex": ["DataItemSet"],
        "FinalRewardItemSetIndex": ["DataItemSet"],
    },
}
TEXT_KEY_COLUMNS = {
    "DataCharacter": ["name"],
    "DataDungeon": ["titleKey"],
    "DataDungeonCommon": ["modeName"],
    "DataEnemy": ["skillDesc"],
    "DataIngameMission": ["missionDesc"],
    "DataItem": ["itemNameKey", "itemDescKey"],
    "DataSkill": ["nameKey", "descKey"],
}


def registered_properties():
    """{record class: its property names}, as the game's sources register them."""
    sources = "".join(read_text(file) for file in files_under(SOURCES / "game" / "data", ".cpp"))
    return {record: set(re.findall(r"PROPERTY\((\w+)\)", body)) for record, body in _DEFINITION.findall(sources)}


def truth_properties():
    """The names of the tables' properties that hold a truth value."""
    headers = files_under(SOURCES / "game" / "data", ".h")
    return {name for header in headers for name in _TRUTH_FIELD.findall(read_text(header))}


def _references(record, row):
    if record == "DataItemSet" and row.get("GetItemNumber") == "SLOT_SET":
        return {"ItemSet[]": ["DataItemSet"]}
    if record == "DataQuest" and row.get("category") == MISSION_CATEGORY:
        return {"rewardType": ["DataItemOption"]}
    return REFERENCES.get(record, {})


def _text_keys(record, row):
    keys = [row[column] for column in TEXT_KEY_COLUMNS.get(record, []) if row.get(column)]
    return keys + [f"{key}_S" for key in keys] if record == "DataEnemy" else keys


def _row_faults(record, row, registered, keys, ui_texts, truths):
    for name, values in properties(row).items():
        if name not in registered:
            yield f"{record} has no property '{name}'"
        elif name in truths and values.get("value") not in TRUTH_WORDS:
            yield f"{name} is true or false, not '{values.get('value')}'"
        elif name.endswith("_g") and set(values) != {f"value_{language}" for language in LANGUAGES}:
            yield f"{name} needs a text in each of {' and '.join(LANGUAGES)}"
    for column, targets in _references(record, row).items():
        for key in map(int, re.findall(r"-?\d+", _SLOT_AMOUNTS.sub("", str(row.get(column, ""))))):
            if key > 0 and not any(key in keys.get(target, ()) for target in targets):
                yield f"{column} names {key}, which is no {' or '.join(targets)}"
    for key in _text_keys(record, row):
        if key not in ui_texts:
            yield f"there is no UI text '{key}'"


def check_tables(tables, ui_texts, problems):
    registered = registered_properties()
    truths = truth_properties()
    keys = {record: {row.get("key", row.get("Key")) for row in rows} for record, rows in tables.items()}
    for record, rows in tables.items():
        places = {}
        for row in rows:
            with problems.at(row.place):
                if record not in registered:
                    problems.add(row.place, f"there is no record class {record}")
                    break
                identity = (row.get("key"), row.get("step"))
                if identity[0] is not None and identity in places:
                    problems.add(row.place, f"the key {identity[0]} is already used at {places[identity]}")
                places.setdefault(identity, row.place)
                for fault in _row_faults(record, row, registered[record], keys, ui_texts, truths):
                    problems.add(row.place, fault)


def wordings(tables):
    """Yields (place, property, English, Korean) for the texts that stand in the tables themselves."""
    for rows in tables.values():
        for row in rows:
            for name, values in properties(row).items():
                if "value_en" in values and "value_kr" in values:
                    yield row.place, name, values["value_en"], values["value_kr"]
