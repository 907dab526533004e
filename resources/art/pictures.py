#!/usr/bin/env python3
"""Draws every picture of the UI package.

Each picture is written as SVG and turned into PNG (or GIF, ICO) by
ImageMagick's `convert`. States of a picture sit side by side, left to
right, in the order the skins cut them:
  buttons      normal, hover, pushdown, disabled
  check/radio  the same four unchecked, then the same four checked
  list items   normal, hover, selected
Standard library only; run through make-pictures.sh.
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE = os.path.join(os.path.dirname(HERE), "uires")

# The palette: one accent and the greys the windows use.
ACCENT = "#dd2421"
ACCENT_HOVER = "#e8473f"
ACCENT_PRESS = "#b81c18"
ACCENT_OFF = "#f0aaa7"
ACCENT_TINT = "#fdeeed"
TEXT = "#444444"
MUTED = "#999999"
FAINT = "#cccccc"
GREY = "#eeeeee"
BORDER = "#dddddd"
PANEL = "#f7f7f7"
DARK = "#333333"
WHITE = "#ffffff"
GREEN = "#22a85a"


def rgba(r, g, b, a):
    return "rgba(%d,%d,%d,%.3f)" % (r, g, b, a)


# --- SVG pieces -------------------------------------------------------------

def rect(x, y, w, h, fill, r=0, stroke=None, sw=1):
    s = stroke or "none"
    return ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" ry="%g" fill="%s" stroke="%s" stroke-width="%g"/>'
            % (x, y, w, h, r, r, fill, s, sw))


def frame(x, y, w, h, stroke, r=0, sw=1, dash=None):
    d = ' stroke-dasharray="%s"' % dash if dash else ""
    return ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" ry="%g" fill="none" stroke="%s" stroke-width="%g"%s/>'
            % (x, y, w, h, r, r, stroke, sw, d))


def circle(cx, cy, r, fill, stroke=None, sw=1):
    return ('<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="%s" stroke-width="%g"/>'
            % (cx, cy, r, fill, stroke or "none", sw))


def ring(cx, cy, r, stroke, sw=1):
    return '<circle cx="%g" cy="%g" r="%g" fill="none" stroke="%s" stroke-width="%g"/>' % (cx, cy, r, stroke, sw)


def line(points, stroke, sw=1.5, close=False):
    d = "M" + " L".join("%g %g" % p for p in points) + (" Z" if close else "")
    return ('<path d="%s" fill="none" stroke="%s" stroke-width="%g" stroke-linecap="round" stroke-linejoin="round"/>'
            % (d, stroke, sw))


def shape(points, fill):
    d = "M" + " L".join("%g %g" % p for p in points) + " Z"
    return '<path d="%s" fill="%s" stroke="none"/>' % (d, fill)


def path(d, stroke=None, fill="none", sw=1.5):
    return ('<path d="%s" fill="%s" stroke="%s" stroke-width="%g" stroke-linecap="round" stroke-linejoin="round"/>'
            % (d, fill, stroke or "none", sw))


def cross(cx, cy, half, stroke, sw=1.5):
    return (line([(cx - half, cy - half), (cx + half, cy + half)], stroke, sw)
            + line([(cx + half, cy - half), (cx - half, cy + half)], stroke, sw))


def tick(cx, cy, size, stroke, sw=2):
    s = size
    return line([(cx - s * 0.5, cy), (cx - s * 0.15, cy + s * 0.38), (cx + s * 0.55, cy - s * 0.4)], stroke, sw)


def svg(width, height, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>'
            % (width, height, width, height, body))


def strip(w, h, states, draw):
    """One row of state cells drawn by draw(state, w, h)."""
    body = "".join('<g transform="translate(%d,0)">%s</g>' % (i * w, draw(i, w, h)) for i in range(states))
    return svg(w * states, h, body)


def grid(w, h, rows, cols, draw):
    """Rows of state cells drawn by draw(row, col, w, h)."""
    body = "".join('<g transform="translate(%d,%d)">%s</g>' % (c * w, r * h, draw(r, c, w, h))
                   for r in range(rows) for c in range(cols))
    return svg(w * cols, h * rows, body)


def pick(state, normal, hover, press, off):
    return (normal, hover, press, off)[state % 4]


# --- Glyphs ------------------------------------------------------------------

def glyph_picture(x, y, s, color, sun=True):
    """A landscape: two hills and a sun, in an s-by-s box."""
    body = shape([(x, y + s * 0.92), (x + s * 0.36, y + s * 0.42), (x + s * 0.58, y + s * 0.68),
                  (x + s * 0.72, y + s * 0.52), (x + s, y + s * 0.92)], color)
    if sun:
        body += circle(x + s * 0.74, y + s * 0.2, s * 0.12, color)
    return body


def glyph_mark(x, y, s, bg, fg):
    """The program's mark: a picture on the accent square with an enlarge arrow."""
    r = max(2.0, s * 0.22)
    body = rect(x, y, s, s, bg, r)
    if s < 20:
        # Small sizes: one hill and a bold arrow, on whole pixels.
        body += shape([(x + 2, y + 13), (x + 6, y + 7.5), (x + 8.5, y + 10.5), (x + 10.5, y + 8.5), (x + 14, y + 13)], fg)
        body += line([(x + 8.5, y + 7.5), (x + 13, y + 3)], fg, 1.6)
        body += line([(x + 9.5, y + 3), (x + 13, y + 3), (x + 13, y + 6.5)], fg, 1.6)
        return body
    inner = s * 0.56
    body += glyph_picture(x + s * 0.14, y + s * 0.32, inner, fg, sun=s >= 20)
    a = s * 0.1
    tip = (x + s * 0.86, y + s * 0.14)
    sw = max(1.2, s * 0.075)
    body += line([(tip[0] - s * 0.24, tip[1] + s * 0.24), tip], fg, sw)
    body += line([(tip[0] - a * 2.2, tip[1]), tip, (tip[0], tip[1] + a * 2.2)], fg, sw)
    return body


