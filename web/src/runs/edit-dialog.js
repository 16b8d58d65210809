// Changing a run afterwards: its bocal, instrument, note and conditions,
// and whether the learned table takes it. p: the panel (runs/panel-view.js).
import { changedRun } from './panel-model.js';
import { ask, dateText, Name, runName } from './view-parts.js';

const FIELDS = { bocal: 'edit-bocal', instrument: 'edit-instrument', note: 'edit-note', reed: 'edit-reed', player: 'edit-player', temperature: 'edit-temperature', fit: 'edit-fit' };

function fillDialog($, run, number) {
  $('edit-run-title').textContent = `Change ${runName(run, number)} (${dateText(run.date)})`;
  for (const k of ['bocal', 'instrument', 'note']) $(FIELDS[k]).value = run[k];
  for (const k of ['reed', 'player']) $(FIELDS[k]).value = run.conditions[k];
  $('edit-temperature').value = run.conditions.temperature === null ? '' : String(run.conditions.temperature);
  $('edit-fit').value = run.fit;
  $('edit-temperature-error').textContent = '';
}

export async function editRunDialog(p, run, number) {
  const { doc, $, model } = p;
  if (!(await ask(doc, $('edit-run'), () => fillDialog($, run, number)))) return;
  const typed = Object.fromEntries(Object.entries(FIELDS).map(([k, id]) => [k, $(id).value]));
  const changed = changedRun(run, typed, new Date().toISOString());
  if (changed.error) {
    p.say(changed.error);
    return;
  }
  const done = await model.change(changed.run);
  p.render();
  if (!p.failed(done, `${Name(run, number)} was not changed.`)) p.say(`${Name(changed.run, number)} changed.`);
}
