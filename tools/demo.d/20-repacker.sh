# REPACKER: the test card as a 256-colour PCX (8 x 8 x 4 palette, made by the
# img2pcx test tool), turned into a GIF, and the GIF decoded for viewing.
set -e
"$TOOLS/img2pcx" card.img repack_card.pcx
"$BIN/repacker" repack_card
giftopnm repack_card.gif > repack_card.ppm
