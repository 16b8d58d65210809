// The "Bocals tried" panel as a plain model: the runs of the record as the
// store last gave them, which of them the list shows (one instrument's, one
// bocal's, a page at a time), what the trend chart and the learned table
// take, and the operations on the record (keep, change, delete, merge a
// workbook, adopt a table), each of which goes through the store and says in
// words what became of it. No DOM: the view renders this and forwards the
// maker's actions.

import { DIMENSIONS } from '../quantities.js';
import { editRun, inFit, newRun } from './record.js';
import { dateText, runName, runsText } from './view-parts.js';
import { decimalText } from '../language/numbers.js';
import { wordsOf } from '../language/words.js';
import { RUNS_WORDS } from './words.js';

const wordsIn = (language) => wordsOf(RUNS_WORDS, language);

export const PAGE_SIZE = 20;
// The trend chart shows at most this many runs, the latest: more marks than
// that on one chart are no longer readable.
export const TREND_RUNS = 30;
// After this many runs kept since the workbook was last saved, the panel
// reminds the maker to save it.
export const SAVE_REMINDER = 5;

const ALL = '';

export class RunRecord {
  // store: runs/store.js's store; now(): the time as ISO text; language:
  // the page's ('en' or 'fr'), that of the words the model says.
  constructor(store, { now = () => new Date().toISOString(), language = 'en' } = {}) {
    this.store = store;
    this.now = now;
    this.say = wordsIn(language);
    this.runs = [];
    this.deleted = [];
    this.adopted = [];
    this.savedAt = null;
    this.instrument = ALL;
    this.bocal = ALL;
    this.page = 0;
  }

  // Reads the whole record again (at the start, and when another tab
  // changed it).
  async refresh() {
    const read = await this.store.read();
    if (!read.ok) return read;
    this.runs = read.runs;
    this.deleted = read.deleted;
    this.adopted = read.adopted;
    this.savedAt = (await this.store.getMeta('workbook-saved')) ?? null;
    this.clampPage();
    return { ok: true };
  }

  // The instruments and the bocals named in the record, for the list's
  // filters; the bocals of the instrument chosen only.
  instruments() {
    return [...new Set(this.runs.map((r) => r.instrument).filter((x) => x !== ''))].sort();
  }

  bocals() {
    return [...new Set(this.runs.filter((r) => this.instrument === ALL || r.instrument === this.instrument)
      .map((r) => r.bocal).filter((x) => x !== ''))].sort();
  }

  setFilter({ instrument = this.instrument, bocal = this.bocal }) {
    if (instrument !== this.instrument) bocal = ALL;
    this.instrument = instrument;
    this.bocal = bocal;
    this.page = 0;
  }

  // The runs the list shows, oldest first.
  shown() {
    return this.runs.filter((r) => (this.instrument === ALL || r.instrument === this.instrument)
      && (this.bocal === ALL || r.bocal === this.bocal));
  }

  pages() {
    return Math.max(1, Math.ceil(this.shown().length / PAGE_SIZE));
  }

  clampPage() {
    this.page = Math.min(Math.max(0, this.page), this.pages() - 1);
  }

  // The page that holds the latest runs, where the list opens and where a
  // run just kept is.
  showLatest() {
    this.page = this.pages() - 1;
  }

  turnTo(page) {
    this.page = page;
    this.clampPage();
  }

  // The runs of the page shown, each with its number in the list shown.
  pageRuns() {
    const shown = this.shown();
    const from = this.page * PAGE_SIZE;
    return shown.slice(from, from + PAGE_SIZE).map((run, i) => ({ run, number: from + i + 1 }));
  }

  // The latest runs shown, for the trend chart, each with its number.
  trendRuns() {
    const shown = this.shown();
    const from = Math.max(0, shown.length - TREND_RUNS);
    return shown.slice(from).map((run, i) => ({ run, number: from + i + 1 }));
  }

  // A run's number in the list shown (0 when the filters hide it).
  numberOf(run) {
    return this.shown().indexOf(run) + 1;
  }

  // The list's caption and the button that deletes what it lists.
  caption() {
    const { say } = this;
    const shown = this.shown().length;
    return shown === this.runs.length
      ? say('captionAll', { runs: runsText(say, shown), n: shown })
      : say('captionSome', { runs: runsText(say, shown), n: shown, total: this.runs.length });
  }

