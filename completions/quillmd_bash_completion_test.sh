#!/usr/bin/env bash
# Drives the bash completion of quillmd the way readline does (COMP_WORDS,
# COMP_CWORD, the completion function named by `complete -p`) and checks the
# candidates for a table of command lines, in a folder of notes of its own.
#
# Every command that `quillmd help` lists, and every long option of its
# `--help`, must complete, so that the completion cannot fall behind.
#
# usage: quillmd_bash_completion_test.sh QUILLMD_BINARY
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quillmd=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/plans" "$work/plain"
touch "$work/a.md" "$work/b.markdown" "$work/c.txt" "$work/plans/q3.md"
cd "$work" || exit 1

source "$here/quillmd.bash"
read -r -a spec < <(complete -p quillmd)
func=${spec[2]}
[[ ${spec[1]} == -F && $func == _quillmd ]] || { echo "FAIL: complete -p quillmd: ${spec[*]}"; exit 1; }
# compopt only works inside a real completion; record what the function asks.
compopt() { opts+=("$*"); }

failed=0
# check EXPECTED WORD...: completes the last WORD of `quillmd WORD...`; the
# candidates, sorted, each followed by "|".
check() {
  local expected=$1; shift
  COMP_WORDS=(quillmd "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  opts=()
  "$func" quillmd "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got= c
  while IFS= read -r c; do [[ -n $c ]] && got+="$c|"; done < <(printf '%s\n' "${COMPREPLY[@]}" | sort)
  if [[ $got != "$expected" ]]; then
    echo "FAIL: quillmd $*<TAB>: got '$got', want '$expected'"
    failed=1
  fi
}

check 'canon|check|' c
check 'fmt|' f
check '--help|--version|' --
check '--check|--diff|--ext|--help|' fmt --
check '--check|--diff|--ext|--help|-d|-j|-l|-w|' fmt -w -
check '--id-prefix|' html --i
check '--json|' check --j
check '--cell|' dump --c
check 'lsp|' l
check '--help|--stdio|' lsp --
check '' lsp ''
check '' fmt -j ''
check '' html --page --title ''
check '' nosuch ''
check 'a.md|b.markdown|plain|plans|' fmt -w ''
check 'plans/q3.md|' check plans/
check 'a.md|' html a
[[ ${opts[*]} == '-o filenames' ]] || { echo "FAIL: paths complete without -o filenames"; failed=1; }

commands=$("$quillmd" help 2>&1 | sed -n 's/^  quillmd \([a-z]*\).*/\1/p')
[[ -n $commands ]] || { echo "FAIL: no commands in quillmd help"; failed=1; }
for command in $commands; do
  check "$command|" "$command"
  for option in $("$quillmd" "$command" --help 2>&1 | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    COMP_WORDS=(quillmd "$command" "$option") COMP_CWORD=2 COMPREPLY=()
    "$func" quillmd "$option" "$command"
    [[ " ${COMPREPLY[*]} " == *" $option "* ]] ||
      { echo "FAIL: quillmd $command $option<TAB> does not complete"; failed=1; }
  done
done

((failed)) && exit 1
echo "quillmd bash completion: all candidates as expected"
