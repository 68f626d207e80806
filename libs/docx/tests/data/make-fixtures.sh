#!/bin/sh
# Regenerates the Word documents written by other programs that the reader's
# tests open. Needs pandoc and LibreOffice (soffice); neither is a build or
# test dependency: the tests read the committed .docx files.
#   pandoc-bilingual.docx      from src/bilingual.md (pandoc)
#   libreoffice-report.docx    from src/report.fodt (LibreOffice Writer)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Fixed dates in the document properties, so a rerun changes only what changed.
SOURCE_DATE_EPOCH=1704067200 pandoc --resource-path="$here/src" "$here/src/bilingual.md" -o "$here/pandoc-bilingual.docx"

# A private profile, so the conversion neither needs nor touches the user's.
HOME="$tmp" soffice --headless --norestore --convert-to 'docx:MS Word 2007 XML' --outdir "$tmp" \
  "$here/src/report.fodt" >/dev/null 2>&1
cp "$tmp/report.docx" "$here/libreoffice-report.docx"
