"""The geometry routines and BOXFIT against independent tools, wherever a tool
computes the same thing: flips and quarter turns against pamflip, vips and
ImageMagick; crops against pamcut, vips extract_area and ImageMagick; shifts
against vips wrap/embed and ImageMagick's roll; doubling against pamenlarge,
vips zoom and ImageMagick's sample; halving against vips shrink on pictures
whose averages are exact (our averages round down, vips rounds to nearest);
BOXFIT's nearest-pixel resampling by whole factors against pamscale -nomix,
pamenlarge, vips zoom/subsample and ImageMagick's sample.

Shrinking by a factor that is not a power of two is left out on purpose: our
scale is a float32 quotient, so a third takes columns 0, 2, 5, ... where the
peers take 0, 3, 6, ...  Rotation by a quarter turn lands the picture in the
middle of a black square; the peers' picture must equal that middle."""
import os
import random
import subprocess

import vynpeer as vp


def random_rows(rnd, w, h, lo=1):
    # No black pixel, so the placement of a rotated picture shows in its square.
    return [[tuple(rnd.randrange(lo, 256) for _ in range(3)) for _ in range(w)] for _ in range(h)]


def setup(tmp, rows):
    w, h = len(rows[0]), len(rows)
    vp.write_img(os.path.join(tmp, "in.img"), w, h, rows)
    vp.run([vp.tool("img2ppm"), "in.img", "in.ppm"], tmp)


def ours_geom(tmp, *args):
    vp.run([vp.tool("geomtool")] + list(args) + ["in.img", "o.img"], tmp)
    _, _, rows = vp.read_img(os.path.join(tmp, "o.img"))
    return vp.img_to_rgb_rows(rows)


def ours_boxfit(tmp, *args):
    vp.run([vp.prog("boxfit")] + list(args) + ["in.img", "o.img"], tmp)
    _, _, rows = vp.read_img(os.path.join(tmp, "o.img"))
    return vp.img_to_rgb_rows(rows)


def peer(tmp, cmd):
    """Runs a shell command that writes p.ppm (or p.v for vips) and reads the picture."""
    subprocess.run(cmd, cwd=tmp, shell=True, check=True, capture_output=True)
    out = "p.ppm"
    if os.path.exists(os.path.join(tmp, "p.v")):
        vp.run(["vips", "copy", "p.v", "p.ppm"], tmp)
        os.remove(os.path.join(tmp, "p.v"))
    rows = vp.ppm_rows(os.path.join(tmp, out))[2]
    os.remove(os.path.join(tmp, out))
    return rows


def agree(what, ours, peers):
    for label, theirs in peers.items():
        if ours != theirs:
            raise AssertionError(f"{what}: differs from {label}")


def middle(rows):
    """The bounding box of the non-black pixels, and a check that all else is black."""
    ys = [y for y, r in enumerate(rows) if any(p != (0, 0, 0) for p in r)]
    xs = [x for x in range(len(rows[0])) if any(r[x] != (0, 0, 0) for r in rows)]
    box = [r[xs[0]:xs[-1] + 1] for r in rows[ys[0]:ys[-1] + 1]]
    inside = sum(len(r) for r in box)
    blacks = sum(p == (0, 0, 0) for r in rows for p in r)
    assert blacks == len(rows) * len(rows[0]) - inside, "black pixels inside or colour outside"
    return box


