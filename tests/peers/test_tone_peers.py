"""TONECUT's PCX files and TONEPACK's GIF files read in Pillow, netpbm
(pcxtoppm, giftopnm) and ImageMagick to the pixels our own reading of the
PCX gives; with the same switches the GIF holds the same index stream and
colour table as the PCX (as Pillow decodes both), and the -p palette file,
each entry reversed and taken modulo 256, is the PCX palette."""
import os

import vynpeer as vp
from pnmio import read_pnm

vp.need_pil()
vp.need("pcxtoppm", "giftopnm", vp.CONVERT)
from PIL import Image  # noqa: E402

SWITCHES = [
    [],
    ["-m"],
    ["-d", "-m"],
    ["-m", "40", "-d"],
    ["-o", "-r", "8", "-f", "1"],
    ["-f", "0"],
    ["-f", "2", "-d"],
    ["-o", "-m"],
    ["-d", "-r", "12"],
]


def read_pcx(path):
    """(w, h, indices, palette) decoded here, independently of the toolkit."""
    data = open(path, "rb").read()
    assert data[0] == 10 and data[1] == 5 and data[-769] == 12, path
    w = (data[8] | data[9] << 8) - (data[4] | data[5] << 8) + 1
    h = (data[10] | data[11] << 8) - (data[6] | data[7] << 8) + 1
    bpl = data[66] | data[67] << 8
    pos, end, idx = 128, len(data) - 769, []
    for _ in range(h):
        line = []
        while len(line) < bpl:
            v = data[pos]
            pos += 1
            n = 1
            if v >= 0xC0:
                n, v = v & 63, data[pos]
                pos += 1
            line += [v] * n
        idx += line[:w]
    assert pos == end, f"{path}: {end - pos} bytes left before the palette"
    pal = [tuple(data[end + 1 + 3 * i:end + 4 + 3 * i]) for i in range(256)]
    return w, h, idx, pal


def rgb_of(idx, pal):
    return bytes(c for i in idx for c in pal[i])


def pillow_view(im, pal):
    """(indices, palette) as Pillow holds them.  Pillow opens a file whose
    palette is the gray ramp as a gray picture; its values are then the indices."""
    if im.mode == "L":
        assert pal == [(i, i, i) for i in range(256)], "gray picture without the gray palette"
        return list(im.getdata()), [c for e in pal for c in e]
    assert im.mode == "P", im.mode
    return list(im.getdata()), im.getpalette()[:768]


def pnm_of(cmd, work):
    return read_pnm(vp.run(cmd, cwd=work).stdout)


def check(work, picture, switches):
    name = f"{picture} {' '.join(switches) or '(popularity)'}"
    for f in ("out.pcx", "out.gif"):
        if os.path.exists(os.path.join(work, f)):
            os.remove(os.path.join(work, f))
    vp.run([vp.prog("tonecut")] + switches + [picture, "out.pcx"], cwd=work)
    vp.run([vp.prog("tonepack")] + switches + [picture, "out.gif"], cwd=work)
    pcx, gif = os.path.join(work, "out.pcx"), os.path.join(work, "out.gif")
    w, h, idx, pal = read_pcx(pcx)
    rgb = rgb_of(idx, pal)

    im = Image.open(pcx)
    assert im.size == (w, h), name
    pcx_idx, pcx_pal = pillow_view(im, pal)
    assert pcx_idx == idx, f"{name}: Pillow reads other PCX indices"
    assert pcx_pal == [c for e in pal for c in e], f"{name}: Pillow reads another PCX palette"
    assert im.convert("RGB").tobytes() == rgb, f"{name}: Pillow reads other PCX pixels"
    assert pnm_of(["pcxtoppm", pcx], work) == (w, h, rgb), f"{name}: pcxtoppm differs"
    assert pnm_of([vp.CONVERT, pcx, "ppm:-"], work) == (w, h, rgb), f"{name}: convert PCX differs"

    im = Image.open(gif)
    assert im.format == "GIF" and im.size == (w, h), name
    gif_idx, gif_pal = pillow_view(im, pal)
    assert gif_idx == pcx_idx, f"{name}: GIF index stream differs from the PCX"
    assert gif_pal == pcx_pal, f"{name}: GIF colour table differs from the PCX"
    assert im.convert("RGB").tobytes() == rgb, f"{name}: Pillow reads other GIF pixels"
    assert pnm_of(["giftopnm", gif], work) == (w, h, rgb), f"{name}: giftopnm differs"
    assert pnm_of([vp.CONVERT, gif, "ppm:-"], work) == (w, h, rgb), f"{name}: convert GIF differs"
    return idx, pal


def check_palette_file(work):
    vp.run([vp.prog("tonecut"), "-m", "-p", "pal.txt", "card", "p.pcx"], cwd=work)
    _, _, _, pal = read_pcx(os.path.join(work, "p.pcx"))
    lines = open(os.path.join(work, "pal.txt")).read().splitlines()
    assert len(lines) == 256
    for i, line in enumerate(lines):
        c0, c1, c2 = (int(v) for v in line.split())
        assert pal[i] == (c2 % 256, c1 % 256, c0 % 256), f"palette file entry {i}"
    # Read back by both programs: the same palette, no building.
    for prog, out in (("tonecut", "q.pcx"), ("tonepack", "q.gif")):
        p = vp.run([vp.prog(prog), "-p", "pal.txt", "card", out], cwd=work)
        assert b"Building Tree" not in p.stdout
    assert read_pcx(os.path.join(work, "q.pcx"))[3] == pal
    assert Image.open(os.path.join(work, "q.gif")).getpalette()[:768] == [c for e in pal for c in e]


def check_fixed_884(work):
    """-f 1 without dithering: the index is the top 3, 3 and 2 bits of bytes 0, 1, 2."""
    _, _, rows = vp.read_img(os.path.join(work, "card.img"))
    idx, _ = check(work, "card", ["-f", "1"])
    want = [32 * (b0 >> 5) + 4 * (b1 >> 5) + (b2 >> 6) for row in rows for (b0, b1, b2) in row]
    assert idx == want, "-f 1 indices"


def main():
    with vp.workdir() as work:
        vp.run([vp.tool("mkpicture"), "card", "160", "120", "card.ppm"], cwd=work)
        vp.run([vp.tool("ppm2img"), "card.ppm", "card.img"], cwd=work)
        vp.run([vp.tool("mkpicture"), "noise", "61", "37", "noise.ppm"], cwd=work)
        vp.run([vp.tool("ppm2img"), "noise.ppm", "noise.img"], cwd=work)
        for picture in ("card", "noise"):
            for switches in SWITCHES:
                check(work, picture, switches)
        check_palette_file(work)
        check_fixed_884(work)


if __name__ == "__main__":
    vp.run_main(main)
