#!/usr/bin/python3
"""Builds the prompt font: the glyphs of key and controller bindings that the interface shows.

Usage: make_promptfont.py DEJAVU_SANS_TTF OUTPUT_TTF

Keys are key caps, a rounded outline around their legend drawn from DejaVu Sans at the text's
own size and centred in the cap, which is as wide as its legend needs; controller buttons and
sticks are simple drawn shapes. The code points are those of the binding display texts
(input/src/bindings.cpp); the plain letters and digits those texts mix in come from DejaVu Sans.
The letters L and R only ever stand before the Shift key's cap (left and right Shift): the cap
reaches back over them, so that "L" and the arrow share one cap.
"""
import math
import sys

import fontforge
import psMat

EM = 2048
ASCENT = 1556
DESCENT = 492
ADVANCE = 2048
# Button shapes sit in this box (font units, baseline at 0).
BOX_BOTTOM = -300
BOX_TOP = 1500
STROKE = 110
# Key caps: the legend at the text's size, CAP_PAD above and below it and CAP_PAD_X beside it to
# the stroke, the stroke CAP_MARGIN from the glyph's edges, the cap centred on the capitals' middle.
CAP_PAD = 300
CAP_PAD_X = 380
CAP_MARGIN = 50
CAP_RADIUS = 340
# The letter spacing of the footer prompts (2.8 dp at 20 dp) in font units: the Shift cap reaches
# back over it to the side letter before it.
PROMPT_LETTER_SPACING = 287
SHIFT = 0x2429

# Key legends by code point.
KEY_LEGENDS = {}
for i in range(26):
    KEY_LEGENDS[0xFF21 + i] = chr(ord("A") + i)
for i in range(10):
    KEY_LEGENDS[0xFF10 + i] = str(i)
for i in range(12):
    KEY_LEGENDS[0x2460 + i] = "F%d" % (i + 1)
KEY_LEGENDS.update({
    0x23F5: "\u2192", 0x23F4: "\u2190", 0x23F7: "\u2193", 0x23F6: "\u2191",
    0x242F: "Esc", 0x242E: "\u23ce", 0x242D: "\u232b", 0x242B: "Tab", 0x243A: "\u2423",
    0x242C: "Caps", 0x2430: "PrtSc", 0x2431: "ScrLk", 0x2432: "Pause", 0x2434: "Ins",
    0x2435: "Home", 0x2436: "PgUp", 0x2437: "Del", 0x2438: "End", 0x2439: "PgDn",
    0x2433: "Num", SHIFT: "\u21e7",
})

# Controller buttons: (shape, legend). Shapes: "round" face button, "pill" menu button,
# "stick" stick press, "bumper" shoulder, "dpad" one arm of the cross, "paddle".
BUTTONS = {
    0x21A7: ("round", "A"), 0x21A6: ("round", "B"), 0x21A4: ("round", "X"), 0x21A5: ("round", "Y"),
    0x21FA: ("pill", "\u2212"), 0x21F9: ("pill", "\u2302"), 0x21FB: ("pill", "+"),
    0x21BA: ("stick", "L"), 0x21BB: ("stick", "R"),
    0x2198: ("bumper", "L"), 0x2199: ("bumper", "R"),
    0x219F: ("dpad", "up"), 0x21A1: ("dpad", "down"), 0x219E: ("dpad", "left"), 0x21A0: ("dpad", "right"),
    0x21E5: ("pill", "\u25a2"),
    0x2276: ("paddle", "1"), 0x2277: ("paddle", "2"), 0x2278: ("paddle", "3"), 0x2279: ("paddle", "4"),
    0x21E7: ("round", "\u25cb"),
}

# Sticks and triggers: (shape, direction or side).
AXES = {
    0x21C0: ("stick_arrow", "L", "right"), 0x21BC: ("stick_arrow", "L", "left"),
    0x21C2: ("stick_arrow", "L", "down"), 0x21BE: ("stick_arrow", "L", "up"),
    0x21C1: ("stick_arrow", "R", "right"), 0x21BD: ("stick_arrow", "R", "left"),
    0x21C3: ("stick_arrow", "R", "down"), 0x21BF: ("stick_arrow", "R", "up"),
    0x2196: ("trigger", "L", "down"), 0x21DC: ("trigger", "L", "up"),
    0x2197: ("trigger", "R", "down"), 0x21DD: ("trigger", "R", "up"),
}

