#!/usr/bin/python3
# Writes TavornHidden.ttf beside this script: a scalable font whose every
# code point maps to one empty glyph of no advance. The editor draws hidden
# Markdown markers with it, so laying them out never reaches another font
# (fallback, colour emoji bitmaps) whatever text they hold or fonts a
# machine has. Needs fontTools (Debian: python3-fonttools); the font is
# committed, so building needs nothing of this.
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

FAMILY = "Tavorn Hidden"
UNITS = 1000

builder = FontBuilder(UNITS, isTTF=True)
builder.setupGlyphOrder([".notdef", "blank"])
# The map is set below as one format 13 subtable: every code point, one glyph.
builder.setupCharacterMap({})
empty = TTGlyphPen(None).glyph()
builder.setupGlyf({".notdef": empty, "blank": empty})
# .notdef is never reached; its width only keeps the OS/2 average defined.
builder.setupHorizontalMetrics({".notdef": (500, 0), "blank": (0, 0)})
builder.setupHorizontalHeader(ascent=800, descent=-200)
builder.setupNameTable({
    "familyName": FAMILY,
    "styleName": "Regular",
    "uniqueFontIdentifier": "Tavorn Hidden Regular 1.0",
    "fullName": "Tavorn Hidden Regular",
    "psName": "TavornHidden-Regular",
    "version": "Version 1.0",
})
builder.setupOS2(sTypoAscender=800, sTypoDescender=-200, sTypoLineGap=0, usWinAscent=800, usWinDescent=200,
                 ulUnicodeRange1=0xFFFFFFFF, ulUnicodeRange2=0xFFFFFFFF, ulUnicodeRange3=0xFFFFFFFF,
                 ulUnicodeRange4=0x7FFFFFF, ulCodePageRange1=0xFFFFFFFF, ulCodePageRange2=0xFFFFFFFF)
builder.setupPost()

cmap = CmapSubtable.newSubtable(13)
cmap.platformID = 3
cmap.platEncID = 10
cmap.language = 0
builder.font["cmap"].tables = [cmap]
# Format 13 stores ranges; fontTools compiles a dict of code points into
# them, so list every code point once.
cmap.cmap = {code: "blank" for code in range(0x110000) if not 0xD800 <= code <= 0xDFFF}

builder.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "TavornHidden.ttf"))
