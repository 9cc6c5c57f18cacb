// The floor page's one drawing function, for Emscripten's --js-library.
/* global mergeInto, LibraryManager */
mergeInto(LibraryManager.library, {
  floor_draw: function () {
    const canvas = document.getElementById('floor-canvas');
    const dpr = window.devicePixelRatio || 1;
    const rect = canvas.getBoundingClientRect();
    canvas.width = Math.max(1, Math.round(rect.width * dpr));
    canvas.height = Math.max(1, Math.round(rect.height * dpr));
    const ctx = canvas.getContext('2d', { alpha: false });
    const w = canvas.width, h = canvas.height;
    ctx.fillStyle = '#0f3b24';
    ctx.fillRect(0, 0, w, h);
    ctx.fillStyle = '#e8b23a';
    ctx.fillRect(w * 0.25, h * 0.6, w * 0.5, h * 0.08);
    ctx.fillStyle = '#15110d';
    ctx.font = '600 ' + Math.round(h * 0.04) + 'px sans-serif';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillText('PLAY', w / 2, h * 0.64);
    window.floorFirstFrameMs = performance.now();
  },
});
