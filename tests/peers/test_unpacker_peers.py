"""256-colour PCX files written by Pillow, ImageMagick and ppmtopcx -8bit
must come out of UNPACKER as the pixels pcxtoppm decodes."""
import os

import vynpeer as vp

vp.need_pil()
vp.need(vp.CONVERT, "ppmtopcx", "pcxtoppm", "pnmquant")

from PIL import Image  # noqa: E402


def main():
    failures = []
    used = {}
    with vp.workdir() as d:
        # Odd widths make every writer pad its lines.
        pictures = vp.quantized_pictures(d, (("card", 61, 41), ("noise", 33, 17), ("card", 1, 1),
                                             ("smooth", 257, 3), ("noise", 200, 150)))

        for name in pictures:
            src = f"{name}.ppm"
            writers = {
                "pillow": lambda o: Image.open(os.path.join(d, src)).quantize(256).save(
                    os.path.join(d, o)),
                "convert": lambda o: vp.run([vp.CONVERT, src, "-type", "Palette", f"PCX:{o}"], d),
                "ppmtopcx -8bit": lambda o: vp.write_stdout(d, ["ppmtopcx", "-8bit", src], o),
            }
            for label, write in writers.items():
                write("in.pcx")
                data = open(os.path.join(d, "in.pcx"), "rb").read()
                # Only version-5 single-plane 8-bit files are this format.
                if data[0] != 10 or data[1] != 5 or data[3] != 8 or data[65] != 1:
                    continue
                used[label] = used.get(label, 0) + 1
                vp.write_stdout(d, ["pcxtoppm", "in.pcx"], "ref.ppm")
                ref = vp.ppm_rows(os.path.join(d, "ref.ppm"))
                vp.run([vp.prog("unpacker"), "in.pcx", "out.img"], d)
                w, h, rows = vp.read_img(os.path.join(d, "out.img"))
                if (w, h, vp.img_to_rgb_rows(rows)) != ref:
                    failures.append(f"{name}/{label}: UNPACKER pixels differ from pcxtoppm")
        # ImageMagick writes a one-colour picture at 1 bit per pixel; every
        # other file must have been a 256-colour one.
        for label in ("pillow", "convert", "ppmtopcx -8bit"):
            if used.get(label, 0) < len(pictures) - (label == "convert"):
                failures.append(f"{label}: only {used.get(label, 0)} 256-colour files")

    vp.check(not failures, "\n".join(failures))
    return f"{sum(used.values())} files"


if __name__ == "__main__":
    vp.run_main(main)
