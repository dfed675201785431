// Small helpers shared by the browser tests.
import { crc32, deflateSync } from 'node:zlib';

/**
 * Retries `check` (which throws or rejects until the condition holds) until it passes, then
 * returns its value; after `timeout` ms rethrows the last failure. A guard against slow pages,
 * never a measure of speed.
 */
export async function eventually(check, { timeout = 5000, interval = 20 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    try {
      return await check();
    } catch (e) {
      if (Date.now() >= deadline) throw e;
      await new Promise((r) => setTimeout(r, interval));
    }
  }
}

/** The parsed local-storage record under `key`, or null. */
export function storedRecord(page, key) {
  return page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? 'null'), key);
}

/**
 * Width, height and the RGBA of some pixels (fractions of the image) of a picture, decoded by the
 * browser: a data URL, or the bytes of a PNG.
 */
export function imagePixels(page, picture, points) {
  return page.evaluate(
    async ([data, at]) => {
      const blob = typeof data === 'string' ? await (await fetch(data)).blob() : new Blob([new Uint8Array(data)], { type: 'image/png' });
      const bitmap = await createImageBitmap(blob);
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      const pixel = ([x, y]) => [...context.getImageData(Math.round(x * bitmap.width), Math.round(y * bitmap.height), 1, 1).data];
      return { width: bitmap.width, height: bitmap.height, pixels: at.map(pixel) };
    },
    [picture, points],
  );
}

/**
 * What the text of a field (a locator) needs across and the room inside its padding, in CSS px, as the
 * browser lays the field's own font out: the text shows whole, the caret after it, while needed < room.
 */
export function textRoom(field) {
  return field.evaluate((f) => {
    const style = getComputedStyle(f);
    const context = document.createElement('canvas').getContext('2d');
    context.font = style.font;
    const room = f.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    return { text: f.value, needed: Math.ceil(context.measureText(f.value).width), room };
  });
}

/** With TIKLON_SHOTS=<folder> set, saves a screenshot of the page there as <name>.png, for looking at. */
export async function lookAt(page, name) {
  const folder = process.env.TIKLON_SHOTS;
  if (folder) await page.screenshot({ path: `${folder}/${name}.png` });
}

/** A white one-bit grey PNG of width × height pixels: a few kilobytes that decode to every one of them. */
export function whitePng(width, height) {
  const row = Buffer.concat([Buffer.from([0]), Buffer.alloc(Math.ceil(width / 8), 0xff)]);
  const chunk = (kind, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc32(Buffer.concat([Buffer.from(kind), data])));
    return Buffer.concat([length, Buffer.from(kind), data, sum]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 1;
  const rows = deflateSync(Buffer.concat(Array.from({ length: height }, () => row)), { level: 9 });
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header), chunk('IDAT', rows), chunk('IEND', Buffer.alloc(0))]);
}

/**
 * Holds each decode the page asks of a picture until the test answers it (`answerDecode`): true lets the
 * browser decode it, false fails it as a broken picture does. Added before the page loads.
 */
export function holdDecodes(page) {
  return page.addInitScript(() => {
    const decode = HTMLImageElement.prototype.decode;
    window.__decodes = [];
    HTMLImageElement.prototype.decode = function () {
      return new Promise((resolve, reject) =>
        window.__decodes.push({ src: this.src, answer: (ok) => (ok ? decode.call(this).then(resolve, reject) : reject(new DOMException('broken', 'EncodingError'))) }),
      );
    };
  });
}

/** The sources of the pictures whose decode is held. */
export const heldDecodes = (page) => page.evaluate(() => window.__decodes.map((d) => d.src));

/** Answers the held decode of `src`. */
export const answerDecode = (page, src, ok) =>
  page.evaluate(([src, ok]) => window.__decodes.splice(window.__decodes.findIndex((d) => d.src === src), 1)[0].answer(ok), [src, ok]);

/** Data URLs of square PNGs of 20 px, one of each colour given. */
export const colourPictures = (page, colours) =>
  page.evaluate(
    (colours) =>
      colours.map((colour) => {
        const canvas = document.createElement('canvas');
        canvas.width = canvas.height = 20;
        const context = canvas.getContext('2d');
        context.fillStyle = colour;
        context.fillRect(0, 0, 20, 20);
        return canvas.toDataURL('image/png');
      }),
    colours,
  );
