// The game's pictures, painted in code on 2D canvases: one painter for every
// asset path the scenes use. A painter fills a box of w x h canvas pixels; the
// view asks for each picture at the size it is drawn at and keeps the result.
/* exported RollbankArt */
var RollbankArt = (function () {
  'use strict';

  function roundRect(ctx, x, y, w, h, r) {
    r = Math.max(0, Math.min(r, w / 2, h / 2));
    ctx.beginPath();
    ctx.moveTo(x + r, y);
    ctx.arcTo(x + w, y, x + w, y + h, r);
    ctx.arcTo(x + w, y + h, x, y + h, r);
    ctx.arcTo(x, y + h, x, y, r);
    ctx.arcTo(x, y, x + w, y, r);
    ctx.closePath();
  }

  function vertical(ctx, y0, y1, stops) {
    const g = ctx.createLinearGradient(0, y0, 0, y1);
    stops.forEach(function (c, i) { g.addColorStop(i / (stops.length - 1), c); });
    return g;
  }

  // A rounded panel with a gradient, a border and a soft top highlight.
  function panel(ctx, w, h, o) {
    const u = Math.min(w, h);
    const lw = Math.max(1, u * (o.line || 0.03));
    const r = o.radius === undefined ? u * 0.2 : o.radius * u;
    roundRect(ctx, lw / 2, lw / 2, w - lw, h - lw, r);
    ctx.fillStyle = vertical(ctx, 0, h, o.fill);
    ctx.fill();
    if (o.shine) {
      ctx.save();
      ctx.clip();
      ctx.fillStyle = vertical(ctx, 0, h * 0.55, ['rgba(255,255,255,' + o.shine + ')',
                                                 'rgba(255,255,255,0)']);
      ctx.fillRect(0, 0, w, h * 0.55);
      ctx.restore();
    }
    if (o.border) {
      ctx.lineWidth = lw;
      ctx.strokeStyle = o.border;
      roundRect(ctx, lw / 2, lw / 2, w - lw, h - lw, r);
      ctx.stroke();
    }
  }

  function pill(ctx, w, h, fill, border, shine) {
    panel(ctx, w, h, { fill: fill, border: border, radius: 0.5, line: 0.08, shine: shine });
  }

  function circle(ctx, x, y, r) {
    ctx.beginPath();
    ctx.arc(x, y, Math.max(0, r), 0, Math.PI * 2);
  }

  // Pip positions on a 3 x 3 lattice, per face.
  const PIPS = {
    1: [[1, 1]],
    2: [[0, 0], [2, 2]],
    3: [[0, 0], [1, 1], [2, 2]],
    4: [[0, 0], [2, 0], [0, 2], [2, 2]],
    5: [[0, 0], [2, 0], [1, 1], [0, 2], [2, 2]],
    6: [[0, 0], [2, 0], [0, 1], [2, 1], [0, 2], [2, 2]],
  };

  function die(face) {
    return function (ctx, w, h) {
      const u = Math.min(w, h);
      const x0 = (w - u) / 2, y0 = (h - u) / 2;
      const inset = u * 0.04;
      // A soft shadow under the body.
      roundRect(ctx, x0 + inset * 1.6, y0 + inset * 2.2, u - inset * 2.6, u - inset * 2.6, u * 0.2);
      ctx.fillStyle = 'rgba(0,0,0,0.28)';
      ctx.fill();
      roundRect(ctx, x0 + inset, y0 + inset, u - inset * 2.4, u - inset * 2.4, u * 0.2);
      const g = ctx.createRadialGradient(x0 + u * 0.35, y0 + u * 0.3, u * 0.05,
                                         x0 + u * 0.5, y0 + u * 0.5, u * 0.75);
      g.addColorStop(0, '#fffef8');
      g.addColorStop(0.6, '#f4eedd');
      g.addColorStop(1, '#d8ceb4');
      ctx.fillStyle = g;
      ctx.fill();
      ctx.lineWidth = Math.max(1, u * 0.025);
      ctx.strokeStyle = 'rgba(70,50,20,0.45)';
      ctx.stroke();
      const span = u - inset * 2.4;
      const step = span * 0.28;
      const cx = x0 + inset + span / 2, cy = y0 + inset + span / 2;
      const red = face === 1;
      const pr = u * (red ? 0.12 : 0.085);
      PIPS[face].forEach(function (p) {
        const px = cx + (p[0] - 1) * step, py = cy + (p[1] - 1) * step;
        const pg = ctx.createRadialGradient(px - pr * 0.3, py - pr * 0.3, pr * 0.1, px, py, pr);
        pg.addColorStop(0, red ? '#e0474f' : '#4a4038');
        pg.addColorStop(1, red ? '#8e1119' : '#15110d');
        ctx.fillStyle = pg;
        circle(ctx, px, py, pr);
        ctx.fill();
      });
    };
  }

  function speaker(ctx, w, h, on) {
    const u = Math.min(w, h);
    const cx = w / 2, cy = h / 2;
    circle(ctx, cx, cy, u * 0.46);
    ctx.fillStyle = on ? vertical(ctx, 0, h, ['#ffe18a', '#e5a83c'])
                       : vertical(ctx, 0, h, ['#d9d4c8', '#9d978a']);
    ctx.fill();
    ctx.lineWidth = Math.max(1, u * 0.045);
    ctx.strokeStyle = on ? '#8a5a1c' : '#5c5750';
    ctx.stroke();
    const ink = on ? '#3b2508' : '#3a3733';
    ctx.fillStyle = ink;
    ctx.beginPath();
    ctx.moveTo(cx - u * 0.24, cy - u * 0.09);
    ctx.lineTo(cx - u * 0.12, cy - u * 0.09);
    ctx.lineTo(cx + u * 0.02, cy - u * 0.22);
    ctx.lineTo(cx + u * 0.02, cy + u * 0.22);
    ctx.lineTo(cx - u * 0.12, cy + u * 0.09);
    ctx.lineTo(cx - u * 0.24, cy + u * 0.09);
    ctx.closePath();
    ctx.fill();
    ctx.strokeStyle = ink;
    ctx.lineCap = 'round';
    ctx.lineWidth = Math.max(1, u * 0.05);
    if (on) {
      [0.1, 0.19].forEach(function (r) {
        ctx.beginPath();
        ctx.arc(cx + u * 0.05, cy, u * r, -Math.PI / 3.2, Math.PI / 3.2);
        ctx.stroke();
      });
    } else {
      const x = cx + u * 0.16, d = u * 0.08;
      ctx.beginPath();
      ctx.moveTo(x - d, cy - d);
      ctx.lineTo(x + d, cy + d);
      ctx.moveTo(x + d, cy - d);
      ctx.lineTo(x - d, cy + d);
      ctx.stroke();
    }
  }

  const painters = {
    'Game_Play/Table': function (ctx, w, h) {
      const g = ctx.createRadialGradient(w * 0.5, h * 0.42, 0, w * 0.5, h * 0.45,
                                         Math.max(w, h) * 0.75);
      g.addColorStop(0, '#2f8552');
      g.addColorStop(0.55, '#1d6640');
      g.addColorStop(1, '#0f3b24');
      ctx.fillStyle = g;
      ctx.fillRect(0, 0, w, h);
      // The felt's weave: faint diagonal threads.
      const cell = Math.max(3, Math.round(Math.min(w, h) / 180));
      const tile = document.createElement('canvas');
      tile.width = tile.height = cell * 2;
      const t = tile.getContext('2d');
      t.strokeStyle = 'rgba(255,255,255,0.05)';
      t.lineWidth = Math.max(1, cell * 0.35);
      t.beginPath();
      t.moveTo(0, cell * 2);
      t.lineTo(cell * 2, 0);
      t.stroke();
      t.strokeStyle = 'rgba(0,0,0,0.06)';
      t.beginPath();
      t.moveTo(0, 0);
      t.lineTo(cell * 2, cell * 2);
      t.stroke();
      ctx.fillStyle = ctx.createPattern(tile, 'repeat');
      ctx.fillRect(0, 0, w, h);
      const v = ctx.createRadialGradient(w / 2, h / 2, Math.min(w, h) * 0.45, w / 2, h / 2,
                                         Math.max(w, h) * 0.72);
      v.addColorStop(0, 'rgba(0,0,0,0)');
      v.addColorStop(1, 'rgba(0,0,0,0.38)');
      ctx.fillStyle = v;
      ctx.fillRect(0, 0, w, h);
    },
    'Game_Play/Board': function (ctx, w, h) {
      const u = Math.min(w, h);
      panel(ctx, w, h, { fill: ['#8b5a2e', '#6b3f1d', '#4f2c12'], border: '#2e1808',
                         radius: 0.09, line: 0.012, shine: 0.18 });
      const inset = u * 0.055;
      roundRect(ctx, inset, inset, w - inset * 2, h - inset * 2, u * 0.06);
      const g = ctx.createRadialGradient(w / 2, h * 0.45, 0, w / 2, h / 2, Math.max(w, h) * 0.6);
      g.addColorStop(0, '#23754a');
      g.addColorStop(1, '#134d30');
      ctx.fillStyle = g;
      ctx.fill();
      // An inner shadow along the frame.
      ctx.save();
      ctx.clip();
      ctx.lineWidth = u * 0.05;
      ctx.strokeStyle = 'rgba(0,0,0,0.35)';
      roundRect(ctx, inset - u * 0.02, inset - u * 0.02, w - inset * 2 + u * 0.04,
                h - inset * 2 + u * 0.04, u * 0.07);
      ctx.stroke();
      ctx.restore();
    },
    'Game_Play/Grid': function (ctx, w, h) {
      panel(ctx, w, h, { fill: ['rgba(0,0,0,0.32)', 'rgba(0,0,0,0.22)'],
                         border: 'rgba(255,214,120,0.45)', radius: 0.05, line: 0.008 });
    },
    'Game_Play/Cell': function (ctx, w, h) {
      panel(ctx, w, h, { fill: ['rgba(255,255,255,0.05)', 'rgba(255,255,255,0.12)'],
                         border: 'rgba(255,255,255,0.2)', radius: 0.18, line: 0.035 });
    },
    'Game_Play/Cup': function (ctx, w, h) {
      const u = Math.min(w, h);
      const cx = w / 2;
      const top = h * 0.2, bottom = h * 0.93;
      const rt = u * 0.36, rb = u * 0.27, ry = u * 0.075;
      // Shadow on the table.
      ctx.fillStyle = 'rgba(0,0,0,0.3)';
      ctx.beginPath();
      ctx.ellipse(cx + u * 0.04, bottom, rb * 1.25, ry * 0.9, 0, 0, Math.PI * 2);
      ctx.fill();
      // The body: a tapered leather cup.
      ctx.beginPath();
      ctx.moveTo(cx - rt, top);
      ctx.lineTo(cx - rb, bottom - ry * 0.6);
      ctx.ellipse(cx, bottom - ry * 0.6, rb, ry, 0, Math.PI, 0, true);
      ctx.lineTo(cx + rt, top);
      ctx.closePath();
      const g = ctx.createLinearGradient(cx - rt, 0, cx + rt, 0);
      g.addColorStop(0, '#3f1d0a');
      g.addColorStop(0.3, '#a4602f');
      g.addColorStop(0.45, '#c47a40');
      g.addColorStop(1, '#4a220c');
      ctx.fillStyle = g;
      ctx.fill();
      ctx.lineWidth = Math.max(1, u * 0.015);
      ctx.strokeStyle = '#2a1205';
      ctx.stroke();
      // Two gold bands with stitches.
      [0.16, 0.8].forEach(function (f) {
        const y = top + (bottom - top) * f;
        const r = rt + (rb - rt) * f;
        ctx.lineWidth = Math.max(1, u * 0.035);
        ctx.strokeStyle = '#d9a441';
        ctx.beginPath();
        ctx.ellipse(cx, y, r * 0.99, ry, 0, 0, Math.PI);
        ctx.stroke();
        ctx.lineWidth = Math.max(1, u * 0.008);
        ctx.strokeStyle = '#5a3510';
        ctx.setLineDash([u * 0.02, u * 0.02]);
        ctx.beginPath();
        ctx.ellipse(cx, y, r * 0.99, ry, 0, 0, Math.PI);
        ctx.stroke();
        ctx.setLineDash([]);
      });
      // The mouth, with dice waiting inside.
      ctx.beginPath();
      ctx.ellipse(cx, top, rt, ry * 1.2, 0, 0, Math.PI * 2);
      ctx.fillStyle = '#1f0d04';
      ctx.fill();
      ctx.lineWidth = Math.max(1, u * 0.03);
      ctx.strokeStyle = '#e2b15a';
      ctx.stroke();
      ctx.save();
      ctx.beginPath();
      ctx.ellipse(cx, top, rt * 0.93, ry * 1.05, 0, 0, Math.PI * 2);
      ctx.clip();
      ctx.fillStyle = '#efe7d2';
      [[-0.14, 0.03], [0.1, 0.04]].forEach(function (d) {
        roundRect(ctx, cx + d[0] * u - u * 0.06, top + d[1] * u - u * 0.02, u * 0.12, u * 0.1,
                  u * 0.02);
        ctx.fill();
      });
      ctx.restore();
    },
    'Game_Play/Glow': function (ctx, w, h) {
      const r = Math.min(w, h) / 2;
      const g = ctx.createRadialGradient(w / 2, h / 2, r * 0.3, w / 2, h / 2, r);
      g.addColorStop(0, 'rgba(255,226,120,0.95)');
      g.addColorStop(0.55, 'rgba(255,196,70,0.55)');
      g.addColorStop(1, 'rgba(255,170,40,0)');
      ctx.fillStyle = g;
      ctx.fillRect(0, 0, w, h);
    },
    'Game_Play/Spark': function (ctx, w, h) {
      const r = Math.min(w, h) / 2;
      const g = ctx.createRadialGradient(w / 2, h / 2, 0, w / 2, h / 2, r);
      g.addColorStop(0, 'rgba(255,255,255,1)');
      g.addColorStop(0.35, 'rgba(255,255,255,0.85)');
      g.addColorStop(1, 'rgba(255,255,255,0)');
      ctx.fillStyle = g;
      ctx.beginPath();
      // A four-pointed star with a round core.
      for (let i = 0; i < 8; ++i) {
        const a = (i * Math.PI) / 4;
        const rr = i % 2 === 0 ? r : r * 0.38;
        ctx.lineTo(w / 2 + Math.cos(a) * rr, h / 2 + Math.sin(a) * rr);
      }
      ctx.closePath();
      ctx.fill();
      circle(ctx, w / 2, h / 2, r * 0.55);
      ctx.fill();
    },
    'Ui/Button': function (ctx, w, h) {
      pill(ctx, w, h, ['#ffe9a6', '#f5c659', '#d9962e'], '#7a4c14', 0.35);
    },
    'Ui/Dialog': function (ctx, w, h) {
      panel(ctx, w, h, { fill: ['#2b6446', '#1b4430', '#143524'], border: '#e0b95c',
                         radius: 0.07, line: 0.014, shine: 0.08 });
      const u = Math.min(w, h);
      const i = u * 0.035;
      ctx.lineWidth = Math.max(1, u * 0.004);
      ctx.strokeStyle = 'rgba(255,222,150,0.35)';
      roundRect(ctx, i, i, w - 2 * i, h - 2 * i, u * 0.05);
      ctx.stroke();
    },
    'Ui/Sound': function (ctx, w, h) { speaker(ctx, w, h, true); },
    'Ui/Sound_Off': function (ctx, w, h) { speaker(ctx, w, h, false); },
    'Ui/Value_Badge': function (ctx, w, h) {
      pill(ctx, w, h, ['#fff4c4', '#f6d470'], '#8a6116', 0.3);
    },
    'Ui/Value_Badge_Three': function (ctx, w, h) {
      pill(ctx, w, h, ['#e2f4ff', '#9fd3f2'], '#2a6688', 0.3);
    },
    'Ui/Combo_Caption': function (ctx, w, h) {
      pill(ctx, w, h, ['#ffc9a3', '#f58a4f'], '#8a3410', 0.3);
    },
    'Ui/Points_Table': function (ctx, w, h) {
      panel(ctx, w, h, { fill: ['rgba(0,0,0,0.34)', 'rgba(0,0,0,0.24)'],
                         border: 'rgba(255,214,120,0.4)', radius: 0.08, line: 0.015 });
    },
    'Ui/Points_Line': function (ctx, w, h) {
      pill(ctx, w, h, ['#eef5f0', '#cfe0d5'], 'rgba(255,255,255,0.9)');
    },
    'Ui/Points_Line_Selected': function (ctx, w, h) {
      pill(ctx, w, h, ['#e89a2c', '#c0711a'], '#ffd98a', 0.25);
    },
    'Ui/Points_Index': function (ctx, w, h) {
      const u = Math.min(w, h);
      circle(ctx, w / 2, h / 2, u * 0.44);
      ctx.fillStyle = '#f4efe2';
      ctx.fill();
    },
    'Ui/Points_Index_Selected': function (ctx, w, h) {
      const u = Math.min(w, h);
      circle(ctx, w / 2, h / 2, u * 0.44);
      ctx.fillStyle = vertical(ctx, 0, h, ['#d35a3c', '#9c3422']);
      ctx.fill();
      ctx.lineWidth = Math.max(1, u * 0.06);
      ctx.strokeStyle = '#ffd98a';
      ctx.stroke();
    },
    'Ui/Indicator': function (ctx, w, h) {
      const lw = Math.max(1, Math.min(w, h) * 0.08);
      ctx.beginPath();
      ctx.moveTo(lw, lw);
      ctx.lineTo(w - lw, h / 2);
      ctx.lineTo(lw, h - lw);
      ctx.closePath();
      ctx.fillStyle = '#ffd35a';
      ctx.fill();
      ctx.lineJoin = 'round';
      ctx.lineWidth = lw;
      ctx.strokeStyle = '#6b430c';
      ctx.stroke();
    },
    'Ui/Farkle_Banner': function (ctx, w, h) {
      // Tails folded behind the band at both ends.
      ctx.fillStyle = '#7c1414';
      [[0, 1], [w, -1]].forEach(function (e) {
        const x = e[0], d = e[1];
        ctx.beginPath();
        ctx.moveTo(x + d * w * 0.1, h * 0.28);
        ctx.lineTo(x, h * 0.28);
        ctx.lineTo(x + d * w * 0.045, h * 0.62);
        ctx.lineTo(x, h * 0.96);
        ctx.lineTo(x + d * w * 0.12, h * 0.96);
        ctx.closePath();
        ctx.fill();
      });
      ctx.save();
      ctx.translate(w * 0.07, h * 0.06);
      panel(ctx, w * 0.86, h * 0.76, { fill: ['#f0574b', '#c62a28', '#941a1a'],
                                       border: '#ffd0a0', radius: 0.16, line: 0.05,
                                       shine: 0.25 });
      ctx.restore();
    },
  };
  for (let f = 1; f <= 6; ++f) {
    painters['Game_Play/Dice_' + f] = die(f);
  }

  // Paints `name` on a new canvas of w x h pixels; null for an unknown name.
  function paint(name, w, h) {
    const painter = painters[name];
    if (!painter) {
      return null;
    }
    const canvas = document.createElement('canvas');
    canvas.width = Math.max(1, Math.round(w));
    canvas.height = Math.max(1, Math.round(h));
    painter(canvas.getContext('2d'), canvas.width, canvas.height);
    return canvas;
  }

  return { paint: paint, has: function (name) { return !!painters[name]; } };
})();
