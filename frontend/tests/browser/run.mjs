// Runs every tests/browser/*.test.mjs against the production build (frontend/dist, built by
// scripts/build.sh or `npm run build`) in Debian's chromium.
//
//   node tests/browser/run.mjs [filter ...]     only tests whose "file › name" contains a filter
//
// Each test file exports `tests = { name: async (t) => … }`. Every test gets a browser context of
// its own and `t` with:
//   t.baseUrl                      the server's origin, e.g. http://127.0.0.1:40123
//   t.context                      the test's playwright BrowserContext (1200 × 800 viewport)
//   t.withScrollbars()             a handle like t over a second chromium that lays out scroll bars as a
//                                  desktop window does (headless, the first gives them no room)
//   t.fixtureUrl(name)             path of a fixture page (fixtures/<name>.html), for t.openPage
//   t.openPage(path, options)      a new page at `path` (default "/"); options:
//        bridge: true | { windowLabel, handlers }   install the fake native bridge (fakeBridge.mjs)
//        storage: { key: value }                     local storage set before the app first loads
//                                                    (non-string values are stored as JSON)
//        beforeLoad: async (page) => {}               runs after set-up, before the page loads
// An uncaught exception in any of the test's pages fails the test.
// BROWSER_TEST_JOBS (default 2) tests run at once; BROWSER_TEST_TIMEOUT_MS (default 30000) ends a hung one.
import { existsSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launchChromium } from './chromium.mjs';
import { installFakeBridge } from './fakeBridge.mjs';
import { FIXTURES_PATH, buildFixtures } from './fixtures/build.mjs';
import { BLANK_PATH, startServer } from './server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const dist = resolve(here, '../../dist');
const filters = process.argv.slice(2);
const jobs = Math.max(1, Number(process.env.BROWSER_TEST_JOBS) || 2);
const timeoutMs = Math.max(1000, Number(process.env.BROWSER_TEST_TIMEOUT_MS) || 30_000);

async function collectTests() {
  const found = [];
  const broken = [];
  const files = readdirSync(here).filter((f) => f.endsWith('.test.mjs')).sort();
  for (const file of files) {
    try {
      const mod = await import(pathToFileURL(join(here, file)).href);
      for (const [name, fn] of Object.entries(mod.tests ?? {})) {
        const title = `${file} › ${name}`;
        if (filters.length && !filters.some((f) => title.includes(f))) continue;
        found.push({ title, fn });
      }
    } catch (e) {
      broken.push({ title: `${file} (loading)`, error: e });
    }
  }
  return { found, broken };
}

const VIEWPORT = { width: 1200, height: 800 };

/** The chromium that draws scroll bars, launched for the first test that asks for it. */
let scrollbarBrowser = null;

function testHandle(context, baseUrl, pageErrors, contexts) {
  return {
    baseUrl,
    context,
    async withScrollbars() {
      scrollbarBrowser ??= launchChromium({ scrollbars: true });
      const other = await (await scrollbarBrowser).newContext({ viewport: VIEWPORT });
      contexts.push(other);
      return testHandle(other, baseUrl, pageErrors, contexts);
    },
    fixtureUrl: (name) => `${FIXTURES_PATH}${name}.html`,
    async openPage(path = '/', { bridge, storage, beforeLoad } = {}) {
      const page = await context.newPage();
      page.on('pageerror', (e) => pageErrors.push(e));
      if (storage) {
        // A blank page of the same origin, so that no app code runs (or unloads) while seeding.
        await page.goto(baseUrl + BLANK_PATH);
        await page.evaluate((entries) => {
          for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, typeof v === 'string' ? v : JSON.stringify(v));
        }, storage);
      }
      if (bridge) await installFakeBridge(page, bridge === true ? {} : bridge);
      if (beforeLoad) await beforeLoad(page);
      await page.goto(baseUrl + path);
      return page;
    },
  };
}

async function runOne(browser, baseUrl, test) {
  const context = await browser.newContext({ viewport: VIEWPORT });
  const contexts = [context];
  const pageErrors = [];
  let timer;
  try {
    const timeout = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`timed out after ${timeoutMs} ms`)), timeoutMs);
    });
    await Promise.race([test.fn(testHandle(context, baseUrl, pageErrors, contexts)), timeout]);
    if (pageErrors.length) throw new Error(`uncaught in the page: ${pageErrors.map((e) => e.stack ?? e).join('\n')}`);
    return null;
  } catch (e) {
    return e;
  } finally {
    clearTimeout(timer);
    for (const c of contexts) await c.close().catch(() => {});
  }
}

async function main() {
  if (!existsSync(join(dist, 'index.html'))) {
    console.error(`browser: no build in ${dist}; run scripts/build.sh or npm run build first`);
    console.log('browser: 0 passed, 1 failed');
    return 1;
  }
  const { found, broken } = await collectTests();
  let passed = 0;
  let failed = 0;
  for (const b of broken) {
    failed++;
    console.log(`FAIL ${b.title}\n${b.error?.stack ?? b.error}`);
  }

  // Views mounted alone (fixtures/*.html), built fresh for each run and never into dist.
  const fixtures = mkdtempSync(join(tmpdir(), 'tiklon-fixtures-'));
  let server;
  let browser;
  try {
    await buildFixtures(fixtures);
    server = await startServer(dist, { [FIXTURES_PATH]: fixtures });
    browser = await launchChromium();
    const queue = [...found];
    const worker = async () => {
      for (let test = queue.shift(); test; test = queue.shift()) {
        const started = Date.now();
        const error = await runOne(browser, server.url, test);
        const took = `(${Date.now() - started} ms)`;
        if (error) {
          failed++;
          console.log(`FAIL ${test.title} ${took}\n${error?.stack ?? error}`);
        } else {
          passed++;
          console.log(`ok   ${test.title} ${took}`);
        }
      }
    };
    await Promise.all(Array.from({ length: Math.min(jobs, found.length) }, worker));
  } finally {
    await browser?.close().catch(() => {});
    await (await scrollbarBrowser)?.close().catch(() => {});
    await server?.close();
    rmSync(fixtures, { recursive: true, force: true });
  }
  console.log(`browser: ${passed} passed, ${failed} failed`);
  return failed ? 1 : 0;
}

process.exitCode = await main().catch((e) => {
  console.error(e?.stack ?? e);
  console.log('browser: 0 passed, 1 failed');
  return 1;
});
