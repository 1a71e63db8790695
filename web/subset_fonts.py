#!/usr/bin/python3
"""subset_fonts.py CONTENT OUT: the game's three faces, cut down to the characters its
texts use (the text table, the templates' own strings, printable ASCII), into OUT.

The faces are the ones the desktop finds through fontconfig; fontTools (Debian's
python3-fonttools) cuts them. CJK and Hangul faces of megabytes become kilobytes."""
import pathlib
import subprocess
import sys

from fontTools import subset

# File, family, whether its hinting is kept: the Latin face draws as on the desktop; the
# CJK and Hangul faces' hinting would be most of their bytes, and FreeType's own
# hinting stands in for it.
FACES = {
    "DejaVuSans.ttf": ("DejaVu Sans", True),
    "DroidSansFallbackFull.ttf": ("Droid Sans Fallback", False),
    "NanumGothic.ttf": ("NanumGothic", False),
}


def face_file(family):
    found = subprocess.run(["fc-match", "-f", "%{file}", family], check=True,
                           capture_output=True, text=True).stdout
    if pathlib.Path(found).name not in FACES:
        sys.exit(f"subset_fonts: {family} is not installed (found {found!r}); "
                 "run scripts/install-deps.sh")
    return found


def main():
    subset.log.setLevel("ERROR")
    content, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    chars = {chr(c) for c in range(0x20, 0x7F)}
    chars |= set("\u2026\u2013\u2014\u2018\u2019\u201c\u201d\u00a0\ufffd")
    for path in sorted(content.rglob("*")):
        if path.suffix in (".csv", ".json"):
            chars |= set(path.read_text(encoding="utf-8"))
    wanted = {ord(c) for c in chars if c.isprintable() or c == "\u00a0"}
    out.mkdir(parents=True, exist_ok=True)
    # The text draws each character from the first face of the chain that has it, so a
    # fallback keeps only what the faces before it lack.
    for name, (family, hinting) in FACES.items():
        options = subset.Options()
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.notdef_outline = True
        options.hinting = hinting
        font = subset.load_font(face_file(family), options)
        has = set(font.getBestCmap()) & wanted
        wanted -= has
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=sorted(has))
        subsetter.subset(font)
        subset.save_font(font, str(out / name), options)

if __name__ == "__main__":
    main()
