// The native side registers its state during its own start-up, and until then rejects the commands
// that need it. Calls the page makes that early are retried after a pause until they are taken.

export const kNotReadyPauseMs = 250;
// About half a minute: a start-up that takes longer than that has failed for another reason.
export const kNotReadyAttempts = 120;

const kNotReadyPattern = /is not managed|must be registered before the command/;

export function isNotReadyRejection(error: unknown): boolean {
  return typeof error === "string" && kNotReadyPattern.test(error);
}

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * Runs `call`, and again after a pause for as long as the native side answers that its state is
 * not registered yet and `stillWanted` holds. Any other answer settles the returned promise.
 */
export async function whenRegistered<T>(
  call: () => Promise<T>,
  stillWanted: () => boolean = () => true,
): Promise<T> {
  for (let attempt = 1; ; attempt++) {
    try {
      return await call();
    } catch (error) {
      if (!isNotReadyRejection(error) || attempt >= kNotReadyAttempts) throw error;
    }
    await pause(kNotReadyPauseMs);
    if (!stillWanted()) throw "The call was no longer wanted";
  }
}
