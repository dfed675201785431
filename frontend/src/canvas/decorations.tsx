// The canvas's own nodes around the shapes. None of them listens to the pointer, and none carries an
// id a shape can have, so images of the label leave them out.

import { Circle, Group, Line, Path, Rect, Text } from 'react-konva';
import { useStore, type StoreApi } from 'zustand';
import type { LabelType } from '../model/labelSettings';
import { getShapeDefaults, type CircleShape, type RectangleShape } from '../model/shapes';
import type { Size } from './fit';
import { CircleShape as CircleRenderer, RectangleShape as RectangleRenderer } from './renderers/basicShapes';
import type { RulerNode } from './rulerGrid';

export const BACKGROUND_ID = 'canvas-background';
const GUIDE_BLUE = '#2563eb';

/** The white label sheet; a press on it clears the selection. */
export function LabelBackground({ size, labelType }: { size: Size; labelType: LabelType }) {
  const common = {
    id: BACKGROUND_ID,
    name: BACKGROUND_ID,
    x: size.width / 2,
    y: size.height / 2,
    width: size.width,
    height: size.height,
    fill: '#ffffff',
    stroke: '#cccccc',
    strokeWidth: 0.5,
  };
  if (labelType === 'circle') {
    const shape = { ...getShapeDefaults('circle'), ...common } as CircleShape;
    return <CircleRenderer shapeProps={shape} isBackground />;
  }
  const shape = { ...getShapeDefaults('rectangle'), ...common } as RectangleShape;
  return <RectangleRenderer shapeProps={shape} isBackground />;
}

/** Dashed outline of the label (or the margin inset by `inset`), of constant screen width. */
function LabelOutline({ size, labelType, zoom, inset, width, dash }: {
  size: Size;
  labelType: LabelType;
  zoom: number;
  inset: number;
  width: number;
  dash: number;
}) {
  const look = {
    stroke: GUIDE_BLUE,
    strokeWidth: width / zoom,
    dash: [dash / zoom, dash / zoom],
    fill: 'transparent',
    listening: false,
  };
  if (labelType === 'circle') {
    const radius = Math.min(size.width, size.height) / 2 - inset;
    if (radius <= 0) return null;
    return <Circle {...look} x={size.width / 2} y={size.height / 2} radius={radius} />;
  }
  return <Rect {...look} x={inset} y={inset} width={size.width - 2 * inset} height={size.height - 2 * inset} />;
}

export function LabelBorder(props: { size: Size; labelType: LabelType; zoom: number }) {
  return <LabelOutline {...props} inset={0} width={2} dash={8} />;
}

export function MarginGuide({ margin, ...props }: { size: Size; labelType: LabelType; zoom: number; margin: number }) {
  if (!(margin > 0)) return null;
  return <LabelOutline {...props} inset={margin} width={1} dash={4} />;
}

export interface Guides {
  vertical: number[];
  horizontal: number[];
}

export const NO_GUIDES: Guides = { vertical: [], horizontal: [] };

const sameList = (a: readonly number[], b: readonly number[]) => a.length === b.length && a.every((v, i) => v === b[i]);
export const sameGuides = (a: Guides, b: Guides) =>
  sameList(a.vertical, b.vertical) && sameList(a.horizontal, b.horizontal);

/**
 * The guides of a drag along one axis ("vertical": lines at x positions), from a store of their own:
 * they change every frame while nothing else does.
 */
export function SnapGuides({ guides: store, axis, size, zoom }: {
  guides: StoreApi<Guides>;
  axis: keyof Guides;
  size: Size;
  zoom: number;
}) {
  const positions = useStore(store, (guides) => guides[axis]);
  const look = { stroke: '#ef4444', strokeWidth: 1 / zoom, dash: [4 / zoom, 4 / zoom], listening: false };
  return (
    <>
      {positions.map((p) => (
        <Line key={p} {...look} points={axis === 'vertical' ? [p, 0, p, size.height] : [0, p, size.width, p]} />
      ))}
    </>
  );
}

const PADLOCK = 'M19 11H5V21H19V11Z M17 11V7C17 4.23858 14.7614 2 12 2C9.23858 2 7 4.23858 7 7V11';
/** Screen size of a lock mark, whatever the zoom. */
const LOCK_MARK_SIZE = 24;

/** A padlock over the centre of a selected locked shape, not turned with it. */
export function LockMark({ x, y, zoom }: { x: number; y: number; zoom: number }) {
  const u = LOCK_MARK_SIZE / zoom;
  return (
    <Group x={x} y={y} width={u} height={u} offsetX={u / 2} offsetY={u / 2} listening={false}>
      <Circle
        x={u / 2}
        y={u / 2}
        radius={0.6 * u}
        fill="rgba(255, 255, 255, 0.9)"
        shadowColor="#000"
        shadowBlur={4 / zoom}
        shadowOpacity={0.2}
      />
      <Path
        data={PADLOCK}
        scaleX={u / 24}
        scaleY={u / 24}
        stroke={GUIDE_BLUE}
        strokeWidth={2}
        fill="transparent"
        lineCap="round"
        lineJoin="round"
      />
    </Group>
  );
}

export function RulerOrGridNodes({ nodes }: { nodes: readonly RulerNode[] }) {
  return (
    <>
      {nodes.map((node, index) => {
        if (node.kind === 'line') {
          const { kind: _line, ...attrs } = node;
          return <Line key={index} {...attrs} listening={false} />;
        }
        const { kind: _text, ...attrs } = node;
        return <Text key={index} {...attrs} listening={false} />;
      })}
    </>
  );
}
