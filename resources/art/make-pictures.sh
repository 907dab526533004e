#!/bin/sh
# Redraws every picture of the UI package (PNG, GIF, ICO) from pictures.py.
# Needs python3 and ImageMagick's convert. Pass picture names to redraw only those.
set -e
exec python3 "$(dirname "$0")/pictures.py" "$@"
