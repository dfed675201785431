// The fixed column left of the canvas that edits the selection field by field. It shows the layers
// list while the UI store's `activePanel` is "layers"; a shape picked on the canvas brings the
// properties back. It keeps no copy of the design: every control shows the store's current value.

import { Fragment, useEffect, useRef, type ComponentType } from 'react';
import { CollapsibleSection } from '../../controls/CollapsibleSection';
import ViewBoundary from '../../dialogs/frame/ViewBoundary';
import { useDesignStore } from '../../store/designStore';
import { useEditorUiStore } from '../../store/editorUiStore';
import { noLayerDrag } from '../layers/layerActions';
import LayersPanel from '../layers/LayersPanel';
import { useSelectedRecords } from '../selection';
import { BasicsSection } from './BasicsSection';
import { BarcodeStyleSection, QrCodeStyleSection } from './CodeSections';
import { EmptyView } from './EmptyView';
import { ImageSection } from './ImageSection';
import { panelSelection, panelTitle, SECTION_TITLES, visibleSections, type PanelSelection, type SectionId } from './panelSelection';
import { CornerStyleSection, ShapeGenerationSection, StrokeStyleSection } from './ShapeSections';
import { FontStyleSection, PathStyleSection } from './TextSections';

const SECTIONS: Record<SectionId, ComponentType<{ selection: PanelSelection }>> = {
  basics: BasicsSection,
  strokeStyle: StrokeStyleSection,
  cornerStyle: CornerStyleSection,
  shapeGeneration: ShapeGenerationSection,
  barcodeStyle: BarcodeStyleSection,
  fontStyle: FontStyleSection,
  pathStyle: PathStyleSection,
  qrCodeStyle: QrCodeStyleSection,
  imageStyle: ImageSection,
};

/** A shape picked on the canvas shows its properties, once per pick; other selections leave the view. */
function usePropertiesOnCanvasPick() {
  const selectedShapes = useDesignStore((s) => s.selectedShapes);
  const selectionSource = useEditorUiStore((s) => s.selectionSource);
  useEffect(() => {
    if (selectedShapes.length === 0 || selectionSource !== 'canvas') return;
    const ui = useEditorUiStore.getState();
    ui.setActivePanel('properties');
    ui.setSelectionSource(null);
  }, [selectedShapes, selectionSource]);
}

function PropertiesView({ selection }: { selection: PanelSelection }) {
  // Keyed by section, so a section keeps its folding while it stays shown, also across selections.
  return visibleSections(selection).map((id, index) => {
    const Section = SECTIONS[id];
    return (
      <Fragment key={id}>
        {index > 0 && <hr className="mb-4 border-gray-200" />}
        <CollapsibleSection title={SECTION_TITLES[id]}>
          <Section selection={selection} />
        </CollapsibleSection>
      </Fragment>
    );
  });
}

export default function PropertiesPanel() {
  const activePanel = useEditorUiStore((s) => s.activePanel);
  const records = useSelectedRecords();
  // Kept here, outside the list, so a drag's positions outlive a switch of the panel's views.
  const layerDrag = useRef(noLayerDrag()).current;
  usePropertiesOnCanvasPick();
  const selection = panelSelection(records);
  return (
    <aside
      aria-label="Properties panel"
      className="flex h-full w-[280px] min-w-[280px] max-w-[280px] shrink-0 flex-col border-l border-[var(--apple-border-color)] bg-white"
    >
      <div className="properties-panel-header flex shrink-0 justify-center pt-3">
        <h2 className="properties-panel-title max-w-full truncate px-3 pb-2 text-sm font-medium">
          {panelTitle(activePanel, records)}
        </h2>
      </div>
      <div className="always-show-scrollbar min-h-0 flex-1 overflow-x-hidden px-4 py-4">
        {/* A fault in the list or a section leaves the panel's frame, so the other view can still be chosen. */}
        <ViewBoundary view={activePanel === 'layers' ? 'The layers panel' : 'The properties panel'} resetKey={activePanel}>
          {activePanel === 'layers' ? <LayersPanel drag={layerDrag} /> : selection ? <PropertiesView selection={selection} /> : <EmptyView />}
        </ViewBoundary>
      </div>
    </aside>
  );
}
