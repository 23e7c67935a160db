"""KERNAPP against ImageMagick's correlation, and SOFTLENS against a plain
Python transcription of the blur's float32 arithmetic.

ImageMagick's '-morphology Correlate' applies a kernel as written, like
KERNAPP.  With integer kernels whose sums stay within 0..255 both give the
exact sum, so the inner pixels must agree byte for byte; a mirrored kernel
would not.  (The borders differ by design: KERNAPP copies them.)

The rank filter ranks whole pixels by byte sum; on a gray picture that is
ImageMagick's per-channel minimum, maximum and median of the 3x3 window."""
import math
import os
import random

import vynpeer as vp
from vynpeer import f32


def expect_inner_pixels_agree(tmp, w, h, ours_cmd, im_args, what):
    """Runs ours_cmd (writing out.img from in.img) and ImageMagick's im_args on
    in.ppm; the inner pixels of both results must be the same."""
    vp.run(ours_cmd, tmp)
    _, _, ours = vp.read_img(os.path.join(tmp, "out.img"))
    vp.run([vp.CONVERT, "in.ppm"] + im_args + ["im.ppm"], tmp)
    vp.run([vp.tool("ppm2img"), "im.ppm", "im.img"], tmp)
    _, _, theirs = vp.read_img(os.path.join(tmp, "im.img"))
    for y in range(1, h - 1):
        for x in range(1, w - 1):
            vp.check(ours[y][x] == theirs[y][x],
                     f"{what} at ({x},{y}): ours {ours[y][x]} ImageMagick {theirs[y][x]}")


def check_kernapp(tmp):
    rnd = random.Random(6)
    w, h = 17, 11
    rows = [[(rnd.randrange(128), rnd.randrange(128), rnd.randrange(128)) for _ in range(w)]
            for _ in range(h)]
    vp.write_img(os.path.join(tmp, "in.img"), w, h, rows)
    vp.run([vp.tool("img2ppm"), "in.img", "in.ppm"], tmp)
    kernels = [
        [0, 0, 1, 0, 0, 0, 0, 0, 0],
        [0, 0, 0, 1, 0, 0, 0, 0, 0],
        [0, 0, 0, 0, 0, 0, 0, 1, 0],
        [1, 0, 0, 0, 0, 0, 0, 0, 1],
        [0, 1, 0, 0, 0, 0, 1, 0, 0],
    ]
    for k in kernels:
        with open(os.path.join(tmp, "k.flt"), "w") as f:
            f.write("%d %d %d\n%d %d %d\n%d %d %d\n1\n" % tuple(k))
        kernel_arg = "3x3: " + " ".join(",".join(str(v) for v in k[r * 3:r * 3 + 3]) for r in range(3))
        expect_inner_pixels_agree(tmp, w, h, [vp.prog("kernapp"), "k.flt", "in", "out"],
                                  ["-morphology", "Correlate", kernel_arg], f"kernel {k}")


def check_rank(tmp):
    rnd = random.Random(3)
    w, h = 15, 12
    rows = [[(v, v, v) for v in (rnd.randrange(256) for _ in range(w))] for _ in range(h)]
    vp.write_img(os.path.join(tmp, "in.img"), w, h, rows)
    vp.run([vp.tool("img2ppm"), "in.img", "in.ppm"], tmp)
    for ours_name, im_name in (("min", "Minimum"), ("max", "Maximum"), ("median", "Median")):
        expect_inner_pixels_agree(tmp, w, h, [vp.tool("rankfilt"), ours_name, "in", "out"],
                                  ["-statistic", im_name, "3x3"], ours_name)


def gauss_reference(rows, w, h, s):
    v = 1.0 if s == 0 else f32(1.0 / (s * s * 2.0))
    wt = [0.0] * (2 * s + 1)
    wt[s] = 1.0
    for k in range(1, s + 1):
        wt[s - k] = wt[s + k] = f32(math.exp(-(k * k) * v))
    total = f32(sum(wt))
    fac = 1.0 if s == 0 else f32(1.0 / total)

    def taps(vals):
        acc = 0.0
        for p, wi in zip(vals, wt):
            acc = f32(acc + p * wi)
        return int(f32(acc * fac)) & 255

    mid = [list(r) for r in rows]
    for y in range(s, h - s):
        for x in range(w):
            mid[y][x] = tuple(taps([rows[y + k][x][b] for k in range(-s, s + 1)]) for b in range(3))
    out = [list(r) for r in mid]
    for y in range(h):
        for x in range(s, w - s):
            out[y][x] = tuple(taps([mid[y][x + k][b] for k in range(-s, s + 1)]) for b in range(3))
    return out


def check_softlens(tmp):
    rnd = random.Random(9)
    for w, h, s in ((40, 9, 1), (23, 30, 3), (50, 25, 10)):
        rows = [[(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256)) for _ in range(w)]
                for _ in range(h)]
        vp.write_img(os.path.join(tmp, "in.img"), w, h, rows)
        vp.run([vp.prog("softlens"), str(s), "in", "out"], tmp)
        _, _, ours = vp.read_img(os.path.join(tmp, "out.img"))
        want = gauss_reference(rows, w, h, s)
        if ours != want:
            bad = next((x, y) for y in range(h) for x in range(w) if ours[y][x] != want[y][x])
            raise AssertionError(f"sigma {s} {w}x{h}: first difference at {bad}")


def main():
    vp.need(vp.CONVERT)
    with vp.workdir() as tmp:
        check_kernapp(tmp)
        check_rank(tmp)
        check_softlens(tmp)


if __name__ == "__main__":
    vp.run_main(main)
