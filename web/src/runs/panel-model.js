// The "Bocals tried" panel as a plain model: the runs of the record as the
// store last gave them, which of them the list shows (one instrument's, one
// bocal's, a page at a time), what the trend chart and the learned table
// take, and the operations on the record (keep, change, delete, merge a
// workbook, adopt a table), each of which goes through the store and says in
// words what became of it. No DOM: the view renders this and forwards the
// maker's actions.

import { DIMENSIONS } from '../quantities.js';

export const PAGE_SIZE = 20;
// The trend chart shows at most this many runs, the latest: more marks than
// that on one chart are no longer readable.
export const TREND_RUNS = 30;
// After this many runs kept since the workbook was last saved, the panel
// reminds the maker to save it.
export const SAVE_REMINDER = 5;

const ALL = '';

export class RunRecord {
  // store: runs/store.js's store; now(): the time as ISO text.
  constructor(store, { now = () => new Date().toISOString() } = {}) {
    this.store = store;
    this.now = now;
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
    if (n === 0) return 'The workbook saved holds every run kept.';
    const what = `${n} change${n === 1 ? '' : 's'} to the runs not yet in a saved workbook${this.savedAt === null ? ' (none saved yet)' : ''}`;
    return n >= SAVE_REMINDER
      ? `${what}: save the workbook now, so that the runs are in a file you hold and not only in this browser.`
      : `${what}.`;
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
// run out until the maker puts it back.
export function reportedRun(read, report, { decimalComma, unusable }, date) {
  return {
    date,
    table: [read.sdd0, read.sddL, read.sdl],
    deviations: read.dev,
    dimensions: { d0: read.d0, dL: read.dL, l: read.l },
    proposed: Object.fromEntries(DIMENSIONS.map((k, i) => [k, report.dimensions[i].value])),
    predicted: report.predicted.map((p) => p.value),
    flags: { decimalComma, report: unusable },
  };
}
