#!/usr/bin/env python3
"""Writes a copy of one Inter file whose contextual alternates and ligatures do nothing, under its own
family name, so the client draws text with the characters typed ("-->" stays three characters, "1x4000"
keeps its x). Qt 6.4 cannot switch a font feature off, and shaping must stay on for Arabic and emoji.

Usage: plain_inter.py SOURCE.otf TARGET.otf
"""
import sys

from fontTools.ttLib import TTFont

# Features a shaper applies by default that change which characters are seen.
DROPPED_FEATURES = {"calt", "liga", "dlig"}
# Family (1, 16), full name (4), unique id (3) and PostScript name (6).
RENAMED = {1: ("Inter", "Inter Plain"), 4: ("Inter", "Inter Plain"), 16: ("Inter", "Inter Plain"),
           3: ("Inter-", "InterPlain-"), 6: ("Inter-", "InterPlain-")}


def main(source, target):
    font = TTFont(source)
    if "GSUB" in font:
        for record in font["GSUB"].table.FeatureList.FeatureRecord:
            if record.FeatureTag in DROPPED_FEATURES:
                # The feature stays listed (the script tables point at it by index) but substitutes nothing.
                record.Feature.LookupListIndex = []
                record.Feature.LookupCount = 0
    # Every name that says Inter says Inter Plain instead; the style part of each stays as it was.
    for record in font["name"].names:
        if record.nameID not in RENAMED:
            continue
        value = record.toUnicode()
        old, new = RENAMED[record.nameID]
        if value.startswith(old):
            record.string = new + value[len(old) :]
    font.save(target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
