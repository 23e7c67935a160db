"""Shared helpers for the peer checks: running a check script, IMG files in
Python, running our programs, and finding the independent tools (a missing
tool skips the test with exit status 77; with VYN_REQUIRE_TOOLS=1 in the
environment, as tools/test.sh has it, the test fails instead)."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

BIN = os.environ.get("VYN_BIN_DIR", "build/bin")
TOOLS = os.environ.get("VYN_TOOLS_DIR", "build/tools")
# /usr/local/bin may hold a stand-in 'convert'; the real ImageMagick is Debian's.
CONVERT = "/usr/bin/convert"


def check(cond, msg):
    """Fails the running check with msg unless cond holds."""
    if not cond:
        raise AssertionError(msg)


def run_main(main):
    """Runs a check script's main(): prints "ok" (with what main returned, when
    it returned something) and exits 0; a failed check prints "FAIL: ..." and
    exits 1."""
    try:
        summary = main()
    except AssertionError as e:
        print(f"FAIL: {e}")
        sys.exit(1)
    print("ok" if summary is None else f"ok ({summary})")
    sys.exit(0)


def f32(x):
    """x rounded to float32."""
    return struct.unpack("f", struct.pack("f", x))[0]


def skip(reason):
    """Ends the script as skipped (exit 77) for want of what reason names; where
    every tool must be installed (VYN_REQUIRE_TOOLS=1), as a failure (exit 1)."""
    if os.environ.get("VYN_REQUIRE_TOOLS") == "1":
        print(f"FAIL: {reason} (VYN_REQUIRE_TOOLS: every tool must be installed)")
        sys.exit(1)
    print(f"skipped: {reason}")
    sys.exit(77)


def need(*tools):
    """Skips the whole script unless every named tool (path or PATH name) exists."""
    for t in tools:
        if not (os.path.isabs(t) and os.access(t, os.X_OK)) and shutil.which(t) is None:
            skip(f"{t} not installed")


def need_pil():
    try:
        import PIL  # noqa: F401
    except ImportError:
        skip("python3-pil not installed")


def run(args, cwd, check=True, **kw):
    """Runs a command; returns the CompletedProcess (bytes output)."""
    p = subprocess.run(args, cwd=cwd, capture_output=True, **kw)
    if check and p.returncode != 0:
        raise AssertionError(f"{args} exited {p.returncode}\nstdout:{p.stdout[-2000:]!r}\n"
                             f"stderr:{p.stderr[-2000:]!r}")
    return p


def write_stdout(cwd, args, out):
    """Runs a command in cwd and writes what it printed to the file out there."""
    with open(os.path.join(cwd, out), "wb") as f:
        f.write(run(args, cwd).stdout)


def prog(name):
    return os.path.join(BIN, name)


def tool(name):
    return os.path.join(TOOLS, name)


def workdir():
    return tempfile.TemporaryDirectory(prefix="vynpeer.")


def write_img(path, width, height, rows):
    """rows: list of rows, each a list of (b0, b1, b2) = (blue, green, red)."""
    out = bytearray()
    for v in (width, height, 0, height, 24):
        out += bytes((v >> 8, v & 255))
    for row in rows:
        x = 0
        while x < width:
            run_len = 1
            while x + run_len < width and run_len < 254 and row[x + run_len] == row[x]:
                run_len += 1
            out += bytes((run_len,) + tuple(row[x]))
            x += run_len
    with open(path, "wb") as f:
        f.write(out)


def read_img(path):
    """Returns (width, height, rows) with pixels as (b0, b1, b2) tuples."""
    data = open(path, "rb").read()
    w, h, _, stored, _ = (data[i] << 8 | data[i + 1] for i in range(0, 10, 2))
    pos = 10
    rows = []
    for _ in range(stored):
        row = []
        while len(row) < w:
            n, b0, b1, b2 = data[pos:pos + 4]
            pos += 4
            row.extend([(b0, b1, b2)] * min(n, w - len(row)))
        rows.append(row)
    return w, h, rows


def quantized_pictures(d, specs):
    """Writes mkpicture pictures reduced to 256 colours by pnmquant into d as
    NAME.ppm, NAME being KIND + WxH for every (kind, w, h) of specs; returns
    the names."""
    names = []
    for kind, w, h in specs:
        name = f"{kind}{w}x{h}"
        run([tool("mkpicture"), kind, str(w), str(h), f"{name}.full.ppm"], d)
        write_stdout(d, ["pnmquant", "256", f"{name}.full.ppm"], f"{name}.ppm")
        names.append(name)
    return names


def ppm_rows(path):
    """Any picture Pillow reads, as (width, height, rows of (r, g, b) tuples)."""
    from PIL import Image
    im = Image.open(path).convert("RGB")
    w, h = im.size
    px = list(im.getdata())
    return w, h, [px[y * w:(y + 1) * w] for y in range(h)]


def img_to_rgb_rows(rows):
    """IMG rows (blue, green, red) to (red, green, blue) rows."""
    return [[(p[2], p[1], p[0]) for p in row] for row in rows]
