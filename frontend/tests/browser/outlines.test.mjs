// Outlines as wide as their shapes in chromium: from the box's smaller side on, the outline covers the
// shape on the canvas and in the label image; below it, the shape draws as its outline stroked about
// the drawn box (outlineCoverage.js, which the real window's case runs too).
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { openEditor } from './editorPage.mjs';

const outlineCoverage = async () => (await readFile(new URL('./outlineCoverage.js', import.meta.url), 'utf8')).trim();

export const tests = {
  'an outline at least as wide as the smaller side covers its shape; a narrower one draws as stroked about the drawn box': async (t) => {
    const page = await openEditor(t);
    const faults = await page.evaluate(async (source) => {
      const coverage = (0, eval)(source);
      return { count: coverage.cases.length, faults: await coverage.checkAll() };
    }, await outlineCoverage());
    assert.deepEqual(faults, { count: 40, faults: [] });
  },
};
