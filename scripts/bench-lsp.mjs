// The client side of scripts/bench-lsp: starts one language server for a folder
// of notes as a child process, speaks LSP 3.17 to it over its standard input
// and output as an editor would (UTF-16 positions, incremental changes), and
// measures four figures:
//   1. seconds from starting the server to a workspace/symbol answer ("")
//      that holds every heading of every note (asked again until it does);
//   2. the server process's peak resident memory (VmHWM, read just before it
//      is asked to exit);
//   3. on BIG, a note of the folder open in the client, the 95th percentile
//      of 50 one-character edits (didChange with a range), each from sending
//      it to the diagnostics of that version: published with that version,
//      or, for a server that declares pull diagnostics, the answer to
//      textDocument/diagnostic asked right after the change;
//   4. the median of 20 textDocument/references of the heading that links
//      from the most notes point to (an answer with fewer locations than
//      linking notes is flagged).
// Servers that ask their client to parse notes and to read the folder
// (custom requests markdown/parse, markdown/fs/*, findMarkdownFilesInWorkspace)
// get their answers from here, with markdown-it and node's fs, as editors
// give them: that work is in the server's times, not in its memory.
// The expected headings and links come from the same markdown-it, before the
// server starts.
//
//   node scripts/bench-lsp.mjs TOOLS FOLDER BIG -- COMMAND [ARG...]
// TOOLS is the folder of npm packages that scripts/fetch-lsp-peer prints.
// Prints one tab-separated line: the four figures (s, MiB, ms, ms), then
// remarks; progress goes to standard error.
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { basename, dirname, join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath, pathToFileURL } from 'node:url';

const [tools, folderArg, bigArg, dashes, ...command] = process.argv.slice(2);
if (dashes !== '--' || command.length === 0) {
  console.error('usage: node bench-lsp.mjs TOOLS FOLDER BIG -- COMMAND [ARG...]');
  process.exit(2);
}
const folder = resolve(folderArg);
const big = resolve(bigArg);
const fromTools = createRequire(join(resolve(tools), 'package.json'));
const load = async (name) => (await import(pathToFileURL(fromTools.resolve(name)).href)).default;
const md = new (await load('markdown-it'))({ html: true });
const Slugger = await load('github-slugger');

const uriOf = (path) => pathToFileURL(path).href;
// Servers spell file URIs in their own way (percent-encoding); paths compare.
const pathOf = (uri) => fileURLToPath(uri);
const log = (...words) => console.error('bench-lsp:', ...words);
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};

// --- The folder as markdown-it reads it -------------------------------------

function markdownFiles(dir, out = []) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    if (entry.name.startsWith('.') || entry.name === 'node_modules') continue;
    const path = join(dir, entry.name);
    if (entry.isDirectory()) markdownFiles(path, out);
    else if (entry.name.endsWith('.md')) out.push(path);
  }
  return out;
}

const headingText = (inline) =>
  inline.children.filter((t) => t.type === 'text' || t.type === 'code_inline').map((t) => t.content).join('');

const files = markdownFiles(folder);
const expected = new Set(); // "path:line" of every heading
const anchors = new Map(); // path -> Map(slug -> line)
const links = []; // { from, href }
for (const path of files) {
  const tokens = md.parse(readFileSync(path, 'utf8'), {});
  const slugger = new Slugger();
  const slugs = new Map();
  tokens.forEach((token, i) => {
    if (token.type === 'heading_open') {
      expected.add(`${path}:${token.map[0]}`);
      slugs.set(slugger.slug(headingText(tokens[i + 1])), token.map[0]);
    }
    for (const t of token.type === 'inline' ? token.children : []) {
      if (t.type === 'link_open') links.push({ from: path, href: t.attrGet('href') });
    }
  });
  anchors.set(path, slugs);
}

