// Prints the anchors github-slugger gives the headings of some notes: the
// input is a JSON array of notes, each an array of heading texts; the output
// one line per heading, "NOTE<TAB>ANCHOR", numbered within each note.
//
//   node slugs.mjs GITHUB_SLUGGER_DIR NOTES.json
import { readFileSync } from 'node:fs'
import { pathToFileURL } from 'node:url'
import { join } from 'node:path'

const [dir, input] = process.argv.slice(2)
const { default: Slugger } = await import(pathToFileURL(join(dir, 'index.js')).href)
const lines = []
JSON.parse(readFileSync(input, 'utf8')).forEach((texts, note) => {
  const slugger = new Slugger()
  for (const text of texts) lines.push(note + '\t' + slugger.slug(text) + '\n')
})
process.stdout.write(lines.join(''))
