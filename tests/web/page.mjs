// What the browser tests (and the browser benchmark) ask of a page running
// the game: its automation state, where it says an object is, and a wait
// until a condition on the page holds.

export const state = (page) => page.evaluate(() => window.rollbank.state());

export const locate = (page, what) => page.evaluate((w) => window.rollbank.locate(w), what);

// Polls `predicate` every `pollMs` until it gives a true value, which it
// returns; throws, naming `what`, once `timeoutMs` have passed.
export async function waitFor(page, what, predicate, timeoutMs = 15000, pollMs = 50) {
  const start = Date.now();
  for (;;) {
    const value = await predicate();
    if (value) {
      return value;
    }
    if (Date.now() - start > timeoutMs) {
      throw new Error(`timed out waiting for ${what}`);
    }
    await new Promise((done) => setTimeout(done, pollMs));
  }
}
