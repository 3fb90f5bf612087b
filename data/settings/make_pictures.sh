#!/usr/bin/env bash
# The pictures of the settings windows and printed tables, drawn as XPM text
# in this folder and converted with ImageMagick. Run by hand after a change.
set -euo pipefail
cd "$(dirname "$0")"
convert "Square&v.xpm" "Square&v.gif"
convert Plus.xpm Plus.gif
convert Minus.xpm Minus.gif
convert button.xpm BMP3:button.bmp
