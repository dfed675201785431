// The user guide and the About dialog: what they show, how they close, and where About's link goes.
import assert from 'node:assert/strict';
import { bridgeCalls, rejectWith } from './fakeBridge.mjs';
import { openEditor, ui } from './editorPage.mjs';
import { eventually } from './helpers.mjs';

const sidebarEntry = (page, name) => page.getByRole('complementary').getByRole('button', { name, exact: true });

/** Records the page's own window openings instead of opening windows. */
const recordWindowOpens = (page) =>
  page.addInitScript(() => {
    window.__opened = [];
    window.open = (...args) => {
      window.__opened.push(args);
      return null;
    };
  });

async function pressAboutLink(page) {
  const about = page.getByRole('dialog', { name: 'Tiklon' });
  await about.getByRole('button', { name: 'tiklon.app' }).click();
  return about;
}

export const tests = {
  'the user guide shows the questions and shortcuts, mouse gestures with a pointer icon, and closes only by its button': async (t) => {
    const page = await openEditor(t);
    await page.keyboard.press('Control+/');
    const guide = page.getByRole('dialog', { name: 'User Guide' });
    await guide.waitFor();
    assert.equal(await guide.locator('h5').count(), 5);
    assert.equal(await guide.getByText('How do I print my labels?').isVisible(), true);

    const rows = guide.getByRole('listitem');
    assert.equal(await rows.count(), 19);
    const row = (n) => rows.nth(n).evaluate((li) => [li.querySelector('kbd').textContent, li.querySelectorAll('kbd svg').length, li.lastElementChild.textContent]);
    assert.deepEqual(await row(0), ['Scroll', 1, 'Zoom in/out canvas']);
    assert.deepEqual(await row(3), ['Shift +Click', 1, 'Select multiple objects']);
    assert.deepEqual(await row(13), ['Alt + Ctrl + ]', 0, 'Bring to front']);
    assert.equal(await guide.getByText('[MOUSE]').count(), 0);

    // Neither Escape nor a click beside the panel closes it.
    await page.keyboard.press('Escape');
    await page.mouse.click(5, 5);
    assert.equal(await guide.isVisible(), true);
    await guide.getByRole('button', { name: 'Close' }).click();
    assert.equal(await ui(page, (u) => u.isShortcutsHelpOpen), false);
    await sidebarEntry(page, 'User Guide').click();
    await guide.waitFor();
  },

  'About shows the product and the current year, and opens its address through the native opener': async (t) => {
    const page = await openEditor(t, {
      bridge: true,
      beforeLoad: async (p) => {
        await p.clock.setFixedTime(new Date('2031-06-01T12:00:00Z'));
        await recordWindowOpens(p);
      },
    });
    await sidebarEntry(page, 'About').click();
    const about = page.getByRole('dialog', { name: 'Tiklon' });
    await about.waitFor();
    for (const text of ['Version 1.1.0', 'Features:', 'Export to various formats']) {
      assert.equal(await about.getByText(text, { exact: true }).isVisible(), true, text);
    }
    assert.equal(await about.getByRole('img', { name: 'Logo' }).evaluate((img) => img.complete && img.naturalWidth > 0), true);
    assert.match(await about.getByText(/©/).textContent(), /^© 2031 /);

    await pressAboutLink(page);
    const opened = await eventually(async () => {
      const calls = (await bridgeCalls(page)).filter((c) => c.cmd === 'open_url_in_browser');
      assert.equal(calls.length, 1);
      return calls[0].payload;
    });
    assert.deepEqual(opened, { url: 'https://tiklon.app' });
    assert.deepEqual(await page.evaluate(() => window.__opened), []);
    assert.equal(await about.isVisible(), true);
    await page.keyboard.press('Escape');
    assert.equal(await about.isVisible(), true);
    await about.getByRole('button', { name: 'Close' }).click();
    assert.equal(await ui(page, (u) => u.isAboutDialogOpen), false);
  },

  'without a native opener About opens its address in a new window of the page': async (t) => {
    for (const bridge of [undefined, { handlers: { open_url_in_browser: rejectWith('failed to get default browser') } }]) {
      const page = await openEditor(t, { bridge, beforeLoad: recordWindowOpens });
      await sidebarEntry(page, 'About').click();
      const about = await pressAboutLink(page);
      const opened = await eventually(async () => {
        const calls = await page.evaluate(() => window.__opened);
        assert.equal(calls.length, 1);
        return calls[0];
      });
      assert.deepEqual(opened, ['https://tiklon.app', '_blank', 'noopener,noreferrer'], bridge ? 'opener failed' : 'no native side');
      assert.equal(await about.isVisible(), true);
      await page.close();
    }
  },
};
