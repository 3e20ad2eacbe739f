#!/bin/sh
# Runs lsp_nvim_test.lua in a headless Neovim against the quillmd given.
set -eu
here=$(dirname "$0")
command -v nvim >/dev/null || { echo "lsp_nvim_test: nvim is missing (scripts/setup installs it)" >&2; exit 1; }
QUILLMD=$1 exec timeout 60 nvim --headless --clean -u NONE -i NONE \
  -c "luafile $here/lsp_nvim_test.lua" </dev/null
