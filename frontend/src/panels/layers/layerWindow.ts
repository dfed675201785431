// Which rows of the layers list are built: those its scroller shows, with a margin of rows at each end,
// and the rows that must outlive a scroll wherever they are (the one holding the focus, the one dragged).
// Rows are all of one height, so a row's place is its index times the pitch.

import { useLayoutEffect, useState, type RefObject } from 'react';
import { flushSync } from 'react-dom';
import type { Shape } from '../../model/shapes';

/** Rows [first, end) of the list. */
export interface RowSpan {
  first: number;
  end: number;
}

/** The nearest ancestor of `element` that scrolls its content up and down (the panel's content area). */
export function scrollingAncestor(element: Element | null): HTMLElement | null {
  for (let node = element?.parentElement ?? null; node; node = node.parentElement) {
    if (/^(auto|scroll)$/.test(getComputedStyle(node).overflowY)) return node;
  }
  return null;
}

/**
 * The rows of `count` rows `pitch` px apart that lie in [from, to) px of the list (0 at its top), with
 * `margin` rows more at each end.
 */
export function rowsBetween(count: number, pitch: number, from: number, to: number, margin: number): RowSpan {
  const clamp = (row: number) => Math.min(count, Math.max(0, row));
  return { first: clamp(Math.floor(from / pitch) - margin), end: clamp(Math.ceil(to / pitch) + margin) };
}

/**
 * The rows of the list `list` that its scroller shows, with `margin` rows more at each end, followed as
 * the scroller scrolls or changes size; every row while no ancestor scrolls the list. A new span only
 * when the rows shown change, not at every pixel of a scroll.
 */
export function useRowsInView(list: RefObject<HTMLElement | null>, count: number, pitch: number, margin: number): RowSpan {
  const [span, setSpan] = useState<RowSpan>(() => ({ first: 0, end: Math.min(count, 2 * margin) }));
  useLayoutEffect(() => {
    const element = list.current;
    const scroller = scrollingAncestor(element);
    if (!element || !scroller) {
      setSpan({ first: 0, end: count });
      return;
    }
    const follow = () => {
      const from = scroller.getBoundingClientRect().top + scroller.clientTop - element.getBoundingClientRect().top;
      const next = rowsBetween(count, pitch, from, from + scroller.clientHeight, margin);
      setSpan((shown) => (shown.first === next.first && shown.end === next.end ? shown : next));
    };
    // Built before the frame that shows the scroll is drawn: a jump past the margin (the scroll bar's
    // thumb dragged) shows no empty frame.
    const followNow = () => flushSync(follow);
    follow();
    scroller.addEventListener('scroll', followNow, { passive: true });
    const resized = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(followNow);
    resized?.observe(scroller);
    return () => {
      scroller.removeEventListener('scroll', followNow);
      resized?.disconnect();
    };
  }, [list, count, pitch, margin]);
  return { first: Math.min(span.first, count), end: Math.min(span.end, count) };
}

/** The row indexes of the shapes with these ids (nulls and ids no longer listed left out). */
export function keptRows(rows: readonly Shape[], ids: readonly (string | null)[]): number[] {
  const wanted = new Set(ids.filter((id) => id !== null));
  if (wanted.size === 0) return [];
  return rows.flatMap((shape, index) => (wanted.has(shape.id) ? [index] : []));
}

/** The rows to build, ascending: those of the span and the kept ones, each once. */
export function builtRows({ first, end }: RowSpan, kept: readonly number[]): number[] {
  const span = Array.from({ length: end - first }, (_, i) => first + i);
  if (kept.length === 0) return span;
  return [...new Set([...span, ...kept])].sort((a, b) => a - b);
}
