# TONECUT and TONEPACK: the test card in 256 colours, as PCX and as GIF files:
# by popularity, by median cut with Floyd-Steinberg dithering, and by the
# fixed 8 x 8 x 4 palette with ordered dithering and noise.  The median-cut
# palette is also saved as a palette text file.  PPM decodes by netpbm sit
# beside them.
set -e
"$BIN/tonecut" card.img tone_popular.pcx
"$BIN/tonepack" card.img tone_popular.gif
"$BIN/tonecut" -d -m -p tone_median.txt card.img tone_median_fs.pcx
"$BIN/tonepack" -d -m card.img tone_median_fs.gif
"$BIN/tonecut" -o -r 8 -f 1 card.img tone_884_ordered_noise.pcx
"$BIN/tonepack" -o -r 8 -f 1 card.img tone_884_ordered_noise.gif
for f in tone_*.pcx; do pcxtoppm "$f" > "${f%.pcx}_pcx.ppm"; done
for f in tone_*.gif; do giftopnm "$f" > "${f%.gif}_gif.ppm"; done
