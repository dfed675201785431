// The dialog frame, the name prompt and the alerts, on their fixture page (fixtures/frame.tsx).
import assert from 'node:assert/strict';
import { eventually } from './helpers.mjs';

async function openFrame(t) {
  const page = await t.openPage(t.fixtureUrl('frame'));
  await page.waitForSelector('#open-settings');
  return page;
}

const fixtureLog = (page) => page.evaluate(() => window.__fixtureLog);
const count = async (page, what) => (await fixtureLog(page)).filter(([w]) => w === what).length;
const dialogs = (page) => page.locator('[role="dialog"]');
const activeId = (page) => page.evaluate(() => document.activeElement?.id ?? null);

/** The open alert: its kind, texts and buttons as the user sees them. */
function alertShown(page) {
  return page.evaluate(() => {
    const popups = [...document.querySelectorAll('.swal2-popup')];
    const popup = popups[0];
    if (!popup) return null;
    const visible = (el) => !!el && getComputedStyle(el).display !== 'none';
    const button = (sel) => {
      const b = popup.querySelector(sel);
      return visible(b) ? { text: b.textContent, background: getComputedStyle(b).backgroundColor } : null;
    };
    const icon = [...popup.querySelectorAll('.swal2-icon')].find(visible);
    return {
      count: popups.length,
      toast: popup.classList.contains('swal2-toast'),
      icon: ['error', 'success', 'question'].find((k) => icon?.classList.contains(`swal2-${k}`)) ?? null,
      title: popup.querySelector('.swal2-title').textContent,
      titleHasMarkup: popup.querySelector('.swal2-title').children.length > 0,
      text: visible(popup.querySelector('.swal2-html-container')) ? popup.querySelector('.swal2-html-container').textContent : null,
      textHasMarkup: popup.querySelector('.swal2-html-container').children.length > 0,
      confirm: button('.swal2-confirm'),
      cancel: button('.swal2-cancel'),
      top: document.querySelector('.swal2-container').classList.contains('swal2-top'),
      backdrop: !document.body.classList.contains('swal2-no-backdrop') && !popup.classList.contains('swal2-toast'),
    };
  });
}

async function alertGone(page) {
  await eventually(async () => assert.equal(await page.locator('.swal2-container').count(), 0));
}

