"""HUESPIN and BARSCOPE in a real window on a private X server (Xvfb).

HUESPIN shows a PCX picture that Pillow wrote; the window is the headless
variant's snapshot pixel for pixel, before and after arrow, keypad and letter
keys rotate the ramp, and Escape ends it with status 0.  Every step, the first
included, is a 2 ms click in what SDL's disk sound driver writes.  BARSCOPE
charts two histogram files; the window is the headless snapshot, and space
ends it with status 0.  Both wait for a key using next to no processor time."""
import array
import os
import subprocess
import sys

import vynpeer
import vynwindow

vynpeer.need_pil()
vynwindow.need_x()
from PIL import Image  # noqa: E402

# One window pixel per screen pixel: the 640x480 screen is not enlarged.
SCREEN = "1000x800"

# The share of one core a program waiting for a key may use: it should need
# far less, the margin is for a loaded machine.
WAITING_CPU = 0.10

# SDL's disk sound driver: 16-bit mono samples at 44100 Hz, in host order.
RATE = 44100


def check(cond, msg):
    if not cond:
        raise AssertionError(msg)


def headless(prog, args, tmp, snaps, script):
    env = dict(os.environ, VYN_HEADLESS_SCRIPT=script, VYN_HEADLESS_SNAPSHOTS=snaps,
               ASAN_OPTIONS="detect_leaks=0")
    p = subprocess.run([os.path.abspath(vynpeer.prog(prog + "-headless"))] + args,
                       capture_output=True, env=env, cwd=tmp)
    check(p.returncode == 0, f"headless {prog} failed: {p}")


def same(shot, snap, what):
    seen = Image.open(shot).convert("RGB")
    want = Image.open(snap).convert("RGB")
    check(seen.size == want.size, f"{what}: screenshot size {seen.size}, snapshot {want.size}")
    diff = sum(1 for a, b in zip(seen.getdata(), want.getdata()) if a != b)
    check(diff == 0, f"{what}: the window differs from the headless snapshot in {diff} pixels")


def bursts(path):
    """Lengths in samples of the runs of sound in a capture (the square wave
    of a tone is never 0)."""
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    runs, n = [], 0
    for v in samples:
        if v != 0:
            n += 1
        elif n:
            runs.append(n)
            n = 0
    return runs + [n] if n else runs


def huespin(tmp):
    pic = Image.new("P", (300, 200))
    pic.putdata([(x + 2 * y) % 256 for y in range(200) for x in range(300)])
    pic.putpalette([v for i in range(256) for v in (i, 255 - i, 128)])
    pic.save(os.path.join(tmp, "spin.pcx"))
    start, turned = os.path.join(tmp, "spin0.png"), os.path.join(tmp, "spin1.png")
    sound = os.path.join(tmp, "speaker.raw")
    steps = "Right Right K 6 KP_Right"  # the keypad's arrow, Num Lock being off
    r = vynwindow.run([os.path.abspath(vynpeer.prog("huespin")), "spin"], tmp,
                      [("settle", 20, start), ("cpu", 2), ("keys", steps),
                       ("settle", 20, turned), ("keys", "Escape")], screen=SCREEN,
                      env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": sound})
    check(r.status == 0, f"huespin status {r.status}: {r.stdout!r} {r.stderr!r}")
    check(r.window == (640, 480), f"huespin window {r.window}")
    check(r.cpu[0] < WAITING_CPU, f"huespin waiting for a key uses {r.cpu[0]:.1%} of a core")
    # One click at the start and one a step, each 2 ms (88.2 samples) and not
    # much more: a busy machine's sleeps may run late by a few milliseconds,
    # but a click never lasts a whole sound buffer (512 samples).
    clicks = bursts(sound)
    check(len(clicks) == 1 + len(steps.split()), f"huespin clicks (samples each): {clicks}")
    check(all(88 <= n <= 10 * RATE // 1000 for n in clicks),
          f"huespin clicks not 2 ms long (samples each): {clicks}")
    snaps = os.path.join(tmp, "spin-snaps")
    headless("huespin", ["spin"], tmp, snaps,
             "wait 1 snap start right right char K char 6 right wait 1 snap turned esc")
    same(start, os.path.join(snaps, "001-start.png"), "huespin at the start")
    same(turned, os.path.join(snaps, "002-turned.png"), "huespin after the steps")


def barscope(tmp):
    for name, shape in (("hist_old.txt", lambda i: (i * 37) % 200),
                        ("hist_new.txt", lambda i: 1000 - abs(i - 128) * 7)):
        with open(os.path.join(tmp, name), "w") as f:
            f.write(" Gray   Count\n------ -------\n")
            for i in range(256):
                f.write("  %3d  %d\n" % (i, max(0, shape(i))))
    shot = os.path.join(tmp, "bars.png")
    r = vynwindow.run([os.path.abspath(vynpeer.prog("barscope")), "2"], tmp,
                      [("settle", 20, shot), ("cpu", 2), ("keys", "space")], screen=SCREEN)
    check(r.status == 0, f"barscope status {r.status}: {r.stdout!r} {r.stderr!r}")
    check(r.cpu[0] < WAITING_CPU, f"barscope waiting for a key uses {r.cpu[0]:.1%} of a core")
    check(r.window == (640, 480), f"barscope window {r.window}")
    check(r.stdout == "\nEntering Graphics Mode: 2", f"barscope printed {r.stdout!r}")
    snaps = os.path.join(tmp, "bar-snaps")
    headless("barscope", ["2"], tmp, snaps, "")
    same(shot, os.path.join(snaps, "001-key.png"), "barscope")


def main():
    with vynpeer.workdir() as tmp:
        huespin(tmp)
        barscope(tmp)
    print("ok")


if __name__ == "__main__":
    try:
        main()
    except AssertionError as e:
        print(f"FAIL: {e}")
        sys.exit(1)
