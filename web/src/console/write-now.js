// The terminal takes in its next write at once, in the task that makes it,
// instead of in a task of its own: it does so for a write that follows
// input typed, which terminal.input with wasUserInput set stands for (an
// empty input types nothing: the session reads no key from it). The page's
// first task writes the first prompt so: otherwise the browser, which has
// drawn nothing since the page began to load, draws a frame of the empty
// terminal before the write's task, and the prompt comes a frame later.
// Should the terminal stop doing so, its writes are still taken in, in a
// task of their own, and the prompt only comes that frame later.
export function writeNow(terminal) {
  terminal.input('', true);
}
