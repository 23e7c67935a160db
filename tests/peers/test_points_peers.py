"""The point-operation programs against independent tools and plain Python.

On gray pictures DUOMERGE's whole-pixel MIN and MAX (by byte sum) are the
per-channel minimum and maximum, which netpbm's pamarith computes; CUTOFF's
clamps are pamfunc's -max and -min; FIVEBITS -c (and noise level 0) is
pamfunc's -andmask=0xf8.  POWCURVE goes through a Pillow point table built
from the curve's expression; FLATSPAN's picture and histogram files, and
DUOMERGE -s, are checked against a plain transcription of their arithmetic."""
import math
import os
import random
import struct
import sys

import vynpeer as vp
from pnmio import read_pnm


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def write_ppm(path, w, h, rgb_rows):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h))
        f.write(bytes(c for row in rgb_rows for p in row for c in p))


def peer_rows(tmp, args):
    """A netpbm command's picture as rows of (r, g, b)."""
    w, h, body = read_pnm(vp.run(args, tmp).stdout)
    return [[tuple(body[3 * (y * w + x):3 * (y * w + x) + 3]) for x in range(w)] for y in range(h)]


def ours_rgb(tmp, name):
    _, _, rows = vp.read_img(os.path.join(tmp, name))
    return vp.img_to_rgb_rows(rows)


def expect_same(label, ours, theirs):
    if ours != theirs:
        bad = next((x, y) for y in range(len(ours)) for x in range(len(ours[y]))
                   if ours[y][x] != theirs[y][x])
        x, y = bad
        raise AssertionError(f"{label}: first difference at {bad}: ours {ours[y][x]} "
                             f"peer {theirs[y][x]}")


def gray_pair(tmp, w, h, seed):
    rnd = random.Random(seed)
    pics = []
    for name in ("a", "b"):
        # Few levels, so that equal pixels (ties) are frequent.
        rows = [[(v, v, v) for v in (rnd.randrange(0, 256, 17) for _ in range(w))] for _ in range(h)]
        vp.write_img(os.path.join(tmp, name + ".img"), w, h, rows)
        write_ppm(os.path.join(tmp, name + ".ppm"), w, h, rows)
        pics.append(rows)
    return pics


def check_minmax(tmp):
    w, h = 31, 19
    gray_pair(tmp, w, h, 5)
    for sw, op in (("-min", "-minimum"), ("-max", "-maximum")):
        vp.run([vp.prog("duomerge"), sw, "a", "b", "c"], tmp)
        expect_same(f"duomerge {sw}", ours_rgb(tmp, "c.img"),
                    peer_rows(tmp, ["pamarith", op, "a.ppm", "b.ppm"]))


def check_rss(tmp):
    w, h = 40, 7
    rnd = random.Random(2)
    pics = []
    for name in ("a", "b"):
        rows = [[tuple(rnd.randrange(256) for _ in range(3)) for _ in range(w)] for _ in range(h)]
        vp.write_img(os.path.join(tmp, name + ".img"), w, h, rows)
        pics.append(rows)
    vp.run([vp.prog("duomerge"), "-s", "a", "b", "c"], tmp)
    _, _, ours = vp.read_img(os.path.join(tmp, "c.img"))
    want = [[tuple(min(255, int(math.sqrt(p[k] ** 2 + q[k] ** 2))) for k in range(3))
             for p, q in zip(ra, rb)] for ra, rb in zip(*pics)]
    expect_same("duomerge -s", ours, want)


def colour_picture(tmp, w, h, seed):
    rnd = random.Random(seed)
    rows = [[tuple(rnd.randrange(256) for _ in range(3)) for _ in range(w)] for _ in range(h)]
    vp.write_img(os.path.join(tmp, "in.img"), w, h, rows)
    write_ppm(os.path.join(tmp, "in.ppm"), w, h, vp.img_to_rgb_rows(rows))
    return rows


def check_fivebits_cut(tmp):
    colour_picture(tmp, 45, 12, 3)
    theirs = peer_rows(tmp, ["pamfunc", "-andmask=0xf8", "in.ppm"])
    for args in (["-c"], ["-n", "0"]):
        vp.run([vp.prog("fivebits")] + args + ["in", "out"], tmp)
        expect_same("fivebits " + " ".join(args), ours_rgb(tmp, "out.img"), theirs)


