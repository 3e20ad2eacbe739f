#!/usr/bin/env zsh
# Drives the zsh completion of quillctl in an interactive zsh on a pseudo
# terminal: types a command line, presses <TAB>, and checks the candidates the
# completion system was given. Device names come from a stand-in service that
# answers peers.list. It also checks that the device-name scanner is the same
# in the bash and the zsh completion.
#
# usage: zsh_completion_test.zsh QUILLCTL_BINARY
emulate -L zsh
setopt no_unset pipe_fail
zmodload zsh/zpty

here=${0:A:h}
quillctl=${1:A}
work=$(mktemp -d)
server=
cleanup() {
  [[ -n $server ]] && kill $server 2>/dev/null
  zpty -d z 2>/dev/null
  rm -rf $work
}
trap cleanup EXIT

scanner() { sed -n "/^  LC_ALL=C awk '\$/,/^    }'\$/p" $1 }
if [[ -z "$(scanner $here/_quillctl)" || "$(scanner $here/_quillctl)" != "$(scanner $here/quillctl.bash)" ]]; then
  print "FAIL: the device-name scanners of quillctl.bash and _quillctl differ"
  exit 1
fi

cat >$work/reply.sh <<'EOF'
read -r request
echo '{"id":"1","ok":true,"result":{"peers":[{"device_id":"d1","name":"laptop","state":"connected"},{"device_id":"d2","name":"Laptop Work","state":"connected"},{"device_id":"d4","name":"lab","state":"revoked"}]}}'
EOF
socat UNIX-LISTEN:$work/sock,fork "SYSTEM:bash $work/reply.sh" &
server=$!
repeat 50 { [[ -S $work/sock ]] && break; sleep 0.1 }

# The shell under test records every candidate handed to compadd.
mkdir $work/bin && ln -s $quillctl $work/bin/quillctl
zpty z env PATH=$work/bin:$PATH QUILLCTL_PIPE=$work/sock HOME=$work zsh -f -i
zpty -w z "PROMPT='> '; fpath=($here \$fpath); autoload -U compinit; compinit -u -D"
zpty -w z 'compadd() {
  [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]] && { builtin compadd "$@"; return }
  local -a hits; builtin compadd -A hits "$@"
  (( $#hits )) && print -rl -- $hits >>'$work'/hits
  builtin compadd "$@"
}'
zpty -w z "print -r -- READY''."
zpty -r -m z out '*READY.*'

failed=0
n=0
# check 'EXPECTED|...' LINE: completes at the end of LINE.
check() {
  local expected=$1 line=$2 out= got=
  (( ++n ))
  rm -f $work/hits
  zpty -n -w z "$line"$'\t'
  # Keys typed while a completion is still starting may cut it short on a
  # loaded machine; where candidates are due, wait for the first of them.
  [[ -n $expected ]] && repeat 100 { [[ -f $work/hits ]] && break; sleep 0.05 }
  # Kill the line and print a marker; once it shows, the completion has run.
  # (A shell that never answers is ended by the test's time limit.)
  zpty -w z $'\C-u'"print -r -- DONE$n''."
  zpty -r -m z out "*DONE$n.*"
  if [[ -f $work/hits ]]; then got=${(j:|:)${(f)"$(<$work/hits)"}}\|; fi
  if [[ $got != $expected ]]; then
    print -r -- "FAIL: $line<TAB>: got '$got', want '$expected'"
    failed=1
  fi
}

check 'file|' 'quillctl fi'
check 'status|settings|' 'quillctl --json s'
check 'send|accept|reject|cancel|' 'quillctl file '
check '--to|--text|' 'quillctl clip send --t'
check 'file.offer|file.accept|file.reject|file.cancel|' 'quillctl call file.'
check 'laptop|Laptop\ Work|' 'quillctl file send --to '
check 'laptop|Laptop\ Work|' 'quillctl clip send --to LA'
check 'Laptop\ Work|' 'quillctl file send --wait --to laptop\ '
check '' 'quillctl file send --to lab'

(( failed )) && exit 1
print "zsh completion: all candidates as expected"
