import { describe, expect, it } from 'vitest';
import {
  applyThreshold,
  centredCrop,
  shapeSizeFor,
  smoothEdges,
  sourceCopySize,
  sourceCut,
  trimWhitespace,
  viewCopySize,
  workingBitmapSize,
  type Bitmap,
} from './imageSteps';

const MM = 96 / 25.4;
const LABEL_60x30 = { width: 60 * MM, height: 30 * MM };
const LABEL_10x10 = { width: 10 * MM, height: 10 * MM };
const LABEL_200x150 = { width: 200 * MM, height: 150 * MM };

/** A bitmap from rows of "#" (opaque black) and "." (transparent white). */
function grid(rows: string[]): Bitmap {
  const width = rows[0].length;
  const data = new Uint8ClampedArray(width * rows.length * 4);
  rows.forEach((row, y) =>
    [...row].forEach((cell, x) => data.set(cell === '#' ? [0, 0, 0, 255] : [255, 255, 255, 0], (y * width + x) * 4)),
  );
  return { data, width, height: rows.length };
}

function rowsOf({ data, width, height }: Bitmap): string[] {
  const rows: string[] = [];
  for (let y = 0; y < height; y++) {
    let row = '';
    for (let x = 0; x < width; x++) row += data[(y * width + x) * 4 + 3] === 255 ? '#' : '.';
    rows.push(row);
  }
  return rows;
}

function pixels(...rgba: number[][]): Bitmap {
  return { data: new Uint8ClampedArray(rgba.flat()), width: rgba.length, height: 1 };
}

describe('the copies of a large picture', () => {
  it.each([
    ['a picture the view shows as it is', { width: 1024, height: 700 }, LABEL_60x30, null, null],
    ['a scan: the view shows a copy, processing draws the picture', { width: 2480, height: 3508 }, LABEL_60x30, { width: 723, height: 1024 }, null],
    ['a photo at a design picture’s bound', { width: 6000, height: 6000 }, LABEL_60x30, { width: 1024, height: 1024 }, null],
    // 4 × 5 × 113.4 px: a crop to a quarter of each side is still made at the bitmap's resolution.
    ['a phone photo of 48 MP, for a 60 × 30 mm label', { width: 8000, height: 6000 }, LABEL_60x30, { width: 1024, height: 768 }, { width: 2267, height: 1700 }],
    ['one of 50 MP on its side', { width: 6120, height: 8160 }, LABEL_10x10, { width: 768, height: 1024 }, { width: 566, height: 755 }],
    // Never more pixels than a design's picture may have, however large the label.
    ['a phone photo of 48 MP, for a label of 200 × 150 mm', { width: 8000, height: 6000 }, LABEL_200x150, { width: 1024, height: 768 }, { width: 6928, height: 5196 }],
    ['a panorama', { width: 40_000, height: 1500 }, LABEL_200x150, { width: 1024, height: 38 }, { width: 11_338, height: 425 }],
  ])('%s', (_name, natural, label, view, source) => {
    expect(viewCopySize(natural)).toEqual(view);
    expect(sourceCopySize(natural, label)).toEqual(source);
    if (source) expect(source.width * source.height).toBeLessThanOrEqual(36_000_000);
  });

  it('shows an SVG from a copy of the view’s size, a small one too', () => {
    expect(viewCopySize({ width: 24, height: 12 }, true)).toEqual({ width: 1024, height: 512 });
    expect(viewCopySize({ width: 3000, height: 6000 }, true)).toEqual({ width: 512, height: 1024 });
  });
});

describe('workingBitmapSize', () => {
  it.each([
    ['a landscape crop: 5 × the label’s shorter side wide', { width: 800, height: 400 }, LABEL_60x30, { width: 566, height: 283 }],
    ['a square picture', { width: 300, height: 300 }, LABEL_60x30, { width: 566, height: 566 }],
    ['a small label', { width: 1000, height: 500 }, LABEL_10x10, { width: 188, height: 94 }],
    ['a tall narrow picture is bounded by its height', { width: 20, height: 4000 }, LABEL_60x30, { width: 2, height: 566 }],
    ['a portrait picture', { width: 400, height: 800 }, LABEL_60x30, { width: 283, height: 566 }],
    ['a sliver keeps one pixel', { width: 4000, height: 1 }, LABEL_60x30, { width: 566, height: 1 }],
  ])('%s', (_name, input, label, expected) => {
    expect(workingBitmapSize(input, label)).toEqual(expected);
  });
});

