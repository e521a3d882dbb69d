#!/usr/bin/env python3
"""Fills a source-language catalog: every unfinished message whose source is Japanese (or has no
word of either language) takes its source text as its translation. Messages with an English source (a caption such as "Error")
stay unfinished until someone gives them their Japanese words. Edits the text in place, so
lupdate's layout stays as it wrote it."""
import re
import sys

JAPANESE = re.compile("[\u3000-\u30ff\u3400-\u9fff\uff00-\uffef]")
ENGLISH = re.compile("[A-Za-z]{4,}")
MESSAGE = re.compile(r"(<message>\s*<source>([^<]*)</source>\s*)"
                     r"<translation type=\"unfinished\">\s*</translation>", re.S)


def fill(match):
    source = match.group(2)
    # Numbers, "OK" and the program's name read the same in both languages.
    if not JAPANESE.search(source) and ENGLISH.search(source.replace("Orvanta", "")):
        return match.group(0)
    return match.group(1) + "<translation>" + source + "</translation>"


for path in sys.argv[1:]:
    with open(path, encoding="utf-8") as f:
        text = f.read()
    with open(path, "w", encoding="utf-8") as f:
        f.write(MESSAGE.sub(fill, text))
