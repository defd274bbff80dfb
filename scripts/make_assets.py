#!/usr/bin/env python3
"""Writes the project-made assets: the ringtone (data/assets/sounds/ringtone.wav) and the tray icon
(data/assets/images/tray_icon.png). Pure standard library, so the files can be made again anywhere."""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "assets")


def ringtone(path):
    rate = 16000
    samples = []
    # Two short double-tone bursts, then a pause; the player loops it.
    pattern = [(0.4, True), (0.2, False), (0.4, True), (1.6, False)]
    for seconds, on in pattern:
        count = int(seconds * rate)
        for i in range(count):
            if not on:
                samples.append(0)
                continue
            t = i / rate
            fade = min(1.0, i / 160, (count - i) / 160)
            value = 0.35 * fade * (math.sin(2 * math.pi * 880 * t) + math.sin(2 * math.pi * 1320 * t)) / 2
            samples.append(int(value * 32767))
    data = struct.pack("<%dh" % len(samples), *samples)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 1, 1, rate,
                         rate * 2, 2, 16, b"data", len(data))
    with open(path, "wb") as f:
        f.write(header + data)


def tray_icon(path, size=64):
    accent = (0x2E, 0x86, 0xC1)
    rows = []
    radius = size * 0.22
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            # Rounded square, with a white "V" drawn as two thick strokes.
            cx = min(max(x + 0.5, radius), size - radius)
            cy = min(max(y + 0.5, radius), size - radius)
            inside = math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius
            px, py = (x + 0.5) / size, (y + 0.5) / size
            stroke = 0.09
            on_v = 0.22 <= py <= 0.78 and (
                abs(px - (0.24 + (py - 0.22) * 0.46)) < stroke or abs(px - (0.76 - (py - 0.22) * 0.46)) < stroke)
            if not inside:
                row += bytes((0, 0, 0, 0))
            elif on_v:
                row += bytes((255, 255, 255, 255))
            else:
                row += bytes(accent + (255,))
        rows.append(bytes(row))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


ringtone(os.path.join(ROOT, "sounds", "ringtone.wav"))
tray_icon(os.path.join(ROOT, "images", "tray_icon.png"))