PLAIN = "F0123456789"
SIDES = "LR"


def rounded_rect(x0, y0, x1, y1, r, clockwise=True):
    r = min(r, (x1 - x0) / 2, (y1 - y0) / 2)
    k = r * 0.5523
    c = fontforge.contour()
    c.moveTo(x0 + r, y1)
    c.lineTo(x1 - r, y1)
    c.cubicTo((x1 - r + k, y1), (x1, y1 - r + k), (x1, y1 - r))
    c.lineTo(x1, y0 + r)
    c.cubicTo((x1, y0 + r - k), (x1 - r + k, y0), (x1 - r, y0))
    c.lineTo(x0 + r, y0)
    c.cubicTo((x0 + r - k, y0), (x0, y0 + r - k), (x0, y0 + r))
    c.lineTo(x0, y1 - r)
    c.cubicTo((x0, y1 - r + k), (x0 + r - k, y1), (x0 + r, y1))
    c.closed = True
    if not clockwise:
        c.reverseDirection()
    return c


def circle(cx, cy, r):
    c = fontforge.unitShape(0)
    c.transform(psMat.compose(psMat.scale(r), psMat.translate(cx, cy)))
    return c


def polygon(points):
    c = fontforge.contour()
    c.moveTo(*points[0])
    for p in points[1:]:
        c.lineTo(*p)
    c.closed = True
    return c


def ring(outer, inner):
    """An outline: the outer shape with the inner one cut out."""
    inner.reverseDirection()
    return [outer, inner]


def text_layer(source, text):
    """The DejaVu outlines of text at their own size, on the baseline."""
    layer = fontforge.layer()
    pen_x = 0
    for ch in text:
        glyph = source[source.findEncodingSlot(ord(ch))]
        shifted = glyph.foreground.dup()
        shifted.is_quadratic = False
        shifted.transform(psMat.translate(pen_x, 0))
        for contour in shifted:
            layer += contour
        pen_x += glyph.width
    return layer


def legend_layer(source, text, x0, y0, x1, y1):
    """The DejaVu outlines of text, scaled to fit the box and centred in it."""
    layer = text_layer(source, text)
    if len(layer) == 0:
        return layer
    bx0, by0, bx1, by1 = layer.boundingBox()
    scale = min((x1 - x0) / max(bx1 - bx0, 1), (y1 - y0) / max(by1 - by0, 1), 0.62)
    cx, cy = (bx0 + bx1) / 2, (by0 + by1) / 2
    layer.transform(psMat.compose(psMat.translate(-cx, -cy),
                                  psMat.compose(psMat.scale(scale), psMat.translate((x0 + x1) / 2, (y0 + y1) / 2))))
    return layer


def make_glyph(font, code_point, contours, legend=None, advance=ADVANCE, name=None):
    glyph = font.createChar(code_point, name or "uni%04X" % code_point)
    glyph.clear()
    layer = fontforge.layer()
    for contour in contours:
        layer += contour
    if legend is not None:
        for contour in legend:
            layer += contour
    glyph.foreground = layer
    glyph.width = int(round(advance))
    glyph.correctDirection()
    return glyph


def cap_box(source):
    """The cap's bottom and top: around the capitals' height, centred on its middle."""
    cap_height = source[source.findEncodingSlot(ord("H"))].boundingBox()[3]
    half = cap_height / 2 + CAP_PAD + STROKE
    return cap_height / 2 - half, cap_height / 2 + half


def cap_outline(x0, y0, x1, y1):
    return ring(rounded_rect(x0, y0, x1, y1, CAP_RADIUS),
                rounded_rect(x0 + STROKE, y0 + STROKE, x1 - STROKE, y1 - STROKE, CAP_RADIUS - STROKE))


