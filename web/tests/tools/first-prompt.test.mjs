// What the page compiles and evaluates before its first prompt: the modules
// main.js reaches by static imports, its first script. The panels' parts are
// the second script (panels.js), kept packed in the page and run after the
// first prompt is on screen; a static import of one of them, anywhere in the
// first script's closure, would have it bundled with it and evaluated before.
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
  for (const part of ['console/session.js', 'host/run-program.js', 'console/terminal-styles.js', 'dialogue/kept-table.js']) {
    assert.ok(early.includes(part), `${part} is needed for the first prompt`);
  }
  const panels = early.filter((f) => /^(tuner|runs|charts)\//.test(f)
    || /^dialogue\/(answer-view|answer-form|table-view|table-editor|table-check|run-status|result-view|report-values|words)\.js$/.test(f));
  assert.deepEqual(panels, [], 'panel modules reached by static imports');
});

test('the panels\' parts are the second script\'s (panels.js), which main.js does not import', () => {
  const exported = imports(join(SRC, 'panels.js'), STATIC).map((f) => relative(SRC, f));
  for (const part of ['tuner/measure-view.js', 'runs/panel-view.js', 'dialogue/answer-view.js', 'dialogue/table-view.js', 'dialogue/run-status.js']) {
    assert.ok(exported.includes(part), `${part} in the panels' script`);
  }
  for (const file of exported) assert.ok(existsSync(join(SRC, file)), file);
  assert.deepEqual(imports(join(SRC, 'main.js'), DYNAMIC), [], 'nothing imported later by the first script: it would be bundled with it');
  assert.ok(!staticClosure(join(SRC, 'main.js')).includes('panels.js'));
});
