// The home-screen icons of the web folder: each one the manifest names is a
// PNG that decodes (every chunk's checksum right, every pixel a palette
// entry) at the size the manifest gives, and its palette keeps the painted
// icon's look: near the painted colours on average and nowhere far from them,
// so a patch of a colour of its own (the pips) never takes a neighbour's.
//   node --test tests/web/icons.test.mjs    (after scripts/web-build.sh)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { decodePng } from './png.mjs';
import { encodePng, paintPixels } from '../../web/make_icons.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const SITE = resolve(process.env.ROLLBANK_SITE || join(here, '..', '..', 'build', 'web', 'site'));

// How far a decoded icon is from the painted pixels: the mean difference per
// channel and the largest difference of all but the worst thousandth of the
// pixels (antialiased edges may fall between two entries).
function distance(decoded, painted) {
  const pixels = painted.length / 3;
  const worst = new Float64Array(pixels);
  let sum = 0;
  for (let i = 0; i < pixels; ++i) {
    for (let c = 0; c < 3; ++c) {
      const d = Math.abs(decoded.rgba[i * 4 + c] - painted[i * 3 + c]);
      sum += d;
      worst[i] = Math.max(worst[i], d);
    }
  }
  worst.sort();
  return { mean: sum / (pixels * 3), nearlyWorst: worst[Math.floor(pixels * 0.999)] };
}

const manifest = JSON.parse(readFileSync(join(SITE, 'manifest.webmanifest'), 'utf8'));

for (const icon of manifest.icons) {
  test(`${icon.src} is a ${icon.sizes} PNG that looks like the painted icon`, () => {
    assert.equal(icon.type, 'image/png');
    const [width, height] = icon.sizes.split('x').map(Number);
    const decoded = decodePng(readFileSync(join(SITE, icon.src)));
    assert.deepEqual([decoded.width, decoded.height], [width, height]);
    const { mean, nearlyWorst } = distance(decoded, paintPixels(width));
    assert.ok(mean < 1.5, `mean difference ${mean.toFixed(2)} per channel`);
    assert.ok(nearlyWorst <= 28, `difference of ${nearlyWorst} beyond the worst thousandth`);
  });
}

test('a palette that merges the pips into the table is told apart', () => {
  // The icon painted with its pips in the table's darkest green: what a
  // palette that gave them no entry of their own would show.
  const size = 192;
  const painted = paintPixels(size);
  const merged = Buffer.from(painted);
  for (let i = 0; i < merged.length; i += 3) {
    if (merged[i] < 40 && merged[i + 1] < 40 && merged[i + 2] < 40) {
      merged.set([15, 59, 36], i);
    }
  }
  const { nearlyWorst } = distance(decodePng(encodePng(size, size, merged)), painted);
  assert.ok(nearlyWorst > 28, `difference of ${nearlyWorst} beyond the worst thousandth`);
});
