#!/usr/bin/env python3
"""Draws the hint pictures of the rooms' hint stages, Pic/L_<level>_<step>.svg beside this script.

Each picture shows one step: a piece of the room's own wall behind, the room's sprites for the
things of that step, and the same few marks the first pictures use (a golden dashed arrow for a
drag, a fingertip for a tap, the inventory bar's slot an item comes from, a tick for what is
done). No text: the nudge above the picture says it. Run it again after changing a recipe or a
sprite it takes, and commit the files it writes.
"""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
SPRITES = os.path.join(HERE, "..", "Sprites")
W, H = 800, 710
GOLD = "#ffd970"


def _sprite_box(text):
    """The drawing's own box: the root's viewBox, else its width and height."""
    root = re.search(r"<svg[^>]*>", text).group(0)
    m = re.search(r'viewBox="([-0-9. ]+)"', root)
    if m:
        return tuple(float(v) for v in m.group(1).split())
    w = re.search(r'\bwidth="([0-9.]+)"', root).group(1)
    h = re.search(r'\bheight="([0-9.]+)"', root).group(1)
    return 0.0, 0.0, float(w), float(h)


class Picture:
    def __init__(self, level, step):
        self.level, self.step = level, step
        self.defs, self.body, self.count = [], [], 0

    def _inline(self, name):
        """A sprite's drawing with its ids made unique inside this picture."""
        path = os.path.join(SPRITES, name + ".svg")
        text = open(path, encoding="utf-8").read()
        box = _sprite_box(text)
        inner = re.sub(r"^.*?<svg[^>]*>", "", text, count=1, flags=re.S)
        inner = inner.rsplit("</svg>", 1)[0]
        self.count += 1
        prefix = "s%d_" % self.count
        inner = re.sub(r'\bid="([^"]+)"', lambda m: 'id="%s%s"' % (prefix, m.group(1)), inner)
        inner = re.sub(r"url\(#([^)]+)\)", lambda m: "url(#%s%s)" % (prefix, m.group(1)), inner)
        inner = re.sub(r'href="#([^"]+)"', lambda m: 'href="#%s%s"' % (prefix, m.group(1)), inner)
        # Gradients stay where they are: nanosvg finds them wherever they are defined.
        if box[0] or box[1]:
            inner = '<g transform="translate(%g %g)">%s</g>' % (-box[0], -box[1], inner)
        return box[2], box[3], inner

    def room(self, cx, cy, zoom=1.0, veil=0.3):
        """The room's wall around (cx, cy) of the 1080 x 1920 canvas, covering the picture."""
        w, h, inner = self._inline("Level_%d/room" % self.level)
        s = W / w * zoom
        x = W / 2 - cx * s
        y = H / 2 - cy * s
        self.body.append('<g transform="translate(%.1f %.1f) scale(%.4f)">%s</g>' % (x, y, s, inner))
        if veil:
            self.body.append('<rect x="0" y="0" width="%d" height="%d" fill="#0a0e1e" fill-opacity="%.2f"/>'
                             % (W, H, veil))

    def sprite(self, name, cx, cy, width, alpha=1.0, flip=False):
        """A sprite centred on (cx, cy), drawn width units wide."""
        w, h, inner = self._inline(name if "/" in name else "Level_%d/%s" % (self.level, name))
        s = width / w
        x, y = cx - width / 2, cy - h * s / 2
        if flip:
            tr = "translate(%.1f %.1f) scale(%.4f %.4f)" % (x + width, y, -s, s)
        else:
            tr = "translate(%.1f %.1f) scale(%.4f)" % (x, y, s)
        op = ' opacity="%.2f"' % alpha if alpha < 1 else ""
        self.body.append('<g transform="%s"%s>%s</g>' % (tr, op, inner))
        return h * s

    def raw(self, svg):
        self.body.append(svg)

    def glow(self, cx, cy, r, color=GOLD, opacity=0.35):
        self.body.append('<circle cx="%d" cy="%d" r="%d" fill="%s" fill-opacity="%.2f"/>' % (cx, cy, r, color, opacity))

    def ring(self, cx, cy, r, color=GOLD):
        self.body.append('<circle cx="%d" cy="%d" r="%d" fill="none" stroke="%s" stroke-width="8" '
                         'stroke-dasharray="18 12"/>' % (cx, cy, r, color))

    def arrow(self, points, color=GOLD):
        """A dashed drag arrow through points (a smooth curve when there are three)."""
        (x0, y0) = points[0]
        if len(points) == 3:
            (qx, qy), (x1, y1) = points[1], points[2]
            d = "M%d %d Q%d %d %d %d" % (x0, y0, qx, qy, x1, y1)
            dx, dy = x1 - qx, y1 - qy
        else:
            (x1, y1) = points[1]
            d = "M%d %d L%d %d" % (x0, y0, x1, y1)
            dx, dy = x1 - x0, y1 - y0
        n = max((dx * dx + dy * dy) ** 0.5, 1)
        ux, uy = dx / n, dy / n
        # The dashes stop short of the head, which points along the last stretch.
        self.body.append('<path d="%s" fill="none" stroke="%s" stroke-width="12" stroke-linecap="round" '
                         'stroke-dasharray="26 18"/>' % (d, color))
        hx, hy = x1 + ux * 22, y1 + uy * 22
        bx, by = x1 - ux * 18, y1 - uy * 18
        self.body.append('<path d="M%.0f %.0f L%.0f %.0f L%.0f %.0f Z" fill="%s" stroke="#5a4010" stroke-width="3"/>'
                         % (hx, hy, bx - uy * 26, by + ux * 26, bx + uy * 26, by - ux * 26, color))

    def tap(self, x, y):
        """A fingertip pressing at (x, y), with the ripple of the tap."""
        self.body.append('<circle cx="%d" cy="%d" r="46" fill="none" stroke="%s" stroke-width="7" stroke-opacity="0.8"/>'
                         % (x, y, GOLD))
        self.body.append('<circle cx="%d" cy="%d" r="70" fill="none" stroke="%s" stroke-width="5" stroke-opacity="0.4"/>'
                         % (x, y, GOLD))
        self.body.append('<ellipse cx="%d" cy="%d" rx="30" ry="42" fill="#f2c9a0" stroke="#8a5a3a" stroke-width="5"/>'
                         '<ellipse cx="%d" cy="%d" rx="16" ry="14" fill="#fbe3cc"/>' % (x + 18, y + 30, x + 18, y + 14))

    def slot(self, x, y, item):
        """The inventory bar's slot at (x, y) with an item's icon in it."""
        self.body.append('<rect x="%d" y="%d" width="%d" height="150" rx="26" fill="#0e1424" fill-opacity="0.85" '
                         'stroke="#53618a" stroke-width="4"/>' % (x - 105, y - 75, 210))
        self.sprite("UI/slot", x, y, 130)
        self.sprite("UI/Items/" + item, x, y, 108)

    def tick(self, x, y, r=44):
        self.body.append('<circle cx="%d" cy="%d" r="%d" fill="#2f8a52" stroke="#f3ead2" stroke-width="6"/>'
                         '<path d="M%d %d l%d %d l%d %d" fill="none" stroke="#f3ead2" stroke-width="12" '
                         'stroke-linecap="round" stroke-linejoin="round"/>'
                         % (x, y, r, x - r * 0.45, y, r * 0.3, r * 0.32, r * 0.6, -r * 0.65))

    def cross(self, x, y, r=30):
        self.body.append('<path d="M%d %d L%d %d M%d %d L%d %d" stroke="#e0503c" stroke-width="14" stroke-linecap="round"/>'
                         % (x - r, y - r, x + r, y + r, x + r, y - r, x - r, y + r))

    def dots(self, x, y, n, color="#f3ead2", gap=30, r=10):
        for i in range(n):
            self.body.append('<circle cx="%d" cy="%d" r="%d" fill="%s" stroke="#2a2a2a" stroke-width="3"/>'
                             % (x + (i - (n - 1) / 2) * gap, y, r, color))

    def badge(self, x, y, n, color="#ffd970"):
        """A numbered step as a disc with n pips, for an order."""
        self.body.append('<circle cx="%d" cy="%d" r="30" fill="#14192a" stroke="%s" stroke-width="5"/>' % (x, y, color))
        for i in range(n):
            self.body.append('<circle cx="%d" cy="%d" r="6" fill="%s"/>' % (x + (i - (n - 1) / 2) * 14, y, color))

    def write(self):
        text = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n' % (W, H, W, H)
                + "\n".join(self.body)
                + '\n<rect x="3" y="3" width="%d" height="%d" rx="12" fill="none" stroke="#c9a44a" stroke-width="6"/>\n'
                % (W - 6, H - 6)
                + "</svg>\n")
        name = os.path.join(HERE, "Pic", "L_%d_%s.svg" % (self.level, self.step))
        with open(name, "w", encoding="utf-8") as out:
            out.write(text)
        return name


