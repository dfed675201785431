import Konva from 'konva';
import type { KonvaEventObject } from 'konva/lib/Node';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { Layer, Stage } from 'react-konva';
import { createStore } from 'zustand';
import { useShallow } from 'zustand/react/shallow';
import { getLabelMargin, getLabelSize, getLabelType, LABEL_SIZE_CHANGED_EVENT } from '../model/labelSettings';
import type { Shape } from '../model/shapes';
import { useDesignStore } from '../store/designStore';
import { useEditorUiStore } from '../store/editorUiStore';
import { CanvasShape } from './CanvasShape';
import {
  BACKGROUND_ID,
  LabelBackground,
  LabelBorder,
  MarginGuide,
  NO_GUIDES,
  RulerOrGridNodes,
  sameGuides,
  SnapGuides,
  type Guides,
} from './decorations';
import { fitLabelToArea, wheelZoom, zoomAboutPoint, type Point } from './fit';
import { LockMarks } from './LockMarks';
import { shapeNodesById } from './nodes';
import { gridNodes, rulerNodes } from './rulerGrid';
import { movableInPickOrder } from '../store/selectedShapes';
import { SelectionTransformer } from './SelectionTransformer';
import { computeSnap, movingBox, NOT_HELD, type HeldTargets } from './snapping';
import { useShapesInSteps } from './drawInSteps';
import { canvasGesture, redrawAroundChanges } from './regionRedraw';
import { watchGestureDesign, type GestureDesign } from './gestureDesign';
import { inTransformerBatch } from './transformerBatch';
import { canDrawOnCanvas } from './support';
import { useTextBoxFitting } from './useTextBoxFitting';
import { hideWhileEmpty } from './emptyLayers';
import { previewStageZoom, type View, type ZoomPreview } from './zoomPreview';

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

/** A shape being dragged, with its node. */
interface Moving {
  shape: Shape;
  node: Konva.Node;
}

/**
 * The shapes a drag carries: the unlocked selected shapes that have a node. Taken once at the start,
 * since a drag adds and removes no shapes.
 */
function movingShapes(layer: Konva.Layer | null): Moving[] {
  if (!layer) return [];
  const nodes = shapeNodesById(layer);
  return movableInPickOrder(useDesignStore.getState()).flatMap((shape) => {
    const node = nodes.get(shape.id);
    return node ? [{ shape, node }] : [];
  });
}

/** Writes the positions of the dragged shapes from their nodes. */
function storePositions(moving: readonly Moving[]) {
  if (moving.length === 0) return;
  useDesignStore.getState().updateShapes(moving.map(({ shape, node }) => ({ id: shape.id, props: { x: node.x(), y: node.y() } })));
}

/** How long the wheel rests before the shapes' layer is drawn again at the new zoom, in ms. */
const WHEEL_REST_MS = 150;

/** Shapes drawn on the canvas, in z-order: the visible ones. */
const drawnShapes = (shapes: readonly Shape[]) => shapes.filter((shape) => shape.visible !== false);

/**
 * The label canvas: one stage, redrawn from the design store, with the label and its shapes on the
 * first layer and the guides, transformer and lock marks on layers over it (see `shapesLayer`).
 */
