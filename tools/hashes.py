#!/usr/bin/env python3
"""Writes the source file with the hashes that the game checks its stage maps and data tables against.

A file that is missing or malformed counts as empty here; the content lint and the game report it.
"""

import argparse
import re
import struct
from pathlib import Path
from xml.etree import ElementTree

# (seed, factor of the hash, factor of the byte), as in __UsefulFunction::getFileHash and in DataListBase.cpp.
FILE_HASH = (0x2F6B94D3, 0x27D4EB2F, 0x85EBCA6B)
TABLE_HASH = (0x5EED7AB1, 0x01000193, 0x0002A6F1)

MAP_FOLDER = "kanvo"
# Every stage map that the content ships: content/maps becomes kanvo/background.
MAP_SOURCES = Path(__file__).resolve().parent.parent / "content" / "maps"
MAP_FILES = sorted(f"background/{file.name}" for file in MAP_SOURCES.iterdir() if file.suffix in (".csb", ".tmx"))

# Each table's row form and the columns of its records' setChecksum. A column is an int unless its type is named, and
# 0 or empty when absent unless a default is given.
TABLES = {
    "popup": ("ordered", "IsNotImplemented:bool Key:text Type:text"),
    "ui_string": ("by_text", ":placeholder"),
    "item_option": (
        "by_number",
        """optionType optionGroup optionColor:text minValue:float maxValue:float upgadeCostType firstUpgradeCost
        deltaUpgradeCost deltaValue:float""",
    ),
    "item": (
        "by_number",
        """itemType itemNameKey:text itemDescKey:text rarity itemIcon:text epicItemIcon:text droppedItemIcon:text
        isStackable:bool itemSetKey attribute1:float attribute2:float attribute3:float normalOption goodOption
        magicOption rareOption epicOption legendOption mythOption isActiveSkill:bool""",
    ),
    "item_set": ("by_number", "GetItemNumber:upper ItemSet:text[] ItemSetRate:int[]"),
    "tutorial_flow": (
        "ordered",
        """Key PreTutorial=-1 StartCond=-1 StartArg:text SameTutorials:text Func FuncArg1:text FuncArg2:text
        IsStepToSendCompletionPacket:bool MaterialItemSetIndex=-1 FinalRewardItemSetIndex=-1""",
    ),
    "constants": ("by_text", "Data:text DataArray:text[]"),
    "enemy": (
        "by_number",
        """resIndex name:text enemyType hpType hpWeight:float armorWeight:float speedWeight:float
        collisionRadius:float collisionDamageWeight:float bulletDamageWeight:float reinforced:bool skillType
        skillValue1:float skillValue2:float skillDesc:text""",
    ),
    "dungeon": (
        "by_text",
        """gameMode gameRule chapterNo stageNo titleKey:text mapFile:text mapBg baseGold baseScroll accountExp
        baseRedHp deltaRedHpPerPhase baseBlueHp deltaBlueHpPerPhase baseEnemyArmor deltaEnemyArmorPerPhase
        baseWavePointPerWave addWavePointPerWave chapterFlow:text itemChance:text[] enemyList:text[] bossList:text[]""",
    ),
    "dungeon_common": (
        "by_number",
        """modeName:text ticketCost timeLimit rewardAmount:float partyMemberCount enemyRange:text bossRange:text
        finalBossRange:text""",
    ),
    "shop": ("stepped", "costType cost iapId:text itemIndex itemAmount skipAds:bool itemIcon:text"),
    "quest": (
        "stepped",
        """category subCategory completeType completeArg=-1 completeValue isCumulative:bool rewardType rewardAmount
        score""",
    ),
    "character": (
        "by_number",
        """:key name:text upgradeCost deltaCostPerUpgrade doubleShotUpgradeCost deltaCostPerDoubleShotUpgrade
        attackPeriod:float attackRange:float criticalDamageRatio:float doubleShotChance:float""",
    ),
    "item_decomposition": ("by_number", "itemIndex itemRank valuesByLevel:int[]"),
    "relic_decomposition": ("by_number", "itemIndex valuesByRarity:int[]"),
    "item_enchant": ("by_number", "itemIndex itemRank valuesByLevel:int[]"),
    "ranking": ("by_number", "groupType scoreRange:text maxBucket=100 showTopN=10"),
    "skill": (
        "by_number",
        """skillType skillGroup nameKey:text descKey:text value1:float value2:float skillTier openChapterNo maxLevel
        availableOnLvUp:bool availableOnDevil:bool availableOnStart:bool""",
    ),
    "ingame_level": ("by_number", "requiredExp"),
    "ingame_mission": (
        "by_number",
        "missionDesc:text missionType maxStep completeValue:text rewardSp:text score:text mana:text",
    ),
    "equipment_upgrade": ("by_number", "goldCost scrollCost cumulatedGold cumulatedScroll"),
    "ability_upgrade": ("by_number", "goldCost"),
    "ability2_upgrade": ("by_number", "badgeCost cumulativeCost"),
    "attendance_reward": ("by_number", "itemIndex itemCount"),
    "event_game": (
        "by_number",
        """gameTrialItemKey trialRechargeCount rewardItemKey rewardRatio0:float rewardRatio1:float rewardRatio2:float
        openChapterLimit""",
    ),
    "game_match": ("stepped", "minScore maxScore"),
}

