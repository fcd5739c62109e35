#!/usr/bin/python3
# Writes TavornHidden.ttf beside this script: a scalable font of empty glyphs
# of no advance. The editor draws hidden Markdown markers with it, so laying
# them out never reaches another font (fallback, colour emoji bitmaps)
# whatever text they hold or fonts a machine has.
#
# The font maps only the characters of the languages fontconfig knows (and
# the Ogham and Runic blocks, which Qt recognises by a sample character), so
# that Qt takes it for every writing system; any other character falls on
# .notdef, as empty and as narrow. Mapping every code point did the same at
# a cost: fontconfig walks each mapped character when the application
# registers the font, 110 ms for all 1.1 million, a few for these.
#
# Needs fontTools (Debian: python3-fonttools) and fontconfig's library; the
# font is committed, so building needs nothing of this.
import ctypes
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

FAMILY = "Tavorn Hidden"
UNITS = 1000
OGHAM_AND_RUNIC = range(0x1680, 0x1700)


def fontconfig_language_characters():
    """Every character of every language fontconfig has an orthography for."""
    fc = ctypes.CDLL("libfontconfig.so.1")
    fc.FcGetLangs.restype = ctypes.c_void_p
    fc.FcStrListCreate.restype = ctypes.c_void_p
    fc.FcStrListCreate.argtypes = [ctypes.c_void_p]
    fc.FcStrListNext.restype = ctypes.c_char_p
    fc.FcStrListNext.argtypes = [ctypes.c_void_p]
    fc.FcLangGetCharSet.restype = ctypes.c_void_p
    fc.FcLangGetCharSet.argtypes = [ctypes.c_char_p]
    fc.FcCharSetCreate.restype = ctypes.c_void_p
    fc.FcCharSetUnion.restype = ctypes.c_void_p
    fc.FcCharSetUnion.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    fc.FcCharSetHasChar.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
    languages = fc.FcStrListCreate(fc.FcGetLangs())
    union = fc.FcCharSetCreate()
    while (language := fc.FcStrListNext(languages)) is not None:
        union = fc.FcCharSetUnion(union, fc.FcLangGetCharSet(language))
    return {code for code in range(0x110000) if fc.FcCharSetHasChar(union, code)}


builder = FontBuilder(UNITS, isTTF=True)
builder.setupGlyphOrder([".notdef", "blank"])
# The map is set below as one format 13 subtable: many code points, one glyph.
builder.setupCharacterMap({})
empty = TTGlyphPen(None).glyph()
builder.setupGlyf({".notdef": empty, "blank": empty})
# A width for the OS/2 average, which fontTools cannot take from zero widths
# alone; .notdef gets its zero width once the table is made.
builder.setupHorizontalMetrics({".notdef": (500, 0), "blank": (0, 0)})
builder.setupHorizontalHeader(ascent=800, descent=-200)
builder.setupNameTable({
    "familyName": FAMILY,
    "styleName": "Regular",
    "uniqueFontIdentifier": "Tavorn Hidden Regular 1.1",
    "fullName": "Tavorn Hidden Regular",
    "psName": "TavornHidden-Regular",
    "version": "Version 1.1",
})
builder.setupOS2(sTypoAscender=800, sTypoDescender=-200, sTypoLineGap=0, usWinAscent=800, usWinDescent=200,
                 ulUnicodeRange1=0xFFFFFFFF, ulUnicodeRange2=0xFFFFFFFF, ulUnicodeRange3=0xFFFFFFFF,
                 ulUnicodeRange4=0x7FFFFFF, ulCodePageRange1=0xFFFFFFFF, ulCodePageRange2=0xFFFFFFFF)
builder.setupPost()
builder.font["hmtx"][".notdef"] = (0, 0)

cmap = CmapSubtable.newSubtable(13)
cmap.platformID = 3
cmap.platEncID = 10
cmap.language = 0
builder.font["cmap"].tables = [cmap]
codes = fontconfig_language_characters() | set(OGHAM_AND_RUNIC)
cmap.cmap = {code: "blank" for code in sorted(codes)}

builder.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "TavornHidden.ttf"))
