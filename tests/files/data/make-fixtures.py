#!/usr/bin/python3
"""Writes the property-list fixtures of the file tests with Python's plistlib.

Run from this folder:  python3 make-fixtures.py
Each file is read back with plistlib and must equal what was written. The deep-nesting files
are written with plistlib's own XML writer with indentation off (one tab per level would make
them hundreds of kilobytes); nothing else is changed.
"""

import io
import plistlib
import sys


def everything():
    return {
        "int32 max": 2**31 - 1,
        "int32 min": -2**31,
        "uint32 max": 2**32 - 1,
        "int64 min": -2**63,
        "int64 max": 2**63 - 1,
        "2^53 + 1": 2**53 + 1,
        "2^63": 2**63,
        "2^63 + 4097": 2**63 + 4097,
        "uint64 max": 2**64 - 1,
        "minus one": -1,
        "zero": 0,
        "unicode": "\u00e9\u6f22\U0001F600 \u0433\u043e\u0440\u043e\u0434",
        "markup": "a & b <c> \"d\" 'e'",
        "one space": " ",
        "whitespace only": " \t\n  ",
        "empty": "",
        "line feed": "\n",
        "padded": "  a b  ",
        " ": "key of one space",
        "": "empty key",
        "\t\n ": "key of tab, line feed, space",
        "real": 0.1,
        "true": True,
        "false": False,
        "list": [1, "two", [3.5, []], {}],
    }


def write(name, value, fmt, indent=True):
    if indent or fmt == plistlib.FMT_BINARY:
        data = plistlib.dumps(value, fmt=fmt)
    else:
        out = io.BytesIO()
        plistlib._PlistWriter(out, indent=b"").write(value)
        data = out.getvalue()
    assert plistlib.loads(data) == value, name
    with open(name, "wb") as f:
        f.write(data)


def nested(levels):
    """levels containers, alternately arrays and dictionaries, around one string."""
    value = "bottom"
    for level in range(levels):
        value = [value] if level % 2 == 0 else {"k": value}
    return value


def large():
    entries = {}
    for i in range(1500):
        kind = i % 4
        entries["key%04d" % i] = (i * 7 if kind == 0 else
                                  "value %d" % i if kind == 1 else
                                  i / 8 if kind == 2 else
                                  i % 3 == 0)
    return entries


if __name__ == "__main__":
    sys.setrecursionlimit(20000)
    write("values.xml.plist", everything(), plistlib.FMT_XML)
    binary = everything()
    # plistlib's XML writer turns "\r" into "\n"; its binary form keeps it.
    binary["carriage return"] = "a\rb\r\n"
    binary["\r"] = "key of a carriage return"
    write("values.binary.plist", binary, plistlib.FMT_BINARY)
    write("large.xml.plist", large(), plistlib.FMT_XML)
    write("large.binary.plist", large(), plistlib.FMT_BINARY)
    # The innermost string sits at depth 512 (the deepest taken) or 513 (refused).
    for levels in (512, 513):
        write("deep-%d.xml.plist" % levels, nested(levels), plistlib.FMT_XML, indent=False)
        write("deep-%d.binary.plist" % levels, nested(levels), plistlib.FMT_BINARY)
