import assert from 'node:assert/strict';
import { WINDOW_CLOSE_REQUESTED, bridgeCalls, fireCloseRequested, listenerCount } from './fakeBridge.mjs';
import { design, openEditor, shape, ui } from './editorPage.mjs';
import { eventually, lookAt, storedRecord } from './helpers.mjs';

const KEY = 'tiklon.labelSettings';
const record80x50 = { version: 1, widthMm: 80, heightMm: 50, marginMm: 2, labelType: 'rectangle', rulerUnit: 'in', updatedAt: 1 };

/** Page time stands still from here on, so timers fire only when the test moves the clock. */
async function stopClock(t) {
  await t.context.clock.install();
  await t.context.clock.pauseAt(new Date('2030-01-01T00:00:00Z'));
}

async function readyCalls(page) {
  return (await bridgeCalls(page)).filter((c) => c.cmd === 'set_complete');
}

/** Opens the page inside the (fake) framework and waits until its close handling is installed. */
async function openInFramework(t, options = {}) {
  const page = await t.openPage('/', { bridge: true, ...options });
  await eventually(async () => assert.equal(await listenerCount(page, WINDOW_CLOSE_REQUESTED), 1));
  return page;
}

// Records how often the settings record is written, and what it held when the window went.
function watchSettings(page) {
  return page.addInitScript((key) => {
    window.__settingsWrites = 0;
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (k, v) {
      if (k === key) window.__settingsWrites++;
      return setItem.call(this, k, v);
    };
  }, KEY);
}

const bridgeWithDestroySnapshot = {
  handlers: {
    'plugin:window|destroy': () => {
      window.__atDestroy = localStorage.getItem('tiklon.labelSettings');
      return null;
    },
  },
};

