// The image processing dialog: a picture file, cropped on the left, becomes the one-colour bitmap shown
// on the right, which Confirm adds as an image shape at the label's centre. Mounted once with the
// workspace: its settings, picture and crop live on between showings, and only Confirm stores the settings.

import { ChevronLeft, ChevronRight } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import ReactCrop, { type PercentCrop, type PixelCrop } from 'react-image-crop';
import 'react-image-crop/dist/ReactCrop.css';
import { getLabelSize } from '../../model/labelSettings';
import { defaultShapeSize } from '../../model/shapes';
import { readStoredSettings, writeStoredSettings } from '../../model/storedSettings';
import { useDesignStore } from '../../store/designStore';
import { Dialog, dialogButton } from '../frame/Dialog';
import { DialogPanel, ignoreEscape } from '../frame/DialogPanel';
import {
  IMAGE_PROCESSOR_SETTINGS,
  stepThreshold,
  thresholdPercent,
  type ImageProcessorSettings,
} from './imageSettings';
import { NOT_A_PICTURE, sizeRefusal, weighChosenPicture, type PictureKind } from './chosenPicture';
import { centredCrop, shapeSizeFor, type Rect, type Size } from './imageSteps';
import { dialogPicture, type DialogPicture as Picture } from './pictureCopies';
import { processPicture, type ProcessedBitmap } from './processPicture';

export interface ImageProcessingDialogProps {
  isOpen: boolean;
  onClose: () => void;
  /** A new file value starts a new load. */
  imageFile: File | null;
}

interface CropState {
  picture: Picture | null;
  /** What the crop view draws, in percent of the displayed picture. */
  selection?: PercentCrop;
  /** What processing uses, in displayed pixels, with the size it was measured against. */
  completed: Rect | null;
  displayed: Size | null;
}

const NO_CROP: CropState = { picture: null, selection: undefined, completed: null, displayed: null };

const CENTRED_SELECTION: PercentCrop = { unit: '%', x: 10, y: 10, width: 80, height: 80 };
/** Time for the crop view's layout to settle before its picture is measured. */
const SETTLE_MS = 100;

const SWITCHES: { key: keyof Omit<ImageProcessorSettings, 'threshold'>; label: string }[] = [
  { key: 'invertColor', label: 'Invert Color' },
  { key: 'makeWhiteTransparent', label: 'Make White Transparent' },
  { key: 'smoothEdges', label: 'Smooth Edges' },
  { key: 'removeWhitespace', label: 'Remove Whitespace' },
];

function readSettings(): ImageProcessorSettings {
  const stored = readStoredSettings(IMAGE_PROCESSOR_SETTINGS);
  return { ...stored, threshold: Math.min(255, Math.max(0, stored.threshold)) };
}

/** The size the crop view shows the picture at, each side falling back to the natural one; null when none. */
function measureShown(image: HTMLImageElement): Size | null {
  const box = image.getBoundingClientRect();
  const width = box.width > 0 ? box.width : image.naturalWidth;
  const height = box.height > 0 ? box.height : image.naturalHeight;
  return width > 0 && height > 0 ? { width, height } : null;
}

/** The label in design px: the canvas's, or the stored one before the canvas has a size. */
const labelOf = (canvasSize: Size) => (canvasSize.width > 0 && canvasSize.height > 0 ? canvasSize : getLabelSize('px'));

/**
 * The file decoded as a picture, as the dialog works on it (pictureCopies.ts), or why it is not: only a
 * picture whose header tells a size within its bound is decoded, and only one whose decoded size is
 * within it too is kept (an SVG's CSS may set another).
 */
