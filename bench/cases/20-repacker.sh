# REPACKER (PCX to GIF87a) on 256-colour 4000x3000 pictures against netpbm
# (pcxtoppm | pamtogif), ImageMagick's PCX to GIF87 conversion, and giflib's
# gif2rgb encoding the same pixels from raw RGB (it also quantises them).
for kind in smooth noise; do
  if [ ! -f "$kind.pcx" ]; then
    "$TOOLS/img2pcx" "$kind.img" "$kind.pcx" >/dev/null
    pcxtoppm "$kind.pcx" | tail -c 36000000 > "$kind.q.rgb"
  fi
  bench "repacker $kind 4000x3000" -- "$BIN/repacker $kind.pcx out.gif" \
    -- pamtogif "pcxtoppm $kind.pcx | pamtogif > out.gif" \
    -- convert "$CONVERT $kind.pcx GIF87:out.gif" \
    -- gif2rgb "gif2rgb -c 8 -s 4000 3000 -1 $kind.q.rgb > out.gif"
done
