// The page's own texts in the page's language. The page's markup is written
// in English; each element whose text the page translates names its words,
// and those of its attributes too:
//   <button data-words="save">Save the session</button>
//   <input data-words-attr="placeholder:namePlaceholder aria-label:nameLabel">
// applyWords gives every such element under root its text in the language
// of `say` (a part's wordsOf). The page's language is set once, on its root
// element; the program's own elements (the terminal, the dialogue's log)
// carry lang="fr" and no words, and are never touched.
export function applyWords(root, say) {
  for (const element of root.querySelectorAll('[data-words]')) element.textContent = say(element.dataset.words);
  for (const element of root.querySelectorAll('[data-words-attr]')) {
    for (const pair of element.dataset.wordsAttr.trim().split(/\s+/)) {
      const [name, key] = pair.split(':');
      element.setAttribute(name, say(key));
    }
  }
}