def key_cap(font, source, code_point, text, reach_back=0):
    """A cap as wide as its legend needs (at least square), the legend centred in it. With
    reach_back the cap begins that far before the glyph's origin, over the side letter there,
    and the legend follows the letter."""
    y0, y1 = cap_box(source)
    legend = text_layer(source, text)
    bx0, by0, bx1, by1 = legend.boundingBox()
    dy = (y0 + y1) / 2 - (by0 + by1) / 2
    if reach_back:
        x0 = CAP_MARGIN - reach_back
        legend_x = CAP_PAD_X / 2
        x1 = legend_x + (bx1 - bx0) + CAP_PAD_X + STROKE
    else:
        x0 = CAP_MARGIN
        x1 = x0 + max(bx1 - bx0 + 2 * (CAP_PAD_X + STROKE), y1 - y0)
        legend_x = (x0 + x1) / 2 - (bx1 - bx0) / 2
    legend.transform(psMat.translate(legend_x - bx0, dy))
    make_glyph(font, code_point, cap_outline(x0, y0, x1, y1), legend, x1 + CAP_MARGIN)


def side_letters(font, source):
    """L and R for the Shift keys: each in a slot as wide as the wider one, with the cap's room
    before it; returns the slot's advance."""
    inks = {ch: source[source.findEncodingSlot(ord(ch))].boundingBox() for ch in SIDES}
    ink = max(box[2] - box[0] for box in inks.values())
    start = CAP_MARGIN + STROKE + CAP_PAD_X
    advance = start + ink
    for ch in SIDES:
        bx0, _, bx1, _ = inks[ch]
        letter = text_layer(source, ch)
        letter.transform(psMat.translate(start + (ink - (bx1 - bx0)) / 2 - bx0, 0))
        make_glyph(font, ord(ch), [], letter, advance, source[source.findEncodingSlot(ord(ch))].glyphname)
    return advance


def centre():
    return ADVANCE / 2, (BOX_BOTTOM + BOX_TOP) / 2


def arrow(cx, cy, size, direction):
    """A filled triangle pointing in direction."""
    angle = {"right": 0, "up": 90, "left": 180, "down": 270}[direction]
    points = []
    for a, r in ((0, size), (140, size), (220, size)):
        t = math.radians(angle + a)
        points.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    return polygon(points)


def button(font, source, code_point, shape, legend):
    cx, cy = centre()
    half = (BOX_TOP - BOX_BOTTOM) / 2
    if shape == "round" or shape == "stick":
        contours = ring(circle(cx, cy, half), circle(cx, cy, half - STROKE))
        if shape == "stick":
            contours += ring(circle(cx, cy, half * 0.62), circle(cx, cy, half * 0.62 - STROKE * 0.8))
        box = half * (0.5 if shape == "round" else 0.38)
        make_glyph(font, code_point, contours, legend_layer(source, legend, cx - box, cy - box, cx + box, cy + box))
    elif shape == "pill":
        x0, x1 = 140, ADVANCE - 140
        y0, y1 = cy - half * 0.62, cy + half * 0.62
        contours = ring(rounded_rect(x0, y0, x1, y1, half), rounded_rect(x0 + STROKE, y0 + STROKE, x1 - STROKE,
                                                                          y1 - STROKE, half))
        make_glyph(font, code_point, contours, legend_layer(source, legend, cx - 300, y0 + 200, cx + 300, y1 - 200))
    elif shape == "bumper" or shape == "paddle":
        x0, x1 = 140, ADVANCE - 140
        y0, y1 = (cy - half * 0.45, cy + half * 0.75) if shape == "bumper" else (BOX_BOTTOM, BOX_TOP)
        radius = 420 if shape == "bumper" else 160
        contours = ring(rounded_rect(x0, y0, x1, y1, radius),
                        rounded_rect(x0 + STROKE, y0 + STROKE, x1 - STROKE, y1 - STROKE, radius - STROKE))
        make_glyph(font, code_point, contours,
                   legend_layer(source, legend, x0 + 320, y0 + 220, x1 - 320, y1 - 220))
    elif shape == "dpad":
        arm = half * 0.36
        outer = polygon([(cx - arm, cy + half), (cx + arm, cy + half), (cx + arm, cy + arm), (cx + half, cy + arm),
                         (cx + half, cy - arm), (cx + arm, cy - arm), (cx + arm, cy - half), (cx - arm, cy - half),
                         (cx - arm, cy - arm), (cx - half, cy - arm), (cx - half, cy + arm), (cx - arm, cy + arm)])
        s = STROKE
        inner = polygon([(cx - arm + s, cy + half - s), (cx + arm - s, cy + half - s), (cx + arm - s, cy + arm - s),
                         (cx + half - s, cy + arm - s), (cx + half - s, cy - arm + s), (cx + arm - s, cy - arm + s),
                         (cx + arm - s, cy - half + s), (cx - arm + s, cy - half + s), (cx - arm + s, cy - arm + s),
                         (cx - half + s, cy - arm + s), (cx - half + s, cy + arm - s), (cx - arm + s, cy + arm - s)])
        offset = {"up": (0, 1), "down": (0, -1), "left": (-1, 0), "right": (1, 0)}[legend]
        mark = arrow(cx + offset[0] * half * 0.62, cy + offset[1] * half * 0.62, arm * 0.62, legend)
        make_glyph(font, code_point, ring(outer, inner) + [mark])
    else:
        raise ValueError(shape)


