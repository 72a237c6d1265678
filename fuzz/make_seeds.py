#!/usr/bin/env python3
"""Writes the fuzz seed corpora (fuzz/corpus/<harness>/) from the generated game
folder and from small hand-made cases. Run after building the data:
    python3 fuzz/make_seeds.py build/game
The network decoder's seeds (fuzz/corpus/netmsg/) are written by the game's
own encoders instead: see tests/sim/netmsg_seeds_test.cpp.
"""
import os
import shutil
import struct
import sys
import zlib

game = sys.argv[1] if len(sys.argv) > 1 else "build/game"
root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def put(harness, name, data):
    folder = os.path.join(root, harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("latin-1"))


def game_file(path):
    with open(os.path.join(game, path), "rb") as f:
        return f.read()


config = game_file("configVars.dat")

# Text items: the config, an OBJ, quoting and blanks, and one file past the
# reader's 64 KiB buffer whose items straddle the refill.
put("textitems", "config", config)
put("textitems", "model", game_file("data/tracks/seg1clip.obj"))
put("textitems", "quotes", '"a, b" , c\r\n"unclosed\n 12345678901,5\r1.5e3\t7, ,8\n\n\n')
put("textitems", "long", "x" * 5000 + "\n" + "1234567890123456789012345,-7\n")
big = "".join("%d,%d.5\r\n" % (i, i) for i in range(6000))
big += '"' + "q" * 3000 + '"\n' + "t" * 4200 + "\n"
while len(big) < 70000:
    big += "word with blanks\t,\n"
put("textitems", "past-buffer", big)

# Config: 11 joystick bytes (id 0 answers; no buttons; axes centred) then the file.
stick = bytes([16, 0, 0, 0, 0, 127, 127, 127, 127, 255, 255])
put("config", "keyboard", stick + config)
lines = config.decode().split("\r\n")
lines[4] = "1"  # joystick mode
put("config", "joystick", stick + "\r\n".join(lines).encode())
put("config", "short-joystick", bytes([16 | 2, 1, 0, 0, 0, 0, 255, 30, 200, 127, 127]) + b"800\r\n600\r\n32\r\n0\r\n1\r\n")

