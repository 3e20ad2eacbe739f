#!/usr/bin/env bash
# Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/, one
# small file per shape: Markdown of every block and inline kind, JSON of every
# kind of value and record, control-channel replies of every shape (ok with and
# without a result, failures with each exit code, broken lines), and text for
# each vocabulary decoder. Run it again after changing a shape; the files are
# kept in the repository.
set -euo pipefail
cd "$(dirname "$0")"
rm -rf corpus
# put TARGET NAME FORMAT: the printf expansion of FORMAT becomes one seed.
put() {
  mkdir -p "corpus/$1"
  printf -- "$3" >"corpus/$1/$2"
}

# Block level: every block kind, containers nested, tabs, lazy lines.
put blocks paragraph 'a\nb  \n  c\n'
put blocks crlf 'a\r\nb\r\n'
put blocks atx '# h1\n###### h6 ##\n####### no\n#5 no\n'
put blocks setext 'Foo\nbar\n===\n\nBaz\n---\n'
put blocks hr '***\n- - -\n___\n'
put blocks fence '```info\ncode\n```\n~~~~\nx\n~~~\n````\nnever closed\n'
put blocks indented '    code\n\tcode\n\n    more\n'
put blocks quote '> a\nlazy\n>\t\tcode\n> > nested\n'
put blocks lists '- a\n- b\n\n  c\n* d\n1. one\n2) two\n123456789. x\n-\n  foo\n-     five\n'
put blocks tasks '- [ ] open\n- [X]\tdone\n1. [x] y\n'
put blocks html '<div>\nx\n\n<!-- a\n\nb -->\n<?php ?>\n<!DOCTYPE html>\n<![CDATA[\nx\n]]>\n<script>\n</script>\n<span>\n\n<span>\n'
put blocks table '| a | b |\n| --- | :-: |\n| 1 | 2 |\nx | y\n\n-|-\n'
put blocks verbatim '[^1]: note\n\n    more\nafter\n\n$$\nx\n$$\n\n$$x$$\n\n::: note\ntext\n:::\n'
put blocks refdef '[foo]: /url "title"\n[bar]:\n<x y>\n\x27t\x27\nrest\n\n[a]: /u\n2) x\n'
put blocks deep '> > > > > > > > > > > > > > > > > x\n- - - - - - - - - - - - - - - - - x\n'
put blocks tabs ' \t-\t\tx\n>\t\tfoo\n  \t  y\n'

# The HTML renderer: every block and inline kind, the dialect's verbatim
# blocks, and raw HTML of the shapes that sanitisers get wrong.
put html kinds '# h\n\n- [x] *a* **b** ~c~ `d` [e](/f "t") ![g](h)\n\n| a | b |\n|:-|-:|\n| 1 |\n\n```js\nx\n```\n'
put html verbatim '---\nt: x\n---\n[^1] x\n\n[^1]: note\n    more\n\n$$\nx<y\n$$\n\n::: warn\n*a*\n:::\n\n[a]: /u\n'
put html raw '<div onclick=x>\n<kbd>a</kbd> <b>open\n\n<script>x()</script>\n\n<svg><style><img src=x onerror=y>\n'
put html mxss '<noscript><p title="</noscript><img src=x onerror=a()>">\n<math><mtext><table><mglyph><style><img src=x onerror=b()>\n'
put html urls '[a](javascript:x) <jav&#x09;ascript:x> <a href=" JaVaScRiPt:x">b</a> <img src="data:image/png;base64,AA">\n'

# The formatter: notes in every spelling that Format rewrites, and shapes
# whose canonical form would read differently.
put format kinds 'Title\n=====\n\n* a\n+ b\n\n3) x\n7) y\n\n~~~ js\ncode\n~~~\n\n    indented\n\n***\n>quote\nlazy\n\n|a|bb|\n|-|:-:|\n|\xe6\xbc\xa2|d|\n'
put format verbatim '<div>\n  x  \n</div>\n\n[^1]: a\n\n    b\n\n$$\nx\n$$\n\n::: n\n_a_\n:::\n\n[a]: /u\ntext\n'
put format lazy '> a\n===\n\n> b\n    > c\n      ~~~\n\n- a\n1) b\n- c\n'
put format items '- ***\n-\n  x\n- [X]  done\n9. a\n10. b\n\n- ```\n  x\n    \n  ```\n'
put format bytes 'a\0\nb\r\n\xff\xfe\rc\n<b  \n>\n'

# Inline level: every inline kind, both emphasis markers, breaks, bad bytes.
put inline emphasis '*a* _b_ **c** __d__ ~e~ ~~f~~ ***g***'
put inline risky '*a*  \nb _c_\\\nd'
put inline code '`a` ``b`c`` ` x ` `a\\|b` ``unclosed'
put inline links '[a](/u "t") ![i](<x y> \x27t\x27) [b]( c (d) ) [n][ref] [^1]'
put inline autolinks '<http://a.b/c> <me@x.org> <b class="x">raw</b> <!-- c --> <?p ?> <![CDATA[x]]> <!X y>'
put inline escapes '\\*x\\* \\[ a\\ \nb \\\n c'
put inline unicode '\xc2\xa0*\xe2\x80\x9ca\xe2\x80\x9d*\xff_x_\xe9'
put inline nul 'a\0\nb'
put inline nested '*a **b ~c [d *e* f](g) h~ i** j*'
put inline pathological '[[[[[[![![![](](](](** _ ** _ `` ``` ```` <!-- <? <![CDATA[ <!X'

