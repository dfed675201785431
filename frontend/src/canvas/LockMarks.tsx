// A lock mark over each selected locked shape. The marks follow the selection and their own records,
// so a drag of other shapes leaves them alone.

import { memo } from 'react';
import { useShallow } from 'zustand/react/shallow';
import type { Shape } from '../model/shapes';
import { useDesignStore } from '../store/designStore';
import { useRecord } from './CanvasShape';
import { LockMark } from './decorations';
import { selectedInPickOrder } from '../store/selectedShapes';

const ShapeLockMark = memo(function ShapeLockMark({ shape, zoom }: { shape: Shape; zoom: number }) {
  const { x, y } = useRecord(shape);
  return <LockMark x={x} y={y} zoom={zoom} />;
});

export function LockMarks({ zoom }: { zoom: number }) {
  const locked = useDesignStore(useShallow((s) => selectedInPickOrder(s).filter((shape) => shape.locked)));
  return (
    <>
      {locked.map((shape) => (
        <ShapeLockMark key={shape.id} shape={shape} zoom={zoom} />
      ))}
    </>
  );
}
