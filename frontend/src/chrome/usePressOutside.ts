import { useEffect, useEffectEvent, type RefObject } from 'react';

/**
 * While `active`, calls `onOutside` for every mouse-down (and, with `wheel`, every wheel turn) whose
 * target is outside `ref`. Listened to on the document in the capture phase, so that no handler on the
 * way can hide the event; the listeners exist only while active, and a new `onOutside` of each render
 * is called without listening again.
 */
export function usePressOutside(
  ref: RefObject<HTMLElement | null>,
  active: boolean,
  onOutside: () => void,
  { wheel = false }: { wheel?: boolean } = {},
): void {
  const outside = useEffectEvent(onOutside);
  useEffect(() => {
    if (!active) return;
    const onEvent = (event: Event) => {
      if (!ref.current?.contains(event.target as Node)) outside();
    };
    const names = wheel ? ['mousedown', 'wheel'] : ['mousedown'];
    const options = { capture: true, passive: true };
    for (const name of names) document.addEventListener(name, onEvent, options);
    return () => {
      for (const name of names) document.removeEventListener(name, onEvent, options);
    };
  }, [active, wheel, ref]);
}