# Track file: a compact whole track with scenery and three styles, and two
# refused ones (wrong counts, cut short).
def track(objects=True):
    out = ["32", "512", "5"]
    for s in range(32):
        out += ["%d" % s, "0", "%d" % -s]
        if objects and s % 8 == 0:
            out += ["1", "2", "3", "45", "1", "data\\tracks\\seg2.obj" + "\0" * 12]
        else:
            out.append("0")
    for n in range(512):
        out += ["%d" % n, "0", "0", "0", "0", "1", "0", "1", "0", "1", "0", "0", "0"]
        out.append("data\\tracks\\seg%d" % (1 + n // 200))
    out += ["0", "0", "0", "10", "0", "5", "-5", "30", "45"]
    return "\r\n".join(out) + "\r\n"

whole = track()
put("trackfile", "compact", whole)
put("trackfile", "wrong-counts", "31\r\n512\r\n0\r\n")
put("trackfile", "cut-short", whole[: len(whole) // 2])

# Models and libraries from the data, and a hand-made one with every line kind.
put("objload", "seg1clip", game_file("data/tracks/seg1clip.obj"))
put("objload", "sandwich", game_file("data/buildings/sandwich.obj"))
put("objload", "every-kind",
    "mtllib m.mtl\nnewmtl a\nKd 1 0 0\nNs 2000\nd 0.5\nmap_Kd t.png\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nvt 0 0\nvt 1 1\nvn 0 0 1\n"
    "f 1 2 3\no one\nusemtl a\nf 1/1/1 2/2/1 3/1/1 4/2/1\nf 1//1 2//1 3//1 4//1 5//1\n"
    "f 1 2 3 4 5 1 2\nf -1 0 99999999999\nf\no two\nf 1.5 2e0 3\n")
for name in ("data/tracks/seg1.mtl", "data/buildings/sandwich.mtl", "data/gear/ring.mtl"):
    put("mtl", os.path.basename(name), game_file(name))
put("mtl", "preamble", "Kd 1 1 1\nNs -5\nnewmtl first-name-longer-than-sixteen\nNs 99999\nd\nKd\nnewmtl\n")

# Block font.
put("font", "5x5", game_file("data/5x5.fnt"))
put("font", "odd", "A\n11111\n1\n\n10101\n2\n\n\nB\n11111111\n")

# Images: glyphs and textures from the data, and hand-made PNGs of every
# colour type, plus a small BMP (the decoder takes more than PNG).
for name in ("data/fontimg/vera/65.png", "data/fontimg/vera/32.png", "data/blankTex.png", "data/overlay.png"):
    put("image_sdl", os.path.basename(name), game_file(name))


def png(width, height, colour, depth, rows, palette=None, interlace=0):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace))
    if palette:
        out += chunk(b"PLTE", palette)
        out += chunk(b"tRNS", b"\x00\x80")
    out += chunk(b"IDAT", zlib.compress(b"".join(b"\x00" + r for r in rows)))
    return out + chunk(b"IEND", b"")


put("image_sdl", "grey", png(3, 2, 0, 8, [b"\x00\x80\xff"] * 2))
put("image_sdl", "grey-1bit", png(9, 2, 0, 1, [b"\xaa\x80"] * 2))
put("image_sdl", "rgb16", png(2, 2, 2, 16, [b"\xff\xff\x00\x00\x00\x00" * 2] * 2))
put("image_sdl", "palette", png(3, 3, 3, 8, [b"\x00\x01\x02"] * 3, palette=b"\xff\x00\x00\x00\xff\x00\x00\x00\xff"))
put("image_sdl", "grey-alpha", png(2, 1, 4, 8, [b"\x10\x20\x30\x40"]))
put("image_sdl", "rgba-interlaced", png(2, 2, 6, 8, [b"\x01\x02\x03\x04" * 2] * 2, interlace=1))
bmp_pixels = b"\x00\x00\xff\x00\xff\x00\x00\x00" + b"\xff\x00\x00\xff\xff\xff\x00\x00"
put("image_sdl", "tiny.bmp",
    b"BM" + struct.pack("<IHHI", 54 + len(bmp_pixels), 0, 0, 54)
    + struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, len(bmp_pixels), 2835, 2835, 0, 0) + bmp_pixels)

# Collision: a floor polygon with a downward ray, then a mesh of one quad
# road and one wall across node 0, in the harness's binary layout.
def floats(*values):
    return struct.pack("<%df" % len(values), *values)

polygon = bytes([0]) + floats(0, .5, 0, 1, .5, 0, 1, .5, -1, 0, .5, -1, .5, 1, -.5, .5, 0, -.5)
verts = [(-50, 0, 0), (50, 0, 0), (50, 0, -10), (-50, 0, -10), (50, 10, 0), (50, 10, -10)]
mesh = bytes([0, 0, len(verts), 2]) + b"".join(floats(*v) for v in verts)
mesh += bytes([4, 0, 1, 2, 3, 4, 1, 4, 5, 2])
put("collision", "road-and-wall", polygon + mesh)
put("collision", "on-node-300", polygon + bytes([300 & 255, 300 >> 8]) + mesh[2:])
put("collision", "triangle-only", bytes([1]) + polygon[1:])

# Records: the old records.dat of two tracks, one with three laps and a short
# ghost, one with a lap and none; the same cut short; a file of another
# version; and each track's own file.
def rec_u32(v):
    return struct.pack("<I", v & 0xffffffff)


def rec_lap(time, date, pilot):
    return rec_u32(time) + rec_u32(date) + bytes([len(pilot)]) + pilot.encode()


def rec_pose(t, x, progress):
    return rec_u32(t) + struct.pack("<6f", x, 0.5, -x, 1.0, 90.0 + x, -2.0) + rec_u32(progress)


track_a = (struct.pack("<Q", 0x0123456789ABCDEF) + bytes([3]) + rec_lap(41000, 20261216, "OLVEK")
           + rec_lap(41000, 20261215, "ZED 9") + rec_lap(45250, 20250101, "MARA")
           + rec_u32(4) + rec_pose(0, 0, 0) + rec_pose(20, 1, 1) + rec_pose(40, 2, 2) + rec_pose(41000, 3, 300))
track_b = struct.pack("<Q", 7) + bytes([1]) + rec_lap(99999, 20200229, "A") + rec_u32(0)
records = b"SKRECORD" + rec_u32(1) + rec_u32(2) + track_a + track_b
put("records", "two-tracks", records)
put("records", "cut-short", records[:len(records) - 37])
put("records", "other-version", b"SKRECORD" + rec_u32(2) + rec_u32(0))
# A track's own file: the same bytes with a count of one.
put("records", "one-track", b"SKRECORD" + rec_u32(1) + rec_u32(1) + track_a)
put("records", "one-track-no-ghost", b"SKRECORD" + rec_u32(1) + rec_u32(1) + track_b)

# Sounds: a generated click, and hand-made WAVs the loader takes (8-bit
# stereo, a chunk before the format) or refuses (cut short, compressed, a
# data length past the end, nothing at all).
def wav(tag, channels, rate, bits, data, before=b"", fmt_extra=b""):
    align = channels * bits // 8
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits) + fmt_extra
    body = b"WAVE" + before + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body

put("sound_sdl", "move.wav", game_file("data/sounds/move.wav"))
put("sound_sdl", "u8-stereo.wav", wav(1, 2, 11025, 8, bytes((128 + (i * 37) % 100) for i in range(400))))
tone16 = b"".join(struct.pack("<h", (i * 997) % 20000 - 10000) for i in range(300))
put("sound_sdl", "s16-list-chunk.wav", wav(1, 1, 44100, 16, tone16, before=b"LIST" + struct.pack("<I", 5) + b"abcde\0"))
whole = wav(1, 1, 22050, 16, tone16)
put("sound_sdl", "cut-short.wav", whole[:len(whole) // 2])
put("sound_sdl", "ima-adpcm.wav", wav(0x11, 1, 22050, 4, bytes(256), fmt_extra=struct.pack("<HH", 2, 505)))
put("sound_sdl", "data-length-past-end.wav", whole[:40] + struct.pack("<I", 0x7FFFFFFF) + whole[44:])
put("sound_sdl", "empty.wav", b"")
