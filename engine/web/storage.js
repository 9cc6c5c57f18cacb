// The preference store's and the journal's side in the page: localStorage, with the session's
// memory for what the browser will not keep (a full quota, storage refused,
// or none at all, as under Node.js). A value in memory hides the stored one.
/* exported RollbankStorage */
var RollbankStorage = (function () {
  'use strict';
  let store = null;
  try {
    store = typeof localStorage !== 'undefined' ? localStorage : null;
    if (!store) {
      throw new Error('no localStorage here');
    }
    // A read, not a write: a full quota refuses writes but still reads.
    store.getItem('rollbank.probe');
  } catch (e) {
    console.warn('rollbank: localStorage is not available; preferences last this session only');
    store = null;
  }
  const memory = new Map();
  return {
    get: function (key) {
      if (memory.has(key)) {
        return memory.get(key);
      }
      if (store) {
        try {
          return store.getItem(key);
        } catch (e) { /* nothing stored to read */ }
      }
      return null;
    },
    set: function (key, value) {
      if (store) {
        try {
          store.setItem(key, value);
          memory.delete(key);
          return true;
        } catch (e) {
          if (key.startsWith('rollbank.')) {
            console.warn('rollbank: a preference could not be stored: ' + e);
          }
        }
      }
      memory.set(key, value);
      return false;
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