// The heading that links of the most notes point to, by relative path and
// fragment. (A count of links would count each use of a reference link, which
// servers see as one link, its definition.)
const linkers = new Map(); // "path:line" -> Set of the notes that link to it
for (const { from, href } of links) {
  const hash = href.indexOf('#');
  if (hash < 0 || /^[a-z][a-z0-9+.-]*:|^\//i.test(href)) continue;
  let target, slug;
  try {
    target = hash === 0 ? from : resolve(dirname(from), decodeURIComponent(href.slice(0, hash)));
    slug = decodeURIComponent(href.slice(hash + 1));
  } catch {
    continue; // a malformed escape
  }
  const line = anchors.get(target)?.get(slug);
  if (line === undefined) continue;
  const key = `${target}:${line}`;
  linkers.set(key, (linkers.get(key) ?? new Set()).add(from));
}
const [refKey, refNotes] = [...linkers]
  .map(([key, notes]) => [key, notes.size])
  .reduce((a, b) => (b[1] > a[1] ? b : a), ['', 0]);
if (!refNotes) throw new Error(`no link to a heading in ${folder}`);
const refPath = refKey.slice(0, refKey.lastIndexOf(':'));
const refLine = Number(refKey.slice(refKey.lastIndexOf(':') + 1));
log(`${files.length} notes, ${expected.size} headings;`,
  `references of ${refKey.slice(folder.length + 1)} (linked from ${refNotes} notes)`);

// --- A client over the child's pipes -----------------------------------------

const open = new Map(); // path -> text of the notes open in the client
const server = spawn(command[0], command.slice(1), { stdio: ['pipe', 'pipe', 'inherit'] });
const started = performance.now();
server.on('error', (e) => {
  log(`cannot start ${command[0]}: ${e.message}`);
  process.exit(1);
});
// A server that stops before it is asked to, or does not answer in time, ends
// the run (and is stopped by its PID if it still runs).
let closing = false;
let exited = false;
const exit = new Promise((done) =>
  server.on('exit', (code, signal) => {
    exited = true;
    if (!closing) {
      log(`the server stopped (${signal ?? code}) before it was asked to`);
      process.exit(1);
    }
    done();
  }),
);
process.on('exit', () => exited || server.kill());

const pending = new Map();
let nextId = 1;
const listeners = new Set();

function send(message) {
  const body = Buffer.from(JSON.stringify({ jsonrpc: '2.0', ...message }), 'utf8');
  server.stdin.write(`Content-Length: ${body.length}\r\n\r\n`);
  server.stdin.write(body);
}
function request(method, params) {
  const id = nextId++;
  send({ id, method, params });
  return new Promise((done, fail) => pending.set(id, { done, fail, method }));
}
const notify = (method, params) => send({ method, params });

// The peer's settings, link validation on, sent to every server.
const settings = {
  markdown: {
    server: { log: 'off' },
    preferredMdPathExtensionStyle: 'auto',
    suggest: { paths: { enabled: true, includeWorkspaceHeaderCompletions: 'never' } },
    occurrencesHighlight: { enabled: false },
    validate: {
      enabled: true,
      referenceLinks: { enabled: 'warning' },
      fragmentLinks: { enabled: 'warning' },
      fileLinks: { enabled: 'warning', markdownFragmentLinks: 'inherit' },
      ignoredLinks: [],
      unusedLinkDefinitions: { enabled: 'hint' },
      duplicateLinkDefinitions: { enabled: 'warning' },
    },
  },
};
// Answers to the requests of a server that leaves parsing and the file system
// to its client; any other request gets null.
const handlers = {
  'markdown/parse': ({ uri, text }) =>
    md.parse(text ?? open.get(pathOf(uri)) ?? readFileSync(pathOf(uri), 'utf8'), {}),
  'markdown/fs/readFile': ({ uri }) => Array.from(readFileSync(pathOf(uri))),
  'markdown/fs/stat': ({ uri }) => {
    try {
      return { isDirectory: statSync(pathOf(uri)).isDirectory() };
    } catch {
      return null;
    }
  },
  'markdown/fs/readDirectory': ({ uri }) =>
    readdirSync(pathOf(uri), { withFileTypes: true }).map((e) => [e.name, { isDirectory: e.isDirectory() }]),
  'markdown/findMarkdownFilesInWorkspace': () => files.map(uriOf),
  'workspace/configuration': ({ items }) => items.map((item) => settings[item.section] ?? null),
};

function dispatch(message) {
  if (message.method !== undefined && message.id !== undefined) {
    let reply;
    try {
      reply = { id: message.id, result: handlers[message.method]?.(message.params) ?? null };
    } catch (e) {
      reply = { id: message.id, error: { code: -32603, message: String(e) } };
    }
    send(reply);
  } else if (message.method !== undefined) {
    for (const listener of listeners) listener(message);
  } else {
    const call = pending.get(message.id);
    pending.delete(message.id);
    if (message.error) call.fail(new Error(`${call.method}: ${message.error.message}`));
    else call.done(message.result);
  }
}

// Content-Length framing, with each message's bytes joined once.
let chunks = [];
let have = 0;
let need = -1;
server.stdout.on('data', (chunk) => {
  chunks.push(chunk);
  have += chunk.length;
  for (;;) {
    if (need < 0) {
      const head = Buffer.concat(chunks);
      const end = head.indexOf('\r\n\r\n');
      if (end < 0) return;
      const length = /Content-Length: *(\d+)/i.exec(head.toString('latin1', 0, end));
      if (!length) throw new Error('a message without Content-Length');
      need = Number(length[1]);
      chunks = [head.subarray(end + 4)];
      have = chunks[0].length;
    }
    if (have < need) return;
    const all = Buffer.concat(chunks);
    const body = all.subarray(0, need);
    chunks = [all.subarray(need)];
    have = chunks[0].length;
    need = -1;
    dispatch(JSON.parse(body.toString('utf8')));
  }
});

// Resolves with the first notification that `test` accepts.
const next = (test) =>
  new Promise((done) => {
    const listener = (message) => {
      if (test(message)) {
        listeners.delete(listener);
        done(message);
      }
    };
    listeners.add(listener);
  });
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const within = (seconds, what, promise) =>
  Promise.race([
    promise,
    sleep(seconds * 1000).then(() => {
      throw new Error(`no ${what} within ${seconds} s`);
    }),
  ]);

// --- The four figures ----------------------------------------------------------

const { capabilities } = await request('initialize', {
  processId: process.pid,
  clientInfo: { name: 'bench-lsp' },
  rootUri: uriOf(folder),
  workspaceFolders: [{ uri: uriOf(folder), name: basename(folder) }],
  capabilities: {
    general: { positionEncodings: ['utf-16'] },
    workspace: { workspaceFolders: true, configuration: true, symbol: {}, didChangeConfiguration: {} },
    textDocument: {
      synchronization: { didSave: true },
      publishDiagnostics: { versionSupport: true, relatedInformation: true },
      diagnostic: { relatedDocumentSupport: false },
      references: {},
      documentSymbol: { hierarchicalDocumentSymbolSupport: true },
    },
  },
});
notify('initialized', {});
notify('workspace/didChangeConfiguration', { settings });

// 1. Start to a complete workspace/symbol answer.
let found = 0;
let asked = 0;
for (;;) {
  asked++;
  const answer = request('workspace/symbol', { query: '' });
  const symbols = (await within(600, 'workspace/symbol answer', answer)) ?? [];
  const got = new Set(symbols.map((s) => `${pathOf(s.location.uri)}:${s.location.range?.start.line}`));
  found = [...expected].filter((key) => got.has(key)).length;
  if (found === expected.size || performance.now() - started > 600e3) break;
  await sleep(10);
}
const startSeconds = (performance.now() - started) / 1000;
log(`workspace/symbol: ${found} of ${expected.size} headings`,
  `after ${startSeconds.toFixed(2)} s (answer ${asked})`);

// 3. Edits of the big note to their diagnostics.
const pull = capabilities.diagnosticProvider !== undefined;
const bigUri = uriOf(big);
let text = readFileSync(big, 'utf8');
// Sends a change (`send`) of the big note and waits for the diagnostics of
// its version.
async function diagnosed(version, send) {
  const published = pull
    ? null
    : next(
        (m) =>
          m.method === 'textDocument/publishDiagnostics' &&
          pathOf(m.params.uri) === big &&
          (m.params.version === undefined || m.params.version === version),
      );
  send();
  const pulled = () => request('textDocument/diagnostic', { textDocument: { uri: bigUri } });
  await within(60, `diagnostics of version ${version}`, published ?? pulled());
}
open.set(big, text);
await diagnosed(1, () =>
  notify('textDocument/didOpen', { textDocument: { uri: bigUri, languageId: 'markdown', version: 1, text } }),
);
// The edits go to the end of the first line of the paragraph in the middle of
// the note: a letter typed, then deleted.
const middle = text.split('\n').length / 2;
const paragraph = md.parse(text, {}).find((t) => t.type === 'paragraph_open' && t.map[0] >= middle);
const line = paragraph.map[0];
let lineStart = 0;
for (let i = 0; i < line; i++) lineStart = text.indexOf('\n', lineStart) + 1;
const column = text.slice(lineStart).indexOf('\n');
const edits = [];
for (let version = 2; version < 52; version++) {
  const typed = version % 2 === 0;
  const range = { start: { line, character: column }, end: { line, character: column + (typed ? 0 : 1) } };
  const at = lineStart + column;
  text = text.slice(0, at) + (typed ? 'x' : '') + text.slice(at + (typed ? 0 : 1));
  open.set(big, text);
  const sent = performance.now();
  await diagnosed(version, () =>
    notify('textDocument/didChange', {
      textDocument: { uri: bigUri, version },
      contentChanges: [{ range, text: typed ? 'x' : '' }],
    }),
  );
  edits.push(performance.now() - sent);
}
const editP95 = percentile(edits, 95);
log(`edit to diagnostics (${pull ? 'pulled' : 'published'}):`,
  `p50 ${percentile(edits, 50).toFixed(1)} ms, p95 ${editP95.toFixed(1)} ms`);

// 4. References of the heading linked from the most notes.
const refUri = uriOf(refPath);
if (!open.has(refPath)) {
  open.set(refPath, readFileSync(refPath, 'utf8'));
  notify('textDocument/didOpen', {
    textDocument: { uri: refUri, languageId: 'markdown', version: 1, text: open.get(refPath) },
  });
}
const headingLine = open.get(refPath).split('\n')[refLine];
const position = { line: refLine, character: /^ {0,3}#+[ \t]*/.exec(headingLine)?.[0].length ?? 0 };
const refTimes = [];
let refsFound = 0;
for (let i = 0; i < 20; i++) {
  const sent = performance.now();
  const refs = await within(
    60,
    'references',
    request('textDocument/references', {
      textDocument: { uri: refUri },
      position,
      context: { includeDeclaration: true },
    }),
  );
  refTimes.push(performance.now() - sent);
  refsFound = refs?.length ?? 0;
}
const refP50 = percentile(refTimes, 50);
log(`references: ${refsFound} locations, p50 ${refP50.toFixed(2)} ms`);

// 2. Peak memory, then a clean exit.
const status = readFileSync(`/proc/${server.pid}/status`, 'utf8');
const peakMiB = Number(/VmHWM:\s+(\d+) kB/.exec(status)[1]) / 1024;
closing = true;
await within(10, 'shutdown answer', request('shutdown', null));
notify('exit', null);
await Promise.race([exit, sleep(10e3)]);

const remarks = [
  found === expected.size ? `${found} headings` : `INCOMPLETE: ${found} of ${expected.size} headings`,
  `diagnostics ${pull ? 'pulled' : 'published'}`,
  refsFound >= refNotes
    ? `${refsFound} references`
    : `INCOMPLETE: ${refsFound} references from ${refNotes} notes`,
];
// References answer in well under a millisecond: a tenth would round away
// a third of the figure.
const figures = [startSeconds.toFixed(2), peakMiB.toFixed(1), editP95.toFixed(1), refP50.toFixed(2)];
console.log([...figures, remarks.join(', ')].join('\t'));
process.exit(0);
