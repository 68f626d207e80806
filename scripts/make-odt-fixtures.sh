#!/bin/sh
# Regenerates the OpenDocument text written by LibreOffice that the formats
# tests open. Needs LibreOffice (soffice); it is no build or test
# dependency: the tests read the committed .odt file.
#   libreoffice-report.odt   from src/report.fodt (LibreOffice Writer)
set -eu
data=$(cd "$(dirname "$0")/../libs/formats/tests/data" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A private profile, so the conversion neither needs nor touches the user's.
HOME="$tmp" soffice --headless --norestore --convert-to odt --outdir "$tmp" "$data/src/report.fodt" >/dev/null 2>&1
cp "$tmp/report.odt" "$data/libreoffice-report.odt"
