-- What an editor sees of `quillmd lsp`: Neovim's own client opens a note,
-- receives the diagnostic of a broken link, jumps to a definition, formats
-- the note and renames a heading across notes. Run by lsp_nvim_test.sh:
--   nvim --headless --clean -u NONE -c "luafile lsp_nvim_test.lua" QUILLMD
-- Any failure quits with status 1 (cquit) after printing why.

local quillmd = vim.env.QUILLMD
local dir = vim.fn.tempname()
vim.fn.mkdir(dir, 'p')

local function fail(msg)
  io.stderr:write('FAIL: ' .. msg .. '\n')
  vim.cmd('cquit 1')
end

local function check(cond, msg)
  if not cond then fail(msg) end
end

local function write(name, text)
  local f = assert(io.open(dir .. '/' .. name, 'w'))
  f:write(text)
  f:close()
end

write('a.md', '# Start\n\nSee [b](b.md#missing) and [ok](b.md#budget).\n\n*  item\n')
write('b.md', '# Budget\n\nText.\n')

local client = vim.lsp.start_client({
  name = 'quillmd',
  cmd = { quillmd, 'lsp' },
  root_dir = dir,
  workspace_folders = { { uri = vim.uri_from_fname(dir), name = 'notes' } },
})
check(client, 'the client did not start')

vim.cmd('edit ' .. dir .. '/a.md')
local a = vim.api.nvim_get_current_buf()
vim.lsp.buf_attach_client(a, client)

-- The broken link's diagnostic, where the link stands.
check(vim.wait(10000, function() return #vim.diagnostic.get(a) > 0 end, 20),
      'no diagnostic for a.md')
local d = vim.diagnostic.get(a)
check(#d == 1, 'diagnostics of a.md: ' .. vim.inspect(d))
check(d[1].message == 'no anchor "missing" in b.md', 'message: ' .. d[1].message)
check(d[1].lnum == 2 and d[1].col == 4, 'diagnostic at ' .. d[1].lnum .. ':' .. d[1].col)

-- Go to the definition of [ok](b.md#budget): b.md, its heading.
vim.api.nvim_win_set_cursor(0, { 3, 30 })
vim.lsp.buf.definition()
check(vim.wait(5000, function() return vim.api.nvim_buf_get_name(0):match('b%.md$') end, 20),
      'the definition did not open b.md')
check(vim.api.nvim_win_get_cursor(0)[1] == 1, 'not on the heading of b.md')
local b = vim.api.nvim_get_current_buf()
-- A client started by hand serves the buffers it is attached to.
vim.lsp.buf_attach_client(b, client)

-- Formatting gives what `quillmd fmt` gives.
vim.api.nvim_set_current_buf(a)
local want = vim.fn.system({ quillmd, 'fmt', dir .. '/a.md' })
vim.lsp.buf.formatting_sync(nil, 5000)
local got = table.concat(vim.api.nvim_buf_get_lines(a, 0, -1, true), '\n') .. '\n'
check(got == want, 'formatted:\n' .. got .. '\nwanted:\n' .. want)

-- Renaming the heading of b.md renames the link to it in a.md.
vim.api.nvim_set_current_buf(b)
vim.api.nvim_win_set_cursor(0, { 1, 3 })
vim.lsp.buf.rename('Costs')
check(vim.wait(5000, function()
  return vim.api.nvim_buf_get_lines(b, 0, 1, true)[1] == '# Costs'
end, 20), 'the heading was not renamed: ' .. vim.api.nvim_buf_get_lines(b, 0, 1, true)[1])
local line = vim.api.nvim_buf_get_lines(a, 2, 3, true)[1]
check(line:find('(b.md#costs)', 1, true), 'the link was not renamed: ' .. line)

vim.lsp.stop_client(client)
vim.fn.delete(dir, 'rf')
vim.cmd('qall!')
