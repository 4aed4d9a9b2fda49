// The only page code that touches the shell's injected bridge. It is looked up on each call, not
// at import, so the module loads (and tests can install a fake) before the shell's script runs.

export interface ScalvueEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export interface ScalvueChannel<T> {
  readonly id: number;
  onmessage: (message: T) => void;
  toJSON(): string;
}

export interface ScalvueBridge {
  invoke<T>(cmd: string, args?: Record<string, unknown>): Promise<T>;
  listen<T>(event: string, handler: (e: ScalvueEvent<T>) => void): Promise<() => void>;
  emit(event: string, payload?: unknown): Promise<void>;
  Channel: new <T = unknown>() => ScalvueChannel<T>;
}

declare global {
  interface Window {
    __SCALVUE__: ScalvueBridge;
  }
}

function bridge(): ScalvueBridge {
  const found = window.__SCALVUE__;
  if (!found) {
    throw new Error("The native bridge is not available on this page");
  }
  return found;
}

export function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return bridge().invoke<T>(cmd, args);
  } catch (error) {
    return Promise.reject(error instanceof Error ? error.message : String(error));
  }
}

export function listen<T>(
  event: string,
  handler: (e: ScalvueEvent<T>) => void,
): Promise<() => void> {
  try {
    return bridge().listen<T>(event, handler);
  } catch (error) {
    return Promise.reject(error instanceof Error ? error.message : String(error));
  }
}

export function emit(event: string, payload?: unknown): Promise<void> {
  try {
    return bridge().emit(event, payload);
  } catch (error) {
    return Promise.reject(error instanceof Error ? error.message : String(error));
  }
}

export function createChannel<T>(onmessage: (message: T) => void): ScalvueChannel<T> {
  const channel = new (bridge().Channel)<T>();
  channel.onmessage = onmessage;
  return channel;
}
