// The terminal's run-time styles under the page's content policy.
//
// As it opens, the terminal library writes part of its styles (its colours
// and font, its cells' layout, its scroll bar) into <style> elements that it
// creates and fills in. The page's policy allows one inline style sheet, the
// page's own, by its hash: any other <style> element would be refused (and
// reported), and the terminal would lose its layout and colours. Allowing
// inline style elements at large would let injected markup restyle the page.
//
// So while the terminal opens, each <style> element it asks for is an element
// of ours whose text goes into a constructed style sheet, which the document
// adopts while the element is in it. A constructed sheet is no markup: the
// policy has nothing to refuse, and its fetch rules still hold for anything a
// rule might load (a url(), a font). The element keeps its sheet in step: each
// new text replaces the sheet's rules (the terminal rewrites its colours when
// its theme changes), and the sheet is dropped when the element leaves the
// document (the terminal disposed of).
//
// The style attributes the terminal sets on its cells are left to the policy
// (style-src-attr): they cannot fetch anything while every fetch is refused.

const TAG = 'bocal-terminal-style';

// Where constructed sheets can be adopted: every current browser. Elsewhere
// the terminal opens as it would, with its own <style> elements.
const canAdopt = () => typeof CSSStyleSheet === 'function'
  && typeof CSSStyleSheet.prototype.replaceSync === 'function'
  && 'adoptedStyleSheets' in Document.prototype;

function sheetStyleElement(doc) {
  if (!customElements.get(TAG)) {
    customElements.define(TAG, class extends HTMLElement {
      #sheet = new CSSStyleSheet();
      #text = '';
      #root = null;

      // The text of a <style> element: the sheet's rules.
      get textContent() {
        return this.#text;
      }

      set textContent(text) {
        this.#text = text === null || text === undefined ? '' : String(text);
        this.#sheet.replaceSync(this.#text);
      }

      connectedCallback() {
        // As a <style> element is, never drawn.
        this.hidden = true;
        this.#root = this.getRootNode();
        this.#root.adoptedStyleSheets = [...this.#root.adoptedStyleSheets, this.#sheet];
      }

      disconnectedCallback() {
        const root = this.#root;
        this.#root = null;
        if (root) root.adoptedStyleSheets = root.adoptedStyleSheets.filter((s) => s !== this.#sheet);
      }
    });
  }
  return Document.prototype.createElement.call(doc, TAG);
}

// Opens the terminal in parent (terminal.open(parent)), its run-time styles
// in adopted sheets. The terminal creates all its <style> elements as it
// opens; only while it does is a <style> asked of the document one of ours.
export function openTerminal(terminal, parent) {
  const doc = parent.ownerDocument;
  if (!canAdopt()) {
    terminal.open(parent);
    return;
  }
  const own = Object.getOwnPropertyDescriptor(doc, 'createElement');
  doc.createElement = function createElement(name, options) {
    if (String(name).toLowerCase() === 'style') return sheetStyleElement(doc);
    return Document.prototype.createElement.call(this, name, options);
  };
  try {
    terminal.open(parent);
  } finally {
    if (own) Object.defineProperty(doc, 'createElement', own);
    else delete doc.createElement;
  }
}
