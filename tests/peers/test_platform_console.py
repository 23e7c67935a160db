"""The layer's text-mode key read on a real terminal (a pseudo-terminal):
the window program without a display reports its graphics error and waits
for one key, which it takes in raw mode (no Enter needed, no echo, Ctrl-C a
key like Escape rather than a kill), and leaves the terminal as it was."""
import os
import pty
import select
import signal
import time

import vynpeer
from vynpeer import check

DEMO = os.path.abspath(vynpeer.tool("platdemo"))


def run_on_pty(key):
    """Runs the demo and then stty on a new terminal; types key once the
    program waits.  Returns (status of the shell, everything the terminal showed)."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["SDL_VIDEODRIVER"] = "x11"
    env["ASAN_OPTIONS"] = "detect_leaks=0"
    pid, fd = pty.fork()
    if pid == 0:
        os.execve("/bin/sh", ["sh", "-c", f"'{DEMO}'; echo status=$?; stty -a"], env)
    seen = b""
    deadline = time.monotonic() + 30
    typed = False
    while time.monotonic() < deadline:
        r, _, _ = select.select([fd], [], [], 0.2)
        if r:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
        if not typed and b"Graphics error" in seen:
            time.sleep(0.3)  # let it reach the key read
            os.write(fd, key)
            typed = True
    if time.monotonic() >= deadline:  # hung on the key read: no raw mode
        os.killpg(pid, signal.SIGKILL)
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return status, seen.decode("latin-1")


def main():
    for key in (b"x", b"\x03", b"\x1b[A"):
        status, seen = run_on_pty(key)
        check("Graphics error: no display available" in seen, f"{key!r}: {seen!r}")
        check("status=1" in seen, f"{key!r}: the program did not end with status 1: {seen!r}")
        before_status = seen.split("status=")[0].split("available")[-1]
        check("x" not in before_status and "^C" not in before_status,
              f"{key!r}: the key was echoed: {before_status!r}")
        stty = seen.split("status=1")[-1].split()
        for flag in ("icanon", "echo", "isig", "icrnl", "ixon"):
            check(flag in stty, f"{key!r}: terminal left without {flag}: {stty}")


if __name__ == "__main__":
    vynpeer.run_main(main)
