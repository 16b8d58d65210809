// Which keys the terminal takes: Tab is typed into the answer, while Escape
// then Tab, or Shift-Tab, leaves the console with the browser's own Tab.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { terminalTakes } from '../../src/console/keys.js';

const down = (key, more = {}) => ({ type: 'keydown', key, ...more });
const up = (key) => ({ type: 'keyup', key });

test('keys: Tab typed, Shift-Tab and Escape then Tab leave, any other key in between cancels the Escape', () => {
  const cases = [
    ['Tab alone', [down('Tab'), up('Tab')], [true, true]],
    ['Shift-Tab', [down('Shift'), down('Tab', { shiftKey: true }), up('Tab')], [true, false, true]],
    ['Escape then Tab', [down('Escape'), up('Escape'), down('Tab'), up('Tab')], [false, true, false, true]],
    ['Escape, a letter, Tab', [down('Escape'), down('a'), down('Tab')], [false, true, true]],
    ['Escape, Shift, Tab', [down('Escape'), down('Shift'), down('Tab', { shiftKey: true })], [false, true, false]],
    ['Escape then Tab twice', [down('Escape'), down('Tab'), down('Tab')], [false, false, true]],
  ];
  for (const [name, events, expected] of cases) {
    const state = { escaped: false };
    assert.deepEqual(events.map((e) => terminalTakes(e, state)), expected, name);
  }
});

test('keys: Ctrl-C or Cmd-C copies a selection (the browser\'s key), and interrupts only with nothing selected', () => {
  const cases = [
    ['Ctrl-C, text selected', down('c', { ctrlKey: true }), true, false],
    ['Cmd-C, text selected', down('c', { metaKey: true }), true, false],
    ['Ctrl-Shift-C, text selected', down('C', { ctrlKey: true, shiftKey: true }), true, false],
    ['Ctrl-C, nothing selected', down('c', { ctrlKey: true }), false, true],
    ['c, text selected', down('c'), true, true],
    ['Ctrl-Alt-C, text selected', down('c', { ctrlKey: true, altKey: true }), true, true],
  ];
  for (const [name, event, selected, takes] of cases) {
    assert.equal(terminalTakes(event, { escaped: false, selected: () => selected }), takes, name);
  }
});
