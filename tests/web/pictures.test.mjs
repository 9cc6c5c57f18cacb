// The browser's pictures are the desktop's: every picture of the catalogue,
// painted in headless Chromium by the game's own recipes and read back from
// its canvas, against the same picture painted by the desktop build
// (rollbank_pictures, run by scripts/web-test.sh into build/web/pictures-D
// for each density D).
//
// A canvas keeps its pixels with premultiplied alpha, so what is read back
// has lost the colour of a pixel in proportion to how transparent it is. The
// comparison is therefore of premultiplied colour, to within one step of 255
// (the rounding of that store), and of alpha exactly.
//   node --test tests/web/pictures.test.mjs    (after scripts/web-test.sh)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchChromium, PHONE } from './chromium.mjs';
import { startServer } from './serve.mjs';
import { waitFor } from './page.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const BUILD = resolve(process.env.ROLLBANK_WEB_BUILD || join(here, '..', '..', 'build', 'web'));
const SITE = join(BUILD, 'site');
const DENSITIES = [1, 1.625];

// The game's page on a phone, served and closed again with the test.
async function openGame(t) {
  const { server, url } = await startServer(SITE, 0);
  const browser = await launchChromium();
  t.after(async () => {
    await browser.close();
    server.close();
  });
  const page = await (await browser.newContext(PHONE)).newPage();
  await page.goto(url);
  return page;
}

function desktopPictures(density) {
  const dir = join(BUILD, `pictures-${density}`);
  const index = join(dir, 'pictures.json');
  if (!existsSync(index)) {
    throw new Error(`no desktop pictures in ${dir}: run scripts/web-test.sh, or ` +
                    `build/ci/rollbank_pictures ${dir} ${density}`);
  }
  return JSON.parse(readFileSync(index, 'utf8')).pictures.map((p) => ({
    ...p, rgba: readFileSync(join(dir, p.file)),
  }));
}

// Where two pictures of the same size differ beyond the store's rounding:
// the number of such pixels and the first of them.
function differences(desktop, browser) {
  let count = 0, first = null;
  const pre = (v, a) => Math.round((v * a) / 255);
  for (let i = 0; i < desktop.length; i += 4) {
    const a = desktop[i + 3];
    let off = browser[i + 3] !== a;
    for (let c = 0; c < 3 && !off; ++c) {
      off = Math.abs(pre(desktop[i + c], a) - pre(browser[i + c], browser[i + 3])) > 1;
    }
    if (off) {
      if (first === null) {
        first = { pixel: i / 4, desktop: [...desktop.subarray(i, i + 4)],
                  browser: [...browser.subarray(i, i + 4)] };
      }
      ++count;
    }
  }
  return { count, first };
}

test('every picture the browser paints is the desktop picture, pixel for pixel', async (t) => {
  const page = await openGame(t);
  await waitFor(page, 'the first frame', () => page.evaluate(() => window.rollbank?.ready));

  // The first frame's pictures are drafts at a lower density; once the
  // page is at rest every picture has been painted ahead in full.
  const rest = await waitFor(page, 'every picture painted ahead', async () => {
    const s = await page.evaluate(() => window.rollbank.stats());
    return s.asleep ? s : null;
  });
  assert.deepEqual(rest.pictures, { painted: desktopPictures(1).length, drafts: 0, ahead: 0 },
                   'at rest every picture is painted in full');

  for (const density of DENSITIES) {
    const pictures = desktopPictures(density);
    assert.ok(pictures.length > 20, `the catalogue has ${pictures.length} pictures`);
    for (const want of pictures) {
      const got = await page.evaluate(([name, d]) => window.rollbank.picture(name, d),
                                      [want.name, density]);
      assert.ok(got, `the browser paints "${want.name}"`);
      assert.deepEqual([got.width, got.height], [want.width, want.height],
                       `size of "${want.name}" at density ${density}`);
      const diff = differences(want.rgba, Buffer.from(got.rgba, 'base64'));
      assert.equal(diff.count, 0, `"${want.name}" at density ${density}: ${diff.count} pixels ` +
                   `differ, the first ${JSON.stringify(diff.first)}`);
    }
  }
});

// The worker's copy of the module paints the pictures ahead and hands them
// over as image bitmaps; what the page then draws must be, byte for byte,
// what it paints itself at the same scale.
test('the pictures painted ahead in the worker are the page\'s own', async (t) => {
  const page = await openGame(t);
  const rest = await waitFor(page, 'every picture painted ahead', async () => {
    const s = await page.evaluate(() => window.rollbank?.ready && window.rollbank.stats());
    return s && s.asleep ? s : null;
  });
  assert.equal(page.workers().length, 1, 'a web worker paints ahead');
  for (const want of desktopPictures(1)) {
    const [shown, own] = await page.evaluate(([name, scale]) => [
      window.rollbank.shownPicture(name), window.rollbank.picture(name, scale)],
    [want.name, rest.pictureScale]);
    assert.ok(shown && own, `"${want.name}" is shown and painted`);
    assert.deepEqual([shown.width, shown.height], [own.width, own.height],
                     `size of "${want.name}"`);
    if (shown.rgba !== own.rgba) {
      const a = Buffer.from(own.rgba, 'base64'), b = Buffer.from(shown.rgba, 'base64');
      const at = a.findIndex((v, i) => v !== b[i]);
      assert.fail(`"${want.name}" as shown differs from the page's own from byte ${at}: ` +
                  `${[...b.subarray(at, at + 4)]} instead of ${[...a.subarray(at, at + 4)]}`);
    }
  }
});

// Fixed fault: once the screen changed size, every picture the next frames
// needed was painted in full on the page's own thread (the Board alone takes
// tens of milliseconds there), not as a draft for the worker to replace.
test('regression: pictures painted in full on the page after a resize', async (t) => {
  const page = await openGame(t);
  const atRest = () => waitFor(page, 'every picture painted ahead', async () => {
    const s = await page.evaluate(() => window.rollbank?.ready && window.rollbank.stats());
    return s && s.asleep ? s : null;
  });
  const before = await atRest();
  // Opened at once, the game table's pictures are needed before they come.
  const play = await page.evaluate(() => window.rollbank.locate('PlayButton'));
  await page.touchscreen.tap(play.pageX, play.pageY);
  await page.setViewportSize({ width: 844, height: 390 });
  const after = await waitFor(page, 'the pictures at the new scale', async () => {
    const s = await atRest();
    return s.pictureScale !== before.pictureScale && s;
  });
  assert.deepEqual(after.pictures, { painted: desktopPictures(1).length, drafts: 0, ahead: 0 },
                   'every picture painted ahead at the new scale');
  assert.equal(after.paintedOnPage.full, 0, 'the page painted no picture in full');
  assert.ok(after.paintedOnPage.drafts > before.paintedOnPage.drafts,
            'the frames after the resize drew drafts');
});