def glyph_folder(x, y, w, h, color, sw=1.5):
    return path("M%g %g L%g %g L%g %g L%g %g L%g %g L%g %g Z" % (
        x, y + h, x, y, x + w * 0.38, y, x + w * 0.5, y + h * 0.18, x + w, y + h * 0.18, x + w, y + h),
        stroke=color, sw=sw)


# --- Pictures ----------------------------------------------------------------

PICTURES = {}


def picture(name):
    def register(fn):
        PICTURES[name] = fn
        return fn
    return register


def solid(color, w=4, h=4):
    return lambda: svg(w, h, rect(0, 0, w, h, color))


for _name, _color in (("COLOR_GRAY", BORDER), ("COLOR_GRAY_LIGHT", GREY), ("COLOR_WHITE", WHITE),
                      ("BG_BLACK_BACKGROUND", "#2b2b2b"), ("BG_HM_PNG", rgba(0, 0, 0, 0.5))):
    PICTURES[_name] = solid(_color, 8, 8)

PICTURES["LINE_VERTICAL"] = lambda: svg(1, 16, rect(0, 0, 1, 16, BORDER))


def bordered(fill, stroke, w=8, h=8):
    return lambda: svg(w, h, rect(0, 0, w, h, fill) + frame(0.5, 0.5, w - 1, h - 1, stroke))


PICTURES["BG_BORDER_GRAY"] = bordered(WHITE, BORDER)
PICTURES["FLOW_MENU_BG"] = bordered(WHITE, BORDER)
PICTURES["TRAY_BG"] = bordered(WHITE, BORDER)


def item_states(fills, bottom=None, w=8, h=8):
    def draw(i, w, h):
        body = rect(0, 0, w, h, fills[i])
        if bottom:
            body += rect(0, h - 1, w, 1, bottom)
        return body
    return lambda: strip(w, h, len(fills), draw)