def check_flips_and_turns(tmp, rnd):
    for w, h in ((17, 11), (8, 13)):
        setup(tmp, random_rows(rnd, w, h))
        agree(f"flip-h {w}x{h}", ours_geom(tmp, "flip-h"), {
            "pamflip": peer(tmp, "pamflip -lr in.ppm > p.ppm"),
            "vips": peer(tmp, "vips flip in.ppm p.v horizontal"),
            "convert": peer(tmp, f"{vp.CONVERT} in.ppm -flop p.ppm")})
        agree(f"flip-v {w}x{h}", ours_geom(tmp, "flip-v"), {
            "pamflip": peer(tmp, "pamflip -tb in.ppm > p.ppm"),
            "vips": peer(tmp, "vips flip in.ppm p.v vertical"),
            "convert": peer(tmp, f"{vp.CONVERT} in.ppm -flip p.ppm")})
        # Positive angles turn counter-clockwise; vips and ImageMagick count clockwise.
        for angle, flip, vrot, im in (("90", "-ccw", "d270", "-90"), ("180", "-r180", "d180", "180"),
                                      ("270", "-cw", "d90", "90"), ("-90", "-cw", "d90", "90")):
            for interp in ("0", "1"):
                out = middle(ours_geom(tmp, "rotate", angle, interp, "0", "0", "0"))
                agree(f"rotate {angle} interp {interp} {w}x{h}", out, {
                    "pamflip": peer(tmp, f"pamflip {flip} in.ppm > p.ppm"),
                    "vips": peer(tmp, f"vips rot in.ppm p.v {vrot}"),
                    "convert": peer(tmp, f"{vp.CONVERT} in.ppm -rotate {im} p.ppm")})


def check_crops_and_shifts(tmp, rnd):
    w, h = 19, 14
    setup(tmp, random_rows(rnd, w, h, lo=0))
    for bx, by, ex, ey in ((0, 0, w, h), (3, 2, 11, 13), (18, 0, 19, 14), (5, 7, 6, 8)):
        cw, ch = ex - bx, ey - by
        agree(f"crop {bx},{by}-{ex},{ey}", ours_geom(tmp, "crop", str(bx), str(by), str(ex), str(ey)), {
            "pamcut": peer(tmp, f"pamcut -left {bx} -top {by} -width {cw} -height {ch} in.ppm > p.ppm"),
            "vips": peer(tmp, f"vips extract_area in.ppm p.v {bx} {by} {cw} {ch}"),
            "convert": peer(tmp, f"{vp.CONVERT} in.ppm -crop {cw}x{ch}+{bx}+{by} +repage p.ppm")})
    # Boxes reaching out of the picture are padded with black (pamcut pads
    # only right and below: its negative offsets count from the other edge).
    for bx, by, ex, ey in ((-3, -2, 7, 5), (12, 9, 25, 20), (-1, 4, 21, 6)):
        cw, ch = ex - bx, ey - by
        peers = {"vips": peer(tmp, f"vips embed in.ppm p.v -- {-bx} {-by} {cw} {ch}")}
        if bx >= 0 and by >= 0:
            peers["pamcut"] = peer(tmp, f"pamcut -pad -left {bx} -top {by} -width {cw} -height {ch} "
                                        "in.ppm > p.ppm")
        agree(f"padded crop {bx},{by}-{ex},{ey}",
              ours_geom(tmp, "crop", str(bx), str(by), str(ex), str(ey)), peers)
    for dx, dy in ((3, 0), (0, -4), (-7, 5), (2 * w + 1, -3 * h - 2)):
        agree(f"wrap {dx},{dy}", ours_geom(tmp, "translate", str(dx), str(dy), "1"), {
            "vips": peer(tmp, f"vips wrap in.ppm p.v --x {dx % w} --y {dy % h}"),
            "convert": peer(tmp, f"{vp.CONVERT} in.ppm -roll {dx:+d}{dy:+d} p.ppm")})
    for dx, dy in ((3, 0), (0, -4), (-7, 5), (w - 1, 1)):
        agree(f"shift {dx},{dy}", ours_geom(tmp, "translate", str(dx), str(dy), "0"), {
            "vips": peer(tmp, f"vips embed in.ppm p.v -- {dx} {dy} {w} {h}"),
            "convert": peer(tmp, f"{vp.CONVERT} in.ppm -background black -extent "
                                 f"{w}x{h}{-dx:+d}{-dy:+d} p.ppm")})


