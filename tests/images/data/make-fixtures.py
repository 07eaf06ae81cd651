#!/usr/bin/python3
"""Writes the TGA and DDS fixtures of the image tests and what independent decoders read back.

Run from this folder with Debian's python3 (python3-pil), ImageMagick and libnvtt-bin:
    /usr/bin/python3 make-fixtures.py
Encoders: Pillow and ImageMagick's convert (TGA), ImageMagick's convert and nvcompress (DDS).
Expected pixels: Pillow's decoding, checked here to equal ImageMagick's, stored raw:
    NAME.tga.pixels      the TGA as Pillow decodes it, in the file's own channels (L, RGB, RGBA)
    NAME.dds.LEVEL.rgba  mipmap LEVEL as RGBA (each level cut into a one-level DDS to decode it)
"""

import os
import struct
import subprocess
import tempfile

from PIL import Image

CONVERT = "/usr/bin/convert"


def picture(width, height, alpha):
    """A gradient with a checkerboard of opaque, clear and half-clear alpha."""
    im = Image.new("RGBA", (width, height))
    for y in range(height):
        for x in range(width):
            if alpha is None:
                a = 255
            elif (x // 4 + y // 4) % 2 == 0:
                a = 255
            else:
                a = 0 if x % 3 == 0 else alpha(x, y)
            im.putpixel((x, y), ((x * 37) % 256, (y * 53) % 256, ((x + y) * 29) % 256, a))
    return im


def magick_decode(path, channels):
    """ImageMagick's decoding, with the file's origin applied."""
    return subprocess.run([CONVERT, path, "-auto-orient", "-depth", "8", channels + ":-"],
                          check=True, capture_output=True).stdout


def write_tga_fixtures():
    source = picture(7, 5, lambda x, y: 255 - x * 20 - y * 10)
    source.save("tga-source.png")
    pillow = [
        ("pillow-rgb-raw-bottom", "RGB", {}),
        ("pillow-rgb-rle-top", "RGB", {"compression": "tga_rle", "orientation": 1}),
        ("pillow-rgba-raw-top", "RGBA", {"orientation": 1}),
        ("pillow-rgba-rle-bottom", "RGBA", {"compression": "tga_rle"}),
        ("pillow-grey-raw-bottom", "L", {}),
        ("pillow-grey-raw-top", "L", {"orientation": 1}),
    ]
    for name, mode, options in pillow:
        source.convert(mode).save(name + ".tga", **options)
    magick = [
        ("magick-rgba-raw-top", ["-orient", "TopLeft", "-compress", "None"]),
        ("magick-rgba-rle-top", ["-orient", "TopLeft", "-compress", "RLE"]),
        ("magick-rgba-rle-bottom", ["-orient", "BottomLeft", "-compress", "RLE"]),
    ]
    for name, options in magick:
        subprocess.run([CONVERT, "tga-source.png"] + options + [name + ".tga"], check=True)
    for name in [n for n, _, _ in pillow] + [n for n, _ in magick]:
        decoded = Image.open(name + ".tga")
        channels = {"L": "gray", "RGB": "rgb", "RGBA": "rgba"}[decoded.mode]
        pixels = decoded.tobytes()
        assert pixels == magick_decode(name + ".tga", channels), name
        with open(name + ".tga.pixels", "wb") as out:
            out.write(pixels)


def dds_levels(data):
    """(width, height, block bytes, [level bytes]) of a DXT DDS file."""
    height, width = struct.unpack("<II", data[12:20])
    mipmaps = max(1, struct.unpack("<I", data[28:32])[0])
    block = 8 if data[84:88] == b"DXT1" else 16
    levels, offset, w, h = [], 128, width, height
    for _ in range(mipmaps):
        size = ((w + 3) // 4) * ((h + 3) // 4) * block
        levels.append((w, h, data[offset:offset + size]))
        offset += size
        w, h = max(1, w // 2), max(1, h // 2)
    return levels


def one_level_dds(header, width, height, blocks):
    out = bytearray(header)
    out[12:20] = struct.pack("<II", height, width)
    out[20:24] = struct.pack("<I", len(blocks))
    out[28:32] = struct.pack("<I", 1)
    return bytes(out) + blocks


def write_dds_fixtures():
    source = picture(16, 12, lambda x, y: 96 + x * 9)
    source.save("dds-source.png")
    made = [
        ("magick-dxt1", [CONVERT, "dds-source.png", "-alpha", "off", "-define",
                         "dds:compression=dxt1", "-define", "dds:mipmaps=0"]),
        ("magick-dxt5", [CONVERT, "dds-source.png", "-define", "dds:compression=dxt5",
                         "-define", "dds:mipmaps=0"]),
        ("nvtt-dxt1", ["nvcompress", "-bc1", "dds-source.png"]),
        ("nvtt-dxt1-alpha", ["nvcompress", "-bc1a", "dds-source.png"]),
        ("nvtt-dxt3", ["nvcompress", "-bc2", "dds-source.png"]),
        ("nvtt-dxt5", ["nvcompress", "-bc3", "dds-source.png"]),
    ]
    for name, command in made:
        subprocess.run(command + [name + ".dds"], check=True, capture_output=True)
        with open(name + ".dds", "rb") as f:
            data = f.read()
        for index, (w, h, blocks) in enumerate(dds_levels(data)):
            with tempfile.TemporaryDirectory() as folder:
                level = os.path.join(folder, "level.dds")
                with open(level, "wb") as f:
                    f.write(one_level_dds(data[:128], w, h, blocks))
                pixels = Image.open(level).convert("RGBA").tobytes()
                assert pixels == magick_decode(level, "rgba"), (name, index)
            with open("%s.dds.%d.rgba" % (name, index), "wb") as out:
                out.write(pixels)


def write_uncompressed_dds_fixture():
    """Plain RGBA levels with no four-character code (a power-of-two picture gets mipmaps)."""
    subprocess.run([CONVERT, "dds-source.png", "-crop", "8x8+0+0", "+repage", "-define",
                    "dds:compression=none", "magick-rgba-none.dds"], check=True)
    with open("magick-rgba-none.dds", "rb") as f:
        data = f.read()
    assert data[84:88] == b"\0\0\0\0" and struct.unpack("<I", data[28:32])[0] == 4
    assert Image.open("magick-rgba-none.dds").size == (8, 8)


if __name__ == "__main__":
    write_tga_fixtures()
    write_dds_fixtures()
    write_uncompressed_dds_fixture()
