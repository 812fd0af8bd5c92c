#!/usr/bin/env python3
"""Development aid: writes the expected renderings (GetText, numbering off) of
the real Info.plists, read by Python's plistlib, and the small plistlib-written
fixtures. Usage: make_expected.py CORPUS_DIR"""
import datetime, os, plistlib, sys, zipfile

def value_text(v):
    if isinstance(v, bool):
        return b"true" if v else b"false"
    if isinstance(v, int):
        return str(v % (1 << 64)).encode()
    if isinstance(v, float):
        if v.is_integer() and abs(v) < 1e16:
            return str(int(v)).encode()
        return repr(v).encode()
    if isinstance(v, str):
        return v.encode("utf-8")
    if isinstance(v, bytes):
        return v
    if isinstance(v, datetime.datetime):
        return v.strftime("%Y-%m-%d %H:%M:%S").encode()
    raise TypeError(type(v))

def lines(key, v, level, out):
    out += b"\t" * max(level - 1, 0) + key
    if isinstance(v, (dict, list)) and len(v):
        out += b"\n"
        items = v.items() if isinstance(v, dict) else ((b"item %d" % (i + 1), x) for i, x in enumerate(v))
        for k, x in items:
            lines(k.encode() if isinstance(k, str) else k, x, level + 1, out)
    else:
        out += b" = " + (b"" if isinstance(v, (dict, list)) else value_text(v)) + b"\n"

def render(data):
    if data[:8].lower() != b"bplist00":
        return b""
    out = bytearray()
    lines(b"", plistlib.loads(data), 0, out)
    return bytes(out)

here = os.path.dirname(os.path.abspath(__file__))
corpus = sys.argv[1]
for name in sorted(os.listdir(os.path.join(corpus, "plist"))):
    with open(os.path.join(corpus, "plist", name), "rb") as f:
        data = f.read()
    with open(os.path.join(here, "real", name + ".txt"), "wb") as f:
        f.write(render(data))

pkg = os.path.join(here, "..", "..", "package", "data", "ipa_plists")
for ipa in sorted(os.listdir(os.path.join(corpus, "ipa"))):
    try:
        z = zipfile.ZipFile(os.path.join(corpus, "ipa", ipa))
    except zipfile.BadZipFile:
        continue
    for info in z.infolist():
        if not info.filename.endswith("Info.plist"):
            continue
        data = z.read(info)
        flat = (ipa[:-4] + "!" + info.filename).replace("/", "__").replace(" ", "_")
        with open(os.path.join(pkg, flat + ".txt"), "wb") as f:
            f.write(render(data))

fixtures = {
    "array_true_false": {"a": [True, False]},
    "nested_true": {"a": {"a": True}},
    "one_one_true": {"a": "1", "b": "1", "c": True},
}
for name, tree in fixtures.items():
    with open(os.path.join(here, name + ".bplist"), "wb") as f:
        f.write(plistlib.dumps(tree, fmt=plistlib.FMT_BINARY, sort_keys=False))
