"""Writes the game's data tables from content/data/*.table."""

import re
from html import escape

from project import CONTENT, files_under
from sheets import Sheets
from stages import stage_rows

LANGUAGES = ("en", "kr")
ROW_ATTRIBUTES = ("key", "step")


def read_tables(problems, files=None):
    """{record class: rows}."""
    sheets = Sheets(files_under(CONTENT / "data", ".table") if files is None else files, problems)
    tables = {name: rows for name, rows in sheets.rows.items() if name.startswith("Data")}
    tables.setdefault("DataDungeon", []).extend(stage_rows(sheets, problems))
    return tables


def properties(row):
    """{property: {attribute: text}} of a row. A column that starts with '_' only serves formulas and readers."""
    found = {}
    for column in row.cells:
        if column in ROW_ATTRIBUTES or column.startswith("_"):
            continue
        name, _, language = column.partition(".")
        if column.endswith("[]"):
            found[column[:-2]] = {f"value_{index}": cell for index, cell in enumerate(row.text(column).split("; "))}
        else:
            found.setdefault(name, {})[f"value_{language}" if language else "value"] = row.text(column)
    return found


def _attributes(pairs):
    return "".join(f' {name}="{escape(value)}"' for name, value in pairs.items())


def _record(record, row):
    element = "dungeonList" if record == "DataDungeon" else "List"
    place = {name: row.text(name) for name in ROW_ATTRIBUTES if row.cells.get(name)}
    body = "".join(f"<{name}{_attributes(values)}/>" for name, values in properties(row).items())
    return f"  <{element}{_attributes(place)}><{record}>{body}</{record}></{element}>\n"


def file_name(record):
    return f"data/{re.sub(r'(?<!^)(?=[A-Z])', '_', record).lower()}.xml"


def build(problems):
    files = {}
    for record, rows in read_tables(problems).items():
        lines = []
        for row in rows:
            with problems.at(row.place):
                lines.append(_record(record, row))
        head = '<?xml version="1.0" encoding="UTF-8"?>\n'
        files[file_name(record)] = f"{head}<{record}List>\n{''.join(lines)}</{record}List>\n"
    return files