_COLUMN = re.compile(r"(?P<name>\w*)(?::(?P<type>\w+)(?P<array>\[\])?)?(?:=(?P<default>\S+))?")


def hash_bytes(data, constants):
    value, hash_factor, byte_factor = constants
    for byte in memoryview(data).cast("b"):
        value = (value * hash_factor ^ byte * byte_factor) & 0xFFFFFFFF
    return value


def leading_int(text):
    match = re.match(r"\s*[-+]?\d+", text)
    return int(match[0]) if match else 0


def leading_float(text):
    match = re.match(r"\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?", text)
    return struct.unpack("f", struct.pack("f", float(match[0])))[0] if match else 0.0


# What the game writes for a column's text once it has read it.
WRITERS = {
    "int": lambda text: str(leading_int(text)),
    "float": lambda text: f"{leading_float(text):g}",
    "bool": lambda text: "1" if text in ("yes", "on", "true", "TRUE", "True") else "0",
    "text": str,
    "upper": str.upper,
    "placeholder": lambda text: "no checksum hehe",
}


def installed_rows(rows, form):
    """The rows that the game keeps, in the order in which it installs them."""
    if form == "ordered":
        return rows
    if form == "stepped":
        kept = {(leading_int(row.get("key", "")), leading_int(row.get("step", ""))): row for row in rows}
    else:
        key_of = leading_int if form == "by_number" else str.encode
        kept = {key_of(row.get("key", "")): row for row in reversed(rows)}
    return [kept[key] for key in sorted(kept)]


def column_values(row, column):
    if column["type"] == "key":
        return [WRITERS["int"](row.get("key", ""))]
    element = row[0].find(column["name"])
    attributes = {} if element is None else element.attrib
    write = WRITERS[column["type"] or "int"]
    if not column["array"]:
        return [write(attributes.get("value", column["default"] or ""))]
    values = []
    while (text := attributes.get(f"value_{len(values)}")) is not None:
        values.append(write(text))
    return values


def checksum_text(file, form, columns):
    try:
        rows = [row for row in ElementTree.parse(file).getroot() if len(row)]
    except (OSError, ElementTree.ParseError):
        return ""
    columns = [_COLUMN.fullmatch(column) for column in columns.split()]
    return "".join(
        " ".join(value for column in columns for value in column_values(row, column))
        for row in installed_rows(rows, form)
    )


def function_source(name, hashes):
    entries = "".join(f'        {{"{path}", 0x{value:08X}}},\n' for path, value in hashes.items())
    return f"\nstd::vector<BuiltInHash> {name}()\n{{\n    return {{\n{entries}    }};\n}}\n"


def source(res):
    tables = {}
    for name, (form, columns) in TABLES.items():
        path = f"data/data_{name}.xml"
        tables[path] = hash_bytes(checksum_text(res / path, form, columns).encode(), TABLE_HASH)
    maps = {}
    for path in MAP_FILES:
        file = res / MAP_FOLDER / path
        maps[path] = hash_bytes(file.read_bytes() if file.is_file() else b"", FILE_HASH)
    return (
        '// Written by tools/hashes.py.\n#include "game/data/BuiltInHashes.h"\n'
        + function_source("builtInTableChecksums", tables)
        + function_source("builtInStageFileHashes", maps)
    )


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--res", type=Path, required=True, help="the built resource folder")
    parser.add_argument("--out", type=Path, required=True, help="the source file; left alone unless a hash changed")
    arguments = parser.parse_args()

    text = source(arguments.res)
    if not arguments.out.is_file() or arguments.out.read_text() != text:
        arguments.out.parent.mkdir(parents=True, exist_ok=True)
        arguments.out.write_text(text)


if __name__ == "__main__":
    main()
