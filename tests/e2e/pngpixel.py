#!/usr/bin/env python3
"""Looks at a rectangle of a PNG (8-bit RGB or RGBA, as the game writes its screenshots).

usage: pngpixel.py FILE X0 Y0 X1 Y1                 -> the mean colour, "R G B"
       pngpixel.py FILE X0 Y0 X1 Y1 R G B TOLERANCE -> how many pixels lie within TOLERANCE of R G B"""
import struct
import sys
import zlib


def decode(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise SystemExit('not a PNG: ' + path)
    pos, idat, width, height, channels = 8, b'', 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
            if depth != 8 or colour not in (2, 6):
                raise SystemExit('only 8-bit RGB or RGBA pictures')
            channels = 3 if colour == 2 else 4
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    return width, channels, rows


def main():
    path, x0, y0, x1, y1 = sys.argv[1], *map(int, sys.argv[2:6])
    target = list(map(int, sys.argv[6:10])) if len(sys.argv) >= 10 else None
    width, channels, rows = decode(path)
    total, count, near = [0, 0, 0], 0, 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            pixel = [rows[y][x * channels + c] for c in range(3)]
            for c in range(3):
                total[c] += pixel[c]
            count += 1
            if target and all(abs(pixel[c] - target[c]) <= target[3] for c in range(3)):
                near += 1
    print(near if target else ' '.join(str(t // max(count, 1)) for t in total))


if __name__ == '__main__':
    main()
