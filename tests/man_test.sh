#!/usr/bin/env bash
# Checks the manual pages: groff and man format each without a warning, and
# every command form of a program's usage text is an entry of its page, so the
# pages cannot drift from the command tables.
#
# usage: man_test.sh DOC_DIR QUILLCTL_BINARY QUILLMD_BINARY
set -uo pipefail
doc=$1
failed=0

# forms PROGRAM: the command forms of PROGRAM's usage text, one a line.
forms() {
  "$1" help 2>&1 |                  # on whichever stream the program prints it
    sed -n 's/^  \([^ ]\)/\1/p' |  # lines indented by two list the commands
    sed 's/  *(.*)$//' |             # without their remarks
    sed 's/^quillmd //' |
    sed 's/ | /\n/g'                 # a line may hold several forms
}

for page in "$doc"/*.1; do
  warnings=$(groff -ww -man -z "$page" 2>&1)
  [[ -z $warnings ]] || { echo "FAIL: groff warns on ${page##*/}: $warnings"; failed=1; }
  warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || { echo "FAIL: man warns on ${page##*/}: $warnings"; failed=1; }
done

check_forms() {
  local program=$1 page=$2 entries form n=0
  # An indent of 1n puts every entry's tag on a line of its own.
  entries=$(groff -man -Tascii -P-cbou -rIN=1n "$page" 2>/dev/null | sed 's/^ *//')
  while IFS= read -r form; do
    ((n++))
    grep -Fxq -- "$form" <<<"$entries" || { echo "FAIL: ${page##*/} has no entry '$form'"; failed=1; }
  done < <(forms "$program")
  ((n > 0)) || { echo "FAIL: no command forms in the usage text of $program"; failed=1; }
}
check_forms "$2" "$doc/quillctl.1"
check_forms "$3" "$doc/quillmd.1"

((failed)) && exit 1
echo "man pages: clean, and every command form has its entry"
