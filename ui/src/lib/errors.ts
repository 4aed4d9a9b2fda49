/** The text of a rejection: the bridge rejects with the native error text, a plain string. */
export function rejectionText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}
