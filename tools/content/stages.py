"""Turns the campaigns of stages.table into stage records, with the strength that balance.table gives them."""

from sheets import Row

PHASES_PER_STAGE = 3
SHIELD_PHASE = 1


def _curve(column, strength, first_phase):
    """A stage holds a start and a step; they follow the curve from its first phase to its last."""
    first, last = strength(first_phase), strength(first_phase + PHASES_PER_STAGE - 1)
    return {f"base{column}": round(first), f"delta{column}PerPhase": round((last - first) / (PHASES_PER_STAGE - 1))}


def _keys(row, column):
    return row.text(column).split()


def _enemies(land, stage):
    """Kinds join one by one over the first stages, so that a game opens with the plainest."""
    walkers, shielded = _keys(land, "walkers")[:stage], _keys(land, "shielded")[: (stage + 1) // 2]
    return [",".join(shielded if phase == SHIELD_PHASE else walkers) for phase in range(PHASES_PER_STAGE)]


def _boss(campaign, land, stage):
    """The lesser bosses take turns before the final one, unless the campaign has none."""
    lesser = _keys(land, "bosses")
    if stage == campaign["stages"] or not campaign.get("lesserBosses", 1):
        return land.text("finalBoss")
    return lesser[(stage - 1) % len(lesser)]


def _stage(campaign, land, stage, knobs):
    tier, first_phase = campaign["tier"], (stage - 1) * PHASES_PER_STAGE
    ease, loot, tough = campaign.get("strength", 1), campaign.get("loot", 1), campaign.get("toughness", 1)
    cells = {
        "key": campaign.text("stageKey") % stage if "%" in campaign.text("stageKey") else campaign.text("stageKey"),
        "gameMode": campaign["gameMode"],
        "gameRule": campaign["gameRule"],
        "chapterNo": campaign["key"],
        "stageNo": campaign.get("stageNo", stage),
        "titleKey": campaign["titleKey"],
        "mapFile": land["mapFile"],
        "mapBg": land["key"],
        "baseGold": round(knobs["gold"](tier) * loot),
        "baseScroll": round(knobs["scrolls"](tier) * loot),
        "accountExp": round(knobs["experience"](tier) * loot),
        "itemChance[]": "; ".join(map(str, knobs["equipment_chances"](tier))),
        **_curve("RedHp", lambda phase: max(1, ease * tough * knobs["hit_points"](tier, phase)), first_phase),
        **_curve("BlueHp", lambda phase: max(1, ease * knobs["shield"](tier, phase)), first_phase),
        **_curve("EnemyArmor", lambda phase: ease * knobs["armour"](tier, phase), first_phase),
        "baseWavePointPerWave": campaign.get("wavePoints", knobs["wave_points"]),
        "addWavePointPerWave": 0,
        "chapterFlow": "w w b",
        "enemyList[]": "; ".join(_enemies(land, stage)),
        "bossList[]": _boss(campaign, land, stage),
    }
    return Row(campaign.place, {column: str(cell) for column, cell in cells.items()}, knobs)


def stage_rows(sheets, problems):
    lands = {land["key"]: land for land in sheets.rows.get("lands", [])}
    rows = []
    for campaign in sheets.rows.get("campaigns", []):
        with problems.at(campaign.place):
            if campaign["land"] not in lands:
                problems.add(campaign.place, f"there is no land {campaign['land']}")
                continue
            for stage in range(1, campaign["stages"] + 1):
                rows.append(_stage(campaign, lands[campaign["land"]], stage, sheets.knobs))
    return rows
