"""TGA files against Pillow, ImageMagick and netpbm.

TGA files those tools write (both row orders, raw and run-length coded) must
come out of TRUEIN as the pixels the tools themselves decode; the TGA files
TRUEOUT writes must decode in all three to the pixels we put in.

ImageMagick keeps a file's row order as an orientation tag instead of
flipping the rows, so its decoding is taken with -auto-orient."""
import os

import vynpeer as vp

vp.need_pil()
vp.need(vp.CONVERT, "pamtotga", "tgatoppm")

from PIL import Image  # noqa: E402


def decoders(d, tga):
    """Pixels of a TGA file as each peer decodes it: {name: (w, h, rows)}."""
    out = {}
    vp.write_stdout(d, ["tgatoppm", tga], "peer.ppm")
    out["tgatoppm"] = vp.ppm_rows(os.path.join(d, "peer.ppm"))
    vp.run([vp.CONVERT, tga, "-auto-orient", "im.ppm"], d)
    out["convert"] = vp.ppm_rows(os.path.join(d, "im.ppm"))
    out["pillow"] = vp.ppm_rows(os.path.join(d, tga))
    return out


def truein_rows(d, tga):
    vp.run([vp.prog("truein"), tga, "ours.img"], d)
    w, h, rows = vp.read_img(os.path.join(d, "ours.img"))
    return w, h, vp.img_to_rgb_rows(rows)


def main():
    failures = []
    with vp.workdir() as d:
        # A test card (long runs, hard edges), noise (no runs) and a flat
        # picture whose runs cross line ends.
        pictures = []
        vp.run([vp.tool("mkpicture"), "card", "61", "41", "card.ppm"], d)
        vp.run([vp.tool("mkpicture"), "noise", "33", "17", "noise.ppm"], d)
        Image.new("RGB", (50, 7), (12, 200, 99)).save(os.path.join(d, "flat.ppm"))
        pictures = ["card", "noise", "flat"]

        for name in pictures:
            src = f"{name}.ppm"
            writers = {
                "pillow bottom-up raw": lambda o: Image.open(os.path.join(d, src)).save(
                    os.path.join(d, o)),
                "pillow bottom-up rle": lambda o: Image.open(os.path.join(d, src)).save(
                    os.path.join(d, o), rle=True),
                "pillow top-down raw": lambda o: Image.open(os.path.join(d, src)).save(
                    os.path.join(d, o), orientation=1),
                "pillow top-down rle": lambda o: Image.open(os.path.join(d, src)).save(
                    os.path.join(d, o), orientation=1, rle=True),
                "convert default raw": lambda o: vp.run([vp.CONVERT, src, "-compress", "None", o], d),
                "convert default rle": lambda o: vp.run([vp.CONVERT, src, "-compress", "RLE", o], d),
                "convert top-left raw": lambda o: vp.run(
                    [vp.CONVERT, src, "-orient", "TopLeft", "-compress", "None", o], d),
                "convert top-left rle": lambda o: vp.run(
                    [vp.CONVERT, src, "-orient", "TopLeft", "-compress", "RLE", o], d),
                "pamtotga rle": lambda o: open(os.path.join(d, o), "wb").write(
                    vp.run(["pamtotga", "-rgb", src], d).stdout),
                "pamtotga -norle": lambda o: open(os.path.join(d, o), "wb").write(
                    vp.run(["pamtotga", "-rgb", "-norle", src], d).stdout),
            }
            seen = set()
            for label, write in writers.items():
                tga = "peer.tga"
                write(tga)
                data = open(os.path.join(d, tga), "rb").read()
                seen.add((data[2], data[17] & 0x20))
                ref = decoders(d, tga)
                # The peers must agree among themselves for the check to mean anything.
                if len({str(v) for v in ref.values()}) != 1:
                    failures.append(f"{name}/{label}: peers disagree")
                    continue
                ours = truein_rows(d, tga)
                if ours != ref["tgatoppm"]:
                    failures.append(f"{name}/{label}: TRUEIN pixels differ "
                                    f"(type {data[2]}, descriptor {data[17]:#x})")
            # Every picture was met in both types and both row orders.
            if seen != {(2, 0), (2, 0x20), (10, 0), (10, 0x20)}:
                failures.append(f"{name}: layouts covered {sorted(seen)}")

            # Our files, read by the three peers.
            vp.run([vp.tool("ppm2img"), src, "in.img"], d)
            vp.run([vp.prog("trueout"), "in.img", "out.tga"], d)
            want = vp.ppm_rows(os.path.join(d, src))
            for peer, got in decoders(d, "out.tga").items():
                if got != want:
                    failures.append(f"{name}: {peer} reads our TGA file differently")
            # And back through TRUEIN unchanged.
            if truein_rows(d, "out.tga") != want:
                failures.append(f"{name}: TRUEIN(TRUEOUT x) differs from x")

    vp.check(not failures, "\n".join(failures))


if __name__ == "__main__":
    vp.run_main(main)