PICTURES["BG_CBB_LISTITEM"] = item_states([WHITE, "#f5f5f5", ACCENT_TINT])
PICTURES["BG_LINE_BOTTOM_GRAY_LIGHT"] = item_states([WHITE, "#f9f9f9", ACCENT_TINT], bottom=GREY)
PICTURES["BG_LINE_BOTTOM"] = lambda: svg(8, 8, rect(0, 0, 8, 8, WHITE) + rect(0, 7, 8, 1, BORDER))
PICTURES["BG_MENU"] = item_states([DARK, "#444444"])
PICTURES["FLOW_MENU_ITEM"] = item_states([WHITE, "#f5f5f5"])
PICTURES["TRAY_ITEM"] = item_states([WHITE, "#f5f5f5"])


def bar(color, w=12, h=4):
    return lambda: svg(w, h, rect(0, 0, w, h, color, h / 2))


PICTURES["BG_SLIDERBAR"] = bar(BORDER)
PICTURES["BG_POS_SLIDERBAR"] = bar(ACCENT)
PICTURES["BG_DEGREE_EMPTY"] = bar(BORDER, 12, 6)
PICTURES["BG_DEGREE_POS"] = bar(ACCENT, 12, 6)
PICTURES["BG_PROGRESS_EMPTY"] = bar(GREY, 12, 6)
PICTURES["BG_PROGRESS_POS"] = bar(ACCENT, 12, 6)
PICTURES["SLIDER_PROGRESS_1"] = bar(GREY, 12, 8)
PICTURES["SLIDER_PROGRESS_2"] = bar(ACCENT, 12, 8)


@picture("BG_DEGREE_SELECT")
def _():
    return svg(12, 12, circle(6, 6, 5.5, ACCENT) + circle(6, 6, 2.5, WHITE))


def knob(size, ring_width):
    def draw(i, w, h):
        c = size / 2
        col = pick(i, ACCENT, ACCENT_HOVER, ACCENT_PRESS, FAINT)
        body = circle(c, c, c - 0.5, col)
        body += circle(c, c, c - 0.5 - ring_width, WHITE if i != 1 else ACCENT_TINT)
        return body
    return lambda: strip(size, size, 4, draw)


PICTURES["BTN_SLIDERBAR"] = knob(16, 3)
PICTURES["BTN_DEGREE"] = knob(14, 3)
PICTURES["BG_PROGRESS"] = knob(12, 2.5)


def check_box(i, w, h):
    checked = i >= 4
    s = i % 4
    if checked:
        fill = pick(s, ACCENT, ACCENT_HOVER, ACCENT_PRESS, ACCENT_OFF)
        return rect(1, 1, 14, 14, fill, 2.5) + tick(8, 8.2, 8.5, WHITE, 1.8)
    fill = pick(s, WHITE, WHITE, ACCENT_TINT, "#f5f5f5")
    edge = pick(s, FAINT, ACCENT, ACCENT_PRESS, "#e3e3e3")
    return rect(1.5, 1.5, 13, 13, fill, 2.5, edge, 1)


def radio(halo):
    def draw(i, w, h):
        checked = i >= 4
        s = i % 4
        body = ""
        if halo and s == 1:
            body += circle(8, 8, 7.8, rgba(221, 36, 33, 0.15))
        if checked:
            edge = pick(s, ACCENT, ACCENT_HOVER, ACCENT_PRESS, ACCENT_OFF)
            body += circle(8, 8, 6.5, WHITE, edge, 1.5) + circle(8, 8, 3.3, edge)
        else:
            fill = pick(s, WHITE, WHITE, ACCENT_TINT, "#f5f5f5")
            edge = pick(s, FAINT, ACCENT, ACCENT_PRESS, "#e3e3e3")
            body += circle(8, 8, 6.5, fill, edge, 1)
        return body
    return lambda: strip(16, 16, 8, draw)


