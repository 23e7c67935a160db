"""GIF87a files written by netpbm (pamtogif), ImageMagick (GIF87:), Pillow
(interlace=False) and giflib (gif2rgb) must come out of LZREADER as the
pixels giftopnm decodes."""
import os

import vynpeer as vp

vp.need_pil()
vp.need(vp.CONVERT, "pamtogif", "giftopnm", "gif2rgb", "pnmquant")

from PIL import Image  # noqa: E402


def main():
    failures = []
    checked = 0
    with vp.workdir() as d:
        # Sizes: odd widths, one pixel, a picture large enough to fill the
        # code table many times, two-colour pictures (the smallest code size).
        pictures = vp.quantized_pictures(d, (("card", 61, 41), ("noise", 300, 200), ("card", 1, 1),
                                             ("smooth", 257, 3), ("noise", 1, 300)))
        for colours, name in ((2, "two"), (4, "four"), (16, "sixteen")):
            im = Image.new("RGB", (23, 9))
            im.putdata([((x * 37) % 256 if (x + y) % colours else 0, 90, (x * y) % colours * 10)
                        for y in range(9) for x in range(23)])
            im = im.quantize(colours).convert("RGB")
            im.save(os.path.join(d, f"{name}.ppm"))
            pictures.append(name)

        for name in pictures:
            src = f"{name}.ppm"
            w, h, _ = vp.ppm_rows(os.path.join(d, src))
            with open(os.path.join(d, src), "rb") as f:
                raw = Image.open(f).convert("RGB").tobytes()
            with open(os.path.join(d, f"{name}.rgb"), "wb") as f:
                f.write(raw)
            writers = {
                "pamtogif": lambda o: vp.write_stdout(d, ["pamtogif", src], o),
                "convert": lambda o: vp.run([vp.CONVERT, src, f"GIF87:{o}"], d),
                "pillow": lambda o: Image.open(os.path.join(d, src)).save(
                    os.path.join(d, o), interlace=False),
                "gif2rgb": lambda o: vp.write_stdout(d, ["gif2rgb", "-1", "-s", str(w), str(h),
                                                      f"{name}.rgb"], o),
            }
            for label, write in writers.items():
                write("in.gif")
                data = open(os.path.join(d, "in.gif"), "rb").read()
                if data[:6] != b"GIF87a":
                    failures.append(f"{name}/{label}: writer gave {data[:6]!r}")
                    continue
                vp.write_stdout(d, ["giftopnm", "in.gif"], "ref.pnm")
                ref = vp.ppm_rows(os.path.join(d, "ref.pnm"))
                vp.run([vp.prog("lzreader"), "in.gif", "out.img"], d)
                ow, oh, rows = vp.read_img(os.path.join(d, "out.img"))
                ours = (ow, oh, vp.img_to_rgb_rows(rows))
                checked += 1
                if ours != ref:
                    failures.append(f"{name}/{label}: LZREADER pixels differ from giftopnm")

    vp.check(not failures, "\n".join(failures))
    return f"{checked} files"


if __name__ == "__main__":
    vp.run_main(main)
