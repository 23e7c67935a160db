# TRUEOUT and TRUEIN, LZREADER and UNPACKER: the test card out to a TGA file,
# to a 256-colour GIF (TONEPACK) and to a 256-colour PCX (TONECUT), and each
# file read back into an IMG file, with PPM copies for viewing.  The TGA
# round trip gives back the card byte for byte; the GIF and PCX files hold
# the same reduction, so they read back to the same picture.
set -e
"$BIN/trueout" card.img card.tga
"$BIN/truein" card.tga card_from_tga.img
cmp card.img card_from_tga.img
"$BIN/tonepack" card.img card_256.gif
"$BIN/lzreader" card_256.gif card_from_gif.img
"$BIN/tonecut" card.img card_256.pcx
"$BIN/unpacker" card_256.pcx card_from_pcx.img
cmp card_from_gif.img card_from_pcx.img
for f in card_from_tga card_from_gif card_from_pcx; do
  "$TOOLS/img2ppm" "$f.img" "$f.ppm"
done
