# REPACKER (PCX to GIF87a) on 256-colour versions of the pictures (img2pcx:
# the fixed 8 x 8 x 4 palette unless a picture has 256 colours or fewer)
# against netpbm (pcxtoppm | pamtogif), ImageMagick's PCX to GIF87
# conversion, and giflib's gif2rgb encoding the same pixels from raw RGB
# (it also quantises them).
for pic in $PICTURES; do
  read -r w h < <(dims "$pic")
  if [ ! -f "$pic.q.rgb" ]; then
    "$TOOLS/img2pcx" "$pic.img" "$pic.pcx" >/dev/null
    pcxtoppm "$pic.pcx" | tail -c $((w * h * 3)) > "$pic.q.rgb"
  fi
  bench "repacker $(picture "$pic")" "$pic.pcx" -- "$BIN/repacker $pic.pcx out.gif" \
    -- pamtogif "pcxtoppm $pic.pcx | pamtogif > out.gif" \
    -- convert "$CONVERT $pic.pcx GIF87:out.gif" \
    -- gif2rgb "gif2rgb -c 8 -s $w $h -1 $pic.q.rgb > out.gif"
done
