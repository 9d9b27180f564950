// The texts the pages show, in the user's language: one table per language, texts/<language>.js
// beside this script (texts/en.js, texts/de.js, ...), each a call of MorviaTexts.add. The language is
// the page's (navigator.languages, which the application sets from its own), by its first subtag
// ("de-AT" reads texts/de.js); English stands in for a language without a table and for a text a
// table lacks. A new language is one new file.
//
//   MorviaTexts.language -> "de", "en", ...: the language the page speaks (also <html lang>).
//   MorviaTexts.text(key[, values]) -> the text of `key`, each "{name}" in it replaced by values.name.
//   MorviaTexts.count(key, n[, values]) -> the text of key.one, key.other, ... as the language says for
//       the number n (Intl.PluralRules), with "{count}" as n.
//   MorviaTexts.apply(root) -> puts the texts into the elements under `root` (and into <template>s)
//       that name keys: data-text="key" for the content, data-text-title="key" and the like for
//       the attribute after "data-text-" (title, aria-label, alt, placeholder).
//   MorviaTexts.table(language) -> the table of a language that was read, as it came.
//
// Load it with a <script> element in the page's <head>, before the scripts that show texts: it reads
// its tables before the rest of the page, so that no script meets a text missing and no English
// shows for a moment. The page's own texts are put in when its document has been read.
(function () {
  'use strict';

  const FALLBACK = 'en';
  const tables = new Map();

  // Where the tables are, relative to this script.
  const base = new URL('texts/', (document.currentScript && document.currentScript.src) || location.href);

  function add(language, table) {
    tables.set(String(language).toLowerCase(), Object.freeze(Object.assign({}, table)));
    document.documentElement.lang = texts.language;
  }

  // "de-DE" -> "de"; the languages the page asks for, best first, each once, English last.
  function wantedLanguages() {
    const asked = (navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language])
      .map((tag) => String(tag || '').split(/[-_]/)[0].toLowerCase())
      .filter((language) => /^[a-z]{2,3}$/.test(language));
    return [...new Set([...asked, FALLBACK])];
  }

  const wanted = wantedLanguages();

  // A table is a script: written into the document while it is being read, each runs before
  // anything after this script, in order. A language without a table costs one failed load.
  if (document.readyState === 'loading') {
    for (const language of wanted) document.write(`<script src="${new URL(`${language}.js`, base).href}"></script>`);
  }

  const texts = {
    // The first wanted language with a table; known once the tables have run.
    get language() {
      return wanted.find((language) => tables.has(language)) || FALLBACK;
    },
    add,
    table: (language) => tables.get(String(language).toLowerCase()),
    text,
    count,
    apply,
  };

  function lookUp(key) {
    const own = tables.get(texts.language);
    if (own && typeof own[key] === 'string') return own[key];
    const fallback = tables.get(FALLBACK);
    if (fallback && typeof fallback[key] === 'string') return fallback[key];
    console.error(`texts: no text for '${key}'`);
    return key;
  }

  function text(key, values) {
    return lookUp(key).replace(/\{(\w+)\}/g,
      (whole, name) => (values && name in values ? String(values[name]) : whole));
  }

  function count(key, n, values) {
    let form = 'other';
    try {
      form = new Intl.PluralRules(texts.language).select(n);
    } catch (e) {
      form = n === 1 ? 'one' : 'other';
    }
    const own = tables.get(texts.language) || {};
    const fallback = tables.get(FALLBACK) || {};
    const chosen = `${key}.${form}` in own || `${key}.${form}` in fallback ? `${key}.${form}` : `${key}.other`;
    return text(chosen, Object.assign({ count: n }, values));
  }

  const ATTRIBUTE_PREFIX = 'data-text-';

  function apply(root) {
    const scope = root || document;
    const elements = [...(scope.querySelectorAll ? scope.querySelectorAll('*') : [])];
    if (scope instanceof Element) elements.unshift(scope);
    for (const element of elements) {
      for (const { name, value } of [...element.attributes]) {
        if (name === 'data-text') element.textContent = text(value);
        else if (name.startsWith(ATTRIBUTE_PREFIX)) {
          element.setAttribute(name.slice(ATTRIBUTE_PREFIX.length), text(value));
        }
      }
      if (element instanceof HTMLTemplateElement) apply(element.content);
    }
  }

  window.MorviaTexts = texts;

  // The page's own texts, before the page's scripts start on its document (their listeners come later).
  document.addEventListener('DOMContentLoaded', () => apply(document));
})();
