#!/bin/sh
# Renders the pictures from their SVG sources, at 1x and 2x, into ../pictures.
# Needs rsvg-convert (Debian package librsvg2-bin) and the DejaVu fonts (fonts-dejavu-core).
set -eu
cd "$(dirname "$0")"
for svg in *.svg; do
    name=${svg%.svg}
    rsvg-convert --zoom=1 -o "../pictures/$name.png" "$svg"
    rsvg-convert --zoom=2 -o "../pictures/$name@2x.png" "$svg"
done
