// The shared controls on their fixture page (fixtures/controls.tsx): select, number and text fields,
// colour picker and foldable section, driven with real keys and pointer.
import assert from 'node:assert/strict';
import { eventually, textRoom } from './helpers.mjs';

async function openControls(t, { clock = false } = {}) {
  if (clock) await t.context.clock.install();
  const page = await t.openPage(t.fixtureUrl('controls'));
  await page.waitForSelector('#font');
  if (clock) await page.clock.pauseAt(new Date('2030-01-01T00:00:00Z'));
  return page;
}

const logOf = (page, what) =>
  page.evaluate((w) => window.__fixtureLog.filter(([k]) => k === w).map(([, ...v]) => (v.length === 1 ? v[0] : v)), what);
const clearLog = (page) => page.evaluate(() => (window.__fixtureLog.length = 0));
const listbox = (page) => page.locator('[role="listbox"]');

/** Label of the option shown as highlighted, or null. */
const highlighted = (page) =>
  page.evaluate(() => document.querySelector('[role="option"][data-highlighted]')?.textContent ?? null);

export const tests = {
  'select: keys move the highlight, Enter picks, and the keys of an open list stay its own': async (t) => {
    const page = await openControls(t);
    assert.equal(await page.textContent('#font'), 'Oswald');
    assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('#font span span')).fontFamily), 'Oswald');
    await page.click('#font');
    assert.equal(await page.getAttribute('#font', 'aria-expanded'), 'true');
    assert.equal(await highlighted(page), null, 'opening highlights nothing, not even the chosen option');
    assert.deepEqual(await page.locator('[role="option"][aria-selected="true"]').allTextContents(), ['Oswald']);

    await clearLog(page);
    await page.keyboard.press('Enter');
    assert.equal(await listbox(page).count(), 1, 'Enter with nothing highlighted keeps the list open');
    await page.keyboard.press('ArrowDown');
    assert.equal(await highlighted(page), 'Arial');
    await page.keyboard.press('ArrowUp');
    assert.equal(await highlighted(page), 'Georgia', 'up from the first is the last');
    await page.keyboard.press('ArrowDown');
    assert.equal(await highlighted(page), 'Arial', 'down from the last is the first');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.equal(await listbox(page).count(), 0);
    assert.deepEqual(await logOf(page, 'font'), ['Calibri']);
    assert.equal(await page.textContent('#font'), 'Calibri');
    assert.deepEqual(await logOf(page, 'documentKey'), [], 'no key of the open list reached the page');

    // Closed, the select installs no key handling.
    await page.keyboard.press('ArrowDown');
    assert.deepEqual(await logOf(page, 'documentKey'), ['ArrowDown']);
    assert.equal(await listbox(page).count(), 0);
  },

  'select: type-ahead searches on from the highlight and starts again after 500 ms': async (t) => {
    const page = await openControls(t, { clock: true });
    await page.click('#font');
    await page.keyboard.type('c');
    assert.equal(await highlighted(page), 'Calibri');
    await page.keyboard.type('o');
    assert.equal(await highlighted(page), 'Courier New');
    await page.clock.runFor(501);
    await page.keyboard.type('a');
    assert.equal(await highlighted(page), 'Arial');
    // The same letter again and again steps through the options that begin with it, fast or slow.
    await page.clock.runFor(501);
    const seen = [];
    for (const wait of [0, 0, 600, 0]) {
      await page.keyboard.type('c');
      seen.push(await highlighted(page));
      await page.clock.runFor(wait);
    }
    assert.deepEqual(seen, ['Calibri', 'Courier New', 'Calibri', 'Courier New']);
    assert.equal(await listbox(page).count(), 1, 'type-ahead picks nothing by itself');
    assert.deepEqual(await logOf(page, 'font'), []);
  },

  'select: a disabled option is reached by the arrows but never highlighted or picked': async (t) => {
    const page = await openControls(t);
    assert.equal(await page.textContent('#protocol'), 'Select Protocol');
    await page.click('#protocol');
    assert.equal(await page.locator('[role="option"][aria-selected="true"]').count(), 0);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.equal(await highlighted(page), null, 'on ZPL, which is disabled');
    await page.keyboard.press('Enter');
    assert.equal(await listbox(page).count(), 1);
    await page.dispatchEvent('[role="option"]:has-text("ZPL")', 'mousedown', { button: 0 });
    assert.equal(await listbox(page).count(), 1);
    assert.deepEqual(await logOf(page, 'protocol'), []);
    await page.keyboard.type('z');
    assert.equal(await highlighted(page), null, 'type-ahead skips it');

    // A press on an enabled option picks it; the description shows under the chosen label.
    await page.click('[role="option"]:has-text("Windows Printing")');
    assert.deepEqual(await logOf(page, 'protocol'), ['windows_printing']);
    assert.equal(await page.textContent('#protocol'), 'Windows Printing (GDI)Any printer, through the system');
  },

  'select: a press outside closes without a change; a disabled select does not open': async (t) => {
    const page = await openControls(t);
    await page.click('#font');
    await page.mouse.move(900, 700);
    await page.keyboard.press('ArrowDown');
    await page.mouse.click(1100, 760);
    assert.equal(await listbox(page).count(), 0);
    await page.click('#font');
    assert.equal(await highlighted(page), null, 'closing forgot the highlight');
    await page.click('#font');
    assert.equal(await listbox(page).count(), 0, 'a second click on the button closes');
    assert.deepEqual(await logOf(page, 'font'), []);

    await page.click('#locked', { force: true });
    assert.equal(await listbox(page).count(), 0);
    assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('#locked')).opacity), '0.5');
  },

  'select: the list sits 4 px from its button, above it for "top", and follows a scrolling panel': async (t) => {
    const page = await openControls(t);
    await page.click('#font');
    let [button, list] = [await page.locator('#font').boundingBox(), await listbox(page).boundingBox()];
    assert.deepEqual([list.x, list.width, list.y], [button.x, button.width, button.y + button.height + 4]);
    assert.equal(await listbox(page).evaluate((l) => getComputedStyle(l).zIndex), '9999');
    await page.keyboard.press('Escape');

    // A height class sizes the button; the list of 40 sizes scrolls within 240 px.
    await page.click('#small');
    assert.equal((await page.locator('#small').boundingBox()).height, 32);
    assert.equal((await listbox(page).boundingBox()).height, 240);
    for (let i = 0; i < 30; i++) await page.keyboard.press('ArrowDown');
    await eventually(async () => {
      const [item, box] = [await page.locator('[role="option"][data-highlighted]').boundingBox(), await listbox(page).boundingBox()];
      assert.ok(item.y >= box.y && item.y + item.height <= box.y + box.height + 1, 'the highlighted option scrolled into view');
    });
    await page.keyboard.press('Escape');

    await page.click('#upward');
    [button, list] = [await page.locator('#upward').boundingBox(), await listbox(page).boundingBox()];
    assert.ok(Math.abs(list.y + list.height - (button.y - 4)) < 1, `list ends 4 px above the button: ${JSON.stringify([list, button])}`);
    await page.locator('#panel').evaluate((p) => (p.scrollTop = 40));
    await eventually(async () => {
      [button, list] = [await page.locator('#upward').boundingBox(), await listbox(page).boundingBox()];
      assert.ok(Math.abs(list.y + list.height - (button.y - 4)) < 1, 'still attached after the panel scrolled');
    });
  },

  'number field: the step buttons keep to the bounds and report as typing would': async (t) => {
    const page = await openControls(t);
    const up = (id) => page.click(`#${id} ~ div button[aria-label="Increase"]`);
    const down = (id) => page.click(`#${id} ~ div button[aria-label="Decrease"]`);

    await up('size');
    assert.deepEqual(await logOf(page, 'size'), [], '19.5 + 1 passes max "20"');
    await down('size');
    assert.deepEqual(await logOf(page, 'size'), [['18.5', 'fontSize', 'number']]);
    assert.equal(await page.inputValue('#size'), '18.5');

    // Empty steps from 0; min "0" stops the way down.
    await down('copies');
    assert.deepEqual(await logOf(page, 'copies'), []);
    await up('copies');
    assert.deepEqual(await logOf(page, 'copies'), ['1']);

    await up('low');
    assert.deepEqual(await logOf(page, 'low'), ['17']);
    await page.fill('#low', '98');
    await up('low');
    assert.deepEqual(await logOf(page, 'low'), ['17', '98'], 'a step past 100 does nothing');

    // With a value and no onChange: read-only, and the buttons do nothing.
    assert.equal(await page.getAttribute('#shown', 'readonly'), '');
    await page.click('#shown ~ div button[aria-label="Increase"]', { force: true });
    assert.equal(await page.inputValue('#shown'), '7');

    // Width and height classes size the frame; the browser's own spin buttons are hidden.
    const frame = await page.locator('#copies').evaluate((f) => f.parentElement.getBoundingClientRect().toJSON());
    assert.deepEqual([frame.width, frame.height], [96, 32]);
    assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('#size')).appearance), 'textfield');
  },

  'number field: its step column is 32 px wide, and gives way in a narrow frame so that 19.5 shows whole': async (t) => {
    const page = await openControls(t);
    const steps = (id) => page.locator(`#${id} ~ div`).evaluate((c) => c.getBoundingClientRect().width);
    assert.equal(await steps('size'), 32);
    assert.equal(await steps('copies'), 32, 'a frame of 96 px keeps its column');
    assert.equal(await steps('narrow'), 16);
    for (const id of ['size', 'narrow']) {
      const { text, needed, room } = await textRoom(page.locator(`#${id}`));
      assert.equal(text, '19.5');
      assert.ok(needed < room, `#${id}: "${text}" needs ${needed} px and has ${room}`);
    }
  },

  'colour picker: "transparent", the palette marks and the custom text rules': async (t) => {
    const page = await openControls(t);
    const custom = 'input[aria-label="Custom color"]';
    const boxes = async () => [await page.inputValue('input[aria-label="R"]'), await page.inputValue('input[aria-label="G"]'), await page.inputValue('input[aria-label="B"]')];
    const marked = () => page.locator('[role="dialog"] button[aria-pressed="true"]').evaluateAll((b) => b.map((x) => x.title));

    await page.click('#fill-picker button');
    assert.equal(await page.inputValue(custom), '');
    assert.deepEqual(await boxes(), ['', '', '']);
    assert.match(await page.textContent('[role="dialog"]'), /Current Color:transparent$/);
    assert.deepEqual(await marked(), []);
    assert.equal(await page.locator('[role="dialog"] .grid button').count(), 80);

    // Half-typed text reports nothing; a whole colour reports at once; leaving with junk restores.
    await page.click(custom);
    await page.keyboard.type('#12');
    assert.deepEqual(await logOf(page, 'fill'), []);
    await page.keyboard.type('3');
    assert.deepEqual(await logOf(page, 'fill'), ['#123']);
    await page.fill(custom, '#12g');
    await page.click('text=Custom Color');
    assert.equal(await page.inputValue(custom), '#123');
    assert.deepEqual(await logOf(page, 'fill'), ['#123']);

    // The R, G, B boxes: clamped to 0-255, written back as six lower-case digits.
    await page.evaluate(() => document.querySelector('#set-fill-empty').click());
    assert.equal(await page.inputValue(custom), '');
    await page.fill('input[aria-label="R"]', '255');
    assert.equal((await logOf(page, 'fill')).at(-1), '#ff0000');
    await page.fill('input[aria-label="G"]', '300');
    assert.equal((await logOf(page, 'fill')).at(-1), '#ffff00');
    assert.equal(await page.inputValue('input[aria-label="G"]'), '255');
    await page.fill('input[aria-label="B"]', '-5');
    assert.equal((await logOf(page, 'fill')).at(-1), '#ffff00');
    assert.equal(await listbox(page).count(), 0);
    assert.equal(await page.locator('[role="dialog"]').count(), 1, 'the popover stays open');

    // The backdrop closes it; palette marks need the exact text.
    await page.mouse.click(1150, 760);
    assert.equal(await page.locator('[role="dialog"]').count(), 0);
    await page.click('#set-fill-caps');
    await page.click('#fill-picker button');
    assert.deepEqual(await marked(), []);
    await page.mouse.click(1150, 760);
    await page.click('#set-fill-red');
    await page.click('#fill-picker button');
    assert.deepEqual(await marked(), ['#ff0000']);

    // A palette click reports its colour and closes.
    await page.click('[role="dialog"] button[title="#4a86e8"]');
    assert.equal((await logOf(page, 'fill')).at(-1), '#4a86e8');
    assert.equal(await page.locator('[role="dialog"]').count(), 0);
  },

  'colour picker: a three-digit colour reads doubled in the R, G, B boxes': async (t) => {
    const page = await openControls(t);
    await page.click('#stroke-picker button');
    assert.deepEqual(
      [await page.inputValue('input[aria-label="R"]'), await page.inputValue('input[aria-label="G"]'), await page.inputValue('input[aria-label="B"]')],
      ['170', '187', '204'],
    );
    await page.fill('input[aria-label="G"]', '0');
    assert.deepEqual(await logOf(page, 'stroke'), ['#aa00cc']);
    assert.equal(await page.inputValue('input[aria-label="Custom color"]'), '#aa00cc');
  },

  'section: folded content is not built until the header is clicked': async (t) => {
    const page = await openControls(t);
    assert.deepEqual(await logOf(page, 'mounted'), ['Basics']);
    assert.equal(await page.locator('text=Content of Stroke Style').count(), 0);
    await page.click('button:has-text("Stroke Style")');
    assert.deepEqual(await logOf(page, 'mounted'), ['Basics', 'Stroke Style']);
    assert.equal(await page.getAttribute('button:has-text("Stroke Style")', 'aria-expanded'), 'true');
    await page.click('button:has-text("Basics")');
    assert.equal(await page.locator('text=Content of Basics').count(), 0);
  },
};
