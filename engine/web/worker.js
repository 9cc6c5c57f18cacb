// A helper copy of this module in a web worker, for work that must not hold
// up a frame. The page asks it questions, each a short array of numbers; the
// copy (loaded from this same script, its main never run) answers through
// _rb_web_worker_run, and the page hands each answer to _rb_web_worker_replied.
// Both pass the numbers through the module's buffer (_rb_web_worker_buffer).
// Where no worker can start, the page's own module answers, one question per
// task.
/* global Module, HEAPF64 */
/* exported RollbankWorker */
var RollbankWorker = (function () {
  'use strict';

  function run(numbers) {
    const at = Module._rb_web_worker_buffer() >> 3;
    HEAPF64.set(numbers, at);
    const count = Module._rb_web_worker_run(numbers.length);
    // The answer may have grown the memory: read through the current view.
    const from = Module._rb_web_worker_buffer() >> 3;
    return Array.from(HEAPF64.subarray(from, from + count));
  }

  if (typeof window === 'undefined' && typeof importScripts === 'function') {
    // The worker's copy.
    const waiting = [];
    let ready = false;
    const answer = function (message) {
      postMessage({ id: message.id, answer: run(message.question) });
    };
    Module['noInitialRun'] = true;
    Module['onRuntimeInitialized'] = function () {
      ready = true;
      waiting.splice(0).forEach(answer);
    };
    self.onmessage = function (e) {
      if (ready) {
        answer(e.data);
      } else {
        waiting.push(e.data);
      }
    };
    return null;
  }

  const script = typeof document !== 'undefined' && document.currentScript ?
                 document.currentScript.src : 'rollbank.js';
  let worker = null, failed = false;
  const pending = new Map();  // id -> question, until answered

  function deliver(id, answer) {
    pending.delete(id);
    const at = Module._rb_web_worker_buffer() >> 3;
    HEAPF64.set(answer, at);
    Module._rb_web_worker_replied(id, answer.length);
  }

  function answerHere(id, question) {
    setTimeout(function () { deliver(id, run(question)); }, 0);
  }

  function start() {
    try {
      worker = new Worker(script);
    } catch (e) {
      failed = true;
      console.warn('rollbank: no web worker (' + e + '); hints are worked out on the page');
      return;
    }
    worker.onmessage = function (e) { deliver(e.data.id, e.data.answer); };
    worker.onerror = function (e) {
      e.preventDefault();
      console.warn('rollbank: the web worker failed (' + e.message + '); hints are worked out ' +
                   'on the page');
      worker.terminate();
      worker = null;
      failed = true;
      pending.forEach(function (question, id) { answerHere(id, question); });
    };
  }

  return {
    ask: function (id, question) {
      if (!worker && !failed) {
        start();
      }
      pending.set(id, question);
      if (worker) {
        worker.postMessage({ id: id, question: question });
      } else {
        answerHere(id, question);
      }
    },
  };
})();
