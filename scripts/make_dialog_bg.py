#!/usr/bin/env python3
"""Writes assets/dialog_bg.jpg: a uniform dark grey baseline JPEG of 720 x 1280.

A flat picture needs only DC terms, so the encoder is tiny: one grey component,
a quantisation table of ones, and two Huffman tables holding just the codes a
flat picture uses (DC category 0 and one category for the first block, AC EOB).
"""
import os
import struct
import sys

WIDTH, HEIGHT, GREY = 720, 1280, 24


def segment(marker, payload):
    return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload


def category(v):
    return abs(v).bit_length()


def encode():
    first_dc = 8 * (GREY - 128)  # DC of a flat 8x8 block, quantiser 1
    cat = category(first_dc)
    bits = []

    def put(value, count):
        for i in range(count - 1, -1, -1):
            bits.append((value >> i) & 1)

    blocks = (WIDTH // 8) * (HEIGHT // 8)
    for i in range(blocks):
        if i == 0:
            put(0b10, 2)  # DC category `cat`
            put(first_dc if first_dc >= 0 else first_dc + (1 << cat) - 1, cat)
        else:
            put(0b0, 1)   # DC difference 0
        put(0b0, 1)       # AC: end of block
    while len(bits) % 8:
        bits.append(1)
    data = bytearray()
    for i in range(0, len(bits), 8):
        byte = int("".join(map(str, bits[i:i + 8])), 2)
        data.append(byte)
        if byte == 0xFF:
            data.append(0)

    out = bytearray(b"\xff\xd8")
    out += segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    out += segment(0xDB, b"\x00" + bytes([1] * 64))
    out += segment(0xC0, struct.pack(">BHHB", 8, HEIGHT, WIDTH, 1) + b"\x01\x11\x00")
    dc_counts = [1, 1] + [0] * 14
    out += segment(0xC4, b"\x00" + bytes(dc_counts) + bytes([0, cat]))
    ac_counts = [1] + [0] * 15
    out += segment(0xC4, b"\x10" + bytes(ac_counts) + bytes([0x00]))
    out += segment(0xDA, b"\x01\x01\x00\x00\x3f\x00")
    out += data
    out += b"\xff\xd9"
    return bytes(out)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "dialog_bg.jpg")
    with open(path, "wb") as f:
        f.write(encode())


if __name__ == "__main__":
    main()
