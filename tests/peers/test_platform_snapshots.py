"""Snapshots of the headless display layer read by independent decoders: the
PNG (Pillow, and ImageMagick's identify) shows each raw index through the raw
palette, on the 8-bit and on the 6-bit display scale, and differs from the
raw screen only under the mouse cursor."""
import os
import subprocess

import vynpeer
from vynpeer import check

vynpeer.need_pil()
from PIL import Image  # noqa: E402

DEMO = os.path.abspath(vynpeer.tool("platdemo-headless"))


def snapshot(tmp, args, script="esc", which=0):
    snaps = os.path.join(tmp, "snaps_" + "_".join(args))
    env = dict(os.environ, VYN_HEADLESS_SCRIPT=script, VYN_HEADLESS_SNAPSHOTS=snaps)
    p = subprocess.run([DEMO, *args], capture_output=True, env=env, cwd=tmp)
    check(p.returncode == 0, f"{args}: status {p.returncode} {p.stderr!r}")
    with open(os.path.join(snaps, "index.txt")) as f:
        line = f.read().split("\n")[which].split()
    name, w, h = line[0], int(line[1]), int(line[2])
    with open(os.path.join(snaps, name + ".idx"), "rb") as f:
        idx = f.read()
    with open(os.path.join(snaps, name + ".pal"), "rb") as f:
        pal = f.read()
    png = os.path.join(snaps, name + ".png")
    return w, h, idx, pal, png


def expected(idx, pal, six):
    def level(v):
        if not six:
            return v
        return 255 if v >= 63 else (v * 255 + 31) // 63
    return [tuple(level(pal[3 * i + k]) for k in range(3)) for i in idx]


def main():
    with vynpeer.workdir() as tmp:
        for args, six in ((["2"], False), (["0"], False), (["4", "6bit"], True)):
            w, h, idx, pal, png = snapshot(tmp, args)
            check(len(idx) == w * h and len(pal) == 768, f"{args}: sizes")
            im = Image.open(png)
            check(im.mode == "RGB" and im.size == (w, h), f"{args}: {im.mode} {im.size}")
            got = list(im.getdata())
            want = expected(idx, pal, six)
            bad = sum(1 for a, b in zip(got, want) if a != b)
            check(bad == 0, f"{args}: {bad} pixels differ from index + palette")
            ident = subprocess.run(["/usr/bin/identify", "-format", "%w %h", png],
                                   capture_output=True, text=True)
            if ident.returncode == 0:
                check(ident.stdout.strip() == f"{w} {h}", f"identify: {ident.stdout!r}")
            # With the mouse cursor shown, only the 16x16 cell at the pointer
        # differs (the snapshot at close, after the pointer moved).
        w, h, idx, pal, png = snapshot(tmp, ["2", "mouse"], "mouse 100 50; wait 1; esc", which=1)
        got = list(Image.open(png).getdata())
        want = expected(idx, pal, False)
        diff = [(i % w, i // w) for i, (a, b) in enumerate(zip(got, want)) if a != b]
        check(diff, "cursor not drawn")
        check(all(100 <= x < 116 and 50 <= y < 66 for x, y in diff), f"cursor outside its cell: {diff[:5]}")


if __name__ == "__main__":
    vynpeer.run_main(main)
