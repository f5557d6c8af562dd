#!/usr/bin/env python3
# Writes the small pictures of the Tavrex sample title (PNG and GIF files
# drawn from simple shapes), so they can be made again or changed.
# Usage: make-pictures.py [FOLDER]   (default: Tavrex/0 beside this script)
import os
import struct
import sys
import zlib

SIZE = 16


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))
    rows = b''.join(b'\0' + bytes(c for px in row for c in px) for row in pixels)
    header = struct.pack('>IIBBBBB', SIZE, SIZE, 8, 2, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
            chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))


def gif(indices, palette):
    # Four colours, 3-bit codes; a clear code before every second pixel keeps
    # the code size from growing, so no real LZW is needed.
    codes = []
    for i, index in enumerate(indices):
        if i % 2 == 0:
            codes.append(4)
        codes.append(index)
    codes.append(5)
    bits, count, data = 0, 0, bytearray()
    for code in codes:
        bits |= code << count
        count += 3
        while count >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        data.append(bits & 0xFF)
    blocks = b''.join(bytes([len(data[i:i + 255])]) + bytes(data[i:i + 255])
                      for i in range(0, len(data), 255))
    table = b''.join(bytes(c) for c in palette)
    return (b'GIF89a' + struct.pack('<HHBBB', SIZE, SIZE, 0x81, 0, 0) + table +
            b',' + struct.pack('<HHHHB', 0, 0, SIZE, SIZE, 0) + b'\x02' + blocks + b'\0;')


def shape(test):
    return [[test(x - SIZE / 2 + 0.5, y - SIZE / 2 + 0.5) for x in range(SIZE)] for y in range(SIZE)]


def heart(x, y):
    y = -y / 6 + 0.3
    x = x / 6
    return (x * x + y * y - 1) ** 3 - x * x * y ** 3 <= 0


def ring(x, y):
    return 3 <= (x * x + y * y) ** 0.5 <= 7


def pill(x, y):
    return abs(y) <= 3.5 and abs(x) <= 7 and (abs(x) <= 3.5 or (abs(x) - 3.5) ** 2 + y * y <= 12.25)


def lungs(x, y):
    return 1.5 <= abs(x) <= 7 and -6 <= y <= 6 and not (abs(x) < 3 and y < -2)


def colour(mask, ink, paper=(255, 255, 255)):
    return [[ink if cell else paper for cell in row] for row in mask]


def indexed(mask):
    return [1 if cell else 0 for row in mask for cell in row]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), 'Tavrex', '0')
    os.makedirs(folder, exist_ok=True)
    palette = [(255, 255, 255), (0, 0, 136), (200, 200, 200), (0, 0, 0)]
    pictures = {
        'heart.png': png(colour(shape(heart), (200, 0, 0))),
        'ear.png': png(colour(shape(ring), (150, 90, 40))),
        'logo.png': png(colour(shape(lambda x, y: abs(x) <= 2 or abs(y) <= 2), (0, 0, 136))),
        'pill.gif': gif(indexed(shape(pill)), palette),
        'lungs.gif': gif(indexed(shape(lungs)), palette),
    }
    for name, data in pictures.items():
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(data)


if __name__ == '__main__':
    main()
