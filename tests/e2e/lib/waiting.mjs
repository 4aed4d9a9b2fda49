// Waits on conditions, never on fixed sleeps. The guard only turns a hang into a failure; it
// is generous because a loaded two-core machine scans ports and starts WebKit slowly.
export const kGuardMs = 30_000;

/**
 * Calls `probe` until it gives something other than undefined or false, and returns that;
 * fails with `what` when the guard passes first.
 */
export async function eventually(probe, { what = 'condition', timeoutMs = kGuardMs, intervalMs = 100 } = {}) {
  const deadline = Date.now() + timeoutMs;
  let lastError;
  for (;;) {
    try {
      const value = await probe();
      if (value !== undefined && value !== false) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError.message}` : ''}`);
    }
    await new Promise((resolve) => setTimeout(resolve, intervalMs));
  }
}

/** `promise`, or a failure naming `what` when it has not settled within the guard. */
export function guarded(promise, what, timeoutMs = kGuardMs) {
  let timer;
  const expiry = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), timeoutMs);
  });
  return Promise.race([promise, expiry]).finally(() => clearTimeout(timer));
}