# JSON: values of every kind, records with every field kind, bad texts.
put json object '{"s":"x","i":3,"d":1.5,"ok":true,"strings":["a"],"names":{"k":"v"},"any":[null,{}],"result":{"a":[1,2]},"error":{"code":"C","message":"m"},"errors":[{"code":"a"}]}'
put json mismatched '{"s":1,"i":1.5,"d":"x","ok":"true","strings":[1],"names":[],"error":[],"errors":{}}'
put json folded '{"S":"x","OK":true,"Result":1,"o_k":false,"re-sult":2,"s":"later"}'
put json escapes '"\\u003c\\ud83d\\ude00\\ud800\\b\\f\\n\\r\\t\\/\\\\\\"\xff"'
put json numbers '[0,-0,1e21,1e-7,123456789012345678901234567890,1.7976931348623157e308,5e-324,-1.5E+3]'
put json beyond '[1e999]'
put json raw-beyond '{"result":[1e999,-1E-999]}'
put json deep '[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]'
put json trailing '{"ok":true} x'
put json space ' \t\r\n{"ok" : true , "result" : [ ] }\r\n'
put json literals '[true,false,null,"<>&\xe2\x80\xa8"]'

# Replies of the control channel, each after a byte that picks the command
# (see call.cc): \x00 call (text), \x01 call --json, then the other commands.
for cmd in 0 1 2 3 4 5 6 7 8 9 10 11 12 13; do
  c=$(printf '\\x%02x' "$cmd")
  put call "$cmd-ok" "$c"'{"ok":true,"result":{"peers":[{"device_id":"d1","name":"lap","platform":"windows","state":"online","outbox_pending":2}]}}\n{"ok":true,"result":{"sent_to":["lap"],"transfer_id":"t1","items":[],"transfers":[]}}\n'
  put call "$cmd-fail" "$c"'{"ok":false,"error":{"code":"NOT_PAIRED","message":"pair <first> & go"}}\n'
done
put call noresult '\x00{"ok":true}\n'
put call noerror '\x01{"ok":false}\n'
put call okerror '\x00{"ok":true,"result":1,"error":{"code":"X"}}\n'
put call crlf '\x01{"ok":true,"result":"x"}\r\n'
put call nolf '\x00{"ok":true,"result":1}'
put call notjson '\x01hello\n'
put call trailing '\x00{"ok":true} x\n'
put call okstring '\x01{"ok":"true"}\n'
put call case '\x00{"OK":true,"Result":[1]}\n'
put call codes '\x01{"ok":false,"error":{"code":"RATE_LIMITED","message":"slow"}}\n'
put call status '\x02{"ok":true,"result":{"version":"1","tailnet":{"state":"Running"},"paired":3,"inbox":{"unread":2}}}\n'
put call transfers '\x06{"ok":true,"result":{"transfers":[{"transfer_id":"t","direction":"in","state":"done","files":[{"name":"a","size":10}],"bytes_total":10,"bytes_done":10}]}}\n'
put call empty '\x00\n'

# Vocabulary decoders: the first byte picks the decoder (see vocab.cc).
put vocab base32 '\x00MZXW6YTBOI'
put vocab base32bad '\x00MZXW6YTBOI=='
put vocab notes '\x01mzxw6ytboi'
put vocab base64 '\x02-_8'
put vocab addr4 '\x03100.101.102.103'
put vocab addr6 '\x03fd7a:115c:a1e0::1'
put vocab mapped '\x03::ffff:1.2.3.4'
put vocab prefix4 '\x04100.64.0.0/10'
put vocab prefix6 '\x04fd7a:115c:a1e0::/48'

# The language server: a session of framed messages (first byte even), and
# edit programs of six bytes an edit (first byte odd).
put lsp session '\x00Content-Length: 148\r\n\r\n{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///fuzz/a.md","version":1,"text":"# A\\n[b](b.md#x) [^1]\\n"}}}Content-Length: 223\r\n\r\n{"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///fuzz/a.md","version":2},"contentChanges":[{"range":{"start":{"line":1,"character":3},"end":{"line":0,"character":1}},"text":"z"}]}}Content-Length: 113\r\n\r\n{"jsonrpc":"2.0","id":1,"method":"textDocument/diagnostic","params":{"textDocument":{"uri":"file:///fuzz/a.md"}}}Content-Length: 62\r\n\r\n{"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":1}}Content-Length: 104\r\n\r\n{"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":{"uri":"file:///fuzz/a.md"}}}Content-Length: 44\r\n\r\n{"jsonrpc":"2.0","id":2,"method":"shutdown"}Content-Length: 33\r\n\r\n{"jsonrpc":"2.0","method":"exit"}'
put lsp bad '\x00Content-Type: x\r\n\r\nContent-Length: 5\r\n\r\n{nopeContent-Length: 3\r\n\r\n[1]'
put lsp edits '\x01\x00\x02\x03\x02\x05\x05\x01\x00\x00\x09\x09\x0a\x07\x00\x00\x00\x00\x00\x06\x00\x00\x00\x00\x03'
