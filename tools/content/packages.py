"""The third-party material that the content is made from: two icon sets and two fonts."""

import functools
import json
import shutil
from pathlib import Path

from project import ROOT, ContentError, digest, run

ICON_SETS = {"emoji": "@iconify-json/fluent-emoji-flat", "glyph": "@iconify-json/game-icons"}
TITLE_FONT = "@expo-google-fonts/lilita-one/400Regular/LilitaOne_400Regular.ttf"
BODY_FONT = Path("/usr/share/fonts/truetype/nanum/NanumSquareRoundB.ttf")


class Packages:
    """The pinned npm packages, installed into the cache on first use."""

    def __init__(self, cache):
        self.cache = cache
        self._icon_sets = {}

    @functools.cached_property
    def modules(self):
        folder = self.cache.path("npm", digest((ROOT / "package-lock.json").read_bytes()))
        with self.cache.lock("npm"):
            if not (folder / "installed").exists():
                folder.mkdir(parents=True, exist_ok=True)
                for name in ("package.json", "package-lock.json"):
                    shutil.copy(ROOT / name, folder)
                run(["npm", "ci", "--ignore-scripts", "--no-audit", "--no-fund"], cwd=folder)
                (folder / "installed").touch()
        return folder / "node_modules"

    def fonts(self):
        if not BODY_FONT.exists():
            raise ContentError(f"{BODY_FONT} is missing (install fonts-nanum)")
        # Widgets described in code name a plain sans font of their own; the body font stands in for it.
        return {
            "fonts/title.ttf": self.modules / TITLE_FONT,
            "fonts/body.ttf": BODY_FONT,
            "fonts/arial.ttf": BODY_FONT,
        }

    @functools.cached_property
    def font_config(self):
        """A fontconfig file that offers our fonts only, so that lettering comes out alike on every machine."""
        folders = "".join(f"<dir>{font.parent}</dir>" for font in self.fonts().values())
        text = f"<fontconfig>{folders}<cachedir>{self.cache.path('fonts', 'index')}</cachedir></fontconfig>"
        return self.cache.get("fonts", digest(text), text.encode)

    def icon_names(self, kind):
        icons = self._icon_set(kind)
        return [*icons["icons"], *icons.get("aliases", {})]

    def icon(self, kind, name):
        """The SVG body of an icon and the side of its square."""
        icons = self._icon_set(kind)
        icon = icons["icons"].get(icons.get("aliases", {}).get(name, {}).get("parent", name))
        if icon is None:
            import difflib

            close = ", ".join(difflib.get_close_matches(name, self.icon_names(kind), 5))
            raise ContentError(f"no {kind} is named '{name}' (close: {close or 'none'})")
        return icon["body"], icon.get("width", icons["width"])

    def _icon_set(self, kind):
        if kind not in self._icon_sets:
            self._icon_sets[kind] = json.loads((self.modules / ICON_SETS[kind] / "icons.json").read_bytes())
        return self._icon_sets[kind]
