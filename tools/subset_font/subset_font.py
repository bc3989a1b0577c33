#!/usr/bin/python3
"""Writes the program's own small font: the glyphs of printable ASCII and of every other
character in the given source files, taken from the first face of an installed font
collection, under a family name of its own.

    subset_font.py SOURCE_FONT OUTPUT FAMILY FILE...

Outlines, hinting instructions, metrics and every name record (copyright and licence
included) are kept as they are; the family and full names change, so that the system
font stays what it is, the fallback for any character the cut lacks, and the description
says what was done to the face."""

import sys

from fontTools import subset
from fontTools.ttLib import TTFont


# FreeType's auto-hinter sizes a face by the glyphs of a few reference characters (the tops
# and bottoms of its Han and Latin letters, the stems of 田 and 囗 and of o, O, 0) before it
# fits any glyph. The cut keeps them, so that its glyphs come out as from the full face.
HINTER_REFERENCES = (
    "他们你來們到和地对對就席我时時會来為能舰說说这這齊军同已愿既星是景民照现現理用置要軍那配里開雷露面顾"
    "个为人以個大有主些因它想意生當看着者自著裡过还进進過道還"
    "她将將年得情最样樣通即吗吧听呢品响嗎师師收断斷明眼間间际陈限除陳随際隨"
    "事前學或政斯新沒没然特球第經谁起例別别制动動增指朝期构物确种調调費费都"
    "田囗")


def characters(paths: list[str]) -> str:
    chars = {chr(c) for c in range(0x20, 0x7f)} | set(HINTER_REFERENCES)
    for path in paths:
        with open(path, encoding="utf-8") as f:
            chars.update(ch for ch in f.read() if ord(ch) > 0x7e)
    return "".join(sorted(chars))


def main():
    source, output, family, *texts = sys.argv[1:]
    font = TTFont(source, fontNumber=0)
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.layout_features = ["*"]
    options.notdef_outline = True
    options.prune_unicode_ranges = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=characters(texts))
    subsetter.subset(font)
    names = font["name"]
    for record in names.names:
        if record.nameID in (1, 4, 16):  # family, full name, typographic family
            record.string = family
        elif record.nameID == 6:  # PostScript name
            record.string = family.replace(" ", "")
    # The licence (Apache 2.0) asks a changed file to say that it was changed.
    note = (f"Cut down from {source.rsplit('/', 1)[-1]} to the characters of one program's texts; "
            "the glyphs are unchanged.")
    for platform, encoding, language in ((3, 1, 0x409), (1, 0, 0)):
        names.setName(note, 10, platform, encoding, language)
    font.save(output)


if __name__ == "__main__":
    main()
