#!/usr/bin/env python3
"""Draws the cross-promotion pictures (PNG) into assets/textures/Cross Promotions/.

One icon, one promotional picture and (for most) one background per promoted app, plus the
dialog's and the widgets' small parts. Everything is drawn here from plain shapes, so running the
script again gives the same bytes. Usage: scripts/make_cross_promo_pictures.py [output folder]
"""
import math
import os
import struct
import sys
import zlib


class Canvas:
    def __init__(self, width, height, color=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.pixels = [list(color) for _ in range(width * height)]

    def put(self, x, y, color):
        if 0 <= x < self.width and 0 <= y < self.height:
            r, g, b, a = color
            dst = self.pixels[y * self.width + x]
            keep = 1.0 - a
            dst[0] = r * a + dst[0] * keep
            dst[1] = g * a + dst[1] * keep
            dst[2] = b * a + dst[2] * keep
            dst[3] = a + dst[3] * keep

    def fill(self, inside, color_at):
        for y in range(self.height):
            for x in range(self.width):
                if inside(x + 0.5, y + 0.5):
                    self.put(x, y, color_at(x, y))

    def gradient(self, top, bottom):
        for y in range(self.height):
            t = y / max(1, self.height - 1)
            color = tuple(top[i] * (1 - t) + bottom[i] * t for i in range(4))
            for x in range(self.width):
                self.put(x, y, color)

    def rect(self, x0, y0, x1, y1, color, radius=0):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius + 1e-9
        self.fill(inside, lambda x, y: color)

    def circle(self, cx, cy, r, color):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, lambda x, y: color)

    def polygon(self, points, color):
        def inside(x, y):
            hit = False
            j = len(points) - 1
            for i in range(len(points)):
                xi, yi = points[i]
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    hit = not hit
                j = i
            return hit
        self.fill(inside, lambda x, y: color)

    def line(self, x0, y0, x1, y1, width, color):
        length = math.hypot(x1 - x0, y1 - y0)
        nx, ny = -(y1 - y0) / length * width / 2, (x1 - x0) / length * width / 2
        self.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], color)

    def png(self, path):
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)
            for x in range(self.width):
                for c in self.pixels[y * self.width + x]:
                    rows.append(max(0, min(255, int(round(c * 255)))))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
                    chunk(b"IEND", b""))


def rgb(hex_text, alpha=1.0):
    return tuple(int(hex_text[i:i + 2], 16) / 255 for i in (0, 2, 4)) + (alpha,)


WHITE = rgb("ffffff")
DARK = rgb("1c1f26")


def car(c, x, y, s, body, window=rgb("bfe6ff")):
    c.rect(x, y + 18 * s, x + 110 * s, y + 44 * s, body, radius=8 * s)
    c.polygon([(x + 22 * s, y + 20 * s), (x + 36 * s, y), (x + 76 * s, y), (x + 92 * s, y + 20 * s)], body)
    c.polygon([(x + 30 * s, y + 19 * s), (x + 40 * s, y + 5 * s), (x + 72 * s, y + 5 * s), (x + 84 * s, y + 19 * s)], window)
    for wx in (26, 84):
        c.circle(x + wx * s, y + 44 * s, 11 * s, DARK)
        c.circle(x + wx * s, y + 44 * s, 5 * s, rgb("9aa3ad"))


def bubbles(c, spots, color):
    for (x, y, r) in spots:
        c.circle(x, y, r, color)
        c.circle(x - r * 0.35, y - r * 0.35, r * 0.25, rgb("ffffff", 0.8))


def truck(c, x, y, s, body):
    c.rect(x, y + 10 * s, x + 60 * s, y + 44 * s, body, radius=5 * s)
    c.rect(x + 60 * s, y + 24 * s, x + 130 * s, y + 44 * s, body, radius=4 * s)
    c.rect(x + 8 * s, y + 16 * s, x + 40 * s, y + 30 * s, rgb("bfe6ff"))
    c.line(x + 100 * s, y + 24 * s, x + 140 * s, y - 6 * s, 5 * s, rgb("3a3f47"))
    c.line(x + 140 * s, y - 6 * s, x + 146 * s, y + 18 * s, 3 * s, rgb("3a3f47"))
    for wx in (20, 100):
        c.circle(x + wx * s, y + 46 * s, 11 * s, DARK)
        c.circle(x + wx * s, y + 46 * s, 5 * s, rgb("9aa3ad"))


def flower(c, x, y, r, petal, centre=rgb("ffd23f")):
    for k in range(6):
        a = k * math.pi / 3
        c.circle(x + math.cos(a) * r, y + math.sin(a) * r, r * 0.7, petal)
    c.circle(x, y, r * 0.6, centre)


def ripples(c, cx, cy, radii, color):
    for r in radii:
        c.fill(lambda x, y, r=r: abs(math.hypot(x - cx, y - cy) - r) <= 2.5, lambda x, y: color)


