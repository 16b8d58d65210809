// The panels' parts: the second script of the page, built apart from the
// first (web/tools/build.mjs) and kept as text in the page, which main.js
// runs once the first prompt is on screen. The browser then neither compiles
// nor runs any of it before the prompt; when it runs, it leaves its parts in
// window.bocalPanels for main.js to wire.
export * as status from './dialogue/run-status.js';
export * as answers from './dialogue/answer-view.js';
export * as table from './dialogue/table-view.js';
export * as check from './dialogue/table-check.js';
export * as measure from './tuner/measure-view.js';
export * as sequence from './tuner/sequence.js';
export * as runs from './runs/panel-view.js';
export * as runModel from './runs/panel-model.js';
export * as store from './runs/store.js';
export * as channel from './runs/channel.js';
export * as version1 from './runs/version1.js';
export * as keys from './console/keys.js';
export * as fit from './console/fit.js';
export * as transcript from './console/transcript.js';
export * as file from './dialogue/download.js';
export * as served from './served/update.js';
export * as look from './console/terminal-look.js';
export * as toggle from './console/console-toggle.js';
export * as pageWords from './dialogue/page-words.js';
