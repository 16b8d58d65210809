// Requests tried from inside a page, and a server that sees what reaches it:
// how the tests show that a page's content policy refuses every request it
// should (web/tests/csp.test.mjs, web/tests/served.test.mjs).
import { createServer } from 'node:http';

// A server that records every request it gets, and answers any with an
// empty 200 that anyone may read: a request the policy let through would
// succeed, and be seen. pages: path -> HTML.
export function recordingServer(pages = {}) {
  const seen = [];
  const server = createServer((req, res) => {
    seen.push(`${req.method} ${req.url}`);
    const page = pages[req.url];
    res.writeHead(200, page === undefined
      ? { 'access-control-allow-origin': '*', 'content-type': 'text/plain' }
      : { 'content-type': 'text/html; charset=utf-8' });
    res.end(page ?? '');
  });
  server.on('upgrade', (req, socket) => {
    seen.push(`UPGRADE ${req.url}`);
    socket.destroy();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    seen,
    close: () => new Promise((done) => {
      server.closeAllConnections();
      server.close(done);
    }),
  })));
}

// Run in the page: each kind of request tried towards each of the bases, in
// turn, with what became of it (an error, an event, nothing) and the
// violations reported meanwhile.
export const tryRequests = async (bases) => {
  const later = (ms, what) => new Promise((resolve) => setTimeout(() => resolve(what), ms));
  const settled = (el, events = ['load', 'error']) => new Promise((resolve) => {
    for (const e of events) el.addEventListener(e, () => resolve(e));
  });
  const add = (el, parent = document.body) => {
    parent.append(el);
    return el;
  };
  const element = (tag, props) => Object.assign(document.createElement(tag), props);
  const attempts = {
    fetch: (url) => fetch(url).then(() => 'loaded', (e) => `error ${e.name}`),
    xhr: (url) => new Promise((resolve) => {
      const x = new XMLHttpRequest();
      x.open('GET', url);
      x.onload = () => resolve('loaded');
      x.onerror = () => resolve('error');
      x.send();
    }),
    img: (url) => settled(add(element('img', { src: url }))),
    script: (url) => settled(add(element('script', { src: url }))),
    stylesheet: (url) => settled(add(element('link', { rel: 'stylesheet', href: url }), document.head)),
    // Into the page's own sheet, which the policy allowed.
    import: (url) => {
      const sheet = [...document.styleSheets].find((s) => s.ownerNode && s.ownerNode.localName === 'style');
      sheet.insertRule(`@import url("${url}");`, 0);
      return later(300, 'inserted');
    },
    // In a style attribute, which the policy allows: what it loads is not.
    'style url()': (url) => {
      const box = add(element('div'));
      box.setAttribute('style', `width: 10px; height: 10px; background-image: url("${url}")`);
      getComputedStyle(box).backgroundImage;
      return later(300, 'drawn');
    },
    iframe: (url) => settled(add(element('iframe', { src: url }))),
    websocket: (url) => new Promise((resolve) => {
      const socket = new WebSocket(url);
      socket.onopen = () => resolve('open');
      socket.onerror = () => resolve('error');
    }),
    eventsource: (url) => new Promise((resolve) => {
      const source = new EventSource(url);
      source.onopen = () => resolve('open');
      source.onerror = () => resolve('error');
      setTimeout(() => source.close(), 1000);
    }),
    // Into a new window: were it let through, this page would stay.
    form: (url) => {
      add(element('form', { action: url, method: 'post', target: '_blank' })).submit();
      return later(300, 'submitted');
    },
    beacon: (url) => later(300, `sendBeacon gave ${navigator.sendBeacon(url, 'x')}`),
    font: (url) => new FontFace('probe', `url("${url}")`).load().then(() => 'loaded', (e) => `error ${e.name}`),
    worker: (url) => new Promise((resolve) => {
      new Worker(url).onerror = () => resolve('error');
    }),
    prefetch: (url) => settled(add(element('link', { rel: 'prefetch', href: url }), document.head)),
    audio: (url) => settled(add(element('audio', { src: url })), ['loadeddata', 'error']),
    object: (url) => settled(add(element('object', { data: url }))),
  };
  const results = [];
  for (const [kind, attempt] of Object.entries(attempts)) {
    for (const [where, base] of Object.entries(bases)) {
      const url = `${kind === 'websocket' ? base.replace(/^http/, 'ws') : base}try/${encodeURIComponent(kind)}`;
      window.bocalViolations.length = 0;
      let outcome;
      try {
        outcome = await Promise.race([attempt(url), later(2000, 'nothing')]);
      } catch (e) {
        outcome = `threw ${e.name ?? e}`;
      }
      await later(100);
      results.push({ kind, where, url, outcome, violations: window.bocalViolations.splice(0) });
    }
  }
  return results;
};

// The directive each attempt falls under. A worker from another origin is
// refused by the same-origin rule before the policy is asked; a browser that
// does not prefetch (WebKitGTK) makes no request to refuse.
export const DIRECTIVE = {
  fetch: 'connect-src', xhr: 'connect-src', img: 'img-src', script: 'script-src-elem', stylesheet: 'style-src-elem',
  import: 'style-src-elem', 'style url()': 'img-src', iframe: 'frame-src', websocket: 'connect-src', eventsource: 'connect-src',
  form: 'form-action', beacon: 'connect-src', font: 'font-src', worker: 'worker-src', prefetch: 'default-src',
  audio: 'media-src', object: 'object-src',
};
export const refusedOtherwise = (browser, { kind, where }) => (kind === 'worker' && where === 'other')
  || (kind === 'prefetch' && browser === 'WebKit');
