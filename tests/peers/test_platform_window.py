"""The window backend on a real X server (Xvfb), driven by xdotool through the
test utility platdemo: window size by mode, what the window shows against the
headless variant's snapshot of the same drawing (and again once the window
was exposed), key codes typed into the window (the keypad's with Num Lock off
and on), the mouse driver's units, and Escape on window close and on Ctrl-C.
Without a display the program reports a graphics error, and standard error
stays empty."""
import os
import subprocess

import vynpeer
from vynpeer import check
import vynwindow

vynpeer.need_pil()
vynwindow.need_x()
from PIL import Image  # noqa: E402

DEMO = os.path.abspath(vynpeer.tool("platdemo"))
DEMO_HEADLESS = os.path.abspath(vynpeer.tool("platdemo-headless"))

# A build without SDL2 has no window backend: nothing to test here.
if "libSDL2" not in subprocess.run(["ldd", DEMO], capture_output=True, text=True).stdout:
    vynpeer.skip("built without a window backend")


def headless_picture(tmp, mode):
    snaps = os.path.join(tmp, f"snaps{mode}")
    env = dict(os.environ, VYN_HEADLESS_SCRIPT="esc", VYN_HEADLESS_SNAPSHOTS=snaps)
    p = subprocess.run([DEMO_HEADLESS, str(mode)], capture_output=True, env=env, cwd=tmp)
    check(p.returncode == 0, f"headless demo failed: {p}")
    return Image.open(os.path.join(snaps, "001-key.png")).convert("RGB")


def main():
    with vynpeer.workdir() as tmp:
        # Mode 2 on a 1280x1024 screen: scaled by 2.  Keys come back as the
        # program reads them: plain bytes, 0 + scan code for extended keys.
        # The keypad with Num Lock off (as the server starts) is the arrow and
        # editing keys; Num Lock on makes the same keys digits.
        shot, exposed = os.path.join(tmp, "mode2.png"), os.path.join(tmp, "exposed.png")
        keys = [("a", "97"), ("Up", "0 72"), ("F1", "0 59"), ("ctrl+b", "2"), ("Left", "0 75"),
                ("Home", "0 71"), ("End", "0 79"), ("Prior", "0 73"), ("Next", "0 81"),
                ("Insert", "0 82"), ("Delete", "0 83"), ("F10", "0 68"), ("F12", "0 134"),
                ("Tab", "9"), ("BackSpace", "8"), ("space", "32"), ("shift+k", "75"), ("s", "115"),
                ("KP_Up", "0 72"), ("KP_Down", "0 80"), ("KP_Left", "0 75"), ("KP_Right", "0 77"),
                ("KP_Home", "0 71"), ("KP_End", "0 79"), ("KP_Prior", "0 73"),
                ("KP_Next", "0 81"), ("KP_Insert", "0 82"), ("KP_Delete", "0 83"),
                ("Num_Lock", None), ("KP_Left", "52"), ("KP_Up", "56"), ("KP_Delete", "46"),
                ("Escape", "27")]
        r = vynwindow.run([DEMO, "2"], tmp, [("settle", 15, shot), ("expose",),
                                             ("settle", 15, exposed),
                                             ("keys", " ".join(k for k, _ in keys))])
        check(r.status == 0, f"status {r.status}: {r.stdout!r} {r.stderr!r}")
        check(r.window == (1280, 960), f"window {r.window}")
        check(r.stdout.split("\n") == [c for _, c in keys if c] + [""], repr(r.stdout))
        # The speaker click ("s") finds no sound card here, and says nothing about it.
        check(r.stderr == "", f"stderr: {r.stderr!r}")
        want = headless_picture(tmp, 2).resize((1280, 960), Image.NEAREST)
        for path, what in ((shot, "window"), (exposed, "window after an expose")):
            seen = Image.open(path).convert("RGB")
            check(seen.size == want.size, f"{what}: screenshot size {seen.size}")
            diff = sum(1 for a, b in zip(seen.getdata(), want.getdata()) if a != b)
            check(diff == 0, f"{what} differs from the headless snapshot in {diff} pixels")

        # Mode 0 is scaled by 4 (800 lines fit, 1000 would not); mode 4 is not scaled.
        for mode, size in (("0", (1280, 800)), ("4", (1024, 768))):
            r = vynwindow.run([DEMO, mode], tmp, [("keys", "Return")])
            check(r.status == 0 and r.window == size, f"mode {mode}: {r.status} {r.window}")

        # The mouse driver counts two units per pixel in the 320-wide mode.
        r = vynwindow.run([DEMO, "0", "mouse"], tmp, [
            ("sleep", 0.5), ("mouse", 400, 200), ("down", 1), ("keys", "a"), ("up", 1),
            ("mouse", 1279, 799), ("down", 3), ("keys", "b"), ("up", 3), ("keys", "Escape")])
        lines = r.stdout.split("\n")
        check(r.status == 0, f"mouse run: {r.status} {r.stdout!r}")
        check(lines[:4] == ["97", "mouse 1 200 50", "98", "mouse 2 639 199"], repr(r.stdout))

        # Closing the window and Ctrl-C both arrive as Escape; the program ends normally.
        for action in ("close", "sigint"):
            r = vynwindow.run([DEMO, "1"], tmp, [("sleep", 0.5), (action,)])
            check(r.status == 0 and r.stdout == "27\n", f"{action}: {r.status} {r.stdout!r}")

    # No display at all: the program's graphics error, status 1, no hang, and
    # nothing from the display libraries as they look for one, whichever
    # they try (without a session's runtime directory, too).
    bare = {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER")}
    bare["ASAN_OPTIONS"] = "detect_leaks=0"  # the display libraries' own allocations
    for driver in (None, "x11", "wayland"):
        env = dict(bare, SDL_VIDEODRIVER=driver) if driver else bare
        p = subprocess.run([DEMO], capture_output=True, env=env, stdin=subprocess.DEVNULL, timeout=30)
        check(p.returncode == 1, f"no display ({driver}): status {p.returncode}")
        check(p.stdout == b"Graphics error: no display available\n", f"{driver}: {p.stdout!r}")
        check(p.stderr == b"", f"no display ({driver}): stderr {p.stderr!r}")


if __name__ == "__main__":
    vynpeer.run_main(main)