PICTURES["BG_CHECKBOX"] = lambda: strip(16, 16, 8, check_box)
PICTURES["BG_RADIO"] = radio(False)
PICTURES["SKIN_RADIO"] = radio(False)
PICTURES["BG_RADIO_FOCUS"] = radio(True)
PICTURES["RADIO_FOCUS"] = radio(True)


def plate(fills, edges, r=3, size=16):
    def draw(i, w, h):
        return rect(0.5, 0.5, w - 1, h - 1, fills[i], r, edges[i], 1)
    return lambda: strip(size, size, 4, draw)


PICTURES["BTN_NORMAL"] = plate([WHITE, "#fff7f6", ACCENT_TINT, "#f5f5f5"], [BORDER, ACCENT, ACCENT_PRESS, "#e5e5e5"])
PICTURES["BTN_STRONG"] = plate([ACCENT, ACCENT_HOVER, ACCENT_PRESS, ACCENT_OFF], [ACCENT, ACCENT_HOVER, ACCENT_PRESS, ACCENT_OFF])
PICTURES["COMBOBOX_SET"] = plate([WHITE, WHITE, WHITE, "#f5f5f5"], [BORDER, ACCENT, ACCENT_PRESS, "#e5e5e5"], 2)
PICTURES["EDIT_OUTPATH"] = plate([WHITE, WHITE, WHITE, "#f7f7f7"], [BORDER, "#c8c8c8", ACCENT, "#e5e5e5"], 2)


@picture("BG_SHADOWBORDER")
def _():
    # Ten pixels of soft shadow around a white card with a hairline edge.
    body = ""
    for i in range(10):
        body += rect(i, i + 1, 40 - 2 * i, 40 - 2 * i - 1, rgba(0, 0, 0, 0.012 + 0.0045 * i), 12 - i)
    body += rect(10, 10, 20, 20, WHITE) + frame(9.5, 9.5, 21, 21, "#d6d6d6")
    return svg(40, 40, body)


@picture("BG_EMPTY_BACKGROUND")
def _():
    body = rect(0, 0, 320, 180, PANEL) + frame(0.5, 0.5, 319, 179, GREY)
    body += glyph_picture(136, 62, 48, "#dcdcdc")
    return svg(320, 180, body)


@picture("BG_THUMB_ITEM_PNG")
def _():
    def draw(i, w, h):
        fill = (WHITE, "#fafafa", ACCENT_TINT)[i]
        edge = (GREY, BORDER, ACCENT)[i]
        return rect(0.5, 0.5, w - 1, h - 1, fill, 4, edge, 1)
    return strip(20, 20, 3, draw)


@picture("TAB_LEFT")
def _():
    def draw(i, w, h):
        body = rect(0, 0, w, h, (WHITE, "#fafafa", WHITE)[i]) + rect(0, h - 1, w, 1, GREY)
        if i == 2:
            body += rect(0, h - 2, w, 2, ACCENT)
        return body
    return strip(20, 36, 3, draw)


@picture("BIG_FRAME_BG")
def _():
    def draw(i, w, h):
        fill = pick(i, "#fafafa", "#fff8f7", ACCENT_TINT, "#f7f7f7")
        edge = pick(i, FAINT, ACCENT, ACCENT_PRESS, "#e5e5e5")
        icon = pick(i, "#c4c4c4", ACCENT, ACCENT_PRESS, "#e0e0e0")
        body = rect(0, 0, w, h, fill, 8) + frame(1, 1, w - 2, h - 2, edge, 8, 1.5, "6,4")
        # A folder with a plus, above the text the button draws.
        body += glyph_folder(206, 92, 68, 52, icon, 3)
        body += circle(270, 140, 15, fill, icon, 3)
        body += line([(263, 140), (277, 140)], icon, 3) + line([(270, 133), (270, 147)], icon, 3)
        return body
    return strip(480, 320, 4, draw)


def filled_button(w, h, icon):
    def draw(i, cw, ch):
        fill = pick(i, ACCENT, ACCENT_HOVER, ACCENT_PRESS, ACCENT_OFF)
        return rect(0, 0, cw, ch, fill, 4) + icon(cw, ch)
    return lambda: strip(w, h, 4, draw)