function usePicture(imageFile: File | null) {
  const [picture, setPicture] = useState<Picture | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const shownUrl = useRef<string | null>(null);

  useEffect(() => {
    if (!imageFile) return;
    let current = true;
    const replaceShown = (next: Picture | null) => {
      if (shownUrl.current) URL.revokeObjectURL(shownUrl.current);
      shownUrl.current = next?.url ?? null;
      setPicture(next);
    };
    const refuse = (reason: string) => {
      setFailure(reason);
      replaceShown(null);
    };
    const notAPicture = (error: unknown) => {
      if (!current) return;
      console.warn('The chosen file is not a picture:', error);
      refuse(NOT_A_PICTURE);
    };
    const decode = (kind: PictureKind) => {
      const url = URL.createObjectURL(imageFile);
      const image = new Image();
      image.src = url;
      const natural = () => ({ width: image.naturalWidth, height: image.naturalHeight });
      image
        .decode()
        .then(() => {
          const refusal = current ? sizeRefusal(natural(), kind.vector) : null;
          if (!current || refusal) {
            URL.revokeObjectURL(url);
            if (refusal) refuse(refusal);
            return null;
          }
          // A copy is made for the label as it is now.
          return dialogPicture(image, url, labelOf(useDesignStore.getState().canvasSizePixels), kind);
        })
        .then((next) => {
          if (!next) return;
          if (!current) return URL.revokeObjectURL(next.url);
          setFailure(null);
          replaceShown(next);
        })
        .catch((error) => {
          URL.revokeObjectURL(url);
          notAPicture(error);
        });
    };
    weighChosenPicture(imageFile).then((weighed) => {
      if (!current) return;
      if ('refusal' in weighed) refuse(weighed.refusal);
      else decode(weighed);
    }, notAPicture);
    return () => {
      current = false;
    };
  }, [imageFile]);

  useEffect(
    () => () => {
      if (shownUrl.current) URL.revokeObjectURL(shownUrl.current);
      shownUrl.current = null;
    },
    [],
  );
  return { picture, failure };
}

