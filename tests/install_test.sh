#!/usr/bin/env bash
# Installs a build tree into a scratch prefix, moves the installed tree (so
# nothing may depend on where it was installed), and checks what a user and a
# second project find there: the programs, the manual pages and completions
# where man and the shells look, and the libraries through find_package and
# through pkg-config, each by building tests/consumer and parsing a note.
#
# usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
consumer=$(cd "$(dirname "$0")/consumer" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/staged" >/dev/null
mv "$work/staged" "$work/usr"
prefix=$work/usr

fail() { echo "FAIL: $*"; exit 1; }

libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
for f in bin/quillctl bin/quillmd bin/quillmere-sim \
  share/man/man1/quillctl.1.gz share/man/man1/quillmd.1.gz share/man/man1/quillmere-sim.1.gz \
  share/doc/quillctl/copyright share/doc/quillctl/changelog.gz \
  share/bash-completion/completions/quillctl share/bash-completion/completions/quillmd \
  share/zsh/vendor-completions/_quillctl \
  share/powershell/Modules/quillctl/quillctl.psm1 \
  include/quillmere/core/notes/markdown/markdown.h include/quillmere/core/proto/encoding.h \
  $libdir/libquill_markdown.a $libdir/libquill_proto.a \
  $libdir/cmake/quillmere/quillmereConfig.cmake $libdir/pkgconfig/quillmere.pc; do
  [[ -f $prefix/$f ]] || fail "not installed: $f"
done
if find "$prefix/include" -name '*_test.h' | grep -q .; then fail "test headers installed"; fi
if find "$prefix/include" -path '*/internal/*' | grep -q .; then fail "internal headers installed"; fi
[[ $(ls "$prefix/include/quillmere/core/notes/markdown") == markdown.h ]] ||
  fail "markdown headers other than markdown.h installed"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
want="quillctl (core $version, protocol quillmere/v1)"
[[ $("$prefix/bin/quillctl" version) == "$want" ]] || fail "installed quillctl version"
[[ $(PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig pkg-config --modversion quillmere) == "$version" ]] ||
  fail "quillmere.pc does not carry version $version"
[[ $(MANPATH=$prefix/share/man man -w quillctl) == "$prefix/share/man/man1/quillctl.1.gz" ]] ||
  fail "man does not find quillctl(1) in the installed tree"
[[ $(bash -c "source '$prefix/share/bash-completion/completions/quillctl' && complete -p quillctl") == \
  'complete -F _quillctl quillctl' ]] || fail "installed bash completion does not register"

note=$'# Groceries\n\n- [ ] milk\n- [x] *eggs*\n\nLater\n-----\n'
expected=$'1 Groceries\n2 Later\nemphasis 1\nI5ZG6Y3FOJUWK4Y'
for with in config pkg-config; do
  PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig cmake -S "$consumer" -B "$work/consumer-$with" \
    -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DQUILLMERE_WITH="$with" >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "consumer ($with) does not configure"; }
  cmake --build "$work/consumer-$with" >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "consumer ($with) does not build"; }
  got=$("$work/consumer-$with/headings" <<<"$note")
  [[ $got == "$expected" ]] || fail "consumer ($with) printed '$got', want '$expected'"
done
echo "install: tree complete; consumer builds and parses with config and pkg-config"
