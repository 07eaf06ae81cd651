#!/bin/sh
# Makes the settings-file fixtures with tools independent of the game: the openssl command
# line (MD5, AES-256-ECB with PKCS#7 padding) and Python's plistlib (binary property list with
# UIDs, laid out as a keyed archive). Run from this folder; the outputs are committed.
set -eu
passphrase='Lq7@Rw2!mT9^xH4&pZ6*cV1~nK8=dF3+'
key=$(printf '%s' "$passphrase" | od -An -tx1 | tr -d ' \n')
# The legacy key: the passphrase's first 4 bytes, then 28 zero bytes.
legacy_key=$(printf '%s' "$passphrase" | head -c 4 | od -An -tx1 | tr -d ' \n')$(printf '0%.0s' $(seq 56))

# known.ncfg: three entries in key order, one value with ':' in it.
printf '10:2024-05-01 08:30:15\na:1\nhintpoint:7\n' > known.txt
openssl enc -aes-256-ecb -K "$key" -in known.txt -out known.aes
{ openssl dgst -md5 -binary known.txt; cat known.aes; } > known.ncfg
rm known.aes

# profiles.scfg: a keyed archive whose root dictionary under "pvmscon" holds hintpoint and
# hintslot, encrypted with the legacy key; profiles-fullkey.scfg: the same archive under the
# full passphrase (which the reader must refuse).
python3 - <<'PY'
import plistlib
from plistlib import UID
objects = [
    "$null",
    {"NS.keys": [UID(2), UID(3), UID(4)], "NS.objects": [UID(5), UID(6), UID(7)],
     "$class": UID(8)},
    "hintpoint", "hintslot", "name",
    11, 4, "Ünïcødé ✓",
    {"$classname": "NSMutableDictionary",
     "$classes": ["NSMutableDictionary", "NSDictionary", "NSObject"]},
]
archive = {"$archiver": "NSKeyedArchiver", "$version": 100000,
           "$top": {"pvmscon": UID(1)}, "$objects": objects}
with open("profiles.archive", "wb") as out:
    plistlib.dump(archive, out, fmt=plistlib.FMT_BINARY, sort_keys=False)
PY
openssl enc -aes-256-ecb -K "$legacy_key" -in profiles.archive -out legacy.aes
{ openssl dgst -md5 -binary profiles.archive; cat legacy.aes; } > profiles.scfg
openssl enc -aes-256-ecb -K "$key" -in profiles.archive -out full.aes
{ openssl dgst -md5 -binary profiles.archive; cat full.aes; } > profiles-fullkey.scfg
rm legacy.aes full.aes

# progress.mvs: five little-endian int32 records (a fuzzing seed and a reader fixture).
python3 -c "
import struct, sys
sys.stdout.buffer.write(struct.pack('<5i', 12, 0, -1, 0x01020304, 255))" > progress.mvs
