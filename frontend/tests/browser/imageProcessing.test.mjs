// The image processing dialog in the editor: a picture chosen from the sidebar, cropped, turned into a
// one-colour bitmap and added as an image shape; settings stored only on Confirm.
import assert from 'node:assert/strict';
import { convertIndexedToRgb, decode } from 'fast-png';
import { canvasPixel, design, openEditor, pictureData, selection, ui } from './editorPage.mjs';
import { eventually, lookAt, storedRecord, whitePng } from './helpers.mjs';

const SETTINGS_KEY = 'imageProcessorSettings';
const MM = 3.779528; // design px per mm

/**
 * A 1000 × 500 PNG drawn in the page: white, with a 50 px black square in the top-left corner (outside
 * the centred 80 % crop) and a 100 px black square in the middle.
 */
async function picture(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.createElement('canvas');
    canvas.width = 1000;
    canvas.height = 500;
    const c = canvas.getContext('2d');
    c.fillStyle = '#ffffff';
    c.fillRect(0, 0, 1000, 500);
    c.fillStyle = '#000000';
    c.fillRect(0, 0, 50, 50);
    c.fillRect(450, 200, 100, 100);
    return canvas.toDataURL('image/png').split(',')[1];
  });
  return { name: 'picture.png', mimeType: 'image/png', buffer: Buffer.from(base64, 'base64') };
}

/** An SVG logo of 200 × 100 px: a black bar 20 px high across its middle, then `body`. */
const svgLogo = (body = '') =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"><rect y="40" width="200" height="20"/>${body}</svg>`;

/** Eight levels of ten <use> copies of the level before: 10^8 rectangles in 2 KB. */
const useBomb = () => {
  const level = (l) => `<g id="l${l}">${Array.from({ length: 10 }, (_, i) => `<use href="#l${l - 1}" x="${i}"/>`).join('')}</g>`;
  return svgLogo(`<defs><g id="l0"><rect width="2" height="2"/></g>${[1, 2, 3, 4, 5, 6, 7, 8].map(level).join('')}</defs><use href="#l8"/>`);
};

const dialog = (page) => page.getByRole('dialog', { name: 'Image Processing' });

/** Chooses the file through the sidebar's "Add Image" entry. */
async function chooseFile(page, file) {
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'Add Image', exact: true }).click();
  await (await chooser).setFiles(file);
  await dialog(page).waitFor();
}

/** The processed bitmap's size once it is `expected` (a predicate on [width, height]). */
async function processedSize(page, expected) {
  return eventually(async () => {
    const size = await dialog(page)
      .getByRole('img', { name: 'Processed' })
      .evaluate((img) => (img.complete ? [img.naturalWidth, img.naturalHeight] : null));
    assert.ok(size && expected(size), `processed bitmap ${size}`);
    return size;
  });
}

/** Waits for the centred crop that follows showing a new picture. */
const cropShown = (page) => dialog(page).getByRole('button', { name: 'Reset Crop' }).and(page.locator(':enabled')).waitFor();

/**
 * The kinds of pixel in a data URL's picture as the browser draws it, each once: "ink" (opaque black),
 * "clear" (fully transparent; a canvas keeps no colour under alpha 0) or the "r,g,b,a" of anything else.
 */
async function colours(page, src) {
  const { data } = await pictureData(page, src);
  const seen = new Set();
  for (let i = 0; i < data.length; i += 4) {
    const [r, g, b, a] = data.slice(i, i + 4);
    seen.add(a === 0 ? 'clear' : r + g + b === 0 && a === 255 ? 'ink' : `${r},${g},${b},${a}`);
  }
  return [...seen].sort();
}

