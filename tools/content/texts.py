"""Merges the UI texts, popups and constants of content/data/text/*.txt into their three tables."""

import dataclasses
import re
from html import escape

from project import CONTENT, ContentError, entries, files_under

POPUP_BUTTONS = {"OK", "OKCANCEL", "HIDEALL", "CLOSE"}


@dataclasses.dataclass
class Entry:
    """A text (English, Korean), a popup (both titles, both messages) or a constant (its values)."""

    kind: str
    key: str
    place: str
    cells: list
    buttons: str = ""
    is_series: bool = False


def _unquoted(cell):
    cell = cell.strip()
    return cell[1:-1] if len(cell) > 1 and cell[0] == cell[-1] == '"' and cell.count('"') == 2 else cell


def _parse(place, line):
    head, equals, value = line.partition("=")
    head = head.split()
    cells = [_unquoted(cell) for cell in re.split(r"(?<!\S)\|(?!\S)", value)]
    if equals and len(head) == 1 and len(cells) <= 2:
        return Entry("text", head[0], place, cells)
    if equals and len(head) == 2 and head[0] == "const":
        value = re.sub(r"\s+#\s.*", "", value)
        if head[1].endswith("[]"):
            return Entry("const", head[1][:-2], place, value.split(), is_series=True)
        return Entry("const", head[1], place, [_unquoted(value)])
    if equals and len(head) > 2 and head[0] == "popup" and len(cells) == 4 and POPUP_BUTTONS.issuperset(head[2:]):
        return Entry("popup", head[1], place, cells, " ".join(head[2:]))
    raise ContentError(
        "expected 'KEY = English | Korean', 'const NAME = value', 'const NAME[] = values' or "
        "'popup key OK|OKCANCEL|HIDEALL [CLOSE] = title | Korean title | message | Korean message'"
    )


class Texts:
    """The entries of a set of text files by kind and key. Of two entries with one key the first holds."""

    def __init__(self, files, problems):
        self.tables = {"text": {}, "popup": {}, "const": {}}
        self.repeats = []
        for file in files:
            for place, lines in entries(file):
                with problems.at(place):
                    entry = _parse(place, " ".join(lines))
                    first = self.tables[entry.kind].setdefault(entry.key, entry)
                    if first is not entry:
                        self.repeats.append((entry, first))


def read_texts(problems):
    return Texts(files_under(CONTENT / "data" / "text", ".txt"), problems)


def _element(name, **attributes):
    pairs = (f' {key}="{escape(value)}"'.replace("\n", "&#10;") for key, value in attributes.items())
    return f"<{name}{''.join(pairs)}/>"


def _text_properties(entry):
    cells = [cell.replace("\\n", "\n") for cell in entry.cells]
    return _element("Explain_g", value_en=cells[0], value_kr=cells[-1])


def _popup_properties(entry):
    title, korean_title, message, korean_message = entry.cells
    return (
        _element("Key", value=entry.key)
        + _element("Type", value=entry.buttons)
        + _element("Caption_g", value_en=title, value_kr=korean_title)
        + _element("Message_g", value_en=message, value_kr=korean_message)
    )


def _constant_properties(entry):
    if entry.is_series:
        return _element("DataArray", **{f"value_{index}": cell for index, cell in enumerate(entry.cells)})
    return _element("Data", value=entry.cells[0])


def _table(record, table, properties, keyed=True):
    rows = []
    for key, entry in table.items():
        attribute = f' key="{escape(key)}"' if keyed else ""
        rows.append(f"  <List{attribute}><{record}>{properties(entry)}</{record}></List>\n")
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<{record}List>\n{"".join(rows)}</{record}List>\n'


def table_files(texts):
    return {
        "data/data_ui_string.xml": _table("DataUiString", texts.tables["text"], _text_properties),
        "data/data_popup.xml": _table("DataPopup", texts.tables["popup"], _popup_properties, keyed=False),
        "data/data_constants.xml": _table("DataConstant", texts.tables["const"], _constant_properties),
    }
