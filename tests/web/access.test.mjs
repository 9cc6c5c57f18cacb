// A whole game through the accessibility tree alone: the page's buttons found
// by role and name (getByRole), pressed from the keyboard, no coordinates and
// no test hooks, from the title to the end dialog; the live region reads out
// the throws, the banks and the verdict.
//   node --test tests/web/access.test.mjs      (after scripts/web-build.sh)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchChromium, PHONE } from './chromium.mjs';
import { startServer } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const SITE = resolve(process.env.ROLLBANK_SITE || join(here, '..', '..', 'build', 'web', 'site'));

// Which dice of a throw to set aside: every 1 and 5, else three of a kind,
// else all six (three pairs); none when nothing scores.
function choose(dice) {
  const singles = dice.filter((d) => d.face === 1 || d.face === 5);
  if (singles.length > 0) {
    return singles;
  }
  for (let face = 2; face <= 6; ++face) {
    const same = dice.filter((d) => d.face === face);
    if (same.length >= 3) {
      return same.slice(0, 3);
    }
  }
  const counts = {};
  dice.forEach((d) => { counts[d.face] = (counts[d.face] || 0) + 1; });
  return dice.length === 6 && Object.values(counts).every((n) => n === 2) ? dice : [];
}

async function names(page) {
  return page.getByRole('button').allTextContents();
}

test('a whole game through the accessibility tree', { timeout: 300000 }, async () => {
  const { server, url } = await startServer(SITE, 0);
  const browser = await launchChromium();
  try {
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    await page.goto(`${url}?seed=11`);
    const press = (name) => page.getByRole('button', { name, exact: true }).press('Enter');
    await page.getByRole('button', { name: 'Play', exact: true }).waitFor({ state: 'attached' });
    await press('Play');
    let steps = 0;
    for (;;) {
      assert.ok(++steps < 2000, 'the game ends');
      await page.waitForTimeout(120);
      const now = await names(page);
      if (now.includes('Play again')) {
        break;
      }
      if (now.includes('OK')) {
        await press('OK');
        continue;
      }
      const dice = now.map((n) => /^Set aside (\d), die (\d)$/.exec(n)).filter(Boolean)
        .map((m) => ({ name: m[0], face: Number(m[1]) }));
      const aside = now.some((n) => n.startsWith('Give back'));
      if (dice.length > 0 && !aside) {
        const picks = choose(dice);
        if (picks.length === 0) {
          continue;  // a farkle: the round banks by itself
        }
        for (const d of picks) {
          await press(d.name);
          await page.getByRole('button', { name: d.name, exact: true })
            .waitFor({ state: 'detached' });
        }
        continue;
      }
      const bank = now.find((n) => /^Bank \d+ points$/.test(n));
      if (bank) {
        await press(bank);
      } else if (now.includes('Throw the dice')) {
        await press('Throw the dice');
      }
    }
    const said = await page.getByRole('log').textContent();
    assert.match(said, /Thrown: \d(, \d)*\./, 'the throws are read out');
    assert.match(said, /Set aside: [\d, ]+, worth \d+\./, 'what is set aside is read out');
    assert.match(said, /Score -?\d+\. Round \d+ of 10\./, 'the banks are read out');
    assert.match(said, /Game over\. .+ points/, 'the verdict is read out');
    await context.close();
  } finally {
    await browser.close();
    server.close();
  }
});
