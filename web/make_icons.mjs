// Paints the app icon (a tilted die on the green table) and writes it as PNG
// files of the given sizes: node make_icons.mjs OUT_DIR 192 512 ...
// Full-bleed, with the die inside the central safe zone, so it serves both as
// a plain and as a maskable icon.
import { writeFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { deflateSync } from 'node:zlib';

const CRC_TABLE = new Uint32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) {
    c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return c >>> 0;
});

export function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) {
    c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  }
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'ascii');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

// The pixels' colours cut into at most `count` boxes, each box one palette
// entry, its pixels' mean. The box split next is the one whose pixels lie
// farthest from their mean (summed squared distance), cut at the median of
// the channel in which they differ most: a small patch of a colour of its own
// (the pips) keeps an entry, while the smooth shading shares the rest. Then
// each pixel takes its nearest entry. Returns the palette (r, g, b per entry)
// and each pixel's entry.
function medianCut(rgb, count) {
  const pixels = rgb.length / 3;
  // A box's spread: its pixels' summed squared distance from their mean, and
  // the channel along which they differ most.
  const spread = (box) => {
    const sum = [0, 0, 0], squares = [0, 0, 0];
    for (const i of box) {
      for (let c = 0; c < 3; ++c) {
        const v = rgb[i * 3 + c];
        sum[c] += v;
        squares[c] += v * v;
      }
    }
    let error = 0, best = -1, channel = 0;
    for (let c = 0; c < 3; ++c) {
      const e = squares[c] - (sum[c] * sum[c]) / box.length;
      error += e;
      if (e > best) {
        best = e;
        channel = c;
      }
    }
    return { error, channel };
  };
  let boxes = [Uint32Array.from({ length: pixels }, (_, i) => i)];
  const spreads = [spread(boxes[0])];
  while (boxes.length < count) {
    let at = -1;
    for (let b = 0; b < boxes.length; ++b) {
      if (spreads[b].error > 0 && (at < 0 || spreads[b].error > spreads[at].error)) {
        at = b;
      }
    }
    if (at < 0) {
      break;
    }
    const split = spreads[at];
    const box = boxes[at].sort((i, j) => rgb[i * 3 + split.channel] - rgb[j * 3 + split.channel]);
    // Cut between two different values, the nearest such place to the median.
    const value = (k) => rgb[box[k] * 3 + split.channel];
    const median = box.length >> 1;
    let below = median, above = median;
    while (below > 0 && value(below - 1) === value(below)) {
      --below;
    }
    while (above < box.length && value(above - 1) === value(above)) {
      ++above;
    }
    const half = below > 0 && (above >= box.length || median - below <= above - median) ? below : above;
    boxes.splice(at, 1, box.slice(0, half), box.slice(half));
    spreads.splice(at, 1, spread(boxes[at]), spread(boxes[at + 1]));
  }
  const palette = Buffer.alloc(boxes.length * 3);
  const index = new Uint8Array(pixels);
  boxes.forEach((box, b) => {
    for (const i of box) {
      index[i] = b;
    }
  });
  meanColours(rgb, index, palette);
  // A few rounds of moving each pixel to its nearest entry and each entry to
  // its pixels' mean, for the colours at the boxes' edges (antialiasing).
  for (let round = 0; round < 3; ++round) {
    const nearest = new Map();
    for (let i = 0; i < pixels; ++i) {
      const key = (rgb[i * 3] << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
      if (!nearest.has(key)) {
        let best = 0, bestDistance = Infinity;
        for (let e = 0; e < boxes.length; ++e) {
          let d = 0;
          for (let c = 0; c < 3; ++c) {
            d += (rgb[i * 3 + c] - palette[e * 3 + c]) ** 2;
          }
          if (d < bestDistance) {
            best = e;
            bestDistance = d;
          }
        }
        nearest.set(key, best);
      }
      index[i] = nearest.get(key);
    }
    meanColours(rgb, index, palette);
  }
  return { palette, index };
}

// Sets each palette entry that some pixel uses to the mean of its pixels.
function meanColours(rgb, index, palette) {
  const sums = new Float64Array((palette.length / 3) * 4);
  for (let i = 0; i < index.length; ++i) {
    for (let c = 0; c < 3; ++c) {
      sums[index[i] * 4 + c] += rgb[i * 3 + c];
    }
    sums[index[i] * 4 + 3] += 1;
  }
  for (let e = 0; e < palette.length / 3; ++e) {
    if (sums[e * 4 + 3] > 0) {
      for (let c = 0; c < 3; ++c) {
        palette[e * 3 + c] = Math.round(sums[e * 4 + c] / sums[e * 4 + 3]);
      }
    }
  }
}

// RGB pixels (width * height * 3 bytes) to a PNG file with a palette of 32
// colours: the icon's smooth shading looks the same and compresses to a
// quarter of a truecolour file.
export function encodePng(width, height, rgb) {
  const { palette, index } = medianCut(rgb, 32);
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;  // bits per palette index
  header[9] = 3;  // indexed colour
  const raw = Buffer.alloc((width + 1) * height);
  for (let y = 0; y < height; ++y) {
    raw[y * (width + 1)] = 0;  // no filter
    raw.set(index.subarray(y * width, (y + 1) * width), y * (width + 1) + 1);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('PLTE', palette),
    chunk('IDAT', deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// Signed distance from (x, y) to a rounded square of half size h and corner r.
function roundedSquare(x, y, h, r) {
  const qx = Math.abs(x) - h + r, qy = Math.abs(y) - h + r;
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - r;
}

// The colour at a point of the unit icon (0..1 on both axes, y down), into `out`.
const TURN = (-14 * Math.PI) / 180;
const COS = Math.cos(TURN), SIN = Math.sin(TURN);
const PIPS = [[-1, -1], [1, -1], [0, 0], [-1, 1], [1, 1]];

function over(out, r, g, b, alpha) {
  const a = Math.max(0, Math.min(1, alpha));
  out[0] += (r - out[0]) * a;
  out[1] += (g - out[1]) * a;
  out[2] += (b - out[2]) * a;
}

function colourAt(u, v, out) {
  // The table, lit from above: lighter at the top, darker at the bottom. The
  // shade changes from row to row alone, so each row of bare table is a single
  // run of one colour, which compresses to a few bytes.
  const d = Math.min(1, Math.max(0, (v - 0.02) / 1.05));
  out[0] = 47 + (15 - 47) * d;
  out[1] = 133 + (59 - 133) * d;
  out[2] = 82 + (36 - 82) * d;
  const half = 0.25, corner = 0.06;
  // Shadow.
  const su = u - 0.52, sv = v - 0.535;
  const shadow = roundedSquare(su * COS + sv * SIN, -su * SIN + sv * COS, half, corner);
  over(out, 0, 0, 0, 0.35 * (1 - Math.min(1, Math.max(0, (shadow + 0.02) / 0.05))));
  // Body.
  const du = u - 0.5, dv = v - 0.5;
  const bx = du * COS + dv * SIN, by = -du * SIN + dv * COS;
  const body = roundedSquare(bx, by, half, corner);
  if (body < 0.01) {
    const shade = Math.min(1, Math.hypot(bx + 0.1, by + 0.12) / 0.45);
    let r = 255 + (216 - 255) * shade, g = 254 + (206 - 254) * shade, b = 248 + (180 - 248) * shade;
    if (body > -0.012) {
      r += (110 - r) * 0.6;
      g += (85 - g) * 0.6;
      b += (45 - b) * 0.6;
    }
    over(out, r, g, b, (0.01 - body) / 0.008);
  }
  // Five pips, the middle one red.
  const step = 0.135;
  for (const [px, py] of PIPS) {
    const red = px === 0;
    const dist = Math.hypot(bx - px * step, by - py * step) - (red ? 0.058 : 0.045);
    if (dist < 0.005) {
      if (red) {
        over(out, 184, 32, 42, (0.005 - dist) / 0.006);
      } else {
        over(out, 27, 22, 17, (0.005 - dist) / 0.006);
      }
    }
  }
}

// The icon's pixels at `size` × `size`, RGB.
export function paintPixels(size) {
  const rgb = Buffer.alloc(size * size * 3);
  const n = size >= 384 ? 2 : 4;  // samples per pixel along each axis
  const c = [0, 0, 0];
  for (let y = 0; y < size; ++y) {
    for (let x = 0; x < size; ++x) {
      let r = 0, g = 0, b = 0;
      for (let j = 0; j < n; ++j) {
        for (let i = 0; i < n; ++i) {
          colourAt((x + (i + 0.5) / n) / size, (y + (j + 0.5) / n) / size, c);
          r += c[0];
          g += c[1];
          b += c[2];
        }
      }
      const at = (y * size + x) * 3;
      rgb[at] = Math.round(r / (n * n));
      rgb[at + 1] = Math.round(g / (n * n));
      rgb[at + 2] = Math.round(b / (n * n));
    }
  }
  return rgb;
}

// The icon as a PNG file.
export function paintIcon(size) {
  return encodePng(size, size, paintPixels(size));
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [outDir, ...sizes] = process.argv.slice(2);
  if (!outDir || sizes.length === 0) {
    console.error('usage: node make_icons.mjs OUT_DIR SIZE...');
    process.exit(2);
  }
  mkdirSync(outDir, { recursive: true });
  for (const s of sizes) {
    const size = Number(s);
    writeFileSync(join(outDir, `icon-${size}.png`), paintIcon(size));
  }
}
