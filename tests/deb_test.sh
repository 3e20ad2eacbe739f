#!/usr/bin/env bash
# Builds the Debian packages of a build tree with CPack and checks them as a
# Debian archive would (lintian) and the way a user meets them:
#   - quillctl declares a dependency on the package of every shared library
#     its programs load (so it also runs on a machine without this project's
#     build dependencies), utf8proc's among them; quillmd, which carries RE2,
#     utf8proc, gumbo and the C++ runtime in itself to start fast, loads
#     nothing but the C library;
#   - after dpkg -i, quillctl runs from /usr/bin, man finds quillctl(1), and
#     the bash completion, from where bash-completion loads it, completes
#     "quillctl fi" and, asking the packaged quillmere-sim, "--to ";
#   - with libquillmere-dev installed, tests/consumer builds against /usr
#     through find_package and parses a note;
#   - dpkg -r takes it all away again.
# Installs into the running system, so scripts/test runs it (as CI does), not
# ctest. Needs root, or sudo.
#
# usage: deb_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
consumer=$(cd "$(dirname "$0")/consumer" && pwd)
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"

fail() { echo "FAIL: $*"; exit 1; }

# Two runs on one machine would install and remove the same packages.
exec 9>/tmp/quillmere-deb_test.lock
flock 9

for p in quillctl libquillmere-dev; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q ' installed$'; then
    fail "$p is already installed here; remove it first (dpkg -r $p)"
  fi
done

work=$(mktemp -d)
sim=
cleanup() {
  [[ -n $sim ]] && kill "$sim" 2>/dev/null
  $sudo dpkg -r libquillmere-dev quillctl >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >"$work/log" 2>&1) || { cat "$work/log"; fail "cpack -G DEB"; }
deb=$(ls "$build"/packages/quillctl_*.deb)
dev=$(ls "$build"/packages/libquillmere-dev_*.deb)

# What a Debian archive checks: no lintian error, and no warning either.
lintian --fail-on error,warning "$deb" "$dev" >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "lintian finds faults in the packages"; }

# Every library the packaged programs load must come from a package that
# quillctl depends on.
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends =~ (^|, )libutf8proc[0-9]+\  ]] || fail "quillctl does not depend on utf8proc's runtime package: $depends"
dpkg-deb -x "$deb" "$work/root"
others=$(objdump -p "$work/root/usr/bin/quillmd" | awk '$1 == "NEEDED" { print $2 }' |
  { grep -Ev '^(libc\.so|libm\.so|ld-linux)' || true; } | xargs)
[[ -z $others ]] || fail "quillmd loads more than the C library: $others"
for program in "$work"/root/usr/bin/*; do
  for lib in $(ldd "$program" | awk '$3 ~ /^\// { print $3 }'); do
    owner=$( (dpkg -S "$lib" || dpkg -S "$(readlink -f "$lib")") 2>/dev/null | head -n1 | cut -d: -f1) ||
      fail "$lib, loaded by ${program##*/}, belongs to no package"
    [[ $depends =~ (^|, )"$owner"(\ |,|$) ]] ||
      fail "${program##*/} loads $lib of $owner, which quillctl does not depend on ($depends)"
  done
done

$sudo dpkg -i "$deb" >/dev/null
# The package and the programs in it carry one version.
version=$(dpkg-deb -f "$deb" Version)
want="quillctl (core $version, protocol quillmere/v1)"
[[ $(/usr/bin/quillctl version) == "$want" ]] || fail "installed quillctl version"
[[ $(/usr/bin/quillmd --version) == "quillmd $version" ]] || fail "installed quillmd --version"
[[ $(man -w quillctl) == /usr/share/man/man1/quillctl.1.gz ]] || fail "man does not find quillctl(1)"
# What a new user gets at the prompt, asking the packaged simulated service.
/usr/bin/quillmere-sim --pipe "$work/sock" >/dev/null &
sim=$!
for _ in $(seq 50); do [[ -S $work/sock ]] && break; sleep 0.1; done
completions=$(QUILLCTL_PIPE=$work/sock bash -c '
  source /usr/share/bash-completion/completions/quillctl
  read -r -a spec < <(complete -p quillctl)
  for line in "fi" "file send --to "; do
    read -r -a COMP_WORDS <<<"quillctl $line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    "${spec[2]}" quillctl "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    echo "${COMPREPLY[*]}"
  done')
kill "$sim"; sim=
[[ $completions == $'file\nlaptop phone living-room\\ tv' ]] ||
  fail "installed bash completion offers '$completions'"

$sudo dpkg -i "$dev" >/dev/null
cmake -S "$consumer" -B "$work/consumer" -G Ninja >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "consumer does not configure against the package"; }
cmake --build "$work/consumer" >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "consumer does not build against the package"; }
got=$("$work/consumer/headings" <<<$'# Groceries\n\n- [ ] milk\n- [x] *eggs*\n')
[[ $got == $'1 Groceries\nemphasis 1\nI5ZG6Y3FOJUWK4Y' ]] ||
  fail "consumer against the package printed '$got'"

$sudo dpkg -r libquillmere-dev quillctl >/dev/null
[[ ! -e /usr/bin/quillctl && ! -e /usr/include/quillmere ]] || fail "dpkg -r left files behind"
echo "deb: quillctl and libquillmere-dev install, run, build a consumer and remove cleanly"
