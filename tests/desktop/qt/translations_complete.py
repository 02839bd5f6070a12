#!/usr/bin/env python3
"""Every Qt Linguist catalogue given on the command line translates every text, keeps its
placeholders, and all of them translate the same texts."""

import re
import sys
import xml.etree.ElementTree as ElementTree


def messages(path):
    found = {}
    for context in ElementTree.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            found[(name, message.findtext("source"))] = translation
    return found


def main(paths):
    problems = []
    catalogues = {path: messages(path) for path in paths}
    keys = [set(found) for found in catalogues.values()]
    if any(k != keys[0] for k in keys):
        problems.append("the catalogues translate different texts")
    for path, found in catalogues.items():
        for (context, source), translation in sorted(found.items()):
            where = f"{path}: {context}: {source!r}"
            if translation is None or not (translation.text or "").strip():
                problems.append(f"{where}: no translation")
                continue
            if "type" in translation.attrib:
                problems.append(f"{where}: marked {translation.attrib['type']}")
            if sorted(re.findall(r"%\d", source)) != sorted(re.findall(r"%\d", translation.text)):
                problems.append(f"{where}: placeholders differ")
    print("\n".join(problems) or f"{len(keys[0])} texts in {len(paths)} catalogues, all translated")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
