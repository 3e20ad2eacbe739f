#!/usr/bin/env bash
# Builds the Windows ZIP of a cross build tree with CPack and checks it the
# way a user meets it: unpacked into a fresh folder, it holds the programs,
# the PowerShell completion module, the manuals, the licences and the README;
# each program carries the project's version in its version resource and the
# application manifest; and the programs run from there under Wine:
# quillctl.exe and quillmd.exe print that version, quillmd.exe parses a note,
# and quillctl.exe lists the peers of the packaged quillmere-sim.exe over a
# named pipe.
#
# usage: zip_test.sh WINDOWS_BUILD_DIR   (scripts/test-windows runs it)
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
wine=$root/scripts/wine-run

fail() { echo "FAIL: $*"; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || fail "no project version in $build/CMakeCache.txt"

work=$(mktemp -d)
sim=
cleanup() {
  [[ -n $sim ]] && kill "$sim" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

rm -rf "$build/packages"
(cd "$build" && cpack -G ZIP >"$work/log" 2>&1) || { cat "$work/log"; fail "cpack -G ZIP"; }
zip=$build/packages/quillmere-$version-win64.zip
[[ -f $zip ]] || fail "cpack made no $zip"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
dir=$work/unpacked/quillmere-$version-win64

for f in quillctl.exe quillmd.exe quillmere-sim.exe quillctl/quillctl.psm1 \
  doc/quillctl.txt doc/quillmd.txt doc/quillmere-sim.txt README.txt LICENSE.txt \
  licenses/re2.txt licenses/utf8proc.txt licenses/mingw-w64.txt; do
  [[ -s $dir/$f ]] || fail "not in the ZIP: $f"
done
grep -q 'QUILLCTL_PIPE' "$dir/doc/quillctl.txt" || fail "doc/quillctl.txt is not the manual"
if grep -q $'\b' "$dir"/doc/*.txt; then fail "the manuals are overstruck"; fi

# resource EXE TYPE: the raw bytes of the resource of that type (16 version,
# 24 manifest).
resource() { wrestool -x --raw --type="$2" "$1"; }

# word N: the little-endian 16-bit word at hex digit N of $fixed.
word() { echo $((16#${fixed:$1+2:2}${fixed:$1:2})); }

for exe in quillctl quillmd quillmere-sim; do
  resource "$dir/$exe.exe" 16 >"$work/version.bin" || fail "$exe.exe has no version resource"
  # The fixed part: after its signature 0xFEEF04BD and the structure version
  # come the file version's high and low words, little-endian.
  hex=$(od -An -v -tx1 "$work/version.bin" | tr -d ' \n')
  fixed=${hex#*bd04effe}
  [[ $fixed != "$hex" ]] || fail "$exe.exe: the version resource has no fixed part"
  file_version=$(word 12).$(word 8).$(word 20).$(word 16)
  [[ $file_version == "$version.0" ]] || fail "$exe.exe: file version $file_version, want $version.0"
  # The string table: every key followed by its value, as UTF-16 strings.
  strings -el "$work/version.bin" >"$work/strings"
  for pair in "ProductName=Quillmere" "ProductVersion=$version" "FileVersion=$version" \
    "OriginalFilename=$exe.exe"; do
    grep -A1 -x -- "${pair%%=*}" "$work/strings" | tail -n1 | grep -qx -- "${pair#*=}" ||
      fail "$exe.exe: version resource has no ${pair%%=*} ${pair#*=}"
  done

  resource "$dir/$exe.exe" 24 >"$work/manifest.xml" || fail "$exe.exe has no manifest"
  xmllint --noout "$work/manifest.xml" || fail "$exe.exe: the manifest is not well-formed XML"
  for want in '<longPathAware [^>]*>true</longPathAware>' \
    '<activeCodePage [^>]*>UTF-8</activeCodePage>' \
    '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>'; do
    grep -q -- "$want" "$work/manifest.xml" || fail "$exe.exe: the manifest has no $want"
  done
done

# Run from the unpacked folder, as a user would.
cd "$dir"
got=$("$wine" quillctl.exe version)
[[ $got == "quillctl (core $version, protocol quillmere/v1)" ]] || fail "quillctl.exe version: '$got'"
got=$("$wine" quillmd.exe --version)
[[ $got == "quillmd $version" ]] || fail "quillmd.exe --version: '$got'"

printf '# Groceries\n\n- [ ] milk\n- [x] eggs\n\nSee *the list*.\n' >"$work/note.md"
got=$("$wine" quillmd.exe stats "$(winepath -w "$work/note.md" 2>/dev/null)")
want='{"blocks":{"block_quote":0,"code_block":0,"document":1,"heading":1,"html_block":0,"item":2,"list":1,"paragraph":3,"table":0,"thematic_break":0,"unknown":0},"inlines":{"autolink":0,"code":0,"emph":1,"hard_break":0,"html":0,"image":0,"link":0,"soft_break":0,"strike":0,"strong":0,"text":10}}'
[[ $got == "$want" ]] || fail "quillmd.exe stats printed '$got', want '$want'"
# Notes pass through byte for byte: the C runtime's text mode would turn LF
# into CR LF on the way out and CR LF into LF on the way in.
printf '* a\n* b\n' | "$wine" quillmd.exe fmt >"$work/lf.md"
printf -- '- a\n- b\n' | cmp -s - "$work/lf.md" || fail "quillmd.exe fmt changed LF line ends"
printf '* a\r\n* b\r\n' | "$wine" quillmd.exe fmt >"$work/crlf.md"
printf -- '- a\r\n- b\r\n' | cmp -s - "$work/crlf.md" || fail "quillmd.exe fmt changed CR LF line ends"

pipe="\\\\.\\pipe\\quillmere-zip-test-$$"
"$wine" quillmere-sim.exe --pipe "$pipe" >"$work/sim.out" 2>&1 &
sim=$!
for _ in $(seq 100); do grep -q '^listening on' "$work/sim.out" && break; sleep 0.1; done
grep -q '^listening on' "$work/sim.out" || fail "quillmere-sim.exe did not start: $(cat "$work/sim.out")"
got=$(QUILLCTL_PIPE=$pipe "$wine" quillctl.exe peers)
kill "$sim"; sim=
want='laptop               macos    connected   queued 0   dev-lap-0002
phone                android  offline     queued 2   dev-phone-0003
old tablet           ios      revoked     queued 0   dev-old-0004
living-room tv       linux    connected   queued 0   dev-tv-0005'
[[ $got == "$want" ]] || fail "quillctl.exe peers printed '$got', want '$want'"
echo "zip: quillmere-$version-win64.zip holds everything; its programs carry version $version and the manifest, and run"
