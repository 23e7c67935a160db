"""PCX files both ways.  What we write (img2pcx, through the toolkit's PCX
writer, odd widths included) reads in Pillow and pcxtoppm to the pixels we
meant; 256-colour PCX files written by Pillow, ImageMagick and ppmtopcx -8bit
go through REPACKER, and the GIF it writes decodes (in Pillow) to the pixels
each tool itself decodes from its own file."""
import os
import random

import vynpeer as vp
from pnmio import read_pnm

vp.need_pil()
vp.need("pcxtoppm", "ppmtopcx", vp.CONVERT)
from PIL import Image  # noqa: E402


def write_ppm(path, w, h, rgb):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h) + bytes(rgb))


def picture(w, h, colours, seed):
    """RGB bytes of a w x h picture using at most `colours` distinct colours,
    in blocks and streaks so that runs and single pixels both occur."""
    rnd = random.Random(seed)
    table = [(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256)) for _ in range(colours)]
    out = bytearray()
    for y in range(h):
        for x in range(w):
            k = (x // 5 + y // 3) % colours if (x + y) % 7 else rnd.randrange(colours)
            out += bytes(table[k])
    return bytes(out)


def ours_to_peers(work):
    """Our writer: IMG -> img2pcx -> Pillow and pcxtoppm."""
    for seed, (name, w, h, colours) in enumerate((("odd", 321, 17, 256), ("w1", 1, 40, 30),
                                                  ("w5", 5, 3, 200), ("high", 70, 20, 256))):
        rgb = picture(w, h, colours, seed)
        if name == "high":  # every index in turn: those of 0xC0 and up as runs of one
            rgb = bytes(c for i in range(w * h) for c in (i % 256, (i * 3) % 256, 7))
        rows = [[(rgb[3 * (y * w + x) + 2], rgb[3 * (y * w + x) + 1], rgb[3 * (y * w + x)])
                 for x in range(w)] for y in range(h)]
        img = os.path.join(work, name + ".img")
        pcx = os.path.join(work, name + ".pcx")
        vp.write_img(img, w, h, rows)
        vp.run([vp.tool("img2pcx"), img, pcx], cwd=work)
        data = open(pcx, "rb").read()
        assert int.from_bytes(data[66:68], "little") == w, f"{name}: bytes per line"
        im = Image.open(pcx)
        assert im.size == (w, h) and im.mode == "P", (name, im.size, im.mode)
        assert im.convert("RGB").tobytes() == rgb, f"{name}: Pillow reads other pixels"
        pw, ph, body = read_pnm(vp.run(["pcxtoppm", pcx], cwd=work).stdout)
        assert (pw, ph) == (w, h) and body == rgb, f"{name}: pcxtoppm reads other pixels"


def peers_to_ours(work):
    """Peer writers -> REPACKER -> GIF, compared with each peer's own decode."""
    w, h = 33, 21  # odd width: Pillow pads its lines to an even length
    src = os.path.join(work, "src.ppm")
    write_ppm(src, w, h, picture(w, h, 200, 7))
    # The test card has thousands of colours: each tool quantises it its own way.
    full = os.path.join(work, "full.ppm")
    vp.run([vp.tool("mkpicture"), "card", "97", "64", full], cwd=work)

    # Pillow: its own palette quantisation, its own decode.
    for stem, path in (("pil_a", src), ("pil_b", full)):
        Image.open(path).convert("P").save(os.path.join(work, stem + ".pcx"))
    # ImageMagick, read back by ImageMagick.
    for stem, path in (("im_a", src), ("im_b", full)):
        vp.run([vp.CONVERT, path, "-colors", "256", "PCX:" + os.path.join(work, stem + ".pcx")],
               cwd=work)
    # netpbm: 200 colours fit an 8-bit file.
    with open(os.path.join(work, "nb_a.pcx"), "wb") as f:
        f.write(vp.run(["ppmtopcx", "-8bit", src], cwd=work).stdout)

    for stem in ("pil_a", "pil_b", "im_a", "im_b", "nb_a"):
        pcx = os.path.join(work, stem + ".pcx")
        data = open(pcx, "rb").read()
        assert data[1] == 5 and data[65] == 1 and data[-769] == 12, f"{stem}: not a 256-colour PCX"
        if stem.startswith("pil"):
            im = Image.open(pcx)
            want = (im.size, im.convert("RGB").tobytes())
        elif stem.startswith("im"):
            ppm = vp.run([vp.CONVERT, pcx, "PPM:-"], cwd=work).stdout
            pw, ph, body = read_pnm(ppm)
            want = ((pw, ph), body)
        else:
            pw, ph, body = read_pnm(vp.run(["pcxtoppm", pcx], cwd=work).stdout)
            want = ((pw, ph), body)
        vp.run([vp.prog("repacker"), stem], cwd=work)
        gif = Image.open(os.path.join(work, stem + ".gif"))
        got = (gif.size, gif.convert("RGB").tobytes())
        assert got == want, f"{stem}: REPACKER's GIF differs from the peer's decode"


def main():
    with vp.workdir() as work:
        ours_to_peers(work)
        peers_to_ours(work)


if __name__ == "__main__":
    vp.run_main(main)
