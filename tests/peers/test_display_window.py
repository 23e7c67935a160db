"""MESAVIEW and SUNSHADE in a real window on a private X server (Xvfb):
MESAVIEW opens its 1024x768 screen, draws, and a key ends it with status 0;
the window shows a picture that is not blank and is the headless variant's
snapshot pixel for pixel.  SUNSHADE's window closed by the window manager
still completes its output file, identical to the headless one."""
import os
import subprocess

import vynpeer
import vynwindow
from vynpeer import check

vynpeer.need_pil()
vynwindow.need_x()
from PIL import Image  # noqa: E402


def headless(prog, args, tmp, snaps):
    env = dict(os.environ, VYN_HEADLESS_SCRIPT="", VYN_HEADLESS_SNAPSHOTS=snaps)
    p = subprocess.run([os.path.abspath(vynpeer.prog(prog + "-headless"))] + args,
                       capture_output=True, env=env, cwd=tmp)
    check(p.returncode == 0, f"headless {prog} failed: {p}")


def main():
    with vynpeer.workdir() as tmp:
        vynpeer.run([vynpeer.tool("mkpicture"), "height", "96", "72", "h.ppm"], tmp)
        vynpeer.run([vynpeer.tool("ppm2img"), "h.ppm", "h.img"], tmp)

        shot = os.path.join(tmp, "mesaview.png")
        r = vynwindow.run([os.path.abspath(vynpeer.prog("mesaview")), "-sl", "-g", "6", "6", "h"],
                          tmp, [("settle", 20, shot), ("keys", "space")])
        check(r.status == 0, f"mesaview status {r.status}: {r.stdout!r} {r.stderr!r}")
        check(r.window == (1024, 768), f"window {r.window}")
        seen = Image.open(shot).convert("RGB")
        check(len(seen.getcolors(1 << 16) or []) > 10, "the window is blank")
        snaps = os.path.join(tmp, "snaps")
        headless("mesaview", ["-sl", "-g", "6", "6", "h"], tmp, snaps)
        want = Image.open(os.path.join(snaps, "001-key.png")).convert("RGB")
        check(seen.size == want.size, f"screenshot size {seen.size}")
        diff = sum(1 for a, b in zip(seen.getdata(), want.getdata()) if a != b)
        check(diff == 0, f"window differs from the headless snapshot in {diff} pixels")

        r = vynwindow.run([os.path.abspath(vynpeer.prog("sunshade")), "-lt", "45", "h", "win"],
                          tmp, [("sleep", 1), ("close",)])
        check(r.status == 0, f"sunshade status {r.status}: {r.stdout!r} {r.stderr!r}")
        check(r.window == (640, 480) or r.window[0] >= 640, f"window {r.window}")
        headless("sunshade", ["-lt", "45", "h", "nowin"], tmp, os.path.join(tmp, "snaps2"))
        a = open(os.path.join(tmp, "win.img"), "rb").read()
        b = open(os.path.join(tmp, "nowin.img"), "rb").read()
        check(len(a) > 10 and a == b, "the window run wrote a different file")


if __name__ == "__main__":
    vynpeer.run_main(main)
