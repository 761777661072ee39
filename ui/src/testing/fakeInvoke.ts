// Test cores answer each command by name with whatever the case needs; the
// page's own calls stay typed by the contract.
import type { CommandName, Invoke } from "../bridge";

export type LooseAnswer = (name: CommandName, args: Record<string, unknown>) => unknown;

export function fakeInvoke(answer: LooseAnswer): Invoke {
  return (async (name: CommandName, args: Record<string, unknown> = {}) => answer(name, args)) as Invoke;
}
