"""Runs a display program in a real window on a private X server and drives it.

The program runs under xvfb-run (a fresh Xvfb with a 24-bit screen); once its
window is mapped, a list of actions is played against it with xdotool: wait,
screenshots (ImageMagick's import), keys, pointer moves and clicks, closing
the window the way a window manager asks, or Ctrl-C on the process.  Then the
program is given time to end.  Standard input is /dev/null.

From a test:
    import vynwindow
    vynwindow.need_x()                       # skips without the tools (see vynpeer.skip)
    r = vynwindow.run([prog, arg], cwd, [("settle", 20, "shot.png"), ("keys", "Return")])
    r.status, r.stdout, r.stderr, r.window   # r.window: (width, height) or None
    r.cpu                                    # one share of a core per ("cpu", s) action

From a shell (prints the program's output and exits with its status):
    /usr/bin/python3 tests/peers/vynwindow.py [--screen 1280x1024] \
        [--settle 20 shot.png] [--shot shot.png] [--keys "Up Escape"] [--close] -- prog args...

Actions (played in order):
    ("sleep", seconds)
    ("shot", path)                 screenshot of the window as PNG
    ("settle", max_seconds, path)  screenshots every half second until two in a
                                   row are the same and not all one colour (or
                                   max_seconds pass); the last one is kept
    ("keys", "Up a Return")        xdotool key names, typed into the window
    ("type", "text")               text typed into the window
    ("mouse", x, y)                pointer to window pixel x, y
    ("down", button), ("up", button), ("click", button)   1 left, 3 right
    ("close",)                     WM_DELETE_WINDOW, as a window manager sends it
    ("expose",)                    the window is unmapped and mapped again: its
                                   contents are lost and it is exposed
    ("sigint",)                    SIGINT to the program
    ("cpu", seconds)               the share of one core the program uses over
                                   the next seconds (user and system time of
                                   all its threads), appended to r.cpu
Status is the program's exit status; 124 when it did not end within the
timeout (it is killed), 125 when no window appeared (the program's status is
then in r.early_status when it ended on its own).
"""
import ctypes
import ctypes.util
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import vynpeer

IMPORT = "/usr/bin/import"


class Result:
    def __init__(self, d):
        self.status = d["status"]
        self.early_status = d.get("early_status")
        self.stdout = d["stdout"]
        self.stderr = d["stderr"]
        self.window = tuple(d["window"]) if d.get("window") else None
        self.log = d.get("log", [])
        self.cpu = d.get("cpu", [])


def need_x():
    """Skips the calling test (vynpeer.skip) unless Xvfb, xvfb-run, xdotool and import exist."""
    for t in ("xvfb-run", "Xvfb", "xdotool"):
        if shutil.which(t) is None:
            vynpeer.skip(f"{t} not installed")
    if not os.access(IMPORT, os.X_OK):
        vynpeer.skip("ImageMagick import not installed")


def run(args, cwd, actions, timeout=60, screen="1280x1024", env=None):
    """Runs args in cwd on a private X server, plays actions, returns a Result.

    When the program could not reach its server at all (a busy machine, or two
    tests racing for one display number), the run is tried again on another
    server, up to three times in all."""
    for attempt in range(3):
        r = _run_once(args, cwd, actions, timeout, screen, env)
        unreachable = (r.status == 125 and r.early_status is not None
                       and "Graphics error" in r.stdout)
        if not unreachable:
            break
        time.sleep(0.5 * (attempt + 1))
    return r


def _run_once(args, cwd, actions, timeout, screen, env):
    args = [str(a) for a in args]
    if os.sep in args[0]:
        args[0] = os.path.abspath(args[0])
    with tempfile.TemporaryDirectory(prefix="vynwindow.") as tmp:
        plan = os.path.join(tmp, "plan.json")
        out = os.path.join(tmp, "result.json")
        with open(plan, "w") as f:
            json.dump({"args": args, "cwd": str(cwd), "actions": actions,
                       "timeout": timeout, "env": env or {}, "result": out}, f)
        # Starting the search for a free display at a random number keeps
        # tests that run at the same time from racing for the same one.
        first = 100 + random.randrange(800)
        cmd = ["xvfb-run", "-a", "-n", str(first), "-s", f"-screen 0 {screen}x24 -nolisten tcp",
               "/usr/bin/python3", os.path.abspath(__file__), "--inner", plan]
        p = subprocess.run(cmd, capture_output=True, timeout=timeout + 60)
        if not os.path.exists(out):
            raise AssertionError(f"xvfb-run failed ({p.returncode}): {p.stderr[-2000:]!r}")
        with open(out) as f:
            return Result(json.load(f))


# --- inside the X server --------------------------------------------------------

def _xdo(*args):
    return subprocess.run(["xdotool", *[str(a) for a in args]], capture_output=True, text=True)


def _find_window(pid):
    r = _xdo("search", "--onlyvisible", "--pid", pid)
    ids = r.stdout.split()
    return ids[0] if ids else None


def _geometry(wid):
    r = _xdo("getwindowgeometry", "--shell", wid)
    vals = dict(line.split("=", 1) for line in r.stdout.split() if "=" in line)
    return int(vals.get("WIDTH", 0)), int(vals.get("HEIGHT", 0))


