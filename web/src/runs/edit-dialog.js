// Changing a run afterwards: its bocal, instrument, note and conditions,
// and whether the learned table takes it. p: the panel (runs/panel-view.js).
import { changedRun } from './panel-model.js';
import { ask, dateText, Name, runName } from './view-parts.js';
import { figure } from './words.js';

const FIELDS = { bocal: 'edit-bocal', instrument: 'edit-instrument', note: 'edit-note', reed: 'edit-reed', player: 'edit-player', temperature: 'edit-temperature', fit: 'edit-fit' };

function fillDialog({ $, words, language }, run, number) {
  $('edit-run-title').textContent = words('editTitle', { name: runName(words, run, number), date: dateText(run.date) });
  for (const k of ['bocal', 'instrument', 'note']) $(FIELDS[k]).value = run[k];
  for (const k of ['reed', 'player']) $(FIELDS[k]).value = run.conditions[k];
  // In the page's language, as the maker would type it (either is read).
  $('edit-temperature').value = run.conditions.temperature === null ? '' : figure(run.conditions.temperature, language);
  $('edit-fit').value = run.fit;
  $('edit-temperature-error').textContent = '';
}

export async function editRunDialog(p, run, number) {
  const { doc, $, model, words } = p;
  if (!(await ask(doc, $('edit-run'), () => fillDialog(p, run, number)))) return;
  const typed = Object.fromEntries(Object.entries(FIELDS).map(([k, id]) => [k, $(id).value]));
  const changed = changedRun(run, typed, new Date().toISOString(), p.language);
  if (changed.error) {
    p.say(changed.error);
    return;
  }
  const done = await model.change(changed.run);
  p.render();
  if (!p.failed(done, words('notChanged', { Name: Name(words, run, number) }))) p.say(words('changed', { Name: Name(words, changed.run, number) }));
}