/** The distinct RGBA values of a PNG data URL's pixels as its bytes hold them, colour under alpha 0 included. */
function storedPixels(url) {
  const png = decode(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
  const rgba = png.palette ? convertIndexedToRgb(png) : png.data;
  const seen = new Set();
  for (let i = 0; i < rgba.length; i += 4) seen.add(`${rgba[i]},${rgba[i + 1]},${rgba[i + 2]},${rgba[i + 3]}`);
  return [...seen].sort();
}

/**
 * The editor with the test picture chosen and processed on the 60 × 30 mm label, trimming off so that the
 * bitmap has the size of the whole crop: 800 × 400 source px, 5 × the label's 30 mm side (566 px) wide.
 */
async function processedOnDefaultLabel(t) {
  const page = await openEditor(t, {
    beforeLoad: (p) => p.addInitScript((key) => localStorage.setItem(key, '{"removeWhitespace":false}'), SETTINGS_KEY),
  });
  await chooseFile(page, await picture(page));
  await cropShown(page);
  await processedSize(page, ([w, h]) => w === 566 && h === 283);
  return page;
}

/** RGBA at design points of the print image (opaque white, `dpi`). */
async function printPixels(page, points, dpi) {
  const url = await page.evaluate((dpi) => window.__tiklonLabelImage({ pixelRatio: dpi / 96, opaqueWhite: true }), dpi);
  const at = (v) => Math.round((v * dpi) / 96);
  const pixel = async ({ x, y }) => (await pictureData(page, url, { x: at(x), y: at(y), width: 1, height: 1 })).data;
  return Promise.all(points.map(pixel));
}

export const tests = {
  'a picture from the sidebar is cropped, scaled to the label and added as an image shape': async (t) => {
    const page = await processedOnDefaultLabel(t);
    assert.equal(await storedRecord(page, SETTINGS_KEY).then((r) => r.removeWhitespace), false);

    await dialog(page).getByRole('button', { name: 'Confirm' }).click();
    await dialog(page).waitFor({ state: 'detached' });
    const [added] = await design(page, (d) => d.shapes);
    assert.deepEqual(
      [added.type, added.width, added.height, added.originalWidth, added.originalHeight, added.cropLeft, added.cropTop,
        added.cropRight, added.cropBottom, added.fill],
      ['image', 100, 50, 566, 283, 0, 0, 566, 283, 'transparent'],
    );
    assert.ok(Math.abs(added.x - 30 * MM) < 1e-9 && Math.abs(added.y - 15 * MM) < 1e-9, `at ${added.x}, ${added.y}`);
    assert.deepEqual(await selection(page), [added.id]);
    assert.deepEqual(await colours(page, added.src), ['clear', 'ink']);
    // Its bytes hold transparent white, not the canvas's transparent black.
    assert.deepEqual(storedPixels(added.src), ['0,0,0,255', '255,255,255,0']);
    // Every setting stored, in its order; undo takes the shape away again.
    assert.equal(
      await page.evaluate((key) => localStorage.getItem(key), SETTINGS_KEY),
      '{"threshold":191,"invertColor":false,"makeWhiteTransparent":true,"smoothEdges":false,"removeWhitespace":false}',
    );
    await design(page, (d) => d.history.undo());
    assert.equal(await design(page, (d) => d.shapes.length), 0);
  },

  'a picture declaring more pixels than a picture may have, or a size that cannot be read, is refused undecoded': async (t) => {
    const page = await openEditor(t, {
      // Every picture the dialog decodes is shown from an object URL of its file.
      beforeLoad: (p) =>
        p.addInitScript(() => {
          const create = URL.createObjectURL;
          window.__pictureUrls = 0;
          URL.createObjectURL = (file) => (window.__pictureUrls++, create(file));
        }),
    });
    const refused = [
      [{ name: 'white.png', mimeType: 'image/png', buffer: whitePng(10_000, 10_000) }, 'This picture has 10000 × 10000 pixels. A picture can have at most 64000000 pixels.'],
      // An SVG drawn at 100 px decodes the pictures it holds whole.
      [{ name: 'logo.svg', mimeType: 'image/svg+xml', buffer: Buffer.from(svgLogo(`<image href="data:image/png;base64,${whitePng(6000, 6001).toString('base64')}" width="100" height="100"/>`)) },
        'This SVG file holds a picture of 6000 × 6001 pixels. A picture can have at most 36000000 pixels.'],
      // Each copy a <use> makes is drawn.
      [{ name: 'copies.svg', mimeType: 'image/svg+xml', buffer: Buffer.from(useBomb()) },
        'This SVG file draws more than 10000 shapes, each copy it repeats counted. The editor takes SVG drawings of at most that.'],
      [{ name: 'notes.txt', mimeType: 'image/png', buffer: Buffer.from('some notes') },
        'This file could not be read as a picture. The editor takes PNG, JPEG, GIF, WebP, BMP, ICO or AVIF pictures and SVG drawings.'],
    ];
    for (const [file, message] of refused) {
      await chooseFile(page, file);
      await dialog(page).getByText(message).waitFor();
      await lookAt(page, `image-processing-refused-${file.name}`);
      assert.equal(await dialog(page).getByRole('button', { name: 'Confirm' }).isDisabled(), true, file.name);
      await dialog(page).getByRole('button', { name: 'Cancel' }).click();
      await dialog(page).waitFor({ state: 'detached' });
    }
    assert.equal(await page.evaluate(() => window.__pictureUrls), 0);
    assert.equal(await design(page, (d) => d.shapes.length), 0, 'the design untouched');
    // A picture within the bound is decoded and processed as ever.
    await chooseFile(page, await picture(page));
    await cropShown(page);
    assert.equal(await page.evaluate(() => window.__pictureUrls), 1);
  },

  'an SVG logo is taken, drawn at the label\'s size and added as an image shape': async (t) => {
    const page = await openEditor(t);
    await chooseFile(page, { name: 'logo.svg', mimeType: 'image/svg+xml', buffer: Buffer.from(svgLogo()) });
    await cropShown(page);
    await lookAt(page, 'image-processing-svg');
    // The centred crop is 160 × 80 of it, 566 × 283 px: the bar across it 20 of its 80 high.
    const [w, h] = await processedSize(page, ([w, h]) => w > 500 && h > 60 && h < 100);
    assert.ok(Math.abs(w - 566) <= 2 && Math.abs(h - 71) <= 2, `the bar ${w} × ${h}`);
    await dialog(page).getByRole('button', { name: 'Confirm' }).click();
    await dialog(page).waitFor({ state: 'detached' });
    const [added] = await design(page, (d) => d.shapes);
    // The crop view hands on its own measure of the centred crop a frame after the dialog's rounded one,
    // and the bitmap of either may be the one confirmed.
    assert.ok(added.type === 'image' && Math.abs(added.originalWidth - w) <= 2 && Math.abs(added.originalHeight - h) <= 2,
      `the image shape ${added.type} ${added.originalWidth} × ${added.originalHeight}`);
    assert.deepEqual(await colours(page, added.src), ['ink']);
  },

  'tinted, the bitmap shows and prints its ink in the colour and lets the white label through': async (t) => {
    const page = await processedOnDefaultLabel(t);
    await dialog(page).getByRole('button', { name: 'Confirm' }).click();
    await dialog(page).waitFor({ state: 'detached' });
    const [added] = await design(page, (d) => d.shapes);
    await design(page, (d) => d.clearSelection());
    // The shape is 100 × 50 design px at the label's centre; the middle square's ink lies at its centre, the
    // crop's white 10 px in from its left edge.
    const ink = { x: added.x, y: added.y };
    const clear = { x: added.x - 40, y: added.y };
    for (const [stroke, colour] of [['#000000', [0, 0, 0]], ['#ff0000', [255, 0, 0]]]) {
      await design(page, (d, [id, stroke]) => d.updateShapes([{ id, props: { stroke } }]), [added.id, stroke]);
      await eventually(async () =>
        assert.deepEqual([(await canvasPixel(page, ink)).slice(0, 3), (await canvasPixel(page, clear)).slice(0, 3)],
          [colour, [255, 255, 255]], `on the canvas, stroke ${stroke}`));
      assert.deepEqual(await printPixels(page, [ink, clear], 203), [[...colour, 255], [255, 255, 255, 255]], `printed, stroke ${stroke}`);
    }
  },

  'the crop decides what is trimmed; Reset Crop processes the whole picture and a new selection is converted': async (t) => {
    const page = await openEditor(t);
    await chooseFile(page, await picture(page));
    await cropShown(page);
    // Inside the crop only the middle square has ink: 100 source px at 566 / 800.
    const [w, h] = await processedSize(page, ([w, h]) => w < 100 && h < 100);
    assert.ok(Math.abs(w - 71) <= 2 && Math.abs(h - 71) <= 2, `middle square ${w} × ${h}`);

    const reset = dialog(page).getByRole('button', { name: 'Reset Crop' });
    await reset.click();
    assert.equal(await reset.isDisabled(), true);
    // The whole picture at 566 / 1000: from the corner square to the middle square's far corner.
    const [ww, wh] = await processedSize(page, ([w]) => w > 250);
    assert.ok(Math.abs(ww - 311) <= 2 && Math.abs(wh - 170) <= 2, `whole picture ${ww} × ${wh}`);

    // A new selection around the middle square only: 40-60 % across, 30-70 % down.
    const box = await dialog(page).getByRole('img', { name: 'Original' }).boundingBox();
    await page.mouse.move(box.x + box.width * 0.4, box.y + box.height * 0.3);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.5, box.y + box.height * 0.5, { steps: 4 });
    await page.mouse.move(box.x + box.width * 0.6, box.y + box.height * 0.7, { steps: 4 });
    await page.mouse.up();
    assert.equal(await reset.isDisabled(), false);
    // About 200 × 200 source px cut: the square is half of it, 283 px of 566.
    const [sw, sh] = await processedSize(page, ([w, h]) => w > 200 && w < 566 && Math.abs(w - h) <= 4);
    assert.ok(Math.abs(sw - 283) <= 12, `middle square in a small crop ${sw} × ${sh}`);
  },

  'the threshold steps stop at the ends, the slider sets whole values, and a switch reprocesses at once': async (t) => {
    const page = await openEditor(t);
    await chooseFile(page, await picture(page));
    await cropShown(page);
    await processedSize(page, ([w]) => w < 100);
    const box = dialog(page);
    const percent = () => box.getByText(/^\d+%$/).textContent();
    assert.equal(await percent(), '75%');
    await box.getByRole('button', { name: 'Decrease Threshold' }).click();
    assert.equal(await percent(), '70%');
    // 178.25 + 7 × 12.75 passes 255; the eighth press stays there.
    for (let i = 0; i < 8; i++) await box.getByRole('button', { name: 'Increase Threshold' }).click();
    assert.equal(await percent(), '100%');
    assert.equal(await box.getByRole('slider').inputValue(), '255');
    await box.getByRole('slider').fill('100');
    assert.equal(await percent(), '39%');
    // Inverted, the white ground is ink: nothing is trimmed.
    await box.getByRole('checkbox', { name: 'Invert Color' }).check();
    await processedSize(page, ([w, h]) => w === 566 && h === 283);
  },

  'Cancel keeps the choices in the dialog but stores nothing; the same file again reopens it': async (t) => {
    const page = await openEditor(t);
    const file = await picture(page);
    await chooseFile(page, file);
    const box = dialog(page);
    await box.getByRole('button', { name: 'Decrease Threshold' }).click();
    await box.getByRole('checkbox', { name: 'Invert Color' }).check();
    await box.getByRole('button', { name: 'Cancel' }).click();
    await box.waitFor({ state: 'detached' });
    assert.equal(await design(page, (d) => d.shapes.length), 0);
    assert.equal(await storedRecord(page, SETTINGS_KEY), null);

    await chooseFile(page, file);
    assert.equal(await box.getByText('70%').isVisible(), true);
    assert.equal(await box.getByRole('checkbox', { name: 'Invert Color' }).isChecked(), true);
    await cropShown(page);
    // "Make White Transparent" off gives the shape a white fill.
    await box.getByRole('checkbox', { name: 'Make White Transparent' }).uncheck();
    await box.getByRole('button', { name: 'Confirm' }).click();
    const [added] = await design(page, (d) => d.shapes);
    assert.equal(added.fill, '#ffffff');
    assert.deepEqual(await storedRecord(page, SETTINGS_KEY), {
      threshold: 178.25, invertColor: true, makeWhiteTransparent: false, smoothEdges: false, removeWhitespace: true,
    });
  },

  'a file that is not a picture is said so and adds nothing; Escape and the backdrop leave the dialog open': async (t) => {
    const page = await openEditor(t);
    await chooseFile(page, { name: 'notes.png', mimeType: 'image/png', buffer: Buffer.from('not a picture') });
    await dialog(page).getByText('This file could not be read as a picture.').waitFor();
    assert.equal(await dialog(page).getByRole('button', { name: 'Confirm' }).isDisabled(), true);
    await page.keyboard.press('Escape');
    await page.mouse.click(10, 10);
    assert.equal(await dialog(page).isVisible(), true);
    await dialog(page).getByRole('button', { name: 'Close' }).click();
    assert.deepEqual(await ui(page, (u) => u.isImageProcessingOpen), false);
    assert.equal(await design(page, (d) => d.shapes.length), 0);
  },
};