RECIPES = {}


def recipe(level, step):
    def register(fn):
        RECIPES[(level, step)] = fn
        return fn
    return register


# The pictures, level by level. Coordinates are the picture's, 800 x 710.

def from_bar(p, item, tx, ty):
    """An item dragged from its slot in the bar onto the thing at (tx, ty)."""
    p.slot(140, 620, item)
    p.arrow([(200, 560), ((200 + tx) / 2 - 40, ty + 40), (tx - 40, ty + 30)])


# Level 1, the study
@recipe(1, "start")
def l1_start(p):
    p.room(540, 900, 1.3)
    p.sprite("painting", 520, 250, 330)
    p.cross(520, 250, 40)
    p.glow(250, 300, 150, "#ffe9a8", 0.3)
    p.sprite("lamp", 250, 430, 170)
    p.tap(260, 300)


@recipe(1, "safe")
def l1_safe(p):
    p.room(540, 800, 1.3, 0.15)
    p.glow(400, 380, 260, "#ffe9a8", 0.2)
    p.sprite("painting", 640, 180, 250, 0.9)
    p.arrow([(560, 260), (660, 330)])
    p.sprite("safe", 380, 420, 330)
    p.tap(400, 430)


@recipe(1, "key")
def l1_key(p):
    p.room(540, 800, 1.3, 0.15)
    p.sprite("safe", 400, 380, 360)
    p.glow(400, 380, 90)
    p.sprite("key", 400, 380, 150)
    p.tap(430, 390)


