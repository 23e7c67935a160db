# SOFTLENS (the Gaussian cut at one sigma, i.e. weights down to 0.607) against
# vips gaussblur at the same cut, ImageMagick's blur and a separable
# pnmconvol; KERNAPP's 3x3 kernel against vips conv, pnmconvol and
# ImageMagick's correlation; the rank filter (median of 3x3) against vips
# rank and ImageMagick's median statistic.
filters="$top/programs/kernapp/filters"

# One row of Gaussian weights exp(-k^2 / (2 s^2)), k = -s..s, for pnmconvol.
# Its one-column kernels fail here, so the separable blur is a row pass, a
# transposition, a row pass and a transposition back (a pipeline of four
# processes, which run side by side).
gauss_row() {
  awk -v s="$1" 'BEGIN { for (k = -s; k <= s; k++) printf "%s%.6f", (k > -s ? "," : ""), exp(-k*k/(2*s*s)) }'
}
printf '3 3 1 0\n0 -1 0\n-1 5 -1\n0 -1 0\n' > "$WORK/sharpen.vmat"

for pic in $PICTURES; do
  label=$(picture "$pic")
  for sigma in 1 3 10; do
    bench "softlens sigma $sigma $label" "$pic.img" -- "$BIN/softlens $sigma $pic.img out.img" \
      -- vips "vips gaussblur $pic.ppm out.v $sigma --min-ampl 0.6" \
      -- convert "$CONVERT $pic.ppm -blur 0x$sigma out.ppm" \
      -- pnmconvol "pnmconvol -matrix='$(gauss_row $sigma)' -normalize $pic.ppm | pamflip -transpose | pnmconvol -matrix='$(gauss_row $sigma)' -normalize | pamflip -transpose > out.ppm"
  done

  # Sigma 0 is a one-tap copy: what is left is reading the input, the
  # working file's write and re-read and the output's write, against
  # vips's own copy.
  bench "softlens sigma 0 $label" "$pic.img" -- "$BIN/softlens 0 $pic.img out.img" \
    -- vips "vips copy $pic.ppm out.v"

  bench "kernapp sharpen $label" "$pic.img" -- "$BIN/kernapp $filters/sharpen.flt $pic.img out.img" \
    -- vips "vips conv $pic.ppm out.v sharpen.vmat --precision integer" \
    -- pnmconvol "pnmconvol -matrix='0,-1,0;-1,5,-1;0,-1,0' $pic.ppm > out.ppm" \
    -- convert "$CONVERT $pic.ppm -morphology Correlate '3x3: 0,-1,0 -1,5,-1 0,-1,0' out.ppm"

  bench "rank median 3x3 $label" "$pic.img" -- "$TOOLS/rankfilt median $pic.img out.img" \
    -- vips "vips rank $pic.ppm out.v 3 3 4" \
    -- convert "$CONVERT $pic.ppm -statistic median 3x3 out.ppm"
done