export const tests = {
  'sends set_complete "frontend" once, 100 ms after the first render, once per page load': async (t) => {
    await stopClock(t);
    const page = await t.openPage('/', { bridge: true });
    for (let load = 0; load < 2; load++) {
      await page.waitForSelector('.app-root-shell.font-sans > .app-main-window', { state: 'attached' });
      await page.clock.runFor(99);
      assert.deepEqual(await readyCalls(page), []);
      await page.clock.runFor(1);
      await eventually(async () => assert.equal((await readyCalls(page)).length, 1));
      await page.clock.runFor(10_000);
      assert.deepEqual((await readyCalls(page)).map((c) => c.payload), [{ task: 'frontend' }]);
      await page.reload();
    }
  },

  'a close request stores the label settings, then lets the window close': async (t) => {
    const page = await openInFramework(t, { bridge: bridgeWithDestroySnapshot });
    await page.evaluate(() => Object.assign(window, { labelWidth: 80, labelHeight: 50, labelMargin: 2 }));
    assert.equal(await fireCloseRequested(page), 1);
    await eventually(async () => assert.ok((await bridgeCalls(page)).some((c) => c.cmd === 'plugin:window|destroy')));
    const closing = (await bridgeCalls(page)).map((c) => c.cmd).filter((c) => /^plugin:window\|(close|destroy)$/.test(c));
    assert.deepEqual(closing, ['plugin:window|close', 'plugin:window|destroy']);
    const atDestroy = JSON.parse(await page.evaluate(() => window.__atDestroy));
    assert.deepEqual(
      [atDestroy.widthMm, atDestroy.heightMm, atDestroy.marginMm, atDestroy.labelType, atDestroy.rulerUnit],
      [80, 50, 2, 'rectangle', 'mm'],
    );
  },

  'two quick close requests store the settings once and the window closes': async (t) => {
    const page = await openInFramework(t, { beforeLoad: watchSettings });
    // The bottom bar stores the unit with the settings once it is up; only the closing writes count.
    await page.evaluate(() => (window.__settingsWrites = 0));
    await fireCloseRequested(page);
    await fireCloseRequested(page);
    await eventually(async () => assert.ok((await page.evaluate(() => window.__TIKLON_FAKE__.state.destroyed))));
    assert.equal(await page.evaluate(() => window.__settingsWrites), 1);
  },

  'closing with a geometry the record cannot hold keeps the previous record': async (t) => {
    const page = await openInFramework(t, { storage: { [KEY]: record80x50 }, bridge: bridgeWithDestroySnapshot });
    const before = await storedRecord(page, KEY);
    await page.evaluate(() => (window.labelWidth = 5));
    await fireCloseRequested(page);
    await eventually(async () => assert.ok((await bridgeCalls(page)).some((c) => c.cmd === 'plugin:window|destroy')));
    assert.deepEqual(await storedRecord(page, KEY), before);
    assert.equal(before.widthMm, 80);
  },

  'the stored label settings are settled before the first render and kept': async (t) => {
    const page = await t.openPage('/', {
      bridge: true,
      storage: { [KEY]: record80x50 },
      beforeLoad: (p) =>
        p.addInitScript(() => {
          new MutationObserver((_, observer) => {
            const root = document.getElementById('root');
            if (!root?.firstChild) return;
            observer.disconnect();
            window.__atFirstRender = { w: window.labelWidth, h: window.labelHeight, m: window.labelMargin, name: window.labelName };
          }).observe(document, { childList: true, subtree: true });
        }),
    });
    await page.waitForSelector('.app-main-window', { state: 'attached' });
    assert.deepEqual(await page.evaluate(() => window.__atFirstRender), { w: 80, h: 50, m: 2, name: 'rectangle_80x50' });
    assert.equal(await page.evaluate(() => window.isNewDesign), true);
    // Stored again by the bottom bar with its unit, so only the time of writing moves.
    const { updatedAt: _stored, ...kept } = await storedRecord(page, KEY);
    const { updatedAt: _given, ...given } = record80x50;
    assert.deepEqual(kept, given);
  },

  'as a plain web page: no ready signal; a reload stores and restores the settings': async (t) => {
    await stopClock(t);
    const page = await t.openPage('/');
    const consoleLines = [];
    page.on('console', (m) => consoleLines.push(m.text()));
    await page.waitForSelector('.app-root-shell.font-sans > .app-main-window', { state: 'attached' });
    await page.clock.runFor(5000);
    assert.equal(await page.evaluate(() => '__TIKLON_BRIDGE__' in window), false);
    assert.deepEqual(consoleLines.filter((l) => /frontend ready/i.test(l)), []);

    await page.evaluate(() => Object.assign(window, { labelWidth: 80, labelType: 'circle', labelMargin: 4 }));
    await page.reload();
    await page.waitForSelector('.app-main-window', { state: 'attached' });
    assert.deepEqual(
      await page.evaluate(() => [window.labelWidth, window.labelHeight, window.labelMargin, window.labelType, window.labelName]),
      [80, 80, 4, 'circle', 'circle_80x80'],
    );
    assert.deepEqual(
      await storedRecord(page, KEY),
      { version: 1, widthMm: 80, heightMm: 80, marginMm: 4, labelType: 'circle', rulerUnit: 'mm', updatedAt: Date.parse('2030-01-01T00:00:05Z') },
    );
  },

  'a view that fails while drawing is left out with an alert; the design stays and exports': async (t) => {
    const bridge = { handlers: { 'plugin:dialog|save': () => '/exports/label' } };
    const page = await openEditor(t, { shapes: [shape('rectangle', 'r', { x: 60, y: 40, width: 60, height: 30 })], bridge });
    // The store writes a colour as it is given (the loaders check types): one no view can read.
    await design(page, (d) => {
      d.updateShapes([{ id: 'r', props: { fill: true } }]);
      d.selectShape('r');
    });
    await eventually(async () => assert.equal(await page.locator('.swal2-title').textContent(), 'Display Error'));
    assert.match(await page.locator('.swal2-html-container').textContent(), /^The .+ could not be shown: .+\. The design is kept/);
    await lookAt(page, 'view-failed');
    await page.locator('.swal2-confirm').click();
    // The rest of the window is drawn and works: the canvas, the header, export.
    assert.equal(await page.evaluate(() => window.Konva.stages.length), 1);
    await page.locator('header').getByRole('button', { name: 'Export', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'Export Design' });
    await dialog.getByRole('radio', { name: 'JSON Data' }).click();
    await dialog.getByRole('button', { name: 'Export', exact: true }).click();
    await eventually(async () => assert.equal(await page.locator('.swal2-toast .swal2-title').textContent(), 'Design successfully exported as JSON!'));
    const [write] = (await bridgeCalls(page)).filter((c) => c.cmd === 'plugin:fs|write_file');
    const written = JSON.parse(Buffer.from(write.payload.bytes).toString());
    assert.deepEqual(written.children[0].children.map((n) => n.attrs.id), ['r']);
    // Once the design changes the view is tried again.
    await design(page, (d) => d.updateShapes([{ id: 'r', props: { fill: '#ff0000' } }]));
    await ui(page, (u) => u.setActivePanel('properties'));
    await page.getByRole('button', { name: 'Fill Color' }).first().waitFor();
  },
};
