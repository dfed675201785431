import { useEffect, useState } from 'react';
import { getLabelSize, LABEL_SIZE_CHANGED_EVENT } from '../model/labelSettings';
import type { CanvasSize } from '../store/designStore';

/** The label's size in design px from the window globals, read again on every "labelSizeChanged". */
export function useLabelSizePixels(): CanvasSize {
  const read = () => {
    const { width, height } = getLabelSize('px');
    return { width, height };
  };
  const [size, setSize] = useState(read);
  useEffect(() => {
    const onChange = () => setSize(read());
    window.addEventListener(LABEL_SIZE_CHANGED_EVENT, onChange);
    return () => window.removeEventListener(LABEL_SIZE_CHANGED_EVENT, onChange);
  }, []);
  return size;
}
