// For the web unit checks (a --pre-js before the storage glue): a localStorage
// that holds what an earlier visit saved and whose quota is full from the
// start, so that every write throws as a browser's does.
// rollbankTestStorage.full = false makes room.
/* exported rollbankTestStorage */
var rollbankTestStorage = (function () {
  'use strict';
  const items = new Map([['rollbank.isSoundEnabled', 'i:1'], ['rollbank.playerName', 't:GUEST']]);
  const state = { full: true };
  globalThis.localStorage = {
    get length() { return items.size; },
    key: function (i) { return i < items.size ? Array.from(items.keys())[i] : null; },
    getItem: function (k) { return items.has(k) ? items.get(k) : null; },
    setItem: function (k, v) {
      if (state.full) {
        throw new DOMException('the quota is full', 'QuotaExceededError');
      }
      items.set(k, String(v));
    },
    removeItem: function (k) { items.delete(k); },
  };
  return state;
})();
