"""SUNSHADE against a plain Python working of its arithmetic: surface points,
differences, cross products, normalisation, the lighting model and the gray
levels, every result rounded to float32 where the program rounds it (through
struct), on small height fields under several lightings.  The file must match
byte for byte."""
import math
import os
import subprocess

import vynpeer
from vynpeer import f32


def radians(deg):
    return deg * 0.0174532925199433


def normalize(v):
    length = f32(math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]))
    if length == 0:
        raise AssertionError("singular vector")
    inv = f32(1.0 / length)
    return tuple(f32(c * inv) for c in v)


def dot(a, b):
    return (a[1] * b[1] + a[0] * b[0]) + a[2] * b[2]


def sub(a, b):
    return tuple(f32(x - y) for x, y in zip(a, b))


def cross(a, b):
    return (f32(a[1] * b[2] - a[2] * b[1]), f32(a[2] * b[0] - a[0] * b[2]),
            f32(a[0] * b[1] - a[1] * b[0]))


def trunc16(x):
    return max(-32768, min(32767, int(x)))


class Light:
    def __init__(self, amb, dif, spc, gloss, angle, tilt):
        self.amb, self.dif, self.spc = f32(amb), f32(dif), f32(spc)
        self.gloss = trunc16(f32(gloss))
        a, t = f32(radians(float(angle))), f32(radians(float(tilt)))
        self.light = normalize((f32(math.sin(t) * math.cos(a)), f32(math.sin(t) * math.sin(a)),
                                f32(math.cos(t))))
        # The view straight down: angle 0, tilt 90.
        ph, th = f32(radians(f32(270.0 - 0))), f32(radians(f32(90.0 - 90)))
        self.view = normalize((f32(math.sin(th) * math.cos(ph)), f32(math.sin(th) * math.sin(ph)),
                               f32(math.cos(th))))

    def intensity(self, n):
        """One gray component of the lit normal (all three are equal)."""
        c = f32(dot(n, self.light))
        if c <= 0:
            return f32(self.amb + 0.0)
        twice = f32(c * 2)
        r = normalize(sub(tuple(f32(x * twice) for x in n), self.light))
        s = f32(dot(self.view, r))
        p = 1.0
        for _ in range(self.gloss):
            p = f32(s * p)
        value = f32((self.amb + f32(self.dif * c)) + f32(self.spc * p))
        return min(value, 255.0)


def relief(width, height, heights, hs, light):
    hs = f32(hs)
    out = []
    for j in range(height):
        row = []
        for k in range(width):
            q = 0
            if 0 < k < width - 1 and 0 < j < height - 1:
                h = lambda x, y: f32(heights[y][x] * hs)  # noqa: E731
                q0 = (f32(k), f32(-j), h(k, j))
                q1 = (f32(k + 1), f32(-j), h(k + 1, j))
                q3 = (f32(k), f32(-(f32(j) + 1)), h(k, j + 1))
                q4 = (f32(k), f32(-(f32(j) - 1)), h(k, j - 1))
                q5 = (f32(k - 1), f32(-j), h(k - 1, j))
                n1 = normalize(cross(sub(q1, q0), sub(q3, q0)))
                n2 = normalize(cross(sub(q5, q0), sub(q4, q0)))
                i1 = light.intensity(n1)
                t = f32((i1 + i1) + i1)
                i2 = light.intensity(n2)
                s = f32(((i2 + i2) + i2 + t) / 6.0)
                q = int(max(s, 0.0) / 4.0)
            row.append((4 * q) & 255)
        out.append(row)
    return out


def main():
    prog = os.path.abspath(vynpeer.prog("sunshade-headless"))
    width, height = 40, 30
    rows = [[((x * 41 + y * y * 13 + x * y * 7) % 230,) * 3 for x in range(width)]
            for y in range(height)]
    rows[4][6] = (255, 255, 255)  # a spike
    rows[2][3] = (0, 10, 200)     # a pixel whose bytes differ
    heights = [[sum(p) // 3 for p in row] for row in rows]
    cases = [
        ([], (5, 55, 10, 10, 150, 90), 1.3),
        (["-ca", "20", "-cd", "180", "-cs", "40", "-sg", "3.9", "-h", "0.7", "-la", "45.7",
          "-lt", "-60.2"], (20, 180, 40, 3.9, 45, -60), 0.7),
        (["-ca", "0", "-cd", "1", "-cs", "255", "-sg", "1", "-h", "0.2"], (0, 1, 255, 1, 150, 90),
         0.2),
        (["-cd", "120", "-sg", "0", "-h", "3", "-la", "300", "-lt", "30"],
         (5, 120, 10, 0, 300, 30), 3.0),
    ]
    with vynpeer.workdir() as tmp:
        vynpeer.write_img(os.path.join(tmp, "field.img"), width, height, rows)
        for args, light, hs in cases:
            env = dict(os.environ, VYN_HEADLESS_SCRIPT="")
            p = subprocess.run([prog] + args + ["field", "out"], cwd=tmp, capture_output=True,
                               env=env)
            if p.returncode != 0:
                raise AssertionError(f"{args}: status {p.returncode} {p.stderr!r}")
            w, h, got = vynpeer.read_img(os.path.join(tmp, "out.img"))
            want = relief(width, height, heights, hs, Light(*light))
            if (w, h) != (width, height):
                raise AssertionError(f"{args}: size {w}x{h}")
            for y in range(height):
                for x in range(width):
                    if got[y][x] != (want[y][x],) * 3:
                        raise AssertionError(f"{args}: pixel {x},{y} is {got[y][x]}, "
                                             f"expected level {want[y][x]}")


if __name__ == "__main__":
    vynpeer.run_main(main)
