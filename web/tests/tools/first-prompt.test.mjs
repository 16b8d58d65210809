// What the page evaluates before its first prompt: the modules main.js
// reaches by static imports. The panels' parts are reached only through
// import(), which the bundler keeps unevaluated until the import runs, after
// the first prompt is on screen; a static import of one of them, anywhere
// in that closure, would have it evaluated before.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { ROOT } from '../paths.mjs';

const SRC = join(ROOT, 'web', 'src');
const STATIC = /(?:^|[\s;])(?:import|export)\s[^'"()]*?\bfrom\s*['"](\.[^'"]+)['"]|(?:^|[\s;])import\s+['"](\.[^'"]+)['"]/gm;
const DYNAMIC = /\bimport\(\s*['"](\.[^'"]+)['"]\s*\)/g;

function imports(file, pattern) {
  const text = readFileSync(file, 'utf8');
  return [...text.matchAll(pattern)].map((m) => join(dirname(file), m[1] ?? m[2]));
}

function staticClosure(entry) {
  const seen = new Set();
  const walk = (file) => {
    if (seen.has(file) || !file.startsWith(SRC)) return;
    seen.add(file);
    for (const next of imports(file, STATIC)) walk(next);
  };
  walk(entry);
  return [...seen].map((f) => relative(SRC, f)).sort();
}

test('before the first prompt, the page evaluates the console, the host and the table kept, and no panel', () => {
  const early = staticClosure(join(SRC, 'main.js'));
  for (const part of ['console/session.js', 'host/run-program.js', 'console/terminal-styles.js', 'dialogue/table-editor.js']) {
    assert.ok(early.includes(part), `${part} is needed for the first prompt`);
  }
  const panels = early.filter((f) => /^(tuner|runs|charts)\//.test(f)
    || /^dialogue\/(answer-view|answer-form|table-view|table-check|run-status|result-view|report-values)\.js$/.test(f));
  assert.deepEqual(panels, [], 'panel modules reached by static imports');
});

test('the panels\' parts are imported by main.js with import(), each a module of the page', () => {
  const lazy = imports(join(SRC, 'main.js'), DYNAMIC);
  const names = lazy.map((f) => relative(SRC, f));
  for (const part of ['tuner/measure-view.js', 'runs/panel-view.js', 'dialogue/answer-view.js', 'dialogue/table-view.js', 'dialogue/run-status.js']) {
    assert.ok(names.includes(part), `${part} imported lazily`);
  }
  for (const file of lazy) assert.ok(existsSync(file), relative(SRC, file));
});
