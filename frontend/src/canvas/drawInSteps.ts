// Drawing a large design in steps. Making a shape's node costs from under a millisecond (a rectangle)
// to several (a path text makes a canvas of its own, a code makes and decodes its picture), and a
// design opened or imported at once makes all of them in one task: a thousand codes held the page for
// seconds. The canvas therefore makes the nodes of new shapes a step at a time, each step a bounded
// cost and the next one after the frame that drew it, so that the page answers in between; a design
// of ordinary size is drawn in the first step, at once. The store holds the whole design throughout:
// only the canvas catches up, and an image of the label (save, print, export) first finishes it.

import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { create } from 'zustand';
import type { Shape } from '../model/shapes';

/**
 * Rough cost of making a shape's node, in milliseconds of the main window's page, as measured with
 * native/bench/import_stall.py at a load of about one per core: 1,000 rectangles 0.35 s, 1,000 texts
 * 0.8 s, 1,000 path texts 2.6 s, 1,000 barcodes 4.3 s, 1,000 QR codes 7 s; a barcode of 2,000
 * characters 0.7 s, a text of 20,000 0.35 s, an outline of 100,000 values 1.5 s.
 */
const KIND_COST: Record<string, number> = { 'path-text': 2.6, barcode: 4.5, qrcode: 7, text: 0.8, image: 1 };
const COST_PER_CHARACTER: Record<string, number> = { barcode: 0.35, qrcode: 0.01, text: 0.02, 'path-text': 0.02 };
const OTHER_KIND_COST = 0.4;
const COST_PER_POINT_VALUE = 0.015;

export function nodeCost(shape: Shape): number {
  const { text, points } = shape as { text?: unknown; points?: unknown };
  const characters = typeof text === 'string' ? text.length : 0;
  const values = Array.isArray(points) ? points.length : 0;
  return (KIND_COST[shape.type] ?? OTHER_KIND_COST) + characters * (COST_PER_CHARACTER[shape.type] ?? 0) + values * COST_PER_POINT_VALUE;
}

/** What one step may cost: a design within this is drawn at once (some 500 rectangles, 35 QR codes). */
export const STEP_COST = 250;

/**
 * The shapes to draw in this step, in z-order: those already drawn, and the next new ones while their
 * cost stays within `budget` (at least one, so that every step gets on).
 */
export function shapesForStep(drawn: readonly Shape[], alreadyDrawn: ReadonlySet<string>, budget: number): readonly Shape[] {
  let spent = 0;
  let taken = 0;
  const chosen = drawn.filter((shape) => {
    if (alreadyDrawn.has(shape.id)) return true;
    const cost = nodeCost(shape);
    if (taken > 0 && spent + cost > budget) return false;
    spent += cost;
    taken += 1;
    return true;
  });
  return chosen.length === drawn.length ? drawn : chosen;
}

/** How many shapes of the design the canvas has yet to draw. */
export const useShapesDrawing = create<{ pending: number }>(() => ({ pending: 0 }));

let finishDrawing: (() => void) | null = null;

/**
 * Draws the shapes still waiting at once, synchronously, for an image of the label that must show
 * them all. Called outside React's own work (an event, a timer, an answer), never while it renders.
 */
export function drawAllShapesNow(): void {
  if (useShapesDrawing.getState().pending > 0) finishDrawing?.();
}

/** The shapes of `drawn` that the canvas draws now; the rest follow step by step. */
export function useShapesInSteps(drawn: readonly Shape[]): readonly Shape[] {
  const alreadyDrawn = useRef<ReadonlySet<string>>(new Set());
  const [step, setStep] = useState({ round: 0, budget: STEP_COST });
  // The step (round) chooses again; the set of drawn shapes is the last commit's.
  const shown = useMemo(() => shapesForStep(drawn, alreadyDrawn.current, step.budget), [drawn, step]);
  const pending = drawn.length - shown.length;

  useLayoutEffect(() => {
    alreadyDrawn.current = new Set(shown.map((shape) => shape.id));
  }, [shown]);

  useEffect(() => {
    useShapesDrawing.setState({ pending });
    if (pending === 0) {
      if (step.budget !== STEP_COST) setStep((s) => ({ round: s.round + 1, budget: STEP_COST }));
      return;
    }
    // The next step once this one has been drawn (the layer draws in the coming frame).
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setStep((s) => ({ round: s.round + 1, budget: STEP_COST })), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [shown, pending, step.budget]);

  useEffect(() => {
    const finish = () => flushSync(() => setStep((s) => ({ round: s.round + 1, budget: Infinity })));
    finishDrawing = finish;
    return () => {
      if (finishDrawing === finish) finishDrawing = null;
      useShapesDrawing.setState({ pending: 0 });
    };
  }, []);

  return shown;
}
