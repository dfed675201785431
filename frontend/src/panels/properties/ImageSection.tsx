// "Image Style": flips, and cropping with four handles over a preview of the bitmap as stored (the
// flips are not shown; the crop edges always refer to the stored bitmap).

import { FlipHorizontal, FlipVertical } from 'lucide-react';
import { useState, type CSSProperties } from 'react';
import { usableImageSource, type ImageShape } from '../../model/shapes';
import { writeSelected } from '../selection';
import {
  CROP_HANDLES,
  cropFractions,
  cropHandleFields,
  cropHandleRange,
  cropToggleFields,
  type CropHandle,
} from './imageCrop';
import type { PanelSelection } from './panelSelection';
import { CheckboxRow, PropertyButton, PropertyRow } from './PropertyButton';

interface Size {
  width: number;
  height: number;
}

/** Half a thumb: each track reaches this far past the preview on both ends. */
const THUMB_RADIUS = 8;

function handlePlace({ axis }: CropHandle, preview: Size, rect: ReturnType<typeof cropFractions>): CSSProperties {
  if (axis === 'horizontal') {
    const middle = ((rect.top + rect.bottom) / 2) * preview.height;
    return { left: -THUMB_RADIUS, top: middle - THUMB_RADIUS, width: preview.width + 2 * THUMB_RADIUS };
  }
  // A horizontal range turned a quarter clockwise about its centre, so that its minimum is at the top.
  const length = preview.height + 2 * THUMB_RADIUS;
  const middle = ((rect.left + rect.right) / 2) * preview.width;
  return {
    left: middle - length / 2,
    top: preview.height / 2 - THUMB_RADIUS,
    width: length,
    transform: 'rotate(90deg)',
  };
}

function CropEditor({ image }: { image: ImageShape }) {
  const [preview, setPreview] = useState<Size>({ width: 50, height: 50 });
  const rect = cropFractions(image);
  const shown: CSSProperties = {
    left: rect.left * preview.width,
    top: rect.top * preview.height,
    width: (rect.right - rect.left) * preview.width,
    height: (rect.bottom - rect.top) * preview.height,
  };
  return (
    <div className="mb-3">
      <div className="relative" data-testid="crop-preview">
        <div className="relative overflow-hidden rounded-md ring-1 ring-gray-300">
          <img
            src={usableImageSource(image)}
            alt=""
            draggable={false}
            className="pointer-events-none block w-full select-none"
            onLoad={(event) => {
              const { width, height } = event.currentTarget.getBoundingClientRect();
              setPreview({ width, height });
            }}
          />
          {/* The shade: a shadow spread from the shown part over the rest of the preview. */}
          <div className="pointer-events-none absolute" style={{ ...shown, boxShadow: '0 0 0 9999px rgba(0, 0, 0, 0.75)' }} />
        </div>
        {CROP_HANDLES.map((handle) => {
          const { min, max } = cropHandleRange(image, handle.edge);
          return (
            <input
              key={handle.edge}
              type="range"
              className="crop-handle"
              title={handle.title}
              aria-label={handle.title}
              min={min}
              max={max}
              step={1}
              value={image[handle.edge]}
              style={handlePlace(handle, preview, rect)}
              onChange={(event) => {
                const fields = cropHandleFields(image, handle.edge, Number(event.target.value));
                if (fields) writeSelected(fields);
              }}
            />
          );
        })}
      </div>
      <p className="mt-3 text-xs text-gray-500">Drag the circular handles on each side to crop the image.</p>
    </div>
  );
}

export function ImageSection({ selection }: { selection: PanelSelection }) {
  const image = selection.representative as ImageShape;
  return (
    <>
      <PropertyRow label="Image Transform">
        <PropertyButton
          title="Flip Vertical"
          content={<FlipVertical size={18} />}
          active={false}
          toFields={() => ({ verticalFlip: !image.verticalFlip })}
        />
        <PropertyButton
          title="Flip Horizontal"
          content={<FlipHorizontal size={18} />}
          active={false}
          toFields={() => ({ horizontalFlip: !image.horizontalFlip })}
        />
      </PropertyRow>
      <CheckboxRow label="Crop" checked={image.hasCrop === true} toFields={(on) => cropToggleFields(image, on)} />
      {image.hasCrop && <CropEditor image={image} />}
    </>
  );
}
