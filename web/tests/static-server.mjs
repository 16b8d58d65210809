// The tests' and benchmarks' static file server: the page's own
// (web/tools/serve.mjs).
export { serveFolder } from '../tools/serve.mjs';