def _cpu_seconds(pid):
    """User and system time the process has used so far, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def _shot(wid, path):
    subprocess.run([IMPORT, "-window", wid, path], capture_output=True)
    return os.path.exists(path)


def _same_and_not_flat(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        if fa.read() != fb.read():
            return False
    # A flat picture is one colour all over: ask ImageMagick for the colour count.
    r = subprocess.run(["/usr/bin/identify", "-format", "%k", a], capture_output=True, text=True)
    return r.stdout.strip() not in ("", "1")


class _XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessage), ("pad", ctypes.c_long * 24)]


def _close_window(wid):
    """Sends WM_DELETE_WINDOW to the window, as a window manager's close button does."""
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    d = x11.XOpenDisplay(None)
    if not d:
        return False
    ev = _XEvent()
    ev.xclient.type = 33  # ClientMessage
    ev.xclient.window = int(wid)
    ev.xclient.message_type = x11.XInternAtom(d, b"WM_PROTOCOLS", 0)
    ev.xclient.format = 32
    ev.xclient.data[0] = x11.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    ev.xclient.data[1] = 0  # CurrentTime
    x11.XSendEvent(d, int(wid), 0, 0, ctypes.byref(ev))
    x11.XFlush(d)
    x11.XCloseDisplay(d)
    return True


def _inner(plan_path):
    with open(plan_path) as f:
        plan = json.load(f)
    tmp = os.path.dirname(plan_path)
    outp, errp = os.path.join(tmp, "stdout"), os.path.join(tmp, "stderr")
    env = dict(os.environ)
    # The display libraries (the bus connection, GL drivers) keep a few
    # allocations to the end; a sanitizer build would report them as our
    # leaks.  The headless tests check the layer's own memory.
    env["ASAN_OPTIONS"] = ":".join(x for x in (env.get("ASAN_OPTIONS", ""), "detect_leaks=0") if x)
    env.update(plan["env"])
    deadline = time.monotonic() + plan["timeout"]
    log = []
    result = {"status": None, "window": None, "cpu": []}
    with open(outp, "wb") as fo, open(errp, "wb") as fe, open(os.devnull, "rb") as fi:
        p = subprocess.Popen(plan["args"], cwd=plan["cwd"], stdin=fi, stdout=fo, stderr=fe, env=env)
        wid = None
        while time.monotonic() < deadline and p.poll() is None:
            wid = _find_window(p.pid)
            if wid:
                break
            time.sleep(0.1)
        if wid is None:
            try:
                result["early_status"] = p.wait(timeout=max(1.0, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
            result["status"] = 125
        else:
            result["window"] = _geometry(wid)
            for act in plan["actions"]:
                kind = act[0]
                log.append(kind)
                if p.poll() is not None:
                    log.append("ended")
                    break
                if kind == "sleep":
                    time.sleep(float(act[1]))
                elif kind == "shot":
                    _shot(wid, act[1])
                elif kind == "settle":
                    limit = time.monotonic() + float(act[1])
                    path, prev = act[2], act[2] + ".prev.png"
                    _shot(wid, prev)
                    while True:
                        time.sleep(0.5)
                        _shot(wid, path)
                        if _same_and_not_flat(prev, path) or time.monotonic() > limit:
                            break
                        os.replace(path, prev)
                    if os.path.exists(prev):
                        os.remove(prev)
                elif kind in ("keys", "type"):
                    _xdo("windowfocus", "--sync", wid)
                    if kind == "keys":
                        _xdo("key", "--delay", "60", *act[1].split())
                    else:
                        _xdo("type", "--delay", "60", act[1])
                elif kind == "mouse":
                    _xdo("mousemove", "--window", wid, act[1], act[2])
                elif kind in ("down", "up", "click"):
                    _xdo("mouse" + kind if kind != "click" else "click", act[1])
                elif kind == "close":
                    _close_window(wid)
                elif kind == "expose":
                    _xdo("windowunmap", "--sync", wid)
                    _xdo("windowmap", "--sync", wid)
                elif kind == "sigint":
                    p.send_signal(signal.SIGINT)
                elif kind == "cpu":
                    used, start = _cpu_seconds(p.pid), time.monotonic()
                    time.sleep(float(act[1]))
                    used = _cpu_seconds(p.pid) - used
                    result["cpu"].append(used / (time.monotonic() - start))
                else:
                    raise ValueError(f"unknown action {kind}")
            try:
                result["status"] = p.wait(timeout=max(1.0, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
                result["status"] = 124
    with open(outp, "rb") as f:
        result["stdout"] = f.read().decode("latin-1")
    with open(errp, "rb") as f:
        result["stderr"] = f.read().decode("latin-1")
    result["log"] = log
    with open(plan["result"], "w") as f:
        json.dump(result, f)


def _main(argv):
    if len(argv) >= 2 and argv[0] == "--inner":
        _inner(argv[1])
        return 0
    actions, screen, i = [], "1280x1024", 0
    while i < len(argv) and argv[i] != "--":
        a = argv[i]
        if a == "--screen":
            screen = argv[i + 1]
            i += 2
        elif a == "--settle":
            actions.append(("settle", float(argv[i + 1]), os.path.abspath(argv[i + 2])))
            i += 3
        elif a == "--shot":
            actions.append(("shot", os.path.abspath(argv[i + 1])))
            i += 2
        elif a == "--keys":
            actions.append(("keys", argv[i + 1]))
            i += 2
        elif a == "--sleep":
            actions.append(("sleep", float(argv[i + 1])))
            i += 2
        elif a == "--close":
            actions.append(("close",))
            i += 1
        else:
            print(__doc__)
            return 2
    if i >= len(argv) - 1:
        print(__doc__)
        return 2
    r = run(argv[i + 1:], os.getcwd(), actions, screen=screen)
    sys.stdout.write(r.stdout)
    sys.stderr.write(r.stderr)
    return r.status


if __name__ == "__main__":
    sys.exit(_main(sys.argv[1:]))