def plus_icon(cw, ch):
    c = ch / 2
    return line([(16, c), (28, c)], WHITE, 2) + line([(22, c - 6), (22, c + 6)], WHITE, 2)


def enlarge_icon(cw, ch):
    c = ch / 2
    body = line([(16, c + 7), (30, c - 7)], WHITE, 2)
    body += line([(23, c - 7), (30, c - 7), (30, c)], WHITE, 2)
    body += line([(16, c), (16, c + 7), (23, c + 7)], WHITE, 2)
    return body


PICTURES["BTN_ADD_FILE"] = filled_button(120, 36, plus_icon)
PICTURES["BTN_START_CONVERSION"] = filled_button(130, 36, enlarge_icon)


def caption_button(w, h, glyph, danger=False):
    def draw(i, cw, ch):
        body = ""
        if i in (1, 2):
            if danger:
                body += rect(0, 0, cw, ch, ACCENT if i == 1 else ACCENT_PRESS)
            else:
                body += rect(0, 0, cw, ch, GREY if i == 1 else BORDER)
        color = WHITE if danger and i in (1, 2) else pick(i, "#666666", TEXT, TEXT, FAINT)
        return body + glyph(cw / 2, ch / 2, color)
    return lambda: strip(w, h, 4, draw)


def g_close(cx, cy, c):
    return cross(cx, cy, 5.5, c, 1.5)


def g_max(cx, cy, c):
    return frame(cx - 5.5, cy - 5.5, 11, 11, c, 1, 1.5)


def g_min(cx, cy, c):
    return line([(cx - 6, cy), (cx + 6, cy)], c, 1.5)


def g_restore(cx, cy, c):
    return (frame(cx - 6, cy - 3, 9, 9, c, 1, 1.5)
            + line([(cx - 3, cy - 3), (cx - 3, cy - 6), (cx + 6, cy - 6), (cx + 6, cy + 3), (cx + 3, cy + 3)], c, 1.5))


def g_menu(cx, cy, c):
    return "".join(line([(cx - 7, cy + d), (cx + 7, cy + d)], c, 1.5) for d in (-5, 0, 5))


PICTURES["BTN_MAIN_CLOSE"] = caption_button(40, 32, g_close, danger=True)
PICTURES["BTN_MAXIMIZE"] = caption_button(40, 32, g_max)
PICTURES["BTN_MINIMIZE"] = caption_button(40, 32, g_min)
PICTURES["BTN_RESTORE"] = caption_button(40, 32, g_restore)
PICTURES["BTN_MENU"] = caption_button(40, 32, g_menu)


def icon_button(w, h, glyph, colors=("#888888", ACCENT, ACCENT_PRESS, FAINT)):
    def draw(i, cw, ch):
        return glyph(cw, ch, colors[i])
    return lambda: strip(w, h, 4, draw)


PICTURES["BTN_DLG_CLOSE"] = icon_button(36, 36, lambda w, h, c: cross(w / 2, h / 2, 5.5, c, 1.6))
PICTURES["BTN_ARROW"] = icon_button(10, 10, lambda w, h, c: line([(1.5, 3.5), (5, 7), (8.5, 3.5)], c, 1.4))
PICTURES["BTN_COMBOBOX_PNG"] = icon_button(24, 28, lambda w, h, c: line([(8, 12), (12, 16), (16, 12)], c, 1.5))


def g_trash(w, h, c):
    body = line([(4, 5.5), (16, 5.5)], c, 1.4) + line([(8, 5.5), (8.5, 3.5), (11.5, 3.5), (12, 5.5)], c, 1.2)
    body += path("M5.5 7.5 L6.5 16.5 L13.5 16.5 L14.5 7.5", stroke=c, sw=1.4)
    body += line([(8.5, 9.5), (8.5, 14)], c, 1.1) + line([(11.5, 9.5), (11.5, 14)], c, 1.1)
    return body


