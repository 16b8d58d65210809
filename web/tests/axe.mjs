// axe-core, the accessibility checker, run in the page through any of the
// drivers. The page's content policy refuses eval and scripts it did not
// list, so axe's source travels as the text of the function the driver runs
// in the page: it is part of the script the driver itself injects.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const AXE_SOURCE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// The success criteria of WCAG 2.0, 2.1 and 2.2 at levels A and AA.
export const AXE_TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'];

const runAxe = `async (tags) => {
${AXE_SOURCE}
  const results = await window.axe.run(document, { runOnly: { type: 'tag', values: tags }, resultTypes: ['violations'] });
  return results.violations.map((v) => ({ id: v.id, impact: v.impact, help: v.help, targets: v.nodes.map((n) => n.target.join(' ')) }));
}`;

// The violations axe finds in the page as it stands: id, impact, help and
// the elements at fault.
export async function axeViolations(driver) {
  const found = await driver.evaluate(runAxe, AXE_TAGS);
  if (!Array.isArray(found)) throw new Error(`axe did not run in ${driver.name}: ${JSON.stringify(found)}`);
  return found;
}

// One line a violation, for a failure message that says what is wrong.
export const describeViolations = (violations) => violations
  .map((v) => `${v.id} (${v.impact}): ${v.help}: ${v.targets.join(', ')}`).join('\n');
