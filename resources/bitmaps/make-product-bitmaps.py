#!/usr/bin/env python3
"""Draws the product's own wizard artwork with ImageMagick (6.9) and the DejaVu fonts, as 8-bit
BMP files beside this script: the main form's banner (119), the wizard's banner (143), the button
panel's footer (160) and the welcome and finish picture (161). The bitmaps are committed; run this
only to change them.
"""
import math
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
NAVY, BLUE, PALE = "#0b2a4a", "#1f6391", "#eaf2f8"


def ridges(cx, cy, rmax, step, squash=1.25):
    """A fingerprint: elliptical ridges around a core, each open below with a gap that turns a
    little from ridge to ridge. Stroke widths above 2 make ImageMagick 6 close open arcs."""
    paths, i, r = [], 0, 5.0
    while r <= rmax:
        i += 1
        gap = math.radians(28 + (i * 17) % 34)
        mid = math.pi / 2 + math.radians((i * 29) % 40 - 20)
        a0, a1 = mid + gap, mid - gap + 2 * math.pi
        ry = r * squash
        x0, y0 = cx + r * math.cos(a0), cy + ry * math.sin(a0)
        x1, y1 = cx + r * math.cos(a1), cy + ry * math.sin(a1)
        paths.append(f"path 'M {x0:.1f},{y0:.1f} A {r:.1f},{ry:.1f} 0 1,1 {x1:.1f},{y1:.1f}'")
        r += step
    return " ".join(paths)


def make(name, size, background, steps):
    out = os.path.join(HERE, name)
    subprocess.run(["/usr/bin/convert", "-size", size, background, *steps,
                    "-type", "Palette", "-colors", "256", "-compress", "none", "BMP3:" + out], check=True)


def main():
    make("product-banner.bmp", "619x59", f"gradient:white-{PALE}", [
        "-rotate", "-90", "-resize", "619x59!",
        "-fill", "none", "-stroke", BLUE, "-strokewidth", "2", "-draw", ridges(30, 29, 20, 5),
        "-stroke", "none", "-fill", NAVY, "-font", "DejaVu-Sans-Bold", "-pointsize", "18",
        "-annotate", "+62+27", "Senkora KX5100",
        "-fill", "#4a5a68", "-font", "DejaVu-Sans", "-pointsize", "11",
        "-annotate", "+63+44", "Fingerprint security for your notebook",
        "-fill", BLUE, "-draw", "rectangle 0,57 618,58"])
    make("wizard-banner.bmp", "619x45", f"gradient:white-{PALE}", [
        "-rotate", "-90", "-resize", "619x45!",
        "-fill", "none", "-stroke", "#b9cad8", "-strokewidth", "2", "-draw", ridges(590, 22, 16, 5),
        "-stroke", "none", "-fill", "#b9cad8", "-draw", "rectangle 0,44 618,44"])
    make("wizard-footer.bmp", "619x48", "gradient:#f6f9fb-#dfe8ef", [
        "-fill", "#b9cad8", "-draw", "rectangle 0,0 618,0"])
    make("wizard-side.bmp", "185x365", f"gradient:{NAVY}-{BLUE}", [
        "-fill", "none", "-stroke", "#4f7fa6", "-strokewidth", "2", "-draw", ridges(92, 150, 80, 7),
        "-stroke", "none", "-fill", "white", "-font", "DejaVu-Sans-Bold", "-pointsize", "17",
        "-gravity", "south", "-annotate", "+0+46", "Senkora KX5100",
        "-fill", "#cfe3f2", "-font", "DejaVu-Sans", "-pointsize", "11", "-annotate", "+0+28",
        "Fingerprint security"])


if __name__ == "__main__":
    main()
