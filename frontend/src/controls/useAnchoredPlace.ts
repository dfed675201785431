// Keeps a layer drawn into the page body (a list, a popover) beside the control it belongs to: its
// place is worked out before the layer's first paint and again on every scroll of any element and
// every resize of the window while it is shown, so it follows the control when a panel scrolls.

import { useLayoutEffect, useRef, useState } from 'react';

/** `place` is called with the anchor whenever the layer must move; it answers the layer's style. */
export function useAnchoredPlace<Anchor extends HTMLElement, Place>(
  shown: boolean,
  place: (anchor: Anchor) => Place,
): { anchor: React.RefObject<Anchor | null>; placed: Place | null } {
  const anchor = useRef<Anchor>(null);
  const [placed, setPlaced] = useState<Place | null>(null);
  const placeRef = useRef(place);
  useLayoutEffect(() => {
    placeRef.current = place;
  });

  useLayoutEffect(() => {
    if (!shown) return;
    const update = () => {
      if (anchor.current) setPlaced(placeRef.current(anchor.current));
    };
    update();
    window.addEventListener('scroll', update, true);
    window.addEventListener('resize', update);
    return () => {
      window.removeEventListener('scroll', update, true);
      window.removeEventListener('resize', update);
    };
  }, [shown]);

  return { anchor, placed };
}