export default function ImageProcessingDialog({ isOpen, onClose, imageFile }: ImageProcessingDialogProps) {
  const [settings, setSettings] = useState(readSettings);
  const { picture, failure } = usePicture(imageFile);
  // Crop and bitmap belong to the picture they were made for; a new picture starts without either.
  const [crop, setCrop] = useState<CropState>(NO_CROP);
  const [made, setMade] = useState<{ picture: Picture | null; bitmap: ProcessedBitmap | null }>({ picture: null, bitmap: null });
  const { selection, completed, displayed } = crop.picture === picture ? crop : NO_CROP;
  const processed = made.picture === picture ? made.bitmap : null;
  const canvasSize = useDesignStore((s) => s.canvasSizePixels);
  const shownImage = useRef<HTMLImageElement>(null);
  // The picture whose initial crop has been set: showing it again (the dialog reopened) keeps its crop.
  const croppedPicture = useRef<Picture | null>(null);

  useEffect(() => {
    if (!picture) return;
    const bitmap = processPicture({
      source: picture.source,
      natural: picture.natural,
      crop: completed && displayed ? { rect: completed, displayed } : null,
      label: labelOf(canvasSize),
      settings,
    });
    if (bitmap) setMade({ picture, bitmap });
  }, [picture, completed, displayed, settings, canvasSize]);

  const onPictureShown = useCallback(() => {
    const shown = picture;
    if (!shown || croppedPicture.current === shown) return;
    window.setTimeout(() => {
      const image = shownImage.current;
      if (!image || croppedPicture.current === shown) return;
      const size = measureShown(image);
      if (!size) return;
      croppedPicture.current = shown;
      setCrop({ picture: shown, selection: CENTRED_SELECTION, completed: centredCrop(size), displayed: size });
    }, SETTLE_MS);
  }, [picture]);

  if (!isOpen) return null;

  const change = (changes: Partial<ImageProcessorSettings>) => setSettings((current) => ({ ...current, ...changes }));

  const onCropChange = (percent: PercentCrop) => setCrop({ picture, selection: percent, completed, displayed });

  // A selection drawn after "Reset Crop" is converted with the displayed size measured again.
  const onCropComplete = ({ x, y, width, height }: PixelCrop, percent: PercentCrop) => {
    const size = displayed ?? (shownImage.current ? measureShown(shownImage.current) : null);
    setCrop({ picture, selection: percent, completed: { x, y, width, height }, displayed: size });
  };

  const resetCrop = () => setCrop({ ...NO_CROP, picture });

  const onConfirm = () => {
    if (!processed) return;
    writeStoredSettings(IMAGE_PROCESSOR_SETTINGS, settings);
    const { width, height } = shapeSizeFor(processed, defaultShapeSize(0.9, 5, 40));
    useDesignStore.getState().addShape('image', {
      width,
      height,
      fill: settings.makeWhiteTransparent ? 'transparent' : '#ffffff',
      src: processed.dataUrl,
      originalWidth: processed.width,
      originalHeight: processed.height,
      cropLeft: 0,
      cropTop: 0,
      cropRight: processed.width,
      cropBottom: processed.height,
    });
    onClose();
  };

  const footer = (
    <>
      <button type="button" className={dialogButton.secondary} onClick={onClose}>
        Cancel
      </button>
      <button type="button" className={dialogButton.primary} disabled={!processed} onClick={onConfirm}>
        Confirm
      </button>
    </>
  );

  return (
    <Dialog open onOpenChange={ignoreEscape}>
      <DialogPanel title="Image Processing" onClose={onClose} className="w-[800px]" footer={footer}>
        <div className="grid grid-cols-2 gap-4">
          <section aria-labelledby="image-original" className="flex min-w-0 flex-col gap-2">
            <div className="flex items-center justify-between">
              <h4 id="image-original" className="text-sm font-semibold text-gray-900">
                Original Image (Crop)
              </h4>
              <button
                type="button"
                className="rounded-md border border-gray-300 px-2 py-0.5 text-xs text-gray-700 hover:bg-gray-100 disabled:cursor-not-allowed disabled:opacity-50"
                disabled={!completed}
                onClick={resetCrop}
              >
                Reset Crop
              </button>
            </div>
            <div className="flex min-h-[200px] items-center justify-center rounded-lg bg-gray-100 p-2">
              {picture ? (
                <ReactCrop
                  crop={selection}
                  onChange={(_pixels, percent) => onCropChange(percent)}
                  onComplete={onCropComplete}
                >
                  <img
                    ref={shownImage}
                    src={picture.url}
                    alt="Original"
                    className="block max-h-[300px] max-w-full"
                    style={picture.ratio ? { aspectRatio: picture.ratio } : undefined}
                    onLoad={onPictureShown}
                  />
                </ReactCrop>
              ) : (
                <p className="px-4 text-center text-sm text-gray-500">
                  {failure ?? 'No picture chosen.'}
                </p>
              )}
            </div>
          </section>
          <section aria-labelledby="image-processed" className="flex min-w-0 flex-col gap-2">
            <h4 id="image-processed" className="py-0.5 text-sm font-semibold text-gray-900">
              Processed Image
            </h4>
            <div className="flex min-h-[200px] flex-1 items-center justify-center rounded-lg border border-gray-200 p-2">
              {processed && (
                <img src={processed.dataUrl} alt="Processed" className="block max-h-[300px] max-w-full object-contain" />
              )}
            </div>
          </section>
        </div>

        <div className="mt-5 space-y-3">
          <div className="flex items-center justify-between text-sm">
            <label htmlFor="image-threshold" className="font-medium text-gray-900">
              Threshold
            </label>
            <span className="tabular-nums text-gray-600">{thresholdPercent(settings.threshold)}</span>
          </div>
          <div className="flex items-center gap-2">
            <button
              type="button"
              aria-label="Decrease Threshold"
              title="Decrease Threshold"
              className="rounded-md p-1 text-gray-600 hover:bg-gray-100"
              onClick={() => change({ threshold: stepThreshold(settings.threshold, -1) })}
            >
              <ChevronLeft size={20} />
            </button>
            <input
              id="image-threshold"
              type="range"
              min={0}
              max={255}
              step={1}
              value={settings.threshold}
              onChange={(event) => change({ threshold: Math.round(Number(event.target.value)) })}
              className="h-2 flex-1 cursor-pointer accent-[#0a84ff]"
            />
            <button
              type="button"
              aria-label="Increase Threshold"
              title="Increase Threshold"
              className="rounded-md p-1 text-gray-600 hover:bg-gray-100"
              onClick={() => change({ threshold: stepThreshold(settings.threshold, 1) })}
            >
              <ChevronRight size={20} />
            </button>
          </div>
          <div className="flex flex-wrap gap-x-6 gap-y-2 pt-1">
            {SWITCHES.map(({ key, label }) => (
              <label key={key} className="flex cursor-pointer items-center gap-2 text-sm text-gray-800">
                <input
                  type="checkbox"
                  className="h-4 w-4 accent-[#0a84ff]"
                  checked={settings[key]}
                  onChange={(event) => change({ [key]: event.target.checked })}
                />
                {label}
              </label>
            ))}
          </div>
        </div>
      </DialogPanel>
    </Dialog>
  );
}
