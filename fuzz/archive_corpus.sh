#!/usr/bin/env bash
# Writes the committed seeds of fuzz_archive_listing: one small archive of
# each format read through libarchive (bsdtar, 7zz), into
# tests/fuzz-corpus/fuzz_archive_listing/. Run by hand after changing it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/tests/fuzz-corpus/fuzz_archive_listing"
src=$(mktemp -d)
trap 'rm -rf "$src"' EXIT
mkdir -p "$out" "$src/docs"
printf 'read me please' >"$src/docs/readme.txt"
printf 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' >"$src/root.txt"
ln -s docs/readme.txt "$src/link"
touch -d '2024-05-06 07:08:00' "$src/docs/readme.txt" "$src/root.txt" "$src/docs"
cd "$src"
bsdtar --format 7zip -cf "$out/sample.7z" docs root.txt
bsdtar --format ustar -cf "$out/sample.tar" docs link root.txt
bsdtar --format pax -czf "$out/sample.tar.gz" docs link root.txt
bsdtar -cjf "$out/sample.tar.bz2" docs root.txt
bsdtar -cJf "$out/sample.tar.xz" docs root.txt
bsdtar --zstd -cf "$out/sample.tar.zst" docs root.txt
bsdtar --format iso9660 --options '!pad,!joliet' -cf "$out/sample.iso" docs root.txt
cp "$root/tests/archives/fixtures/sample.cab" "$out/sample.cab"
7zz a -bd -bso0 -pSecret -mhe=off "$out/encrypted.7z" docs/readme.txt