def g_grid(w, h, c):
    return "".join(rect(x, y, 7, 7, c, 1.5) for x in (6, 15) for y in (6, 15))


def g_update(w, h, c):
    cx, cy = w / 2, h / 2
    return (ring(cx, cy, 9, c, 1.5) + line([(cx, cy + 5), (cx, cy - 5)], c, 1.6)
            + line([(cx - 4, cy - 1), (cx, cy - 5), (cx + 4, cy - 1)], c, 1.6))


PICTURES["BTN_LIST_DELETE"] = icon_button(20, 20, g_trash)
PICTURES["BTN_LIST_CHANGE"] = icon_button(28, 28, g_grid)
PICTURES["BTN_UPDATE"] = icon_button(22, 22, g_update, ("#777777", ACCENT, ACCENT_PRESS, FAINT))


def g_globe(w, h, c):
    return (ring(9, 10, 7.5, c, 1.3) + path("M9 2.5 C5.5 6 5.5 14 9 17.5 C12.5 14 12.5 6 9 2.5", stroke=c, sw=1.2)
            + line([(1.8, 10), (16.2, 10)], c, 1.2))


def g_headset(w, h, c):
    return (path("M3 12 L3 9.5 C3 5.5 5.7 3 9 3 C12.3 3 15 5.5 15 9.5 L15 12", stroke=c, sw=1.4)
            + rect(2, 10.5, 3.5, 6, c, 1.2) + rect(12.5, 10.5, 3.5, 6, c, 1.2)
            + line([(15, 16), (13, 18), (10, 18)], c, 1.2))


# Bottom-bar buttons: the icon at the left, the label drawn by the button.
PICTURES["BTN_WEB"] = icon_button(86, 20, g_globe, ("#777777", ACCENT, ACCENT_PRESS, FAINT))
PICTURES["BTN_CUSTOMER"] = icon_button(86, 20, g_headset, ("#777777", ACCENT, ACCENT_PRESS, FAINT))


def path_button(glyph):
    def draw(i, w, h):
        fill = pick(i, WHITE, "#fff7f6", ACCENT_TINT, "#f5f5f5")
        edge = pick(i, BORDER, ACCENT, ACCENT_PRESS, "#e5e5e5")
        col = pick(i, "#777777", ACCENT, ACCENT_PRESS, FAINT)
        return rect(0.5, 0.5, w - 1, h - 1, fill, 2, edge, 1) + glyph(w, h, col)
    return lambda: strip(32, 30, 4, draw)


def g_dots(w, h, c):
    return "".join(circle(w / 2 + d, h / 2, 1.5, c) for d in (-5, 0, 5))


def g_open(w, h, c):
    return (glyph_folder(8, 9, 16, 12, c, 1.4)
            + line([(15, 17), (20, 12)], c, 1.4) + line([(17, 12), (20, 12), (20, 15)], c, 1.4))


PICTURES["BTN_SELECTPATH"] = path_button(g_dots)
PICTURES["BTN_OPENTPATH"] = path_button(g_open)


@picture("BTN_THUMBNAIL_OUT")
def _():
    def draw(i, w, h):
        fill = pick(i, rgba(0, 0, 0, 0.25), ACCENT, ACCENT_PRESS, rgba(0, 0, 0, 0.15))
        edge = pick(i, rgba(255, 255, 255, 0.85), ACCENT, ACCENT_PRESS, rgba(255, 255, 255, 0.4))
        return rect(0.75, 0.75, w - 1.5, h - 1.5, fill, (h - 1.5) / 2, edge, 1.2)
    return strip(56, 24, 4, draw)