@recipe(1, "door")
def l1_door(p):
    p.room(540, 900, 1.3, 0.15)
    p.sprite("doorway", 520, 330, 250)
    p.sprite("door_leaf", 520, 330, 216)
    p.glow(600, 340, 50)
    from_bar(p, "key", 600, 340)


# Level 2, the greenhouse
@recipe(2, "start")
def l2_start(p):
    p.room(540, 1000, 1.3)
    p.sprite("cabinet", 420, 360, 330)
    p.sprite("vine", 300, 340, 300)
    p.arrow([(330, 330), (150, 330)])
    p.sprite("can", 480, 400, 170)
    p.sprite("plant_dry", 690, 430, 170)


@recipe(2, "water")
def l2_water(p):
    p.room(540, 1000, 1.3)
    p.sprite("plant_dry", 520, 330, 260)
    p.glow(520, 250, 60, "#7fd0ff")
    from_bar(p, "watering_can", 520, 260)


@recipe(2, "bed")
def l2_bed(p):
    p.room(540, 1200, 1.3)
    p.sprite("packet", 130, 230, 200)
    p.sprite("pot_red", 340, 420, 150)
    p.sprite("pot_bud", 500, 420, 150)
    p.sprite("pot_yellow", 660, 420, 150)
    p.arrow([(500, 300), (500, 330)])
    p.tap(500, 430)
    p.sprite("pot_violet", 500, 620, 110)
    p.arrow([(440, 520), (460, 580)])


# Level 3, the workshop
@recipe(3, "start")
def l3_start(p):
    p.room(540, 900, 1.3)
    p.sprite("order_plate", 130, 150, 150)
    p.sprite("crate_1", 240, 430, 150)
    p.sprite("crate_2", 400, 430, 150)
    p.sprite("crate_3", 560, 430, 150)
    p.badge(240, 330, 1)
    p.badge(400, 330, 2)
    p.badge(560, 330, 3)
    p.arrow([(640, 540), (400, 640), (180, 560)])
    p.sprite("drawer", 640, 160, 220)


@recipe(3, "wheel")
def l3_wheel(p):
    p.room(540, 900, 1.3)
    p.sprite("pipe_i", 560, 200, 120)
    p.sprite("pipe_l", 680, 200, 120)
    p.tick(620, 320, 36)
    p.sprite("drawer", 300, 420, 330)
    p.tap(300, 420)
    p.sprite("valve", 300, 260, 110, 0.8)


@recipe(3, "pipes")
def l3_pipes(p):
    p.room(540, 900, 1.3)
    p.sprite("socket", 470, 250, 130)
    p.sprite("pipe_i", 600, 250, 130)
    p.sprite("socket", 730, 250, 130)
    p.sprite("puff", 470, 170, 70)
    p.sprite("hatch", 200, 560, 330)
    p.sprite("pipe_l", 140, 520, 110)
    p.sprite("pipe_i", 270, 520, 110)
    p.arrow([(170, 450), (300, 260), (420, 250)])


@recipe(3, "valve")
def l3_valve(p):
    p.room(540, 900, 1.3)
    p.sprite("boiler", 560, 330, 230)
    p.glow(560, 260, 70)
    from_bar(p, "valve_wheel", 560, 260)


# Level 4, the music room
@recipe(4, "start")
def l4_start(p):
    p.room(540, 1100, 1.3)
    p.sprite("piano", 400, 470, 700)
    p.sprite("sheets", 400, 230, 260)
    p.arrow([(400, 230), (560, 110)])
    p.sprite("winding_key", 400, 300, 130)
    p.tap(420, 240)


@recipe(4, "key")
def l4_key(p):
    p.room(540, 1100, 1.3)
    p.sprite("music_box", 520, 330, 300)
    p.sprite("music_box_lid", 520, 240, 300)
    p.glow(520, 330, 60)
    from_bar(p, "winding_key", 520, 330)


