# bash completion for quillmd.
#
# Completes the commands, each command's options, and after them the notes
# (*.md, *.markdown) and folders the commands read (lsp reads none); nothing after an option
# that takes a value (-j N, --ext LIST, --id-prefix P, --css URL, --title
# TEXT), whose value is the user's own.
#
# Installed as share/bash-completion/completions/quillmd; to try it from a
# checkout: source completions/quillmd.bash

_quillmd() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  if ((COMP_CWORD == 1)); then
    mapfile -t COMPREPLY < <(compgen -W \
      'blocks parse stats inlines canon dump fmt html check lsp help --help --version' -- "$cur")
    return
  fi
  local options
  case ${COMP_WORDS[1]} in
    fmt) options='-w -l -d -j --check --diff --ext --help' ;;
    html) options='--unsafe --escape-html --id-prefix --page --css --title --help' ;;
    check) options='--json --help' ;;
    lsp) options='--stdio --help' ;;
    inlines | canon | dump) options='--cell --help' ;;
    blocks | parse | stats) options='--help' ;;
    *) return ;;
  esac
  case $prev in
    -j | --ext | --id-prefix | --css | --title) return ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    return
  fi
  [[ ${COMP_WORDS[1]} == lsp ]] && return  # it reads no files
  compopt -o filenames
  mapfile -t COMPREPLY < <(compgen -d -- "$cur"
    compgen -f -X '!*.md' -- "$cur"
    compgen -f -X '!*.markdown' -- "$cur")
}
complete -F _quillmd quillmd