@picture("BTN_LOADDLG_CLOSE_PNG")
def _():
    def draw(i, w, h):
        fill = pick(i, rgba(255, 255, 255, 0.08), ACCENT, ACCENT_PRESS, rgba(255, 255, 255, 0.04))
        edge = pick(i, rgba(255, 255, 255, 0.8), ACCENT, ACCENT_PRESS, rgba(255, 255, 255, 0.3))
        col = rgba(255, 255, 255, 0.4) if i == 3 else WHITE
        return circle(20, 20, 18, fill, edge, 1.5) + cross(20, 20, 6, col, 2)
    return strip(40, 40, 4, draw)


def result_icon(color, glyph):
    return lambda: svg(56, 56, circle(28, 28, 27, color) + glyph)


PICTURES["ICON_SUCCESS"] = result_icon(GREEN, tick(28, 29, 26, WHITE, 4))
PICTURES["ICON_FAIL"] = result_icon(ACCENT, cross(28, 28, 10, WHITE, 4))
PICTURES["ICON_IMG"] = lambda: svg(29, 29, glyph_mark(0.5, 0.5, 28, ACCENT, WHITE))


@picture("ICON_PREVIEW")
def _():
    return svg(16, 16, path("M1.5 8 C4 3.5 12 3.5 14.5 8 C12 12.5 4 12.5 1.5 8 Z", stroke=MUTED, sw=1.3)
               + circle(8, 8, 2.2, MUTED))


@picture("ICON_SET")
def _():
    body = ""
    for k in range(8):
        a = k * math.pi / 4
        body += line([(8 + 4.5 * math.cos(a), 8 + 4.5 * math.sin(a)), (8 + 7 * math.cos(a), 8 + 7 * math.sin(a))],
                     MUTED, 2)
    return svg(16, 16, body + ring(8, 8, 4.3, MUTED, 1.6) + circle(8, 8, 1.6, MUTED))


@picture("ICON_SLIDER")
def _():
    body = line([(2, 5), (14, 5)], MUTED, 1.3) + line([(2, 11), (14, 11)], MUTED, 1.3)
    body += circle(5.5, 5, 2.2, WHITE, MUTED, 1.3) + circle(10.5, 11, 2.2, WHITE, MUTED, 1.3)
    return svg(16, 16, body)


@picture("ICON_WECHAT")
def _():
    body = path("M10 3 C5 3 2 6 2 9.5 C2 11.5 3 13 4.5 14 L4 16.5 L7 15 C8 15.3 9 15.4 10 15.4 "
                "C15 15.4 18 12.5 18 9.2 C18 6 15 3 10 3 Z", fill=GREEN)
    body += path("M15 10 C11 10 9 12.4 9 15 C9 17.6 11.5 20 15 20 C15.8 20 16.5 19.9 17.2 19.6 L19.8 20.8 "
                 "L19.4 18.6 C20.8 17.6 21.6 16.4 21.6 15 C21.6 12.4 19 10 15 10 Z", fill="#2fc46c")
    body += circle(7.2, 8, 1.1, WHITE) + circle(12.4, 8, 1.1, WHITE)
    body += circle(13, 14.2, 0.9, WHITE) + circle(17.4, 14.2, 0.9, WHITE)
    return svg(24, 24, body)


@picture("FLOW_BG")
def _():
    body = ""
    for i in range(4):
        body += rect(3 + i, 9 + i, 172 - 2 * i, 64 - 2 * i, rgba(0, 0, 0, 0.05 + 0.02 * i), 32 - i)
    body += rect(7, 11, 164, 58, rgba(51, 51, 51, 0.94), 29)
    body += circle(40, 40, 23, ACCENT) + glyph_mark(26, 26, 28, ACCENT, WHITE)
    # Drag grip: three short rows of dots.
    for row in range(3):
        for col in range(3):
            body += circle(112 + col * 12, 30 + row * 10, 1.8, rgba(255, 255, 255, 0.55))
    return svg(178, 80, body)


