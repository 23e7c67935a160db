"""GIF files written by REPACKER decode in Pillow, giftopnm (netpbm) and
gif2rgb (giflib) to exactly the indices and colour table we meant.  The
input PCX files are written here, independently of the toolkit; every
colour-table entry is distinct, so the decoded colours pin the indices."""
import os
import random

import vynpeer as vp
from pnmio import read_pnm

vp.need_pil()
vp.need("giftopnm", "gif2rgb")
from PIL import Image  # noqa: E402

# Entry i: (i, (i * 7 + 3) % 256, 255 - i) -- distinct red bytes, so distinct entries.
PALETTE = [(i, (i * 7 + 3) % 256, 255 - i) for i in range(256)]


def pcx_bytes(w, h, rows, bpl=None):
    """A 256-colour version-5 PCX file (runs up to 63, palette at the end)."""
    bpl = w if bpl is None else bpl
    hdr = bytearray(128)
    hdr[0:4] = bytes((10, 5, 1, 8))
    for off, v in ((8, w - 1), (10, h - 1), (12, w), (14, h), (66, bpl)):
        hdr[off:off + 2] = v.to_bytes(2, "little")
    hdr[65] = 1
    out = bytearray(hdr)
    for row in rows:
        line = list(row) + [0] * (bpl - w)
        x = 0
        while x < len(line):
            n = 1
            while x + n < len(line) and n < 63 and line[x + n] == line[x]:
                n += 1
            if n > 1 or line[x] >= 0xC0:
                out.append(0xC0 | n)
            out.append(line[x])
            x += n
    out.append(12)
    for rgb in PALETTE:
        out += bytes(rgb)
    return bytes(out)


def expected_rgb(rows):
    return bytes(c for row in rows for i in row for c in PALETTE[i])


def check(name, w, h, rows, work):
    with open(os.path.join(work, name + ".pcx"), "wb") as f:
        f.write(pcx_bytes(w, h, rows))
    vp.run([vp.prog("repacker"), name], cwd=work)
    gif = os.path.join(work, name + ".gif")
    want_idx = [i for row in rows for i in row]

    im = Image.open(gif)
    assert im.format == "GIF" and im.mode == "P" and im.size == (w, h), (name, im.mode, im.size)
    assert list(im.getdata()) == want_idx, f"{name}: Pillow indices differ"
    pal = im.getpalette()
    assert [tuple(pal[3 * i:3 * i + 3]) for i in range(256)] == PALETTE, f"{name}: colour table"

    pw, ph, body = read_pnm(vp.run(["giftopnm", gif], cwd=work).stdout)
    assert (pw, ph) == (w, h) and body == expected_rgb(rows), f"{name}: giftopnm differs"

    rgb = os.path.join(work, name + ".rgb")
    vp.run(["gif2rgb", "-1", "-o", rgb, gif], cwd=work)
    assert open(rgb, "rb").read() == expected_rgb(rows), f"{name}: gif2rgb differs"


def main():
    rnd = random.Random(1965)
    cases = [
        # Noise fills the 4096-code table many times over.
        ("noise", 400, 300, lambda x, y: rnd.randrange(256)),
        ("smooth", 257, 100, lambda x, y: (x // 3 + y // 5) % 256),
        ("w1", 1, 70, lambda x, y: (y * 37) % 256),
        ("w321", 321, 9, lambda x, y: ((x * y) // 7) % 256),
        ("w40000", 40000, 2, lambda x, y: (x // 50 + y) % 256 if x % 3 else rnd.randrange(256)),
        ("flat", 64, 64, lambda x, y: 200),
    ]
    with vp.workdir() as work:
        for name, w, h, fn in cases:
            rows = [[fn(x, y) for x in range(w)] for y in range(h)]
            check(name, w, h, rows, work)


if __name__ == "__main__":
    vp.run_main(main)