  deleteListedLabel() {
    const { say } = this;
    const shown = this.shown().length;
    return shown === this.runs.length ? say('deleteAll') : say('deleteListed', { runs: runsText(say, shown), n: shown });
  }

  deleteListedQuestion() {
    const { say } = this;
    const shown = this.shown().length;
    return say(shown === this.runs.length ? 'deleteAllQuestion' : 'deleteListedQuestion', { runs: runsText(say, shown), n: shown });
  }

  // The trend chart's values: their caption, for the latest `count` runs.
  trendCaption(count) {
    const all = this.shown().length;
    return count < all ? this.say('trendCaptionSome', { count, all }) : this.say('trendCaptionAll');
  }

  byId(id) {
    return this.runs.find((r) => r.id === id) ?? null;
  }

  // How many runs were kept or changed since the workbook was last saved.
  unsaved() {
    return this.runs.filter((r) => this.savedAt === null || r.changed > this.savedAt).length
      + this.deleted.filter((t) => this.savedAt === null || t.deleted > this.savedAt).length;
  }

  // The words about the workbook: how much it lacks, and a reminder past
  // SAVE_REMINDER.
  workbookText() {
    const n = this.unsaved();
    if (this.runs.length === 0 && this.deleted.length === 0) return '';
    const { say } = this;
    if (n === 0) return say('workbookHoldsAll');
    const what = say('unsaved', { n, none: this.savedAt === null });
    return say(n >= SAVE_REMINDER ? 'unsavedRemind' : 'unsavedSoFar', { what });
  }

  // Keeps a new run (a record from record.js's newRun). The list takes it
  // at once; the store's answer says whether it lasts.
  async keep(run) {
    const done = await this.store.put(run);
    if (done.ok) {
      this.runs = [...this.runs.filter((r) => r.id !== run.id), run];
      this.showLatest();
    }
    return done;
  }

  // A changed run (from record.js's editRun).
  async change(run) {
    const done = await this.store.put(run);
    if (done.ok) this.runs = this.runs.map((r) => (r.id === run.id ? run : r));
    else if (done.deleted) this.runs = this.runs.filter((r) => r.id !== run.id);
    return done;
  }

  async remove(ids) {
    const now = this.now();
    const done = await this.store.remove(ids, now);
    if (done.ok) {
      const gone = new Set(ids);
      this.runs = this.runs.filter((r) => !gone.has(r.id));
      this.deleted = [...this.deleted.filter((t) => !gone.has(t.id)), ...ids.map((id) => ({ id, deleted: now }))];
      this.clampPage();
    }
    return done;
  }

  // What a merge of a workbook found to do (workbook.js's mergeWorkbook).
  async apply(plan) {
    const done = await this.store.apply(plan);
    if (done.ok) await this.refresh();
    return done;
  }

  async adopt(record) {
    const done = await this.store.adopt(record);
    if (done.ok) this.adopted = [...this.adopted, record];
    return done;
  }

  async markSaved(at = this.now()) {
    const done = await this.store.setMeta('workbook-saved', at);
    if (done.ok) this.savedAt = at;
    return done;
  }
}

// The fields of a run that ended with its report, as record.js's newRun
// takes them (the panel adds what the maker noted): read, the values the
// program read; report, the proposal its report gives (reportValues's
// answer); marks, whether an answer held a decimal comma and whether the
// report gives no usable proposal, for which the learned table leaves the
// run out until the maker puts it back; taken, the tuner's takes when the
// run was answered with its six values (the sequence's result()), else
// null: a run typed by hand has no measurement field at all.
export function reportedRun(read, report, { decimalComma, unusable }, date, taken = null) {
  return {
    date,
    table: [read.sdd0, read.sddL, read.sdl],
    deviations: read.dev,
    dimensions: { d0: read.d0, dL: read.dL, l: read.l },
    proposed: Object.fromEntries(DIMENSIONS.map((k, i) => [k, report.dimensions[i].value])),
    predicted: report.predicted.map((p) => p.value),
    flags: { decimalComma, report: unusable },
    ...(taken ? { measurement: measurementOf(taken) } : {}),
  };
}

