// The ink under the pointer or the keyboard's cross-hair, shared by the
// composite that reads it and the panel that shows it.
import { createStore, type Store } from "../../state/store";
import type { InkReading } from "./inkAt";

export interface InkPointer {
  /** The plate pixel read. */
  x: number;
  y: number;
  reading: InkReading;
  /** Moved by the arrow keys: the cross-hair is drawn. */
  byKeyboard: boolean;
}

export interface InkReadout {
  pointer: InkPointer | null;
}

export type InkReadoutStore = Store<InkReadout>;

export function createInkReadoutStore(): InkReadoutStore {
  return createStore<InkReadout>({ pointer: null });
}
