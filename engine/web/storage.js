// The preference store's side in the page: localStorage, or the session's
// memory where the browser refuses it (or there is none, as under Node.js).
/* exported RollbankStorage */
var RollbankStorage = (function () {
  'use strict';
  let store = null;
  try {
    store = typeof localStorage !== 'undefined' ? localStorage : null;
    if (!store) {
      throw new Error('no localStorage here');
    }
    const probe = 'rollbank.probe';
    store.setItem(probe, '1');
    store.removeItem(probe);
  } catch (e) {
    console.warn('rollbank: localStorage is not available; preferences last this session only');
    store = null;
  }
  const memory = new Map();
  return {
    get: function (key) {
      if (store) {
        try {
          return store.getItem(key);
        } catch (e) { /* fall through to memory */ }
      }
      return memory.has(key) ? memory.get(key) : null;
    },
    set: function (key, value) {
      memory.set(key, value);
      if (store) {
        try {
          store.setItem(key, value);
        } catch (e) {
          console.warn('rollbank: a preference could not be stored: ' + e);
        }
      }
    },
    clear: function (prefix) {
      Array.from(memory.keys()).forEach(function (k) {
        if (k.startsWith(prefix)) {
          memory.delete(k);
        }
      });
      if (store) {
        try {
          const doomed = [];
          for (let i = 0; i < store.length; ++i) {
            const k = store.key(i);
            if (k !== null && k.startsWith(prefix)) {
              doomed.push(k);
            }
          }
          doomed.forEach(function (k) { store.removeItem(k); });
        } catch (e) { /* nothing more to clear */ }
      }
    },
  };
})();