export default function CanvasStage({ width, height }: CanvasStageProps) {
  const [drawable] = useState(canDrawOnCanvas);
  const stageRef = useRef<Konva.Stage>(null);
  const layerRef = useRef<Konva.Layer>(null);
  const canvasSizePixels = useDesignStore((s) => s.canvasSizePixels);
  /** The wheel's turn under way: the view it began at, the one it has reached, and its preview. */
  const turn = useRef<{ from: View; to: View; preview: ZoomPreview } | null>(null);
  // The stage keeps the zoom a wheel turn began at until the turn ends (see zoomPreview), and nothing
  // here renders again for its steps; the store holds each step's zoom.
  const zoom = useDesignStore((s) => turn.current?.from.zoom ?? s.canvasScale);
  // The stage renders again only when shapes come, go, change places or are shown or hidden; each
  // shape's node follows its own record, and the transformer and lock marks follow the selection.
  const drawn = useDesignStore(useShallow((s) => drawnShapes(s.shapes)));
  // A large design comes onto the canvas in steps, so that the page answers meanwhile.
  const shown = useShapesInSteps(drawn);
  const { isGridVisible, isRulerVisible, rulerUnit } = useEditorUiStore(
    useShallow((s) => ({ isGridVisible: s.isGridVisible, isRulerVisible: s.isRulerVisible, rulerUnit: s.rulerUnit })),
  );
  const [position, setPosition] = useState<Point>({ x: 0, y: 0 });
  const [guides] = useState(() => createStore<Guides>(() => NO_GUIDES));
  const setGuides = (next: Guides) => {
    if (!sameGuides(guides.getState(), next)) guides.setState(next, true);
  };
  const held = useRef<HeldTargets>(NOT_HELD);
  /** A drag move since the last snap step. */
  const snapPending = useRef(false);
  /** The shapes of the drag under way, or null between drags. */
  const dragged = useRef<Moving[] | null>(null);
  /** Their nodes, which every node of the drag looks itself up in as it starts. */
  const draggedNodes = useRef<ReadonlySet<Konva.Node>>(new Set());
  /** Ends the redrawing around the moving shapes that a drag began, and the writes at its pace. */
  const stopRedraw = useRef<(() => void) | null>(null);
  const stopWrites = useRef<(() => void) | null>(null);
  /** The design the drag under way began in. */
  const dragDesign = useRef<GestureDesign | null>(null);
  useEffect(
    () => () => {
      stopRedraw.current?.();
      stopWrites.current?.();
      dragDesign.current?.stop();
      // A drag cut short by the canvas going still ends its gesture, so later edits are undo steps of their own.
      if (dragged.current) useDesignStore.getState().endGesture();
    },
    [],
  );

  /** Wheel steps waiting for the next frame, each with the pointer it turned at (container px). */
  const wheelSteps = useRef<{ deltaY: number; pointer: Point }[]>([]);
  const wheelFrame = useRef(0);
  const restTimer = useRef(0);
  /** A turn ended at rest, and the frame that draws its hit graphs has not come yet. */
  const hitsStale = useRef(false);
  /**
   * Ends the wheel's turn: the stage takes the zoom and place it reached, in this task, and is drawn
   * at them in the next frame, when the transform has gone. Before a press, the layers' hit graphs
   * are drawn at once, so that the press finds the shapes where they are now shown.
   */
  const stopTurning = useCallback((forPress = false) => {
    window.clearTimeout(restTimer.current);
    const ended = turn.current;
    const stage = stageRef.current;
    if (!ended) {
      // A press before the frame that draws a turn ended at rest finds the shapes where they are shown too.
      if (forPress && hitsStale.current && stage) for (const layer of stage.getLayers()) layer.drawHit();
      hitsStale.current = false;
      return;
    }
    turn.current = null;
    flushSync(() => setPosition({ x: ended.to.x, y: ended.to.y }));
    ended.preview.end();
    if (!stage) return;
    stage.batchDraw();
    if (forPress) {
      for (const layer of stage.getLayers()) layer.drawHit();
    } else {
      // The hit graphs are drawn with the stage in the next frame, asked for after it.
      hitsStale.current = true;
      requestAnimationFrame(() => {
        hitsStale.current = false;
      });
    }
  }, []);
  const stopTurningForPress = useCallback(() => stopTurning(true), [stopTurning]);
  useEffect(
    () => () => {
      cancelAnimationFrame(wheelFrame.current);
      window.clearTimeout(restTimer.current);
      turn.current?.preview.end();
      turn.current = null;
    },
    [],
  );
  // A zoom set elsewhere (the zoom controls) while the wheel turns ends the turn, and is the stage's.
  useEffect(
    () =>
      useDesignStore.subscribe((state) => {
        if (turn.current && state.canvasScale !== turn.current.to.zoom) stopTurning();
      }),
    [stopTurning],
  );
  // The empty layers' canvases are hidden (see emptyLayers); the first always holds the label.
  useEffect(() => {
    const hides = (stageRef.current?.getLayers() ?? []).slice(1).map(hideWhileEmpty);
    return () => hides.forEach((show) => show());
  }, []);

  const fit = useCallback(() => {
    stopTurning();
    const label = getLabelSize('px');
    const design = useDesignStore.getState();
    design.setCanvasSizePixels({ width: label.width, height: label.height });
    const fitted = fitLabelToArea({ width, height }, label);
    if (fitted.zoom !== design.canvasScale) design.setCanvasScale(fitted.zoom);
    setPosition({ x: fitted.x, y: fitted.y });
  }, [width, height, stopTurning]);

  useEffect(() => {
    fit();
    window.addEventListener(LABEL_SIZE_CHANGED_EVENT, fit);
    return () => window.removeEventListener(LABEL_SIZE_CHANGED_EVENT, fit);
  }, [fit]);

  useTextBoxFitting();

  /** Snaps the dragged shapes, as one box, to the nearest targets and shows the guides. */
  const snapStep = () => {
    const moving = dragged.current;
    const box = moving && movingBox(moving.map(({ shape, node }) => ({ shape, x: node.x(), y: node.y() })));
    if (!moving || !box) return;
    const { selectedShapes, shapes, canvasSizePixels: canvasSize } = useDesignStore.getState();
    const snap = computeSnap({
      box,
      exclude: new Set(selectedShapes),
      shapes,
      canvasSize,
      margin: getLabelMargin('px'),
      held: held.current,
    });
    held.current = snap.held;
    setGuides({ vertical: snap.vertical, horizontal: snap.horizontal });
    // Each shape keeps its place in the box. As one batch: the step may come with the release, when the
    // transformer no longer drags and would measure its box again for each node moved.
    inTransformerBatch(() => {
      for (const { node } of moving) {
        node.position({
          x: snap.x === undefined ? node.x() : snap.x + (node.x() - box.x),
          y: snap.y === undefined ? node.y() : snap.y + (node.y() - box.y),
        });
      }
    });
  };

  // The snap step runs at most once per frame, as the layer begins to draw the frame that a drag move
  // asked for: the shapes it moves are drawn where they snapped in that same frame (run in an animation
  // frame of its own, after the layer's, it showed the pointer's position while the pointer moved on).
  // Any layer may draw first: guides and transformer follow the snapped shapes in the same frame.
  useEffect(() => {
    const layers = stageRef.current?.getLayers() ?? [];
    for (const layer of layers) {
      layer.on('beforeDraw.snap', () => {
        if (!snapPending.current) return;
        snapPending.current = false;
        snapStep();
      });
    }
    return () => {
      for (const layer of layers) layer.off('beforeDraw.snap');
    };
  });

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

  // Every node of a group drag reports its start, moves and end: the first start takes the shapes,
  // and the first end finishes the drag.
  const onDragStart = (e: KonvaEventObject<DragEvent>) => {
    if (fromTransformer(e)) return;
    stageRef.current?.container().style.setProperty('cursor', 'move');
    if (isPan(e)) return;
    if (!dragged.current) {
      dragged.current = movingShapes(layerRef.current);
      const live = new Set(dragged.current.map(({ node }) => node));
      draggedNodes.current = live;
      // The drag's writes are one undo step, however long it lasts, and all of them go into this design.
      useDesignStore.getState().beginGesture();
      dragDesign.current = watchGestureDesign(cutDrag);
      const stage = stageRef.current;
      if (stage && live.size) {
        stopRedraw.current = redrawAroundChanges(stage.getLayers(), (node) => live.has(node) || node instanceof Konva.Transformer);
      }
      // The nodes follow the pointer. The store takes their positions at the drag's end, and a lone
      // shape's also at the pace the views beside the canvas follow a gesture: each write renders every
      // moved shape's view again, which for a wide selection costs more than a frame.
      if (live.size === 1) {
        stopWrites.current = canvasGesture.subscribe((now, before) => {
          if (now.step !== before.step && dragged.current && !dragDesign.current?.replaced()) storePositions(dragged.current);
        });
      }
    }
    // A shape that the same press took out of the selection (Shift) stays where it is: only selected
    // shapes are written back.
    if (!draggedNodes.current.has(e.target)) e.target.stopDrag();
  };

  const onDragMove = (e: KonvaEventObject<DragEvent>) => {
    if (fromTransformer(e) || isPan(e)) return;
    snapPending.current = true;
  };

  const onDragEnd = (e: KonvaEventObject<DragEvent>) => {
    if (fromTransformer(e)) return;
    const stage = stageRef.current;
    stage?.container().style.setProperty('cursor', 'default');
    if (isPan(e)) {
      if (stage) setPosition(stage.position());
      return;
    }
    finishDrag();
  };

  /** Ends the drag under way; its positions are stored unless another design was opened meanwhile. */
  const finishDrag = () => {
    const moving = dragged.current;
    if (!moving) return;
    const replaced = dragDesign.current?.replaced() ?? false;
    dragDesign.current?.stop();
    dragDesign.current = null;
    dragged.current = null;
    draggedNodes.current = new Set();
    stopWrites.current?.();
    stopWrites.current = null;
    if (!replaced) {
      // A shape released while held at a target is stored on it. Stored before the gesture ends, so that
      // what follows changes from outside a gesture (the transformer's frame) takes it as the drag's own.
      storePositions(moving);
      useDesignStore.getState().endGesture();
    }
    stopRedraw.current?.();
    stopRedraw.current = null;
    snapPending.current = false;
    setGuides(NO_GUIDES);
    held.current = NOT_HELD;
  };

  /**
   * Another design was opened during the drag (its gesture dropped with the old one): the drag ends
   * now, writing nothing. Its nodes go back where their records put them, as the canvas last drew
   * them, so that one kept for a shape of the same id in the new design is drawn as that shape's record.
   */
  const cutDrag = () => {
    const moving = dragged.current ?? [];
    finishDrag();
    for (const { node } of moving) if (node.isDragging()) node.stopDrag();
    inTransformerBatch(() => {
      for (const { shape, node } of moving) node.position({ x: shape.x, y: shape.y });
    });
  };

  // The steps of a frame are taken together, one after the other, as the frame begins: a web view
  // that hands the page every wheel event unfolded would otherwise zoom and redraw once for each
  // and fall ever further behind the wheel.
  const onWheel = (e: KonvaEventObject<WheelEvent>) => {
    e.evt.preventDefault();
    const stage = stageRef.current;
    const pointer = stage?.getPointerPosition();
    if (!stage || !pointer) return;
    wheelSteps.current.push({ deltaY: e.evt.deltaY, pointer: turn.current?.preview.toContainer(pointer) ?? pointer });
    if (wheelFrame.current) return;
    wheelFrame.current = requestAnimationFrame(() => {
      wheelFrame.current = 0;
      const steps = wheelSteps.current;
      wheelSteps.current = [];
      const start: View = turn.current?.to ?? { ...stage.position(), zoom: useDesignStore.getState().canvasScale };
      let view = start;
      for (const { deltaY, pointer } of steps) {
        const next = wheelZoom(view.zoom, deltaY);
        view = { ...zoomAboutPoint(view, pointer, view.zoom, next), zoom: next };
      }
      if (view.zoom === start.zoom) return;
      // During a drag or a transform the stage follows each step itself.
      if (!turn.current && !canvasGesture.getState().running) {
        turn.current = { from: start, to: start, preview: previewStageZoom(stage, start) };
      }
      const turning = turn.current;
      if (turning) {
        turning.to = view;
        turning.preview.show(view);
        window.clearTimeout(restTimer.current);
        restTimer.current = window.setTimeout(() => stopTurning(), WHEEL_REST_MS);
      } else {
        setPosition({ x: view.x, y: view.y });
      }
      useDesignStore.getState().setCanvasScale(view.zoom);
    });
  };

  const onContextMenu = (e: KonvaEventObject<PointerEvent>) => {
    e.evt.preventDefault();
    useEditorUiStore.getState().openContextMenu({ x: e.evt.clientX, y: e.evt.clientY });
  };

  const labelType = getLabelType();
  const margin = getLabelMargin('px');
  const ruler = useMemo(
    () => (isRulerVisible ? rulerNodes(zoom, rulerUnit) : []),
    // The nodes read the label's size from its settings; the canvas size changes with it.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [isRulerVisible, zoom, rulerUnit, canvasSizePixels],
  );
  const grid = useMemo(
    () => (isGridVisible ? gridNodes(zoom, rulerUnit) : []),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- as the ruler's
    [isGridVisible, zoom, rulerUnit, canvasSizePixels],
  );

  return (
    // A press finds the shapes where they are drawn: the wheel's turn ends first.
    <div
      className="relative h-full w-full overflow-hidden bg-gray-200"
      onPointerDownCapture={stopTurningForPress}
      onMouseDownCapture={stopTurningForPress}
      onTouchStartCapture={stopTurningForPress}
    >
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
            {shown.map((shape) => (
              <CanvasShape key={shape.id} shape={shape} />
            ))}
            <MarginGuide size={canvasSizePixels} labelType={labelType} zoom={zoom} margin={margin} />
            <LabelBorder size={canvasSizePixels} labelType={labelType} zoom={zoom} />
          </Layer>
          {/* One canvas each: a canvas repaints the box around all it redraws, which for a vertical
              and a horizontal guide together, or a guide and the transformer, is most of the label. */}
          <Layer listening={false}>
            <SnapGuides guides={guides} axis="vertical" size={canvasSizePixels} zoom={zoom} />
          </Layer>
          <Layer listening={false}>
            <SnapGuides guides={guides} axis="horizontal" size={canvasSizePixels} zoom={zoom} />
          </Layer>
          <Layer>
            <SelectionTransformer zoom={zoom} />
            <LockMarks zoom={zoom} />
          </Layer>
        </Stage>
      )}
    </div>
  );
}
