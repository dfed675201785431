// The bottom bar, floating over the foot of the workspace area: the label size (opening the label
// setup), the grid and ruler switches, the ruler unit, and the zoom with its list. It is where a new
// label size is applied to the open design, and it keeps the zoom in web storage.

import { Settings, ZoomIn, ZoomOut } from 'lucide-react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { actionLabel, runAction } from '../actions/editorActions';
import { cx } from '../controls/classes';
import { Switch } from '../controls/Switch';
import { UnitSwitch } from '../controls/UnitSwitch';
import LabelSetupDialog from '../dialogs/labelSetup/LabelSetupDialog';
import { LABEL_SIZE_CHANGED_EVENT, MM_PER_INCH, storeLabelSettingsFromGlobals } from '../model/labelSettings';
import { useDesignStore } from '../store/designStore';
import { useEditorUiStore } from '../store/editorUiStore';
import { applyLabelSize, shownLabel } from './applyLabelSize';
import {
  ZOOM_LIST_PERCENTS,
  isCurrentZoom,
  labelSizeText,
  storeZoom,
  storedZoom,
  zoomForPercent,
  zoomStep,
  zoomText,
} from './bottomBarRules';
import { usePressOutside } from './usePressOutside';

const Divider = () => <span aria-hidden="true" className="h-6 w-px shrink-0 bg-gray-200" />;

function IconButton({ title, onClick, children }: { title: string; onClick: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      onClick={onClick}
      className="flex h-8 w-8 items-center justify-center rounded-md text-gray-600 hover:bg-gray-100 hover:text-gray-900"
    >
      {children}
    </button>
  );
}

function LabelledSwitch({ label, checked, onToggle }: { label: string; checked: boolean; onToggle: () => void }) {
  const id = `bottom-bar-${label.toLowerCase()}`;
  return (
    <div className="flex items-center gap-2">
      <Switch id={id} checked={checked} onChange={onToggle} />
      <label htmlFor={id} className="cursor-pointer text-sm text-gray-700">
        {label}
      </label>
    </div>
  );
}

/** Keeps the zoom in web storage: the stored one is applied first (after the canvas's fit), then every zoom is written. */
function useStoredZoom() {
  useEffect(() => {
    // Read before anything is written, or the fitted zoom would replace the stored one first.
    const stored = storedZoom();
    const design = useDesignStore.getState();
    if (stored !== null) design.setCanvasScale(stored);
    storeZoom(useDesignStore.getState().canvasScale);
    return useDesignStore.subscribe((state, previous) => {
      if (state.canvasScale !== previous.canvasScale) storeZoom(state.canvasScale);
    });
  }, []);
}

