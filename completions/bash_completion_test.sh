#!/usr/bin/env bash
# Drives the bash completion of quillctl the way readline does (COMP_WORDS,
# COMP_CWORD, the completion function named by `complete -p`) and checks the
# candidates for a table of command lines. Device names come from a stand-in
# service on a socket of its own that answers peers.list.
#
# usage: bash_completion_test.sh QUILLCTL_BINARY
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quillctl=$1

work=$(mktemp -d)
server=
cleanup() {
  [[ -n $server ]] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Revoked devices must not be offered; escapes in names must be decoded.
cat >"$work/reply.sh" <<'EOF'
read -r request
printf '%s\n' '{"id":"1","ok":true,"result":{"peers":[
{"device_id":"d1","name":"laptop","platform":"linux","state":"connected","outbox_pending":0},
{"device_id":"d2","name":"Laptop Work","platform":"windows","state":"connected","outbox_pending":2},
{"device_id":"d3","name":"Phone \u003c2\u003e","platform":"android","state":"unpaired","outbox_pending":0},
{"device_id":"d4","name":"lab","platform":"linux","state":"revoked","outbox_pending":0}]}}' | tr -d '\n'
echo
EOF
socat "UNIX-LISTEN:$work/sock,fork" "SYSTEM:bash $work/reply.sh" &
server=$!
for _ in $(seq 50); do [[ -S $work/sock ]] && break; sleep 0.1; done
export QUILLCTL_PIPE=$work/sock

source "$here/quillctl.bash"
read -r -a spec < <(complete -p quillctl)
func=${spec[2]}
[[ ${spec[1]} == -F && $func == _quillctl ]] || { echo "FAIL: complete -p quillctl: ${spec[*]}"; exit 1; }
# compopt only works inside a real completion; record what the function asks.
compopt() { opts+=("$*"); }

failed=0
# check EXPECTED WORD...: completes the last WORD of `quillctl WORD...`. The
# words stand as typed; like readline, the function gets the word being
# completed without an opening quote.
check() {
  local expected=$1; shift
  COMP_WORDS=("$quillctl" "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  opts=()
  local word=${COMP_WORDS[COMP_CWORD]}
  "$func" quillctl "${word#[\"\']}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got= c
  for c in "${COMPREPLY[@]}"; do got+="$c|"; done
  if [[ $got != "$expected" ]]; then
    echo "FAIL: quillctl $*<TAB>: got '$got', want '$expected'"
    failed=1
  fi
}

check 'file|' fi
check 'status|settings|' s
check 'status|settings|' --json s
check '--json|' --j
check 'send|accept|reject|cancel|' file ''
check 'cancel|' file c
check 'list|show|' inbox ''
check 'get|' settings g
check 'list|' transfers ''
check 'send|' clip ''
check '--to|--text|' clip send --
check '--to|--wait|' file send --
check '--wait|' file send --to laptop --w
check '--limit|' inbox list -
check 'file.offer|file.accept|file.reject|file.cancel|' call file.
check '' clip send --text ''
check '' status ''
check 'laptop|Laptop\ Work|Phone\ \<2\>|' file send --to ''
check 'laptop|Laptop\ Work|' file send --to lA
check 'Phone\ \<2\>|' clip send --to p
check 'Laptop\ Work|' file send --wait --to 'laptop\ w'
check 'laptop|Laptop Work|' clip send --to '"LAP'
check 'Phone <2>|' clip send --to "'Phone "
check '' file send --to lab

mkdir "$work/dir" && touch "$work/dir/notes.txt"
check "$work/dir/notes.txt|" file send --to laptop "$work/dir/no"
[[ ${opts[*]} == '-o filenames' ]] || { echo "FAIL: paths complete without -o filenames"; failed=1; }

# A service that does not answer leaves --to without candidates, at once.
kill "$server"; wait "$server" 2>/dev/null; server=
rm -f "$work/sock"
start=$SECONDS
check '' file send --to ''
((SECONDS - start < 3)) || { echo "FAIL: --to waited for a missing service"; failed=1; }

((failed)) && exit 1
echo "bash completion: all candidates as expected"