@picture("FLOW_MENU_ICON")
def _():
    def draw(i, w, h):
        if i == 0:
            return line([(3, 8), (13, 8)], MUTED, 1.6) + ring(8, 8, 6.5, MUTED, 1.3)
        if i == 1:
            return frame(2, 3, 12, 10, MUTED, 1.5, 1.3) + line([(2, 6), (14, 6)], MUTED, 1.3)
        return (path("M5 4.5 C2.5 6 2 9.5 3.8 11.8 C5.8 14.3 10.2 14.3 12.2 11.8 C14 9.5 13.5 6 11 4.5",
                     stroke=ACCENT, sw=1.5) + line([(8, 2), (8, 8)], ACCENT, 1.5))
    return strip(16, 16, 3, draw)


def scrollbar(thumb_width, rail):
    """16-pixel cells, columns the four states: the thumb row, then the rail row.
    The thumb is a pill along the cell's height; its ends sit in the top and
    bottom 4 pixels, which the skin keeps while it stretches the middle."""
    def draw(r, c, w, h):
        if r == 0:
            col = pick(c, "#c6c6c6", "#aaaaaa", "#8f8f8f", "#e3e3e3")
            half = thumb_width / 2
            return rect(8 - half, 1, thumb_width, h - 2, col, half)
        return rect(0, 0, w, h, rail) if rail else ""
    return lambda: grid(16, 16, 2, 4, draw)


PICTURES["BG_SCROLL_BAR"] = scrollbar(6, "#f7f7f7")
PICTURES["SCROLL_BAR"] = scrollbar(4, None)


# --- Writers -----------------------------------------------------------------

def run(*args):
    subprocess.run(["convert", *args], check=True)


def write_png(svg_text, out, work):
    src = os.path.join(work, os.path.basename(out) + ".svg")
    with open(src, "w", encoding="utf-8") as f:
        f.write(svg_text)
    run("-background", "none", src, "-depth", "8", "-strip", "PNG32:" + out)


def write_icon(work):
    sizes = []
    for s in (16, 32):
        out = os.path.join(work, "logo%d.png" % s)
        write_png(svg(s, s, glyph_mark(0, 0, s, ACCENT, WHITE)), out, work)
        sizes.append(out)
    os.makedirs(os.path.join(PACKAGE, "ICON"), exist_ok=True)
    run(*sizes, os.path.join(PACKAGE, "ICON", "ICON_LOGO.ico"))
    for s, src in zip((16, 32), sizes):
        shutil.copy(src, os.path.join(HERE, "icon_logo_%d.png" % s))


def write_gif(work):
    """Twelve dots on a dark card; the bright head runs round once a second."""
    frames = []
    count, size = 24, 72
    for f in range(count):
        body = rect(0, 0, size, size, DARK, 14)
        for k in range(12):
            a = 2 * math.pi * k / 12 - math.pi / 2
            lag = ((f / 2.0) - k) % 12  # how far behind the head this dot is
            alpha = max(0.18, 1.0 - lag / 9.0)
            radius = 2.4 + 1.6 * max(0.0, 1.0 - lag / 6.0)
            color = ACCENT if lag < 1 else rgba(255, 255, 255, alpha)
            body += circle(size / 2 + 22 * math.cos(a), size / 2 + 22 * math.sin(a), radius, color)
        out = os.path.join(work, "frame%02d.png" % f)
        # Dots are drawn over the opaque card, so their edges need no alpha.
        write_png(svg(size, size, body), out, work)
        frames.append(out)
    os.makedirs(os.path.join(PACKAGE, "GIF"), exist_ok=True)
    # Whole frames, each drawn over the last: any GIF decoder shows them right.
    run("-delay", "4", "-dispose", "None", "-loop", "0", *frames, os.path.join(PACKAGE, "GIF", "LOADING_GIF.gif"))


def main():
    os.makedirs(os.path.join(PACKAGE, "PNG"), exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        names = sys.argv[1:] or sorted(PICTURES)
        for name in names:
            write_png(PICTURES[name](), os.path.join(PACKAGE, "PNG", name + ".png"), work)
        if not sys.argv[1:]:
            write_icon(work)
            write_gif(work)


if __name__ == "__main__":
    main()