def icon(top, bottom, draw):
    c = Canvas(128, 128)
    c.rect(4, 4, 124, 124, rgb("000000", 0.25), radius=26)
    inner = Canvas(128, 128)
    inner.gradient(top, bottom)
    draw(inner)
    mask = Canvas(128, 128)
    mask.rect(2, 2, 122, 122, WHITE, radius=24)
    for i, px in enumerate(inner.pixels):
        if mask.pixels[i][3] > 0:
            c.put(i % 128, i // 128, tuple(px[:3]) + (1.0,))
    return c


def promo(top, bottom, ground, draw):
    c = Canvas(512, 256)
    c.gradient(top, bottom)
    c.rect(0, 196, 512, 256, ground)
    draw(c)
    return c


def background(top, bottom, stripe):
    c = Canvas(512, 320)
    c.gradient(top, bottom)
    for k in range(-4, 12):
        x = k * 64
        c.polygon([(x, 320), (x + 24, 320), (x + 24 + 160, 0), (x + 160, 0)], stripe)
    return c


def pictures():
    out = {}
    # Car Wash Simulator
    out["CarWashIcon"] = icon(rgb("3fa9f5"), rgb("1664b8"), lambda c: (
        car(c, 10, 50, 0.98, rgb("ff5a5f")), bubbles(c, [(30, 30, 12), (62, 22, 9), (96, 34, 14)], rgb("ffffff", 0.55))))
    out["CarWashPromo"] = promo(rgb("8fd3ff"), rgb("d9f1ff"), rgb("5b6470"), lambda c: (
        car(c, 160, 120, 1.7, rgb("ff5a5f")),
        bubbles(c, [(120, 90, 22), (180, 60, 14), (300, 70, 26), (390, 110, 18), (430, 60, 12)], rgb("ffffff", 0.6))))
    out["CarWashBackground"] = background(rgb("10345e"), rgb("0a1d33"), rgb("ffffff", 0.05))
    # Tow Truck Rescue
    out["TowTruckIcon"] = icon(rgb("ffb347"), rgb("e06a00"), lambda c: truck(c, 6, 52, 0.78, rgb("2f3a4a")))
    out["TowTruckPromo"] = promo(rgb("ffcf8a"), rgb("fff1d6"), rgb("4a4a4a"), lambda c: (
        truck(c, 90, 120, 1.6, rgb("f28c1b")), car(c, 340, 140, 1.1, rgb("6c7a89"))))
    out["TowTruckBackground"] = background(rgb("4a2600"), rgb("1f1000"), rgb("ffffff", 0.05))
    # Garden Makeover: no background of its own, the dialog falls back to the promotional picture
    out["GardenIcon"] = icon(rgb("8be28b"), rgb("2e9e44"), lambda c: (
        flower(c, 44, 60, 14, rgb("ff6fa8")), flower(c, 86, 74, 12, rgb("ffffff")), c.rect(20, 98, 108, 108, rgb("6b4226"))))
    out["GardenPromo"] = promo(rgb("a7e3ff"), rgb("e8f8ff"), rgb("4caf50"), lambda c: [
        flower(c, 60 + k * 70, 170 - (k % 2) * 16, 16, rgb(("ff6fa8", "ffffff", "ffd23f", "b388ff")[k % 4]))
        for k in range(7)])
    # Pool Cleaner 3D
    out["PoolIcon"] = icon(rgb("5ee7df"), rgb("1d9a9a"), lambda c: (
        ripples(c, 64, 70, (14, 28, 42), rgb("ffffff", 0.7)), c.line(84, 16, 52, 70, 6, rgb("2f3a4a"))))
    out["PoolPromo"] = promo(rgb("9be7ff"), rgb("e0faff"), rgb("e6d3a3"), lambda c: (
        c.rect(60, 120, 452, 230, rgb("1fb5c9"), radius=20),
        ripples(c, 200, 175, (16, 34), rgb("ffffff", 0.6)), ripples(c, 340, 160, (12, 26), rgb("ffffff", 0.6))))
    out["PoolBackground"] = background(rgb("00434a"), rgb("001c20"), rgb("ffffff", 0.05))
    # The dialog's and the widgets' parts
    gift = Canvas(64, 64)
    gift.rect(8, 26, 56, 58, rgb("e63946"), radius=4)
    gift.rect(4, 18, 60, 28, rgb("ff6b6b"), radius=3)
    gift.rect(28, 18, 36, 58, rgb("ffd23f"))
    gift.circle(24, 14, 7, rgb("ffd23f"))
    gift.circle(40, 14, 7, rgb("ffd23f"))
    out["Gift"] = gift
    close = Canvas(64, 64)
    close.circle(32, 32, 30, rgb("000000", 0.6))
    close.line(20, 20, 44, 44, 7, WHITE)
    close.line(44, 20, 20, 44, 7, WHITE)
    out["Close"] = close
    logo = Canvas(64, 32)
    logo.rect(0, 0, 64, 32, rgb("ffd23f"), radius=6)
    logo.polygon([(12, 26), (20, 6), (28, 26), (24, 26), (20, 16), (16, 26)], DARK)  # A
    logo.rect(16, 19, 24, 22, DARK)
    logo.rect(34, 6, 38, 26, DARK)  # D
    logo.fill(lambda x, y: 38 <= x and abs(math.hypot((x - 38) / 14, (y - 16) / 10) - 0.8) <= 0.22, lambda x, y: DARK)
    out["AdLogo"] = logo
    download = Canvas(192, 56)
    download.rect(0, 0, 192, 56, rgb("2ecc71"), radius=28)
    download.rect(88, 10, 104, 30, WHITE)
    download.polygon([(76, 28), (116, 28), (96, 46)], WHITE)
    out["Download"] = download
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "textures", "Cross Promotions")
    os.makedirs(folder, exist_ok=True)
    for name, canvas in pictures().items():
        canvas.png(os.path.join(folder, name + ".png"))


if __name__ == "__main__":
    main()