export const tests = {
  'a dialog keeps its choices between showings and shows and goes at once': async (t) => {
    const page = await openFrame(t);
    await page.click('#open-settings');
    assert.equal(await dialogs(page).count(), 1);
    // No transitions: overlay and panel are fully there in the first frame.
    const look = await page.evaluate(() => {
      const panel = document.querySelector('[role="dialog"]');
      const overlay = document.querySelector('[aria-hidden="true"].fixed');
      const style = (el) => getComputedStyle(el);
      return {
        overlay: [style(overlay).backgroundColor, style(overlay).zIndex, style(overlay).transitionDuration, style(overlay).opacity],
        layer: style(panel.parentElement).zIndex,
        panel: [style(panel).transitionDuration, style(panel).animationName, style(panel).opacity, style(panel).paddingTop],
        inBody: panel.parentElement.parentElement.parentElement === document.body,
        focusInPanel: document.activeElement === panel,
      };
    });
    assert.deepEqual(look, {
      overlay: ['rgba(0, 0, 0, 0.5)', '40', '0s', '1'],
      layer: '50',
      panel: ['0s', 'none', '1', '24px'],
      inBody: true,
      focusInPanel: true,
    });

    await page.click('#printer');
    await page.click('[role="option"]:has-text("Shipping Zebra")');
    await page.check('input[value="Sheet"]');
    await page.click('button[aria-label="Increase"]');
    await page.click('button[aria-label="Increase"]');
    assert.equal(await page.inputValue('#copies'), '3');
    await page.click('text=Done');
    assert.equal(await dialogs(page).count(), 0);
    assert.equal(await activeId(page), 'open-settings', 'the focus goes back to the opener');

    await page.click('#open-settings');
    assert.equal(await page.textContent('#printer'), 'Shipping Zebra');
    assert.ok(await page.isChecked('input[value="Sheet"]'));
    assert.equal(await page.inputValue('#copies'), '3');
  },

  'only Escape and the close buttons close a dialog, never a click beside its panel': async (t) => {
    const page = await openFrame(t);
    await page.click('#open-settings');
    await page.mouse.click(15, 15);
    await page.mouse.click(1180, 780);
    assert.equal(await dialogs(page).count(), 1);
    assert.equal(await count(page, 'settingsClosed'), 0);

    await page.keyboard.press('Escape');
    assert.equal(await dialogs(page).count(), 0);
    assert.equal(await count(page, 'settingsClosed'), 1);

    await page.click('#open-settings');
    await page.click('[role="dialog"] button[aria-label="Close"]');
    assert.equal(await dialogs(page).count(), 0);
    assert.equal(await count(page, 'settingsClosed'), 2);
    // Closed, the dialog listens to nothing: a later Escape reports no close.
    await page.keyboard.press('Escape');
    assert.equal(await count(page, 'settingsClosed'), 2);
  },

  'the name prompt takes the focus, refuses blank names and confirms trimmed': async (t) => {
    const page = await openFrame(t);
    await page.click('#rename');
    assert.equal(await activeId(page), 'nameInput');
    assert.equal(await page.inputValue('#nameInput'), 'rectangle_60x30');
    const panel = await page.locator('[role="dialog"]').boundingBox();
    assert.equal(panel.width, 500);
    assert.equal(await page.textContent('[role="dialog"] h3'), 'Rename Design');
    assert.equal(await page.textContent('label[for="nameInput"]'), 'Design Name');
    // Cancel, then confirm, in the footer.
    assert.deepEqual(await page.locator('[role="dialog"] .justify-end button').allTextContents(), ['Cancel', 'Rename']);

    await page.fill('#nameInput', '   ');
    const confirm = page.locator('[role="dialog"] .justify-end button', { hasText: 'Rename' });
    assert.ok(await confirm.isDisabled());
    assert.equal(await confirm.evaluate((b) => getComputedStyle(b).opacity), '0.5');
    await page.keyboard.press('Enter');
    assert.equal(await dialogs(page).count(), 1);
    assert.equal(await count(page, 'renamed'), 0);

    await page.fill('#nameInput', '  My <Label>  ');
    await page.keyboard.press('Enter');
    assert.equal(await dialogs(page).count(), 0);
    const log = await fixtureLog(page);
    assert.deepEqual(log.filter(([w]) => w === 'renamed' || w === 'renameClosed'), [['renamed', 'My <Label>'], ['renameClosed']]);
    assert.equal(await page.textContent('#design-name'), 'My <Label>');
  },

  'Escape in the name field closes the prompt once, and the next opening starts from the initial text': async (t) => {
    const page = await openFrame(t);
    await page.click('#rename');
    await page.fill('#nameInput', 'abandoned');
    await page.keyboard.press('Escape');
    assert.equal(await dialogs(page).count(), 0);
    assert.equal(await count(page, 'renameClosed'), 1);
    assert.equal(await count(page, 'renamed'), 0);

    await page.click('#rename');
    assert.equal(await page.inputValue('#nameInput'), 'rectangle_60x30');
    await page.click('text=Cancel');
    assert.equal(await count(page, 'renameClosed'), 2);
    await page.click('#rename');
    await page.click('[role="dialog"] button[aria-label="Close"]');
    assert.equal(await count(page, 'renameClosed'), 3);
    assert.equal(await count(page, 'renamed'), 0);
  },

  'Escape closes the newest dialog only, and an alert over a dialog takes its own Escape': async (t) => {
    const page = await openFrame(t);
    await page.click('#open-settings');
    await page.click('text=Name…');
    assert.equal(await dialogs(page).count(), 2);
    // Focus on the prompt's panel, not in its field: the frame's own Escape acts.
    await page.click('text=Preset Name');
    assert.notEqual(await activeId(page), 'nameInput');
    await page.keyboard.press('Escape');
    assert.equal(await dialogs(page).count(), 1);
    assert.equal(await page.textContent('[role="dialog"] h3'), 'Sample Settings');

    await page.click('#printer');
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('[role="listbox"]').count(), 0);
    assert.equal(await dialogs(page).count(), 1, 'Escape on an open list closes the list only');

    await page.click('text=Fail');
    await page.waitForSelector('.swal2-popup');
    await page.keyboard.press('Escape');
    await alertGone(page);
    assert.equal(await dialogs(page).count(), 1, 'the dialog under the alert stays');

    await page.keyboard.press('Escape');
    assert.equal(await dialogs(page).count(), 0);
  },

  'content that is not a panel is centred above the overlay': async (t) => {
    const page = await openFrame(t);
    await page.click('#bare');
    const box = await page.locator('#bare-content').boundingBox();
    assert.ok(Math.abs(box.x + box.width / 2 - 600) <= 1 && Math.abs(box.y + box.height / 2 - 400) <= 1, JSON.stringify(box));
    assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('#bare-content').parentElement).zIndex), '50');
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#bare-content').count(), 0);
  },

  'the error alert and the toast show their texts as plain text': async (t) => {
    const page = await openFrame(t);
    await page.click('#error');
    await page.waitForSelector('.swal2-popup');
    assert.deepEqual(await alertShown(page), {
      count: 1,
      toast: false,
      icon: 'error',
      title: 'Save Failed',
      titleHasMarkup: false,
      text: 'Label <b>"A&B"</b> could not be saved',
      textHasMarkup: false,
      confirm: { text: 'OK', background: 'rgb(48, 133, 214)' },
      cancel: null,
      top: false,
      backdrop: true,
    });
    await page.click('.swal2-confirm');
    await alertGone(page);

    await page.click('#toast');
    await page.waitForSelector('.swal2-toast');
    const toast = await alertShown(page);
    assert.deepEqual(
      { ...toast, text: undefined, textHasMarkup: undefined },
      { count: 1, toast: true, icon: 'success', title: 'Saved <i>A&B</i>', titleHasMarkup: false, text: undefined,
        textHasMarkup: undefined, confirm: null, cancel: null, top: true, backdrop: false },
    );
    assert.equal(await page.locator('.swal2-timer-progress-bar').isVisible(), false);
  },

  'a toast shown over an error alert takes its place at once': async (t) => {
    const page = await openFrame(t);
    await page.click('#error-then-toast');
    const shown = await alertShown(page);
    assert.deepEqual([shown.count, shown.toast, shown.title], [1, true, 'Design opened']);
  },

  'the confirm dialog answers true only for Confirm': async (t) => {
    const page = await openFrame(t);
    const answers = async () => (await fixtureLog(page)).filter(([w]) => w === 'confirmed').map(([, v]) => v);

    await page.click('#confirm');
    await page.waitForSelector('.swal2-popup');
    const shown = await alertShown(page);
    assert.deepEqual([shown.icon, shown.title, shown.text, shown.confirm, shown.cancel], [
      'question', 'Delete Layer', 'Delete "Text 1"?',
      { text: 'Confirm', background: 'rgb(221, 51, 51)' }, { text: 'Cancel', background: 'rgb(48, 133, 214)' },
    ]);
    await page.click('.swal2-confirm');
    await eventually(async () => assert.deepEqual(await answers(), [true]));
    await alertGone(page);

    await page.click('#confirm');
    await page.click('.swal2-cancel');
    await eventually(async () => assert.deepEqual(await answers(), [true, false]));
    await alertGone(page);

    await page.click('#confirm');
    await page.waitForSelector('.swal2-popup');
    await page.keyboard.press('Escape');
    await eventually(async () => assert.deepEqual(await answers(), [true, false, false]));
    await alertGone(page);

    await page.click('#confirm-then-toast');
    await eventually(async () => assert.deepEqual(await answers(), [true, false, false, false]));
  },

  'the toast closes after 2000 ms, and waits while the pointer is over it': async (t) => {
    await t.context.clock.install();
    const page = await openFrame(t);
    await page.clock.pauseAt(new Date('2030-01-01T00:00:00Z'));
    await page.mouse.move(20, 700);

    await page.click('#toast');
    await page.waitForSelector('.swal2-toast');
    await page.mouse.move(20, 700);
    await page.clock.runFor(1990);
    assert.equal(await page.locator('.swal2-toast').count(), 1);
    await page.clock.runFor(20);
    await alertGone(page);

    await page.click('#toast');
    await page.waitForSelector('.swal2-toast');
    await page.clock.runFor(500);
    const box = await page.locator('.swal2-toast').boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.clock.runFor(10_000);
    assert.equal(await page.locator('.swal2-toast').count(), 1, 'held while hovered');
    await page.mouse.move(20, 700);
    await page.clock.runFor(1400);
    assert.equal(await page.locator('.swal2-toast').count(), 1, 'the rest of the 2000 ms is still to run');
    await page.clock.runFor(200);
    await alertGone(page);
  },
};