// The record's measurement from the sequence's result(): { takes, blind,
// instrument, notes: [{ note, takes, cents, spread }] }, the notes in the
// program's order.
export function measurementOf({ takes, blind, instrument, notes }) {
  return {
    takes,
    blind,
    instrument,
    notes: notes.map((n) => ({ takes: [...n.takes], mean: n.cents, spread: n.spread })),
  };
}

// What the list says of a run in its "learned table" column: whether the
// learned table takes it, and why it is marked.
export function runMarks(run, language = 'en') {
  const say = wordsIn(language);
  const marks = [inFit(run) ? say('markIn') : say('markOut')];
  if (run.flags.decimalComma) marks.push(say('markComma'));
  if (run.flags.report) marks.push(say('markReport'));
  if (run.conflictOf) marks.push(say('markConflict'));
  return marks.join(', ');
}

// A row of the list stays in place while this is the same: its run, its
// number and its proposal check.
export const rowKey = (run, number, check) => `${run.id} ${run.version} ${number} ${check ? check.rms.toFixed(1) : ''}`;

export function deleteQuestion(run, number, language = 'en') {
  const say = wordsIn(language);
  return say('deleteQuestion', { name: runName(say, run, number), date: dateText(run.date), note: run.note ? `, ${run.note}` : '' });
}

// A temperature as typed: a number with a point or a comma (in either
// language), null when empty, undefined when it is not a number.
export function readTemperature(text) {
  if (text.trim() === '') return null;
  const t = decimalText(text);
  if (t === null || /[eE]/.test(t)) return undefined;
  return Number(t);
}

// A finished run as kept: fields, as reportedRun gives them; typed, what
// the maker filled in under "Kept with the next run" (texts: bocal,
// instrument, note, temperature, reed, player); settings, the tuner's.
export function keptRun(fields, typed, settings) {
  return newRun({
    ...fields,
    note: typed.note.trim(),
    bocal: typed.bocal.trim(),
    instrument: typed.instrument.trim(),
    conditions: {
      reference: settings.referenceA,
      transposition: settings.transposition,
      temperature: readTemperature(typed.temperature) ?? null,
      reed: typed.reed.trim(),
      player: typed.player.trim(),
    },
  });
}

// A run changed in the dialog: typed, its fields' texts (bocal, instrument,
// note, temperature, reed, player, fit). { run } or, when the temperature is
// not a number, { error }.
export function changedRun(run, typed, date, language = 'en') {
  const temperature = readTemperature(typed.temperature);
  if (temperature === undefined) return { error: wordsIn(language)('temperatureNotNumber') };
  return {
    run: editRun(run, {
      bocal: typed.bocal.trim(),
      instrument: typed.instrument.trim(),
      note: typed.note.trim(),
      conditions: { ...run.conditions, temperature, reed: typed.reed.trim(), player: typed.player.trim() },
      fit: typed.fit,
    }, date),
  };
}

// What became of a workbook or CSV file merged into the record (name, the
// file's; plan, workbook.js's mergeWorkbook answer).
export function mergeText(name, plan, language = 'en') {
  const say = wordsIn(language);
  const c = plan.counts;
  const added = c.added ?? 0;
  const parts = [say('mergeAdded', { runs: runsText(say, added), n: added })];
  if (c.updated) parts.push(say('mergeUpdated', { n: c.updated }));
  if (c.unchanged) parts.push(say('mergeUnchanged', { n: c.unchanged }));
  if (c.deleted) parts.push(say('mergeDeleted', { n: c.deleted }));
  if (c.refused) parts.push(say('mergeRefused', { n: c.refused }));
  let text = say('merged', { name, parts: parts.join(', ') });
  if (plan.conflicts.length) {
    const n = plan.conflicts.length;
    const list = plan.conflicts.map((k) => say('conflictOf', { what: k.bocal ? say('bocalName', { bocal: k.bocal }) : say('aRun'), date: dateText(k.date) })).join('; ');
    text += say('mergeConflicts', { runs: runsText(say, n), n, list });
  }
  return text;
}

// The answer to the page's asking the browser to keep its storage:
// persisted, whether it already was; granted, the browser's answer then.
export function persistenceText(persisted, granted, language = 'en') {
  const say = wordsIn(language);
  if (persisted) return say('persisted');
  return say(granted ? 'persistGranted' : 'persistRefused');
}