def check_cutoff_clamps(tmp):
    w, h = 33, 9
    rnd = random.Random(7)
    rows = [[(v, v, v) for v in (rnd.randrange(256) for _ in range(w))] for _ in range(h)]
    vp.write_img(os.path.join(tmp, "in.img"), w, h, rows)
    write_ppm(os.path.join(tmp, "in.ppm"), w, h, rows)
    cases = [
        # pamfunc's -max=n caps the samples at n, its -min=n raises them to n.
        (["-u", "180", "-uc"], "pamfunc -max=180 in.ppm"),
        (["-u", "255", "-uc", "-l", "40", "-lc"], "pamfunc -min=40 in.ppm"),
        (["-u", "200", "-uc", "-l", "60", "-lc"], "pamfunc -max=200 in.ppm | pamfunc -min=60"),
    ]
    for switches, peer in cases:
        vp.run([vp.prog("cutoff")] + switches + ["in", "out"], tmp)
        expect_same("cutoff " + " ".join(switches), ours_rgb(tmp, "out.img"),
                    peer_rows(tmp, ["bash", "-c", peer]))


def check_powcurve(tmp):
    from PIL import Image
    w, h = 64, 4
    rows = [[((x * 4 + y) % 256, (x * 4 + y + 1) % 256, (255 - x * 4 - y) % 256) for x in range(w)]
            for y in range(h)]
    vp.write_img(os.path.join(tmp, "in.img"), w, h, rows)
    write_ppm(os.path.join(tmp, "in.ppm"), w, h, vp.img_to_rgb_rows(rows))
    for g in ("2.2", "1.8", "0.5", "-1", "3"):
        gamma = f32(float(g))
        lut = [0] + [min(255, int(f32(10.0 * math.exp(math.log(b) / gamma)))) for b in range(1, 256)]
        vp.run([vp.prog("powcurve"), g, "in", "out"], tmp)
        im = Image.open(os.path.join(tmp, "in.ppm")).convert("RGB").point(lut * 3)
        px = list(im.getdata())
        theirs = [px[y * w:(y + 1) * w] for y in range(h)]
        expect_same(f"powcurve {g}", ours_rgb(tmp, "out.img"), theirs)


def equalise_reference(rows, w, h):
    hist = [0] * 256
    for row in rows:
        for p in row:
            hist[sum(p) // 3] += 1
    table = list(range(256))
    excluded = f32(f32(sum(hist[:16])) + hist[255])
    scale = f32(238.0 / (w * h - excluded))
    run = 0.0
    for k in range(16, 255):
        s = run + hist[k]
        v = f32(s * scale + 16)
        run = f32(s)
        v = 255.0 if v > 255 else 0.0 if v <= 0 else v
        table[k] = int(v + 0.5)
    out = [[(table[sum(p) // 3],) * 3 for p in row] for row in rows]
    new = [0] * 256
    for k in range(256):
        new[table[k]] += hist[k]
    return out, hist, table, new


def histogram_text(values):
    return " Gray   Count\n------ -------\n" + "".join("  %3d  %d\n" % (i, v) for i, v in enumerate(values))


def check_flatspan(tmp):
    w, h = 57, 23
    rnd = random.Random(11)
    # Skewed levels, some in the excluded ranges.
    rows = [[tuple(min(255, int(rnd.expovariate(1 / 60.0))) for _ in range(3)) for _ in range(w)]
            for _ in range(h)]
    vp.write_img(os.path.join(tmp, "in.img"), w, h, rows)
    vp.run([vp.prog("flatspan"), "-s", "in", "out"], tmp)
    want, old, table, new = equalise_reference(rows, w, h)
    _, _, ours = vp.read_img(os.path.join(tmp, "out.img"))
    expect_same("flatspan", ours, want)
    for name, values in (("hist_old.txt", old), ("hist_eq.txt", table), ("hist_new.txt", new)):
        with open(os.path.join(tmp, name), "rb") as f:
            text = f.read().decode()
        if text != histogram_text(values):
            raise AssertionError(f"{name} differs from the reference")


def main():
    vp.need("pamarith", "pamfunc")
    vp.need_pil()
    with vp.workdir() as tmp:
        check_minmax(tmp)
        check_rss(tmp)
        check_fivebits_cut(tmp)
        check_cutoff_clamps(tmp)
        check_powcurve(tmp)
        check_flatspan(tmp)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
