// The browser side of the web back end: the canvas that fills the page, the
// portrait design space letterboxed into it at the device pixel ratio, the
// frame's draw commands, taps from pointer and touch events, the back key from
// the browser's history, and a small read-only view of the game for tests
// (window.rollbank).
/* global Module, RollbankArt, RollbankAudio */
/* exported RollbankView */
var RollbankView = (function () {
  'use strict';

  const DESIGN_W = 720, DESIGN_H = 1280;
  const BACKDROP = '#0f3b24';
  const FONT = 'system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, ' +
               '"Liberation Sans", "DejaVu Sans", sans-serif';
  const decoder = new TextDecoder('utf-8');

  let canvas = null, ctx = null;
  let dpr = 1, scale = 1, offX = 0, offY = 0;
  let dirty = true;
  let started = false;         // the game runs: input goes to it
  let names = [''];            // asset number -> path
  let images = new Map();      // "asset|w|h" -> canvas; "asset|w|h|tint" -> tinted canvas
  let missing = new Set();
  let layouts = new Map();     // wrapped text lines
  let drawnTexts = [];         // the texts of the last frame drawn, as fitted
  let firstFrameMs = null;
  let lastFrameAt = 0, intervals = [];
  let painted = 0;             // frames drawn on the canvas since the stats were reset

  // History: one extra entry stands for the game, so the browser's back
  // button or gesture lands on our page and becomes the back key.
  let guarded = false, rearm = false;

  function init() {
    if (canvas) {
      return;
    }
    canvas = document.getElementById('rollbank-canvas');
    if (!canvas) {
      canvas = document.createElement('canvas');
      canvas.id = 'rollbank-canvas';
      document.body.appendChild(canvas);
    }
    ctx = canvas.getContext('2d', { alpha: false });
    layout();
    window.addEventListener('resize', onResize);
    window.addEventListener('orientationchange', onResize);
    if (window.visualViewport) {
      window.visualViewport.addEventListener('resize', onResize);
    }
    canvas.addEventListener('pointerdown', onPointerDown, { passive: false });
    canvas.addEventListener('pointerup', onGesture);
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    window.addEventListener('keydown', onKey);
    window.addEventListener('popstate', onPopState);
    window.addEventListener('pageshow', function (e) {
      if (e.persisted) {
        guard();
      }
    });
    guard();
  }

  function layout() {
    dpr = window.devicePixelRatio || 1;
    const rect = canvas.getBoundingClientRect();
    const cssW = rect.width || window.innerWidth, cssH = rect.height || window.innerHeight;
    const w = Math.max(1, Math.round(cssW * dpr)), h = Math.max(1, Math.round(cssH * dpr));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    const s = Math.min(w / DESIGN_W, h / DESIGN_H);
    if (Math.abs(s - scale) > 1e-6) {
      images = new Map();  // repaint every picture at the new size
    }
    scale = s;
    offX = (w - DESIGN_W * scale) / 2;
    offY = (h - DESIGN_H * scale) / 2;
    dirty = true;
  }

  // While the wasm compiles in the background, the first frame's largest
  // pictures are painted and the font is looked up, so the first frame
  // does not wait for them.
  function warmUp() {
    if (!document.getElementById('rollbank-canvas')) {
      return;
    }
    init();
    if (firstFrameMs !== null) {
      return;
    }
    pictureOf('Game_Play/Table', canvas.width, canvas.height, 1, 1, 1);
    pictureOf('Ui/Button', 320 * scale, 110 * scale, 1, 1, 1);
    ctx.font = '600 ' + 30 + 'px ' + FONT;
    ctx.measureText('ROLLBANK 0123456789');
  }
  if (typeof document !== 'undefined') {  // not in the worker's copy (worker.js)
    setTimeout(warmUp, 0);
  }

  function onResize() {
    layout();
    if (started) {
      Module._rb_web_screen_changed();
    }
  }

  // Page (CSS) pixels <-> design units.
  function toDesign(clientX, clientY) {
    const rect = canvas.getBoundingClientRect();
    const px = (clientX - rect.left) * (canvas.width / Math.max(1, rect.width));
    const py = (clientY - rect.top) * (canvas.height / Math.max(1, rect.height));
    return { x: (px - offX) / scale - DESIGN_W / 2, y: DESIGN_H / 2 - (py - offY) / scale };
  }

  function toPage(x, y) {
    const rect = canvas.getBoundingClientRect();
    const k = Math.max(1, rect.width) / canvas.width;
    return {
      x: rect.left + (offX + (x + DESIGN_W / 2) * scale) * k,
      y: rect.top + (offY + (DESIGN_H / 2 - y) * scale) * k,
      unit: scale * k,
    };
  }

  function onGesture() {
    RollbankAudio.unlock();
  }

  // One tap per touch: every finger (and the mouse's main button) that goes
  // down is one tap where it went down.
  function onPointerDown(e) {
    if (!started || (e.pointerType === 'mouse' && e.button !== 0)) {
      return;
    }
    e.preventDefault();
    if (e.pointerType === 'mouse') {
      RollbankAudio.unlock();
    }
    guard();
    const p = toDesign(e.clientX, e.clientY);
    Module._rb_web_tap(p.x, p.y);
  }

  function onKey(e) {
    RollbankAudio.unlock();
    if (started && e.key === 'Escape' && !e.repeat) {
      e.preventDefault();
      Module._rb_web_back();
    }
  }

  function guard() {
    const state = history.state;
    if (state && state.rollbank === 'game') {
      guarded = true;
      return;
    }
    if (!guarded) {
      history.pushState({ rollbank: 'game' }, '');
      guarded = true;
    }
  }

  function onPopState() {
    if (history.state && history.state.rollbank === 'game') {
      guarded = true;  // forward again onto our entry
      return;
    }
    guarded = false;
    if (started) {
      rearm = true;
      Module._rb_web_back();
    } else {
      guard();
    }
  }

  function frameDone(ticked, quit) {
    const now = performance.now();
    if (ticked) {
      RollbankAccess.update();
    }
    if (lastFrameAt > 0) {
      intervals.push(now - lastFrameAt);
      if (intervals.length > 600) {
        intervals.shift();
      }
    }
    lastFrameAt = now;
    if (quit) {
      // The game ended itself (the back key on the title): leave for the page
      // before ours if there is one; a new game waits at the title otherwise.
      rearm = false;
      const steps = guarded ? 2 : 1;
      guarded = false;
      history.go(-steps);
    } else if (rearm && ticked) {
      rearm = false;
      guard();
    }
  }

  function registerAsset(id, name) {
    names[id] = name;
  }

  // Canvas sizes come in steps of about 6 %, so a picture that grows or
  // shrinks in an animation is painted a few times, not every frame.
  function bucket(v) {
    v = Math.max(1, Math.ceil(v));
    const q = Math.max(1, Math.pow(2, Math.floor(Math.log2(v)) - 4));
    return Math.ceil(v / q) * q;
  }

  function quantize(c) {
    return Math.round(Math.min(1, Math.max(0, c)) * 63);
  }

  function picture(id, pw, ph, r, g, b) {
    return pictureOf(names[id], pw, ph, r, g, b);
  }

  // Large smooth pictures are painted at part of the screen's resolution:
  // the table's felt is a gradient, and painting it whole costs the first frame.
  const DETAIL = { 'Game_Play/Table': 0.5 };

  function pictureOf(name, pw, ph, r, g, b) {
    const detail = DETAIL[name] || 1;
    const bw = bucket(pw * detail), bh = bucket(ph * detail);
    const key = name + '|' + bw + '|' + bh;
    let base = images.get(key);
    if (base === undefined) {
      base = RollbankArt.paint(name, bw, bh);
      if (!base && !missing.has(name)) {
        missing.add(name);
        console.warn('rollbank: no picture for "' + name + '"');
      }
      images.set(key, base);
    }
    if (!base) {
      return null;
    }
    const qr = quantize(r), qg = quantize(g), qb = quantize(b);
    if (qr === 63 && qg === 63 && qb === 63) {
      return base;
    }
    const tkey = key + '|' + qr + ',' + qg + ',' + qb;
    let tinted = images.get(tkey);
    if (tinted === undefined) {
      if (images.size > 1500) {
        images = new Map();
        images.set(key, base);
      }
      // Multiply the colours by the tint, then keep the picture's own alpha.
      tinted = document.createElement('canvas');
      tinted.width = base.width;
      tinted.height = base.height;
      const t = tinted.getContext('2d');
      t.drawImage(base, 0, 0);
      t.globalCompositeOperation = 'multiply';
      t.fillStyle = 'rgb(' + Math.round(qr / 63 * 255) + ',' + Math.round(qg / 63 * 255) + ',' +
                    Math.round(qb / 63 * 255) + ')';
      t.fillRect(0, 0, tinted.width, tinted.height);
      t.globalCompositeOperation = 'destination-in';
      t.drawImage(base, 0, 0);
      images.set(tkey, tinted);
    }
    return tinted;
  }

  function place(cx, cy, rot) {
    ctx.setTransform(scale, 0, 0, scale, offX + (cx + DESIGN_W / 2) * scale,
                     offY + (DESIGN_H / 2 - cy) * scale);
    if (rot !== 0) {
      ctx.rotate(-rot * Math.PI / 180);  // counter-clockwise with y up
    }
  }

  function css(r, g, b, a) {
    const c = function (v) { return Math.round(Math.min(1, Math.max(0, v)) * 255); };
    return 'rgba(' + c(r) + ',' + c(g) + ',' + c(b) + ',' + Math.min(1, Math.max(0, a)) + ')';
  }

  function drawSprite(id, cx, cy, w, h, rot, r, g, b, a) {
    if (cx === 0 && cy === 0 && w === DESIGN_W && h === DESIGN_H && rot === 0) {
      // A picture of the whole design space (a background, a dimmed backdrop)
      // also covers the bars beside it, so the game fills the viewport.
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      if (id === 0) {
        ctx.globalAlpha = 1;
        ctx.fillStyle = css(r, g, b, a);
        ctx.fillRect(0, 0, canvas.width, canvas.height);
      } else {
        const img = picture(id, canvas.width, canvas.height, r, g, b);
        if (img) {
          ctx.globalAlpha = Math.min(1, a);
          ctx.drawImage(img, 0, 0, canvas.width, canvas.height);
        }
      }
      return;
    }
    place(cx, cy, rot);
    if (id === 0) {
      ctx.globalAlpha = 1;
      ctx.fillStyle = css(r, g, b, a);
      ctx.fillRect(-w / 2, -h / 2, w, h);
      return;
    }
    const img = picture(id, Math.abs(w) * scale, Math.abs(h) * scale, r, g, b);
    if (img) {
      ctx.globalAlpha = Math.min(1, a);
      ctx.drawImage(img, -w / 2, -h / 2, w, h);
    }
  }

  // Lines of `text` no wider than `width` at the current font, broken at spaces.
  function wrap(text, size, width) {
    const key = size + '|' + width + '|' + text;
    let lines = layouts.get(key);
    if (lines) {
      return lines;
    }
    lines = [];
    text.split('\n').forEach(function (paragraph) {
      const words = paragraph.split(' ');
      let line = '';
      words.forEach(function (word) {
        const next = line ? line + ' ' + word : word;
        if (line && ctx.measureText(next).width > width) {
          lines.push(line);
          line = word;
        } else {
          line = next;
        }
      });
      lines.push(line);
    });
    if (layouts.size > 500) {
      layouts = new Map();
    }
    layouts.set(key, lines);
    return lines;
  }

  // The lines of `text` and the font size that keep them inside a w x h box:
  // as the desktop does, wrapped at spaces and made smaller until they fit.
  function fit(text, size, w, h) {
    const key = 'fit|' + size + '|' + w + '|' + h + '|' + text;
    const known = layouts.get(key);
    if (known) {
      ctx.font = '600 ' + known.size + 'px ' + FONT;
      return known;
    }
    let lines = [], widest = 0;
    for (let attempt = 0; attempt < 8 && size >= 4; ++attempt) {
      ctx.font = '600 ' + size + 'px ' + FONT;
      lines = wrap(text, size, w);
      widest = Math.max.apply(null, lines.map(function (l) { return ctx.measureText(l).width; }));
      if ((w <= 0 || widest <= w + 1) && (h <= 0 || lines.length * size * 1.2 <= h + size * 0.4)) {
        break;
      }
      size = Math.max(4, Math.floor(size * 0.88));
    }
    ctx.font = '600 ' + size + 'px ' + FONT;
    const fitted = { size: size, lines: lines, widest: widest };
    layouts.set(key, fitted);
    return fitted;
  }

  function drawText(text, cx, cy, w, h, rot, size, align, r, g, b, a) {
    place(cx, cy, rot);
    ctx.globalAlpha = 1;
    ctx.fillStyle = css(r, g, b, a);
    ctx.textBaseline = 'middle';
    ctx.textAlign = align === 0 ? 'left' : align === 1 ? 'center' : 'right';
    const fitted = fit(text, size, Math.abs(w), Math.abs(h));
    drawnTexts.push({ text: text, x: cx, y: cy, width: Math.abs(w), height: Math.abs(h),
                      size: size, fittedSize: fitted.size, lines: fitted.lines.length,
                      widest: fitted.widest });
    size = fitted.size;
    const lines = fitted.lines;
    const lineHeight = size * 1.2;
    const x = align === 0 ? -w / 2 : align === 1 ? 0 : w / 2;
    let y = -((lines.length - 1) * lineHeight) / 2;
    for (let i = 0; i < lines.length; ++i) {
      ctx.fillText(lines[i], x, y);
      y += lineHeight;
    }
  }

  // One frame's command list (see CanvasRenderer.cpp for the layout).
  function present(f, at, count, bytes, textAt, unchanged) {
    init();
    started = true;
    if (unchanged && !dirty) {
      return;
    }
    dirty = false;
    ++painted;
    drawnTexts = [];
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = BACKDROP;
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    const end = at + count;
    let i = at;
    while (i < end) {
      if (f[i] === 0) {
        drawSprite(f[i + 1], f[i + 2], f[i + 3], f[i + 4], f[i + 5], f[i + 6], f[i + 7],
                   f[i + 8], f[i + 9], f[i + 10]);
        i += 11;
      } else {
        const from = textAt + f[i + 1];
        const text = decoder.decode(bytes.subarray(from, from + f[i + 2]));
        drawText(text, f[i + 3], f[i + 4], f[i + 5], f[i + 6], f[i + 7], f[i + 8], f[i + 9],
                 f[i + 10], f[i + 11], f[i + 12], f[i + 13]);
        i += 14;
      }
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    if (firstFrameMs === null) {
      firstFrameMs = performance.now();
      performance.mark('rollbank-first-frame');
      hook.firstFrameMs = firstFrameMs;
      hook.ready = true;
      document.documentElement.classList.add('rollbank-running');
    }
  }

  function frameIntervals() {
    if (intervals.length === 0) {
      return { count: 0, meanMs: 0, maxMs: 0 };
    }
    let sum = 0, max = 0;
    intervals.forEach(function (v) { sum += v; max = Math.max(max, v); });
    return { count: intervals.length, meanMs: sum / intervals.length, maxMs: max };
  }

  function reply(ptr) {
    return JSON.parse(Module.UTF8ToString(ptr));
  }

  // For tests and tools: what the game shows, and where, in page pixels.
  const hook = {
    ready: false,
    firstFrameMs: null,
    state: function () { return reply(Module._rb_web_state()); },
    locate: function (what) {
      const p = reply(Module.ccall('rb_web_locate', 'number', ['string'], [what]));
      if (!p) {
        return null;
      }
      const page = toPage(p.x, p.y);
      p.pageX = page.x;
      p.pageY = page.y;
      p.pageUnit = page.unit;
      p.pageWidth = p.width * page.unit;
      p.pageHeight = p.height * page.unit;
      return p;
    },
    designToPage: function (x, y) { return toPage(x, y); },
    // The shown objects in design units (see layoutJson in the automation).
    layout: function () { return reply(Module._rb_web_layout()); },
    // The last frame's texts: box and asked size in canvas units, the size
    // they were drawn at, their line count and widest line.
    texts: function () { return drawnTexts.slice(); },
    queueFaces: function (faces) {
      return Module.ccall('rb_web_queue_faces', 'number', ['string'], [faces.join(' ')]);
    },
    stats: function () {
      const s = reply(Module._rb_web_stats());
      s.interval = frameIntervals();
      s.painted = painted;
      return s;
    },
    resetStats: function () {
      Module._rb_web_reset_stats();
      intervals = [];
      lastFrameAt = 0;
      painted = 0;
    },
  };
  if (typeof window !== 'undefined') {
    window.rollbank = hook;
  }

  return {
    registerAsset: registerAsset,
    present: present,
    frameDone: frameDone,
    screen: function () {
      const s = window.screen || { width: window.innerWidth, height: window.innerHeight };
      const ratio = window.devicePixelRatio || 1;
      // A CSS pixel is about 1/160 inch on phones and 1/96 inch on desktops.
      const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
      return { width: Math.round(s.width * ratio), height: Math.round(s.height * ratio),
               dpi: (coarse ? 160 : 96) * ratio };
    },
  };
})();
