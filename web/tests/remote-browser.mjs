// What the Firefox and WebKit drivers share: both speak WebDriver's
// commands (Firefox through Marionette, WebKit over HTTP), so a key press,
// a script run in the page and the keys' values are written alike.

// The WebDriver key values of the keys the tests press.
export const KEY = { Enter: '\uE007', Backspace: '\uE003' };

// One input source pressing and releasing each key in turn.
export const keyActions = (values) => [{
  type: 'key',
  id: 'keyboard',
  actions: values.flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]),
}];

// An asynchronous script that calls a function's source with the arguments
// given and answers with what it returns (awaited).
export const callScript = (fn) => `const done = arguments[arguments.length - 1];
  Promise.resolve((${fn}).apply(null, Array.from(arguments).slice(0, -1))).then(done, (e) => done({ thrown: String(e) }));`;

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
