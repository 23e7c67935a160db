"""Where every tool must be installed (VYN_REQUIRE_TOOLS, as tools/test.sh
builds), a missing one is a failure: a peer check that would skip for want of
a tool, of Pillow or of the X server tools fails instead, and configuring
without SDL2 stops rather than building the display programs without a
window.  Run by hand without it, the same checks still skip and the build
falls back to no window."""
import os
import subprocess
import sys

import vynpeer
from vynpeer import check

PEERS = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(PEERS))
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")

# (what the check script does first, what it lacks, status without and with
# the requirement); an empty PATH hides the X server tools.
CASES = [
    ("vynpeer.need('vyn-no-such-tool')", {}, 77, 1),
    ("vynpeer.need('/bin/sh')", {}, 0, 0),
    ("sys.modules['PIL'] = None; vynpeer.need_pil()", {}, 77, 1),
    ("import vynwindow; vynwindow.need_x()", {"PATH": "/nonexistent"}, 77, 1),
]


def run_check(code, env_extra, required):
    env = {k: v for k, v in os.environ.items() if k != "VYN_REQUIRE_TOOLS"}
    env["PYTHONPATH"] = PEERS
    env.update(env_extra)
    if required:
        env["VYN_REQUIRE_TOOLS"] = "1"
    return subprocess.run([sys.executable, "-c", f"import sys, vynpeer\n{code}"],
                          capture_output=True, text=True, env=env)


def configure_without_sdl2(tmp, required):
    return subprocess.run(
        [CMAKE, "-S", SOURCE, "-B", os.path.join(tmp, f"build{int(required)}"), "-G", "Ninja",
         "-DVYN_TESTS=OFF", "-DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON",
         f"-DVYN_REQUIRE_TOOLS={'ON' if required else 'OFF'}"],
        capture_output=True, text=True)


def main():
    for code, env_extra, plain, required in CASES:
        for req, want in ((False, plain), (True, required)):
            p = run_check(code, env_extra, req)
            check(p.returncode == want,
                  f"{code} (required {req}): exit {p.returncode}, want {want}\n{p.stdout}{p.stderr}")
            if want == 77:
                check(p.stdout.startswith("skipped: "), f"{code}: {p.stdout!r}")
            if want == 1:
                check(p.stdout.startswith("FAIL: ") and "not installed" in p.stdout,
                      f"{code}: {p.stdout!r}")

    with vynpeer.workdir() as tmp:
        p = configure_without_sdl2(tmp, False)
        check(p.returncode == 0, f"configure without SDL2 failed:\n{p.stdout}{p.stderr}")
        check("without a window" in p.stdout, f"no word of the missing window:\n{p.stdout}")
        p = configure_without_sdl2(tmp, True)
        check(p.returncode != 0, "configure without SDL2 went on under VYN_REQUIRE_TOOLS")
        check("SDL2 not found" in p.stderr, f"no word of SDL2:\n{p.stderr}")


if __name__ == "__main__":
    vynpeer.run_main(main)
