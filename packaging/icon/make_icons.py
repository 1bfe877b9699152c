#!/usr/bin/env python3
"""Renders the application icon from varnex.svg: the hicolor PNGs for Linux and varnex.ico for
Windows (16, 32 and 48 pixels in 256 colours and in 32-bit colour, 256 pixels in 32-bit colour).

Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert. Run it after changing the SVG; its
output is kept in the repository."""

import os
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SVG = os.path.join(HERE, "varnex.svg")
HICOLOR = os.path.join(HERE, "hicolor")
ICO = os.path.join(HERE, "..", "windows", "varnex.ico")


def render(size, path):
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", path, SVG], check=True)


def rgba(png, size):
    raw = subprocess.run(["convert", png, "-depth", "8", "rgba:-"], check=True, capture_output=True).stdout
    assert len(raw) == size * size * 4
    return raw


def and_mask(pixels, size):
    """1 bit per pixel, rows bottom-up, each padded to 4 bytes; 1 marks a transparent pixel."""
    row_bytes = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(size)):
        row = bytearray(row_bytes)
        for x in range(size):
            if pixels[(y * size + x) * 4 + 3] < 128:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return bytes(mask)


def info_header(size, bits, colours=0):
    # Height counts the colour bitmap and the mask together.
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, 0, 0, 0, colours, 0)


def dib_32(pixels, size):
    rows = bytearray()
    for y in reversed(range(size)):
        for x in range(size):
            r, g, b, a = pixels[(y * size + x) * 4:(y * size + x) * 4 + 4]
            rows += bytes((b, g, r, a))
    return info_header(size, 32) + bytes(rows) + and_mask(pixels, size)


def dib_8(png, pixels, size):
    """256 colours: a palette of the icon's colours over the transparent pixels' mask."""
    with tempfile.TemporaryDirectory() as work:
        gif = os.path.join(work, "icon.gif")
        subprocess.run(["convert", png, "-background", "#173a5e", "-alpha", "remove", "-colors", "256",
                        "-depth", "8", gif], check=True)
        palette_text = subprocess.run(["convert", gif, "-unique-colors", "-depth", "8", "txt:-"], check=True,
                                      capture_output=True, text=True).stdout
        palette = []
        for line in palette_text.splitlines()[1:]:
            hex_colour = line.split("#")[1][:6]
            palette.append(tuple(int(hex_colour[i:i + 2], 16) for i in (0, 2, 4)))
        flat = subprocess.run(["convert", gif, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    index = {colour: i for i, colour in enumerate(palette)}
    row_bytes = ((size + 3) // 4) * 4
    rows = bytearray()
    for y in reversed(range(size)):
        row = bytearray(row_bytes)
        for x in range(size):
            row[x] = index[tuple(flat[(y * size + x) * 3:(y * size + x) * 3 + 3])]
        rows += row
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette) + bytes(4 * (256 - len(palette)))
    return info_header(size, 8, 256) + table + bytes(rows) + and_mask(pixels, size)


def main():
    entries = []  # (size, colour count, bits, data)
    with tempfile.TemporaryDirectory() as work:
        for size in (16, 24, 32, 48, 64, 128, 256):
            folder = os.path.join(HICOLOR, f"{size}x{size}", "apps")
            os.makedirs(folder, exist_ok=True)
            png = os.path.join(folder, "varnex.png")
            render(size, png)
            if size in (16, 32, 48):
                pixels = rgba(png, size)
                entries.append((size, 0, 8, dib_8(png, pixels, size)))
                entries.append((size, 0, 32, dib_32(pixels, size)))
            elif size == 256:
                with open(png, "rb") as f:
                    entries.append((size, 0, 32, f.read()))
    header = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(header) + 16 * len(entries)
    directory = b""
    images = b""
    for size, colours, bits, data in entries:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
        images += data
    with open(ICO, "wb") as f:
        f.write(header + directory + images)


if __name__ == "__main__":
    main()