@recipe(4, "tune")
def l4_tune(p):
    p.room(540, 1100, 1.3)
    p.sprite("music_box", 170, 180, 240)
    p.raw('<path d="M300 120 q20 -30 40 0 t40 0" fill="none" stroke="#ffd970" stroke-width="8"/>')
    p.sprite("piano", 420, 500, 720)
    p.sprite("key_glow", 330, 540, 70)
    p.tap(330, 560)
    p.arrow([(230, 280), (300, 420)])


@recipe(4, "door")
def l4_door(p):
    p.room(540, 900, 1.3)
    p.sprite("clock", 220, 260, 300)
    p.sprite("lockplate", 590, 380, 300)
    for i, c in enumerate(["blue", "gold", "green", "red"]):
        p.sprite("btn_" + c, 530 + (i % 2) * 120, 320 + (i // 2) * 120, 90)
    p.arrow([(360, 260), (480, 320)])
    p.tap(560, 360)


# Level 5, the attic
@recipe(5, "start")
def l5_start(p):
    p.room(540, 1000, 1.3)
    p.sprite("frame", 400, 180, 300)
    p.sprite("trunk", 170, 520, 260)
    p.sprite("hatbox", 420, 540, 200)
    p.raw('<rect x="500" y="370" width="300" height="40" fill="#6a4424" stroke="#3a2414" stroke-width="4"/>')
    p.sprite("scrap", 640, 330, 90)
    p.tap(170, 500)
    p.tap(420, 520)


@recipe(5, "fuse")
def l5_fuse(p):
    p.room(540, 1000, 1.3)
    p.sprite("fusebox", 540, 300, 190)
    p.sprite("fan", 250, 240, 160, 0.8)
    p.glow(540, 300, 60)
    from_bar(p, "fuse", 540, 300)


@recipe(5, "scrap")
def l5_scrap(p):
    p.room(540, 1000, 1.3)
    p.sprite("frame", 500, 330, 420)
    p.sprite("piece0", 420, 290, 120)
    p.sprite("piece1", 580, 290, 120)
    p.sprite("scrap", 150, 570, 160)
    p.arrow([(200, 520), (300, 430), (560, 380)])


@recipe(5, "padlock")
def l5_padlock(p):
    p.room(540, 700, 1.3)
    p.sprite("shackle", 400, 240, 260)
    p.sprite("padlock", 400, 400, 560)
    for i in range(3):
        p.sprite("dial", 250 + i * 150, 410, 110)
    p.arrow([(400, 170), (400, 80)])
    p.tap(250, 420)


# Level 6, the library
@recipe(6, "start")
def l6_start(p):
    p.room(540, 900, 1.3)
    p.sprite("bookcase", 400, 360, 520)
    p.sprite("books_red", 270, 420, 110)
    p.sprite("glow_ring", 520, 420, 110)
    p.arrow([(320, 420), (470, 420)])
    p.sprite("drawer", 400, 640, 300)
    p.cross(400, 640, 26)


@recipe(6, "take")
def l6_take(p):
    p.room(540, 900, 1.3)
    p.sprite("bookcase", 400, 360, 520)
    p.glow(400, 360, 80)
    p.sprite("key", 400, 360, 180)
    p.tap(420, 370)


@recipe(6, "key")
def l6_key(p):
    p.room(540, 1100, 1.3)
    p.sprite("desk", 520, 380, 480)
    p.sprite("drawer", 520, 340, 260)
    p.glow(520, 340, 50)
    from_bar(p, "library_key", 520, 340)


@recipe(6, "tray")
def l6_tray(p):
    p.room(540, 1100, 1.3)
    p.sprite("tray", 400, 360, 560)
    p.sprite("secret_book", 330, 360, 150)
    p.arrow([(430, 360), (700, 360)])
    p.sprite("block_v", 220, 220, 70)


# Level 7, the clock room
@recipe(7, "start")
def l7_start(p):
    p.room(540, 900, 1.3)
    p.sprite("grandfather", 170, 400, 200)
    p.sprite("carriage_clock", 520, 330, 200)
    p.arrow([(600, 330), (740, 330)])
    p.sprite("key", 520, 500, 160)
    p.tap(520, 330)


@recipe(7, "key")
def l7_key(p):
    p.room(540, 900, 1.3)
    p.sprite("face", 540, 300, 300)
    p.sprite("hour_hand", 540, 270, 24)
    p.glow(540, 300, 60)
    from_bar(p, "clock_key", 540, 300)


@recipe(7, "set")
def l7_set(p):
    p.room(540, 900, 1.3)
    p.sprite("watch_big", 200, 330, 300)
    p.sprite("knob", 560, 360, 260)
    p.arrow([(480, 200), (660, 170), (690, 290)])


# Level 8, the vault
@recipe(8, "start")
def l8_start(p):
    p.room(540, 1000, 1.3)
    p.sprite("box_ajar", 200, 250, 230)
    p.tap(200, 250)
    p.sprite("ledger", 560, 250, 260)
    p.sprite("wheel", 400, 540, 200)
    p.cross(400, 540)


@recipe(8, "key")
def l8_key(p):
    p.room(540, 1000, 1.3)
    p.sprite("ledger", 540, 300, 320)
    p.glow(540, 300, 60)
    from_bar(p, "ledger_key", 540, 300)


@recipe(8, "wheel")
def l8_wheel(p):
    p.room(540, 1000, 1.3)
    p.sprite("dial", 160, 200, 200)
    p.sprite("reel", 400, 260, 100)
    p.sprite("lever", 620, 200, 90)
    p.dots(620, 300, 3, "#ffd970")
    p.sprite("wheel", 400, 560, 200)
    p.tap(420, 560)


# Level 9, the lighthouse
@recipe(9, "start")
def l9_start(p):
    p.room(540, 900, 1.3)
    p.sprite("lantern", 230, 330, 300)
    p.sprite("bulb_dead", 230, 330, 100)
    p.cross(230, 200)
    p.sprite("locker", 600, 380, 220)
    p.tap(600, 380)


@recipe(9, "bulb")
def l9_bulb(p):
    p.room(540, 900, 1.3)
    p.sprite("lantern", 520, 300, 340)
    p.sprite("bulb_dead", 660, 150, 70, 0.6)
    p.cross(660, 150, 22)
    p.glow(520, 320, 70)
    from_bar(p, "bulb", 520, 320)


@recipe(9, "power")
def l9_power(p):
    p.room(540, 1200, 1.3)
    p.sprite("card", 130, 300, 200)
    for i, (c, x, y) in enumerate([("red_lit", 340, 180), ("white", 480, 180), ("green", 480, 320),
                                   ("red", 620, 320), ("white", 620, 460), ("green", 620, 600)]):
        p.sprite("cell_" + c, x, y, 120)
    p.arrow([(370, 180), (440, 180)])
    p.arrow([(480, 220), (480, 280)])
    p.arrow([(520, 320), (580, 320)])
    p.tap(480, 180)


@recipe(9, "green")
def l9_green(p):
    p.room(540, 900, 1.3)
    p.sprite("lens", 250, 270, 240)
    p.sprite("tint_red", 250, 270, 200, 0.5)
    p.sprite("filter_red", 420, 560, 120)
    p.sprite("filter_white", 560, 560, 120)
    p.sprite("filter_green", 700, 560, 120)
    p.tap(700, 560)
    p.sprite("ship", 620, 250, 130)
    p.sprite("fog", 620, 250, 300, 0.8)


@recipe(9, "ship")
def l9_ship(p):
    p.room(540, 1200, 1.3)
    p.sprite("chart", 400, 360, 740)
    p.sprite("spot_mouth", 140, 300, 90)
    p.sprite("spot_bell", 420, 200, 90)
    p.sprite("spot_red", 620, 460, 90)
    p.sprite("spot_quay", 420, 560, 90)
    p.sprite("ship", 140, 300, 90)
    p.arrow([(180, 280), (300, 180), (370, 200)])
    p.tap(140, 300)


# Level 10, the observatory
@recipe(10, "start")
def l10_start(p):
    p.room(540, 900, 1.3)
    p.sprite("starmap", 160, 220, 240)
    p.sprite("scope", 480, 250, 400)
    p.cross(610, 200, 26)
    p.sprite("case", 560, 560, 220)
    p.tap(560, 560)


@recipe(10, "eyepiece")
def l10_eyepiece(p):
    p.room(540, 900, 1.3)
    p.sprite("scope", 480, 300, 520)
    p.glow(560, 300, 60)
    from_bar(p, "eyepiece", 560, 300)


@recipe(10, "scope")
def l10_scope(p):
    p.room(540, 900, 1.3)
    p.sprite("starmap", 140, 220, 230)
    p.sprite("knob", 420, 200, 170)
    p.arrow([(350, 110), (420, 70), (490, 110)])
    p.sprite("bearing", 620, 200, 150)
    p.sprite("track", 420, 420, 300)
    p.sprite("handle", 520, 420, 60)
    p.dots(420, 480, 4, "#ffd970")
    p.sprite("reel", 680, 520, 90)
    p.tap(680, 520)


@recipe(10, "hatch")
def l10_hatch(p):
    p.room(540, 1300, 1.3)
    p.sprite("sight", 180, 200, 300)
    p.sprite("dial_gold", 220, 540, 160)
    p.sprite("dial_blue", 400, 540, 160)
    p.sprite("dial_rose", 580, 540, 160)
    p.arrow([(300, 300), (400, 430)])
    p.tap(400, 540)


# Level 11, the kitchen
@recipe(11, "start")
def l11_start(p):
    p.room(540, 900, 1.3)
    p.sprite("card", 130, 200, 220)
    for i, j in enumerate(["tomato", "basil", "mustard", "cinnamon"]):
        p.sprite("jar_" + j, 300 + i * 130, 460, 110)
        p.badge(300 + i * 130, 330, i + 1)
    p.arrow([(690, 580), (500, 660), (300, 580)])
    p.sprite("cupboard", 600, 160, 250)


@recipe(11, "matches")
def l11_matches(p):
    p.room(540, 900, 1.3)
    p.sprite("cupboard_open", 400, 340, 520)
    p.glow(400, 360, 80)
    p.sprite("matches", 400, 360, 160)
    p.tap(420, 370)


@recipe(11, "match")
def l11_match(p):
    p.room(540, 1300, 1.3)
    p.sprite("stove", 480, 330, 560)
    p.glow(480, 260, 60, "#ff9a40")
    from_bar(p, "match", 480, 260)


@recipe(11, "burners")
def l11_burners(p):
    p.room(540, 1300, 1.3)
    p.sprite("card", 130, 220, 220)
    p.sprite("burner_0", 360, 300, 150)
    p.sprite("burner_1", 540, 300, 150)
    p.sprite("burner_2", 720, 300, 150)
    p.arrow([(300, 200), (360, 150), (420, 200)])
    p.tap(360, 300)


# Level 12, the tilted cabin
@recipe(12, "start")
def l12_start(p):
    p.room(540, 900, 1.3)
    p.sprite("clock", 200, 330, 220)
    p.cross(200, 420, 26)
    p.sprite("pillow", 540, 400, 280)
    p.arrow([(560, 400), (720, 360)])
    p.sprite("key", 540, 520, 140)
    p.tap(540, 400)


@recipe(12, "key")
def l12_key(p):
    p.room(540, 900, 1.3)
    p.sprite("clock", 540, 320, 300)
    p.glow(540, 420, 60)
    from_bar(p, "cabin_key", 540, 420)


@recipe(12, "tilt")
def l12_tilt(p):
    p.room(540, 900, 1.3)
    p.sprite("clock", 250, 340, 280)
    p.raw('<g transform="rotate(-18 600 360)"><rect x="520" y="200" width="160" height="300" rx="26" '
          'fill="#1a2236" stroke="#c9a44a" stroke-width="8"/><rect x="540" y="230" width="120" height="230" '
          'rx="10" fill="#3a5a8a"/></g>')
    p.arrow([(540, 120), (640, 80), (720, 140)])


# Level 13, the night train
@recipe(13, "start")
def l13_start(p):
    p.room(540, 900, 1.3)
    p.sprite("blind", 300, 260, 420)
    p.cross(300, 260, 34)
    p.sprite("coat", 640, 400, 200)
    p.tap(640, 360)


@recipe(13, "crank")
def l13_crank(p):
    p.room(540, 900, 1.3)
    p.sprite("blind", 500, 300, 500)
    p.glow(500, 420, 60)
    from_bar(p, "blind_crank", 500, 420)


@recipe(13, "tunnel")
def l13_tunnel(p):
    p.room(540, 900, 1.3)
    p.sprite("dark", 300, 200, 480)
    p.sprite("code", 300, 200, 270, 0.3)
    p.sprite("pole", 520, 220, 40)
    p.sprite("pole", 600, 220, 40, 0.6)
    p.sprite("case", 280, 540, 380)
    p.arrow([(300, 330), (280, 440)])
    p.raw('<g transform="rotate(-18 650 520)"><rect x="580" y="380" width="140" height="260" rx="24" '
          'fill="#1a2236" stroke="#c9a44a" stroke-width="8"/><rect x="598" y="408" width="104" height="200" '
          'rx="10" fill="#3a5a8a"/></g>')
    p.arrow([(560, 360), (640, 310), (730, 360)])


# Level 14, the laboratory
@recipe(14, "start")
def l14_start(p):
    p.room(540, 1000, 1.3)
    p.sprite("beaker", 200, 300, 170)
    p.cross(200, 200, 26)
    p.sprite("socket", 420, 300, 130)
    p.sprite("drawer", 600, 560, 260)
    p.tap(600, 560)


@recipe(14, "tubes")
def l14_tubes(p):
    p.room(540, 1000, 1.3)
    p.sprite("pipe_i", 300, 260, 140)
    p.sprite("socket", 440, 260, 140)
    p.sprite("pipe_l", 580, 260, 140)
    p.sprite("pipe_i", 200, 560, 130)
    p.arrow([(240, 500), (330, 380), (420, 290)])


@recipe(14, "funnel")
def l14_funnel(p):
    p.room(540, 1000, 1.3)
    p.sprite("beaker", 540, 320, 220)
    p.glow(540, 200, 60)
    from_bar(p, "funnel", 540, 200)


@recipe(14, "valves")
def l14_valves(p):
    p.room(540, 1000, 1.3)
    p.sprite("beaker", 400, 230, 170)
    p.sprite("bubble", 360, 110, 50)
    p.raw('<circle cx="440" cy="80" r="26" fill="#4cc47a" fill-opacity="0.8"/>')
    p.sprite("valve_v", 200, 540, 150)
    p.sprite("valve_g", 400, 540, 150)
    p.sprite("valve_a", 600, 540, 150)
    p.arrow([(450, 130), (430, 430)])
    p.tap(400, 540)


# Level 15, the garden maze
@recipe(15, "start")
def l15_start(p):
    p.room(540, 1100, 1.3)
    p.sprite("hedge_h", 300, 300, 260)
    p.sprite("hedge_v", 520, 400, 130)
    p.sprite("key", 300, 480, 120)
    p.arrow([(300, 300), (300, 160)])
    p.arrow([(350, 480), (720, 480)])


@recipe(15, "key")
def l15_key(p):
    p.room(540, 900, 1.3)
    p.sprite("gate", 520, 320, 420)
    p.glow(520, 330, 60)
    from_bar(p, "gate_key", 520, 330)


@recipe(15, "fountains")
def l15_fountains(p):
    p.room(540, 1200, 1.3)
    p.sprite("sundial", 120, 140, 180)
    p.sprite("jet_1_lit", 260, 560, 120)
    p.sprite("jet_2", 400, 560, 120)
    p.sprite("jet_3", 400, 420, 120)
    p.sprite("jet_4", 540, 420, 120)
    p.sprite("jet_5", 540, 280, 120)
    p.arrow([(300, 560), (350, 560)])
    p.arrow([(400, 500), (400, 470)])
    p.arrow([(440, 420), (490, 420)])
    p.arrow([(540, 360), (540, 330)])
    p.tap(400, 560)


# Level 16, the museum
@recipe(16, "start")
def l16_start(p):
    p.room(540, 1000, 1.3)
    p.raw('<rect x="200" y="40" width="400" height="220" rx="10" fill="#2a1418" stroke="#c9a44a" stroke-width="6"/>')
    p.sprite("piece1", 400, 150, 120)
    p.raw('<rect x="230" y="60" width="120" height="180" fill="none" stroke="#ffd970" stroke-width="5" '
          'stroke-dasharray="14 10"/><rect x="460" y="60" width="120" height="180" fill="none" '
          'stroke="#ffd970" stroke-width="5" stroke-dasharray="14 10"/>')
    p.sprite("bust", 150, 450, 160)
    p.sprite("amphora", 400, 450, 160)
    p.sprite("shards", 640, 560, 220)
    p.tap(150, 400)
    p.tap(400, 400)
    p.tap(640, 560)


@recipe(16, "dials")
def l16_dials(p):
    p.room(540, 1000, 1.3)
    p.raw('<rect x="160" y="30" width="480" height="250" rx="10" fill="#2a1418" stroke="#c9a44a" stroke-width="6"/>')
    for i in range(3):
        p.sprite("piece%d" % i, 260 + i * 140, 155, 140)
    p.sprite("lock", 400, 480, 520)
    for i in range(3):
        p.sprite("dial", 260 + i * 140, 490, 110)
    p.arrow([(400, 300), (400, 400)])
    p.sprite("handle", 620, 630, 190)
    p.tap(660, 630)


@recipe(16, "take")
def l16_take(p):
    p.room(540, 1000, 1.3)
    p.sprite("case_open", 400, 360, 480)
    p.glow(400, 360, 80)
    p.sprite("key", 400, 360, 130)
    p.tap(420, 370)


@recipe(16, "exit")
def l16_exit(p):
    p.room(540, 900, 1.3)
    p.sprite("door", 560, 320, 260)
    p.glow(600, 330, 60)
    from_bar(p, "curator_key", 600, 330)


# Level 17, the toy shop
@recipe(17, "start")
def l17_start(p):
    p.room(540, 1100, 1.3)
    p.sprite("tray", 400, 380, 620)
    # Each block beside its spot on the tray, slid on in the order of the badges.
    p.sprite("block_red", 330, 280, 110)
    p.arrow([(270, 280), (235, 280)])
    p.badge(330, 190, 1, "#e0503c")
    p.sprite("block_blue", 400, 480, 110)
    p.arrow([(400, 420), (400, 360)])
    p.badge(300, 480, 2, "#4a8cff")
    p.sprite("block_yellow", 500, 480, 100)
    p.arrow([(555, 480), (575, 480)])
    p.badge(500, 580, 3, "#ffd970")


@recipe(17, "chest")
def l17_chest(p):
    p.room(540, 1100, 1.3)
    p.sprite("chest_open", 400, 360, 460)
    p.glow(400, 330, 80)
    p.sprite("windkey", 400, 320, 140)
    p.tap(420, 330)


@recipe(17, "key")
def l17_key(p):
    p.room(540, 900, 1.3)
    p.sprite("band", 480, 300, 580)
    p.glow(480, 300, 60)
    from_bar(p, "wind_key", 480, 300)


@recipe(17, "door")
def l17_door(p):
    p.room(540, 900, 1.3)
    p.sprite("band", 300, 200, 480)
    p.sprite("door", 620, 420, 220)
    p.arrow([(420, 300), (560, 380)])
    p.tap(620, 400)


# Level 18, the ship's cabin
@recipe(18, "start")
def l18_start(p):
    p.room(540, 1000, 1.3)
    p.sprite("log_big", 200, 200, 340)
    p.sprite("chrono_face", 540, 400, 280)
    p.sprite("crown", 540, 210, 110)
    p.arrow([(480, 150), (540, 110), (600, 150)])
    p.sprite("chest", 200, 560, 260)


@recipe(18, "flags")
def l18_flags(p):
    p.room(540, 900, 1.3)
    p.sprite("card", 140, 150, 220)
    p.raw('<path d="M60 360 Q400 420 740 360" fill="none" stroke="#d9c9a0" stroke-width="6"/>')
    p.sprite("flag_blue", 220, 470, 150)
    p.sprite("flag_red", 400, 480, 150)
    p.sprite("flag_yellow", 580, 470, 150)
    p.arrow([(400, 580), (300, 640), (230, 580)])


@recipe(18, "porthole")
def l18_porthole(p):
    p.room(540, 900, 1.3)
    p.sprite("porthole", 540, 300, 300)
    p.glow(540, 300, 60)
    from_bar(p, "spyglass", 540, 300)


# Level 19, the tower stair
@recipe(19, "start")
def l19_start(p):
    p.room(540, 1200, 1.3)
    p.sprite("slab", 110, 180, 150)
    p.sprite("tile_lit_0", 300, 540, 130)
    p.sprite("tile_1", 440, 540, 130)
    p.sprite("tile_2", 440, 400, 130)
    p.sprite("tile_3", 580, 400, 130)
    p.sprite("tile_4", 580, 260, 130)
    p.arrow([(340, 540), (390, 540)])
    p.arrow([(440, 480), (440, 450)])
    p.arrow([(480, 400), (530, 400)])
    p.tap(440, 540)


@recipe(19, "niche")
def l19_niche(p):
    p.room(540, 900, 1.3)
    p.sprite("niche_open", 400, 340, 300)
    p.glow(400, 360, 70)
    p.sprite("token", 400, 360, 110)
    p.tap(420, 370)


@recipe(19, "landing")
def l19_landing(p):
    p.room(540, 1000, 1.3)
    p.sprite("step_0", 540, 330, 260)
    p.glow(540, 330, 60)
    from_bar(p, "stair_token", 540, 330)


@recipe(19, "steps")
def l19_steps(p):
    p.room(540, 1000, 1.3)
    p.sprite("carving", 400, 110, 700)
    for i in range(5):
        p.sprite("step_%d" % i, 160 + i * 120, 600 - i * 80, 130)
    p.sprite("token", 280, 460, 80)
    p.arrow([(320, 440), (380, 380)])
    p.arrow([(410, 420), (340, 480)])


# Level 20, the last door
@recipe(20, "start")
def l20_start(p):
    p.room(540, 1000, 1.3)
    p.sprite("tapestry", 200, 360, 220)
    p.arrow([(240, 360), (400, 360)])
    p.sprite("door", 600, 380, 300)
    p.cross(600, 380, 26)


@recipe(20, "banners")
def l20_banners(p):
    p.room(540, 700, 1.3)
    p.sprite("dial", 200, 520, 150)
    p.sprite("dial", 400, 520, 150)
    p.sprite("dial", 600, 520, 150)
    p.arrow([(200, 300), (200, 430)])
    p.arrow([(400, 300), (400, 430)])
    p.arrow([(600, 300), (600, 430)])
    p.tap(400, 520)


@recipe(20, "key")
def l20_key(p):
    p.room(540, 1000, 1.3)
    p.sprite("door", 540, 330, 330)
    p.glow(540, 360, 60)
    from_bar(p, "key", 540, 360)


def main():
    for (level, step), fn in sorted(RECIPES.items()):
        p = Picture(level, step)
        fn(p)
        p.write()
    print("%d pictures" % len(RECIPES))


if __name__ == "__main__":
    main()