function ZoomControls() {
  const zoom = useDesignStore((s) => s.canvasScale);
  const setZoom = (next: number) => useDesignStore.getState().setCanvasScale(next);
  const [listOpen, setListOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  usePressOutside(box, listOpen, () => setListOpen(false));

  return (
    <div className="flex items-center gap-1">
      <IconButton title="Zoom Out" onClick={() => setZoom(zoomStep(useDesignStore.getState().canvasScale, -1))}>
        <ZoomOut size={16} />
      </IconButton>
      <div ref={box} className="relative">
        <button
          type="button"
          title="Select Zoom Level"
          aria-haspopup="listbox"
          aria-expanded={listOpen}
          onClick={() => setListOpen((open) => !open)}
          className="h-8 min-w-[56px] rounded-md px-2 text-sm font-medium tabular-nums text-gray-700 hover:bg-gray-100"
        >
          {zoomText(zoom)}
        </button>
        {listOpen && (
          <ul
            role="listbox"
            aria-label="Zoom Level"
            onMouseDown={(event) => event.stopPropagation()}
            className="absolute bottom-full left-1/2 mb-2 max-h-[240px] w-24 -translate-x-1/2 overflow-y-auto rounded-lg border border-gray-200 bg-white py-1 shadow-lg"
          >
            {ZOOM_LIST_PERCENTS.map((percent) => {
              const current = isCurrentZoom(percent, zoom);
              return (
                <li
                  key={percent}
                  role="option"
                  aria-selected={current}
                  // The current entry is in view when the list opens, also below its first 240 px.
                  ref={current ? (item) => item?.scrollIntoView({ block: 'nearest' }) : undefined}
                >
                  <button
                    type="button"
                    onClick={() => {
                      setZoom(zoomForPercent(percent));
                      setListOpen(false);
                    }}
                    className={cx(
                      'block w-full px-3 py-1.5 text-center text-sm tabular-nums',
                      current ? 'bg-blue-50 font-medium text-[#2563eb]' : 'text-gray-700 hover:bg-gray-100',
                    )}
                  >
                    {percent}%
                  </button>
                </li>
              );
            })}
          </ul>
        )}
      </div>
      <IconButton title="Zoom In" onClick={() => setZoom(zoomStep(useDesignStore.getState().canvasScale, 1))}>
        <ZoomIn size={16} />
      </IconButton>
    </div>
  );
}

export default function BottomBar() {
  const ui = useEditorUiStore(
    useShallow((s) => ({
      isGridVisible: s.isGridVisible,
      isRulerVisible: s.isRulerVisible,
      rulerUnit: s.rulerUnit,
      isLabelSetupOpen: s.isLabelSetupOpen,
    })),
  );
  const { rulerUnit } = ui;
  // Kept in mm and shown in the unit of this render, so that a unit switch changes both at once.
  const [label, setLabel] = useState(() => shownLabel('mm'));
  const perUnit = rulerUnit === 'in' ? MM_PER_INCH : 1;
  const shown = { width: label.width / perUnit, height: label.height / perUnit, labelType: label.labelType };

  useStoredZoom();

  // The unit is remembered with the label settings.
  useEffect(() => {
    storeLabelSettingsFromGlobals(rulerUnit);
    setLabel(shownLabel('mm'));
  }, [rulerUnit]);

  // Any sender (the library too): read the label again and store it.
  useEffect(() => {
    const onChange = () => {
      setLabel(shownLabel('mm'));
      storeLabelSettingsFromGlobals(useEditorUiStore.getState().rulerUnit);
    };
    window.addEventListener(LABEL_SIZE_CHANGED_EVENT, onChange);
    return () => window.removeEventListener(LABEL_SIZE_CHANGED_EVENT, onChange);
  }, []);

  // A circle is as high as it is wide: a design opened with two sides is made round by its width.
  useEffect(() => {
    if (label.labelType !== 'circle' || label.width === label.height) return;
    applyLabelSize(label.width, label.width, undefined, undefined, useEditorUiStore.getState().rulerUnit);
  }, [label]);

  const onSizeChange = (width: number, height: number, margin: number, labelType: string) =>
    applyLabelSize(width, height, margin, labelType, useEditorUiStore.getState().rulerUnit);

  const store = useEditorUiStore.getState();
  return (
    <>
      <div className="absolute bottom-4 left-1/2 z-20 flex max-w-full -translate-x-1/2 items-center gap-3 whitespace-nowrap rounded-lg bg-white px-3 py-1.5 shadow-lg" data-testid="bottom-bar">
        <button
          type="button"
          title={actionLabel('openLabelSetup')}
          onClick={() => runAction('openLabelSetup', 'bottomBar')}
          className="flex h-8 items-center gap-2 rounded-md px-2 text-sm font-medium text-gray-700 hover:bg-gray-100"
        >
          <Settings size={16} />
          <span className="tabular-nums">{labelSizeText(shown.width, shown.height, shown.labelType, rulerUnit)}</span>
        </button>
        <Divider />
        <LabelledSwitch label="Grid" checked={ui.isGridVisible} onToggle={store.toggleGrid} />
        <Divider />
        <LabelledSwitch label="Ruler" checked={ui.isRulerVisible} onToggle={store.toggleRuler} />
        {ui.isRulerVisible && (
          <UnitSwitch label="Ruler Unit" value={rulerUnit} onChange={store.setRulerUnit} />
        )}
        <Divider />
        <ZoomControls />
      </div>
      <LabelSetupDialog
        isOpen={ui.isLabelSetupOpen}
        onClose={store.closeLabelSetup}
        onSizeChange={onSizeChange}
        currentWidth={shown.width}
        currentHeight={shown.height}
        labelType={shown.labelType}
      />
    </>
  );
}