def axis(font, source, code_point, shape, side, direction):
    cx, cy = centre()
    half = (BOX_TOP - BOX_BOTTOM) / 2
    if shape == "stick_arrow":
        contours = ring(circle(cx, cy, half * 0.7), circle(cx, cy, half * 0.7 - STROKE))
        offset = {"up": (0, 1), "down": (0, -1), "left": (-1, 0), "right": (1, 0)}[direction]
        contours.append(arrow(cx + offset[0] * half * 0.86, cy + offset[1] * half * 0.86, half * 0.2, direction))
        box = half * 0.3
        make_glyph(font, code_point, contours, legend_layer(source, side, cx - box, cy - box, cx + box, cy + box))
    else:
        x0, x1 = cx - half * 0.55, cx + half * 0.55
        y0, y1 = BOX_BOTTOM + 200, BOX_TOP
        outer = rounded_rect(x0, y0, x1, y1, half * 0.5)
        inner = rounded_rect(x0 + STROKE, y0 + STROKE, x1 - STROKE, y1 - STROKE, half * 0.5 - STROKE)
        contours = ring(outer, inner)
        mark_y = BOX_BOTTOM + 80 if direction == "down" else BOX_TOP - 180
        contours.append(arrow(cx + half * 0.8, mark_y, half * 0.18, direction))
        make_glyph(font, code_point, contours,
                   legend_layer(source, side, x0 + 200, y0 + 300, x1 - 200, y1 - 300))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_promptfont.py DEJAVU_SANS_TTF OUTPUT_TTF")
    source = fontforge.open(sys.argv[1])
    font = fontforge.font()
    font.encoding = "UnicodeFull"
    font.em = EM
    font.ascent = ASCENT
    font.descent = DESCENT
    font.fontname = "promptfont"
    font.familyname = "promptfont"
    font.fullname = "promptfont"
    font.weight = "Regular"
    font.copyright = "Made for Gorvanda: Velkored from DejaVu Sans outlines."
    # The missing-glyph box stays an empty notdef.
    notdef = font.createChar(-1, ".notdef")
    notdef.width = ADVANCE // 2
    for ch in PLAIN:
        src = source[source.findEncodingSlot(ord(ch))]
        glyph = font.createChar(ord(ch), src.glyphname)
        glyph.foreground = src.foreground.dup()
        glyph.width = src.width
    side_advance = side_letters(font, source)
    for code_point, text in sorted(KEY_LEGENDS.items()):
        # The Shift cap begins where the side letter's slot does.
        reach_back = side_advance + PROMPT_LETTER_SPACING if code_point == SHIFT else 0
        key_cap(font, source, code_point, text, reach_back)
    for code_point, (shape, legend) in sorted(BUTTONS.items()):
        button(font, source, code_point, shape, legend)
    for code_point, (shape, side, direction) in sorted(AXES.items()):
        axis(font, source, code_point, shape, side, direction)
    for glyph in font.glyphs():
        glyph.round()
    font.generate(sys.argv[2])


if __name__ == "__main__":
    main()
