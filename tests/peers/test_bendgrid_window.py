"""BENDGRID in a real window on a private X server (Xvfb): the real pointer
presses near a mesh point, drags it, lets go, the right button warps, and a
key ends the program with status 0.  The window after the warp is the
headless variant's snapshot of the same session, pixel for pixel (the
window shows the 320x200 screen scaled by a whole factor).  The editor
polling the mouse and the keyboard with nothing happening uses next to no
processor time."""
import os
import subprocess
import sys

import vynpeer
import vynwindow

vynpeer.need_pil()
vynwindow.need_x()
from PIL import Image  # noqa: E402


def check(cond, msg):
    if not cond:
        raise AssertionError(msg)


# The session in screen pixels: press near (91, 49), drag to (130, 80).
PRESS, DROP = (100, 50), (130, 80)


def main():
    with vynpeer.workdir() as tmp:
        vynpeer.run([vynpeer.tool("mkpicture"), "card", "320", "200", "c.ppm"], tmp)
        vynpeer.run([vynpeer.tool("ppm2img"), "c.ppm", "c.img"], tmp)
        vynpeer.run([vynpeer.prog("tonecut"), "-f", "0", "c.img", "c.pcx"], tmp)

        # Window pixel of a screen pixel: the middle of its scaled block.
        scale = 4  # 320x200 on the 1280x1024 server
        at = lambda p: (p[0] * scale + scale // 2, p[1] * scale + scale // 2)  # noqa: E731
        shot = os.path.join(tmp, "warped.png")
        actions = [("settle", 20, os.path.join(tmp, "start.png")), ("cpu", 2),
                   ("mouse", *at(PRESS)), ("sleep", 0.3), ("down", 1), ("sleep", 0.5),
                   ("mouse", *at(DROP)), ("sleep", 0.5), ("up", 1), ("sleep", 0.3),
                   ("down", 3), ("sleep", 0.5), ("up", 3), ("sleep", 0.5),
                   ("settle", 20, shot), ("keys", "space")]
        r = vynwindow.run([os.path.abspath(vynpeer.prog("bendgrid")), "c"], tmp, actions)
        check(r.status == 0, f"bendgrid status {r.status}: {r.stdout!r} {r.stderr!r} {r.log}")
        check(r.window == (320 * scale, 200 * scale), f"window {r.window}")
        check("Usage: bendgrid" in r.stdout, "no exit notice")
        check(r.cpu[0] < 0.10, f"the editor at rest uses {r.cpu[0]:.1%} of a core")

        snaps = os.path.join(tmp, "snaps")
        script = (f"mouse {PRESS[0]} {PRESS[1]}; press left; wait 3; mouse {DROP[0]} {DROP[1]};"
                  " wait 3; release left; wait 2; press right; wait 2; release right; wait 2;"
                  " snap warped; key 32")
        env = dict(os.environ, VYN_HEADLESS_SCRIPT=script, VYN_HEADLESS_SNAPSHOTS=snaps)
        p = subprocess.run([os.path.abspath(vynpeer.prog("bendgrid-headless")), "c"],
                           capture_output=True, env=env, cwd=tmp)
        check(p.returncode == 0, f"headless bendgrid failed: {p}")
        want = Image.open(os.path.join(snaps, "001-warped.png")).convert("RGB")
        seen = Image.open(shot).convert("RGB")
        check(seen.size == (320 * scale, 200 * scale), f"screenshot size {seen.size}")
        seen = seen.resize((320, 200), Image.NEAREST)
        diff = [(x, y) for y in range(200) for x in range(320)
                if seen.getpixel((x, y)) != want.getpixel((x, y))]
        check(not diff, f"window differs from the headless snapshot in {len(diff)} pixels,"
                        f" first {diff[:5]}")
    print("ok")


if __name__ == "__main__":
    try:
        main()
    except AssertionError as e:
        print(f"FAIL: {e}")
        sys.exit(1)
