# bash completion for quillctl.
#
# Completes the global flags, the commands and their subcommands and options,
# the control-channel methods after `call`, paths after `file send`, and the
# device names after `--to`. The names come from `quillctl --json peers`, asked
# of the running service at each <TAB>; when it does not answer there are none.
#
# Installed as share/bash-completion/completions/quillctl; to try it from a
# checkout: source completions/quillctl.bash

# Prints the names of the devices in a peers.list result (one JSON line on
# standard input), one a line, in the service's order. Revoked devices are left
# out because --to cannot reach them by name, and so are names holding control
# characters, which cannot be a completion. Member names match with ASCII case
# ignored, as quillctl itself reads them.
_quillctl_peer_names() {
  LC_ALL=C awk '
    function utf8(c) {
      if (c < 128) return sprintf("%c", c)
      if (c < 2048) return sprintf("%c%c", 192 + int(c / 64), 128 + c % 64)
      if (c < 65536)
        return sprintf("%c%c%c", 224 + int(c / 4096), 128 + int(c / 64) % 64, 128 + c % 64)
      return sprintf("%c%c%c%c", 240 + int(c / 262144), 128 + int(c / 4096) % 64,
                     128 + int(c / 64) % 64, 128 + c % 64)
    }
    function hex4(s,   v, k) {
      v = 0
      for (k = 1; k <= 4; k++) v = v * 16 + index("0123456789abcdef", tolower(substr(s, k, 1))) - 1
      return v
    }
    # Reads the string that starts at the quote at line position i; leaves
    # pos after its closing quote and returns its decoded bytes.
    function str(i,   out, c, cp, lo) {
      out = ""
      for (i++; i <= n; i++) {
        c = substr(line, i, 1)
        if (c == "\"") break
        if (c != "\\") { out = out c; continue }
        c = substr(line, ++i, 1)
        if (c == "u") {
          cp = hex4(substr(line, i + 1, 4)); i += 4
          if (cp >= 55296 && cp < 56320 && substr(line, i + 1, 2) == "\\u") {
            lo = hex4(substr(line, i + 3, 4))
            if (lo >= 56320 && lo < 57344) { cp = 65536 + (cp - 55296) * 1024 + lo - 56320; i += 6 }
          }
          out = out utf8(cp)
        } else if (c == "n") out = out "\n"
        else if (c == "t") out = out "\t"
        else if (c == "r") out = out "\r"
        else if (c == "b") out = out "\b"
        else if (c == "f") out = out "\f"
        else out = out c
      }
      pos = i + 1
      return out
    }
    {
      line = $0; n = length(line); depth = 0
      for (i = 1; i <= n; ) {
        c = substr(line, i, 1)
        if (c == "{" || c == "[") {
          kind[++depth] = c; key[depth] = ""; wantKey[depth] = (c == "{")
          # depth 2: the array in the member "peers" of the result object;
          # depth 3: one device record in it.
          if (depth == 2) inPeers = (c == "[" && tolower(key[1]) == "peers")
          if (depth == 3 && inPeers && c == "{") { name = ""; state = "" }
          i++
        } else if (c == "}" || c == "]") {
          if (depth == 3 && inPeers && c == "}" && state != "revoked" && name != "" && name !~ /[\001-\037]/)
            print name
          if (depth == 2) inPeers = 0
          depth--; i++
        } else if (c == ",") {
          if (kind[depth] == "{") wantKey[depth] = 1
          i++
        } else if (c == ":") {
          wantKey[depth] = 0; i++
        } else if (c == "\"") {
          s = str(i); i = pos
          if (wantKey[depth]) key[depth] = s
          else if (depth == 3 && inPeers && tolower(key[3]) == "name") name = s
          else if (depth == 3 && inPeers && tolower(key[3]) == "state") state = s
        } else i++
      }
    }'
}

_quillctl() {
  local cur=$2 prev=$3
  COMPREPLY=()

  # The command word follows the leading global flags.
  local i=1
  while ((i < COMP_CWORD)) && [[ ${COMP_WORDS[i]} == --* ]]; do ((i++)); done
  if ((i == COMP_CWORD)); then
    if [[ $cur == -* ]]; then
      mapfile -t COMPREPLY < <(compgen -W '--json --help -h' -- "$cur")
    else
      mapfile -t COMPREPLY < <(compgen -W 'version status peers clip file inbox transfers settings doctor call help' -- "$cur")
    fi
    return
  fi

  local cmd=${COMP_WORDS[i]} sub=
  ((i + 1 < COMP_CWORD)) && sub=${COMP_WORDS[i + 1]}

  if [[ $prev == --to && ( $cmd == clip || $cmd == file ) && -n $sub ]]; then
    # A word opened with a quote reaches us without it, and readline quotes
    # what we offer; any other word comes with its backslashes, and the names
    # we offer must carry them too.
    local quoted=0 names name
    [[ ${COMP_WORDS[COMP_CWORD]} == [\'\"]* ]] && quoted=1
    ((quoted)) || cur=$(sed 's/\\\(.\)/\1/g' <<<"$cur")
    mapfile -t names < <(timeout 3 "${COMP_WORDS[0]}" --json peers 2>/dev/null | _quillctl_peer_names)
    # quillctl matches names by prefix with letter case ignored; so do we.
    for name in "${names[@]}"; do
      [[ ${name,,} == "${cur,,}"* ]] || continue
      ((quoted)) || name=$(printf '%q' "$name")
      COMPREPLY+=("$name")
    done
    return
  fi

  if [[ -z $sub ]]; then
    case $cmd in
      peers | transfers) mapfile -t COMPREPLY < <(compgen -W 'list' -- "$cur") ;;
      clip) mapfile -t COMPREPLY < <(compgen -W 'send' -- "$cur") ;;
      file) mapfile -t COMPREPLY < <(compgen -W 'send accept reject cancel' -- "$cur") ;;
      inbox) mapfile -t COMPREPLY < <(compgen -W 'list show' -- "$cur") ;;
      settings) mapfile -t COMPREPLY < <(compgen -W 'get' -- "$cur") ;;
      call)
        mapfile -t COMPREPLY < <(compgen -W 'peers.list status diagnostics.get clip.send inbox.list
          inbox.get transfers.list file.offer file.accept file.reject file.cancel settings.get' -- "$cur")
        ;;
    esac
    return
  fi

  case $cmd/$sub in
    clip/send)
      [[ $prev == --text ]] && return
      mapfile -t COMPREPLY < <(compgen -W '--to --text' -- "$cur")
      ;;
    file/send)
      if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--to --wait' -- "$cur")
      else
        compopt -o filenames
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      fi
      ;;
    inbox/list)
      [[ $prev == --limit ]] && return
      mapfile -t COMPREPLY < <(compgen -W '--limit' -- "$cur")
      ;;
  esac
}

complete -F _quillctl quillctl
