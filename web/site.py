#!/usr/bin/python3
"""site.py SITE SOURCE: puts the page beside the linked game in SITE: index.html, the
manifest, the icons (the puzzle box of the main menu's art, drawn by rsvg-convert), and
the service worker with this build's file list and a version made of their bytes."""
import hashlib
import json
import pathlib
import re
import shutil
import subprocess
import sys

# The square of the main menu's picture that holds the puzzle box, and the wider one for
# a maskable icon (whose edge a launcher may cut away).
ICON_BOX = (160, 450, 760)
MASKABLE_BOX = (40, 330, 1000)


def icon(svg, box, size, out):
    x, y, side = box
    cropped = re.sub(r'<svg[^>]*>', f'<svg xmlns="http://www.w3.org/2000/svg" width="{side}" '
                     f'height="{side}" viewBox="{x} {y} {side} {side}">', svg, count=1)
    out.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", str(out)],
                   input=cropped.encode(), check=True)


def main():
    site, source = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    web = source / "web"
    art = (source / "content/Sprites/UI/menu_bg.svg").read_text(encoding="utf-8")
    for size in (180, 192, 512):
        icon(art, ICON_BOX, size, site / f"icons/icon-{size}.png")
    icon(art, MASKABLE_BOX, 512, site / "icons/icon-maskable-512.png")
    for name in ("index.html", "manifest.webmanifest"):
        shutil.copyfile(web / name, site / name)

    files = sorted(p.relative_to(site).as_posix() for p in site.rglob("*")
                   if p.is_file() and p.name not in ("sw.js", "version.txt"))
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0" + (site / name).read_bytes())
    version = digest.hexdigest()[:16]
    urls = ["./"] + [f for f in files if f != "index.html"]
    worker = (web / "sw.js").read_text(encoding="utf-8")
    worker = worker.replace("@VERSION@", version).replace("@FILES@", json.dumps(urls))
    (site / "sw.js").write_text(worker, encoding="utf-8")
    (site / "version.txt").write_text(version + "\n", encoding="utf-8")
    print(f"site {site}: build {version}, {len(files)} files")


if __name__ == "__main__":
    main()