describe('crop', () => {
  it('starts 80 % × 80 % centred, in whole displayed pixels', () => {
    expect(centredCrop({ width: 400, height: 200 })).toEqual({ x: 40, y: 20, width: 320, height: 160 });
    expect(centredCrop({ width: 333, height: 0.5 })).toBeNull();
  });

  it('converts displayed pixels to source pixels', () => {
    const cut = sourceCut({ x: 40, y: 20, width: 320, height: 160 }, { width: 1000, height: 500 }, { width: 400, height: 200 });
    expect(cut).toEqual({ rect: { x: 100, y: 50, width: 800, height: 400 }, size: { width: 800, height: 400 } });
    expect(workingBitmapSize(cut!.size, LABEL_60x30)).toEqual({ width: 566, height: 283 });
  });

  it('gives no cut below one source pixel', () => {
    expect(sourceCut({ x: 0, y: 0, width: 0.4, height: 50 }, { width: 400, height: 200 }, { width: 400, height: 200 })).toBeNull();
    expect(sourceCut({ x: 0, y: 0, width: 10, height: 0 }, { width: 400, height: 200 }, { width: 400, height: 200 })).toBeNull();
  });
});

describe('applyThreshold', () => {
  const WHITE = [255, 255, 255, 0];
  const BLACK = [0, 0, 0, 255];
  it.each([
    ['pure white stays white at 255', [255, 255, 255, 255], 255, false, WHITE],
    ['near white turns black at 255', [254, 255, 255, 255], 255, false, BLACK],
    ['fully transparent counts as white', [0, 0, 0, 0], 255, false, WHITE],
    ['everything is white at 0', [0, 0, 0, 255], 0, false, WHITE],
    ['luma, not the mean: pure green is light', [0, 255, 0, 255], 150, false, WHITE],
    ['luma, not the mean: pure blue is dark', [0, 0, 255, 255], 29, false, BLACK],
    ['a luma equal to the threshold is white', [0, 0, 255, 255], 28.05, false, WHITE],
    ['grey 128 is dark at 191', [128, 128, 128, 255], 191, false, BLACK],
    ['invert turns transparent parts black', [0, 0, 0, 0], 191, true, BLACK],
    ['invert turns black white', [0, 0, 0, 255], 191, true, WHITE],
    ['half-transparent pixels are judged by colour', [250, 250, 250, 10], 191, false, WHITE],
  ])('%s', (_name, rgba, threshold, invert, expected) => {
    const bitmap = pixels(rgba);
    applyThreshold(bitmap, threshold, invert);
    expect([...bitmap.data]).toEqual(expected);
  });
});

describe('smoothEdges', () => {
  it.each([
    // 6 of 9 white: 170 ≥ 152.8 stays white; 5 of 9: 141.7 turns black.
    ['an inner pixel with 6 white of 9 stays white', ['...', '...', '###'], 1, 1, '.'],
    ['an inner pixel with 5 white of 9 turns black', ['...', '#.#', '##.'], 1, 1, '#'],
    // A corner averages 4 pixels: all white stays white (over 9 it would turn black).
    ['a white corner stays white', ['...', '...', '...'], 0, 0, '.'],
    ['a corner with 3 white of 4 stays white', ['..#', '.##', '###'], 0, 0, '.'],
    ['a corner with 2 white of 4 turns black', ['.#.', '.#.', '...'], 0, 0, '#'],
    // An edge averages 6: 4 of 6 is 170, 3 of 6 is 127.5.
    ['an edge pixel with 4 white of 6 stays white', ['...', '#.#', '###'], 1, 0, '.'],
    ['an edge pixel with 3 white of 6 turns black', ['.#.', '#.#', '###'], 1, 0, '#'],
    ['a black pixel among white ones turns white', ['...', '.#.', '...'], 1, 1, '.'],
  ])('%s', (_name, rows, x, y, expected) => {
    const bitmap = grid(rows);
    smoothEdges(bitmap, 191);
    expect(rowsOf(bitmap)[y][x]).toBe(expected);
  });

  it('takes every mean from the picture before it changes', () => {
    // Changed in place, the corner turning white would make its neighbour 4 white of 6, and white too.
    const bitmap = grid(['#.##', '..##', '....']);
    smoothEdges(bitmap, 191);
    expect(rowsOf(bitmap)).toEqual(['.###', '..##', '...#']);
  });
});

describe('trimWhitespace', () => {
  it.each([
    ['cuts to the ink, pixels unchanged', ['.....', '..#..', '.#.#.', '.....'], ['.#.', '#.#']],
    ['ink only in the first column gives one pixel wide', ['#...', '....', '#...'], ['#', '.', '#']],
    ['a bitmap without ink keeps its size', ['...', '...'], ['...', '...']],
    ['a bitmap inked to its edges stays', ['#..', '..#'], ['#..', '..#']],
  ])('%s', (_name, rows, expected) => {
    expect(rowsOf(trimWhitespace(grid(rows)))).toEqual(expected);
  });
});

describe('shapeSizeFor', () => {
  it.each([
    ['wider than high', { width: 566, height: 283 }, { width: 100, height: 50 }],
    ['square', { width: 7, height: 7 }, { width: 100, height: 100 }],
    ['higher than wide', { width: 2, height: 566 }, { width: (100 * 2) / 566, height: 100 }],
  ])('%s', (_name, bitmap, expected) => {
    expect(shapeSizeFor(bitmap, 100)).toEqual(expected);
  });
});
