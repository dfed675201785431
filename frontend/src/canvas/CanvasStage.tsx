import Konva from 'konva';
import type { KonvaEventObject } from 'konva/lib/Node';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Layer, Stage } from 'react-konva';
import { useShallow } from 'zustand/react/shallow';
import { getLabelMargin, getLabelSize, getLabelType, LABEL_SIZE_CHANGED_EVENT } from '../model/labelSettings';
import { useDesignStore } from '../store/designStore';
import { useEditorUiStore } from '../store/editorUiStore';
import {
  BACKGROUND_ID,
  LabelBackground,
  LabelBorder,
  LockMark,
  MarginGuide,
  NO_GUIDES,
  RulerOrGridNodes,
  SnapGuides,
  type Guides,
} from './decorations';
import { fitLabelToArea, wheelZoom, zoomAboutPoint, type Point } from './fit';
import { findShapeNode } from './nodes';
import { ShapeNode } from './renderers';
import { gridNodes, rulerNodes } from './rulerGrid';
import { SelectionTransformer } from './SelectionTransformer';
import { computeSnap, NOT_HELD, type HeldTargets } from './snapping';
import { canDrawOnCanvas } from './support';
import { useSaveShortcut } from './useSaveShortcut';

export interface CanvasStageProps {
  /** Size in CSS px of the area the canvas fills. */
  width: number;
  height: number;
}

type PressTarget = { kind: 'transformer' } | { kind: 'shape'; id: string } | { kind: 'none' };

/** What a press hit: the transformer's handles, a shape (also through a group's children), or nothing. */
function pressTarget(target: Konva.Node, shapeIds: ReadonlySet<string>): PressTarget {
  for (let node: Konva.Node | null = target; node; node = node.getParent()) {
    if (node instanceof Konva.Transformer) return { kind: 'transformer' };
    const id = node.id();
    if (id && id !== BACKGROUND_ID) return shapeIds.has(id) ? { kind: 'shape', id } : { kind: 'none' };
  }
  return { kind: 'none' };
}

/** Writes the positions of the selected shapes from their nodes. */
function storeSelectedPositions(layer: Konva.Layer | null) {
  const { selectedShapes, updateShapes } = useDesignStore.getState();
  const changes = selectedShapes.flatMap((id) => {
    const node = findShapeNode(layer, id);
    return node ? [{ id, props: { x: node.x(), y: node.y() } }] : [];
  });
  if (changes.length) updateShapes(changes);
}