def exact_halves(rnd, w, h):
    """A picture whose pair and 2x2 averages are exact, so that rounding down
    and rounding to nearest agree: in every 2x2 block each byte has one
    parity and the four bytes sum to a multiple of 4."""
    rows = [[None] * w for _ in range(h)]
    for y in range(0, h, 2):
        for x in range(0, w, 2):
            px = [[0, 0, 0] for _ in range(4)]
            for c in range(3):
                e = rnd.randrange(2)
                a, b, d = (2 * rnd.randrange(128) + e for _ in range(3))
                px[0][c], px[1][c], px[3][c] = a, b, d
                px[2][c] = 4 * rnd.randrange(64) + (-(a + b + d)) % 4
            rows[y][x], rows[y][x + 1] = tuple(px[0]), tuple(px[1])
            rows[y + 1][x], rows[y + 1][x + 1] = tuple(px[2]), tuple(px[3])
    return rows


def check_halving_and_doubling(tmp, rnd):
    setup(tmp, exact_halves(rnd, 16, 12))
    for lrows, lcols, hs, vs in (("1", "1", 2, 2), ("1", "0", 1, 2), ("0", "1", 2, 1)):
        agree(f"halve {lrows} {lcols}", ours_geom(tmp, "halve", lrows, lcols), {
            "vips": peer(tmp, f"vips shrink in.ppm p.v {hs} {vs}")})
    setup(tmp, random_rows(rnd, 13, 7, lo=0))
    for lrows, lcols, hs, vs in (("1", "1", 2, 2), ("1", "0", 1, 2), ("0", "1", 2, 1)):
        agree(f"double {lrows} {lcols}", ours_geom(tmp, "double", lrows, lcols), {
            "vips": peer(tmp, f"vips zoom in.ppm p.v {hs} {vs}"),
            "convert": peer(tmp, f"{vp.CONVERT} in.ppm -sample {13 * hs}x{7 * vs}! p.ppm")})
    agree("double 1 1", ours_geom(tmp, "double", "1", "1"), {
        "pamenlarge": peer(tmp, "pamenlarge 2 in.ppm > p.ppm")})


def check_boxfit_nearest(tmp, rnd):
    w, h = 24, 16
    setup(tmp, random_rows(rnd, w, h, lo=0))
    for k in (2, 3, 5):
        agree(f"boxfit enlarge {k}", ours_boxfit(tmp, "-de", str(w * k), str(h * k)), {
            "pamscale": peer(tmp, f"pamscale -nomix {k} in.ppm > p.ppm"),
            "pamenlarge": peer(tmp, f"pamenlarge {k} in.ppm > p.ppm"),
            "vips": peer(tmp, f"vips zoom in.ppm p.v {k} {k}"),
            "convert": peer(tmp, f"{vp.CONVERT} in.ppm -sample {w * k}x{h * k}! p.ppm")})
    for k in (2, 4):
        agree(f"boxfit shrink {k}", ours_boxfit(tmp, "-de", str(w // k), str(h // k)), {
            "pamscale": peer(tmp, f"pamscale -nomix -reduce {k} in.ppm > p.ppm"),
            "vips": peer(tmp, f"vips subsample in.ppm p.v {k} {k}")})
    # A box of the picture into a box of the same size elsewhere: a plain copy.
    out = ours_boxfit(tmp, "-sb", "4", "2", "-se", "20", "14", "-db", "0", "0", "-de", "16", "12")
    agree("boxfit box copy", out, {"pamcut": peer(tmp, "pamcut -left 4 -top 2 -width 16 -height 12 "
                                                       "in.ppm > p.ppm")})


def main():
    vp.need(vp.CONVERT, "vips", "pamflip", "pamcut", "pamscale", "pamenlarge")
    vp.need_pil()
    rnd = random.Random(12)
    with vp.workdir() as tmp:
        check_flips_and_turns(tmp, rnd)
        check_crops_and_shifts(tmp, rnd)
        check_halving_and_doubling(tmp, rnd)
        check_boxfit_nearest(tmp, rnd)
    print("ok")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
