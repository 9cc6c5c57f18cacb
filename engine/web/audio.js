// Web Audio output for the game's clips: 16-bit mono samples handed over once,
// played through one master gain (the listener volume). Browsers allow sound
// only after a touch or a key press, so the audio context opens then; what is
// asked to play before that is not heard, except a loop, which starts then.
/* exported RollbankAudio */
var RollbankAudio = (function () {
  'use strict';
  let context = null, master = null;
  let listener = 1;
  const clips = new Map();  // number -> { samples, rate, buffer }
  let loop = null;          // { id, volume, source }

  function unlock() {
    if (!context) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) {
        return;
      }
      try {
        context = new Context();
      } catch (e) {
        return;
      }
      master = context.createGain();
      master.gain.value = listener;
      master.connect(context.destination);
    }
    if (context.state === 'suspended') {
      context.resume().then(startLoop, function () {});
    } else {
      startLoop();
    }
  }

  function running() {
    return context !== null && context.state === 'running';
  }

  function bufferOf(id) {
    const clip = clips.get(id);
    if (!clip) {
      return null;
    }
    if (!clip.buffer) {
      const buffer = context.createBuffer(1, clip.samples.length, clip.rate);
      const out = buffer.getChannelData(0);
      for (let i = 0; i < clip.samples.length; ++i) {
        out[i] = clip.samples[i] / 32768;
      }
      clip.buffer = buffer;
    }
    return clip.buffer;
  }

  function start(id, volume, looping) {
    const buffer = bufferOf(id);
    if (!buffer) {
      return null;
    }
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.loop = looping;
    const gain = context.createGain();
    gain.gain.value = volume;
    source.connect(gain);
    gain.connect(master);
    source.start();
    return source;
  }

  function startLoop() {
    if (loop && !loop.source && running()) {
      loop.source = start(loop.id, loop.volume, true);
    }
  }

  function stopLoop() {
    if (loop && loop.source) {
      try {
        loop.source.stop();
      } catch (e) { /* already stopped */ }
    }
    loop = null;
  }

  return {
    unlock: unlock,
    clip: function (id, samples, rate) {
      clips.set(id, { samples: samples, rate: rate, buffer: null });
    },
    play: function (id, volume, looping) {
      if (looping) {
        stopLoop();
        loop = { id: id, volume: volume, source: null };
        startLoop();
      } else if (running()) {
        start(id, volume, false);
      }
    },
    stopLoop: stopLoop,
    setListener: function (volume) {
      listener = volume;
      if (master) {
        master.gain.value = volume;
      }
    },
  };
})();