/** The label canvas: one stage with one layer, redrawn from the design store. */
export default function CanvasStage({ width, height }: CanvasStageProps) {
  const [drawable] = useState(canDrawOnCanvas);
  const stageRef = useRef<Konva.Stage>(null);
  const layerRef = useRef<Konva.Layer>(null);
  const { canvasSizePixels, zoom, shapes, selectedShapes } = useDesignStore(
    useShallow((s) => ({
      canvasSizePixels: s.canvasSizePixels,
      zoom: s.canvasScale,
      shapes: s.shapes,
      selectedShapes: s.selectedShapes,
      // Shapes change in place; the revision makes every publish redraw.
      revision: s.revision,
    })),
  );
  const { isGridVisible, isRulerVisible, rulerUnit } = useEditorUiStore(
    useShallow((s) => ({ isGridVisible: s.isGridVisible, isRulerVisible: s.isRulerVisible, rulerUnit: s.rulerUnit })),
  );
  const [position, setPosition] = useState<Point>({ x: 0, y: 0 });
  const [guides, setGuides] = useState<Guides>(NO_GUIDES);
  const held = useRef<HeldTargets>(NOT_HELD);
  const snapFrame = useRef<number | null>(null);

  const fit = useCallback(() => {
    const label = getLabelSize('px');
    const design = useDesignStore.getState();
    design.setCanvasSizePixels({ width: label.width, height: label.height });
    const fitted = fitLabelToArea({ width, height }, label);
    if (fitted.zoom !== design.canvasScale) design.setCanvasScale(fitted.zoom);
    setPosition({ x: fitted.x, y: fitted.y });
  }, [width, height]);

  useEffect(() => {
    fit();
    window.addEventListener(LABEL_SIZE_CHANGED_EVENT, fit);
    return () => window.removeEventListener(LABEL_SIZE_CHANGED_EVENT, fit);
  }, [fit]);

  useSaveShortcut();

  const cancelSnap = () => {
    if (snapFrame.current !== null) cancelAnimationFrame(snapFrame.current);
    snapFrame.current = null;
  };
  useEffect(() => cancelSnap, []);

  /** Snaps the first selected shape (and the others with it) to the nearest targets and shows the guides. */
  const snapStep = () => {
    snapFrame.current = null;
    const layer = layerRef.current;
    const { selectedShapes: selected, shapes: all, canvasSizePixels: canvasSize } = useDesignStore.getState();
    const node = selected.length ? findShapeNode(layer, selected[0]) : undefined;
    if (!node) return;
    const snap = computeSnap({
      id: selected[0],
      x: node.x(),
      y: node.y(),
      shapes: all,
      canvasSize,
      margin: getLabelMargin('px'),
      held: held.current,
    });
    held.current = snap.held;
    setGuides({ vertical: snap.vertical, horizontal: snap.horizontal });
    const dx = snap.x === undefined ? 0 : snap.x - node.x();
    const dy = snap.y === undefined ? 0 : snap.y - node.y();
    if (dx === 0 && dy === 0) return;
    // The rest of a multiple selection keeps its place relative to the snapped shape.
    for (const id of selected) {
      const other = findShapeNode(layer, id);
      other?.position({ x: other.x() + dx, y: other.y() + dy });
    }
  };

  const onPress = (e: KonvaEventObject<MouseEvent | TouchEvent>) => {
    const stage = stageRef.current;
    if (!stage?.getPointerPosition()) return;
    const hit = pressTarget(e.target, new Set(useDesignStore.getState().shapes.map((shape) => shape.id)));
    if (hit.kind === 'transformer') return;
    const design = useDesignStore.getState();
    if (hit.kind === 'shape') {
      useEditorUiStore.getState().setSelectionSource('canvas');
      design.selectShape(hit.id, e.evt.shiftKey);
    } else {
      design.clearSelection();
    }
  };

  const isPan = (e: KonvaEventObject<DragEvent>) => e.target === stageRef.current;
  const fromTransformer = (e: KonvaEventObject<DragEvent>) => e.target instanceof Konva.Transformer;

  const onDragStart = (e: KonvaEventObject<DragEvent>) => {
    if (fromTransformer(e)) return;
    stageRef.current?.container().style.setProperty('cursor', 'move');
    if (isPan(e)) return;
    // A shape that the same press took out of the selection (Shift) stays where it is: only selected
    // shapes are written back.
    if (!useDesignStore.getState().selectedShapes.includes(e.target.id())) e.target.stopDrag();
  };

  const onDragMove = (e: KonvaEventObject<DragEvent>) => {
    if (fromTransformer(e) || isPan(e)) return;
    cancelSnap();
    snapFrame.current = requestAnimationFrame(snapStep);
    storeSelectedPositions(layerRef.current);
  };

  const onDragEnd = (e: KonvaEventObject<DragEvent>) => {
    if (fromTransformer(e)) return;
    const stage = stageRef.current;
    stage?.container().style.setProperty('cursor', 'default');
    if (isPan(e)) {
      if (stage) setPosition(stage.position());
      return;
    }
    cancelSnap();
    setGuides(NO_GUIDES);
    held.current = NOT_HELD;
    // A shape released while held at a target is stored on it.
    storeSelectedPositions(layerRef.current);
  };

  const onWheel = (e: KonvaEventObject<WheelEvent>) => {
    e.evt.preventDefault();
    const stage = stageRef.current;
    const pointer = stage?.getPointerPosition();
    if (!stage || !pointer) return;
    const current = useDesignStore.getState().canvasScale;
    const next = wheelZoom(current, e.evt.deltaY);
    if (next === current) return;
    setPosition(zoomAboutPoint(stage.position(), pointer, current, next));
    useDesignStore.getState().setCanvasScale(next);
  };

  const onContextMenu = (e: KonvaEventObject<PointerEvent>) => {
    e.evt.preventDefault();
    useEditorUiStore.getState().openContextMenu({ x: e.evt.clientX, y: e.evt.clientY });
  };

  const labelType = getLabelType();
  const margin = getLabelMargin('px');
  const ruler = useMemo(
    () => (isRulerVisible ? rulerNodes(zoom, rulerUnit) : []),
    // The label size is part of the canvas size.
    [isRulerVisible, zoom, rulerUnit, canvasSizePixels],
  );
  const grid = useMemo(
    () => (isGridVisible ? gridNodes(zoom, rulerUnit) : []),
    [isGridVisible, zoom, rulerUnit, canvasSizePixels],
  );
  const lockedSelection = shapes.filter((shape) => shape.locked && selectedShapes.includes(shape.id));

  return (
    <div className="relative h-full w-full overflow-hidden bg-gray-200">
      {drawable && (
        <Stage
          ref={stageRef}
          width={Math.max(1, width)}
          height={Math.max(1, height)}
          x={position.x}
          y={position.y}
          scaleX={zoom}
          scaleY={zoom}
          draggable
          onMouseDown={onPress}
          onTouchStart={onPress}
          onDragStart={onDragStart}
          onDragMove={onDragMove}
          onDragEnd={onDragEnd}
          onWheel={onWheel}
          onContextMenu={onContextMenu}
        >
          <Layer ref={layerRef}>
            <LabelBackground size={canvasSizePixels} labelType={labelType} />
            <RulerOrGridNodes nodes={ruler} />
            <RulerOrGridNodes nodes={grid} />
            {shapes.map((shape) => (shape.visible !== false ? <ShapeNode key={shape.id} shape={shape} /> : null))}
            <MarginGuide size={canvasSizePixels} labelType={labelType} zoom={zoom} margin={margin} />
            <LabelBorder size={canvasSizePixels} labelType={labelType} zoom={zoom} />
            <SnapGuides guides={guides} size={canvasSizePixels} zoom={zoom} />
            <SelectionTransformer shapes={shapes} selectedShapes={selectedShapes} zoom={zoom} />
            {lockedSelection.map((shape) => (
              <LockMark key={shape.id} x={shape.x} y={shape.y} zoom={zoom} />
            ))}
          </Layer>
        </Stage>
      )}
    </div>
  );
}
