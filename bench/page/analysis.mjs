// Matching the lines a device sent against the values the page showed. A line is known by its
// axis and its key: its position in thousandths of an inch, the last digit the page shows.

// Each phase streams from its own range of keys, so a line of one phase never reads as another's.
const kKeysPerPhase = 100_000;
// A thousandth of an inch: the step of every streamed line.
export const kStepMm = 0.0254;

/** The keys [low, high) of the phase at `index`. */
export function phaseKeyRange(index) {
  return [(index + 1) * kKeysPerPhase, (index + 2) * kKeysPerPhase];
}

/** Nearest-rank percentiles of `values` (any order); nulls when there are none. */
export function percentiles(values) {
  if (values.length === 0) return { p50: null, p95: null, p99: null, max: null };
  const sorted = Float64Array.from(values).sort();
  const at = (p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
  return { p50: at(50), p95: at(95), p99: at(99), max: sorted[sorted.length - 1] };
}

// The first time each key of each axis appears, within [low, high).
function firstTimes(items, low, high) {
  const byAxis = new Map();
  for (const { atMs, axis, key } of items) {
    // A text that is no number ("NoEnc") has no key and is no line's.
    if (!(key >= low && key < high)) continue;
    if (!byAxis.has(axis)) byAxis.set(axis, new Map());
    const keys = byAxis.get(axis);
    if (!keys.has(key)) keys.set(key, atMs);
  }
  return byAxis;
}

/**
 * Every line sent, with what became of it: shown (and its lag), superseded (never shown, but a
 * later line of its axis was: React may skip a value when a newer one comes before it renders)
 * or lost; and `doneMs`, when the page first showed it or a later line of its axis.
 */
export function matchLines(stamps, shownRecords, [low, high]) {
  const sent = firstTimes(stamps, low, high);
  const shown = firstTimes(shownRecords, low, high);
  const lines = [];
  let unmatched = 0;
  for (const [axis, keys] of shown) {
    for (const key of keys.keys()) if (!sent.get(axis)?.has(key)) unmatched++;
  }
  for (const [axis, keys] of sent) {
    const shownKeys = shown.get(axis) ?? new Map();
    // Newest first, so that the earliest showing of this key or any later one is at hand.
    const descending = [...keys.keys()].sort((a, b) => b - a);
    const laterShown = [...shownKeys.keys()].sort((a, b) => b - a);
    let doneMs = Infinity;
    let next = 0;
    for (const key of descending) {
      while (next < laterShown.length && laterShown[next] >= key) {
        doneMs = Math.min(doneMs, shownKeys.get(laterShown[next]));
        next++;
      }
      const sentMs = keys.get(key);
      const shownMs = shownKeys.get(key);
      const fate = shownMs !== undefined ? 'shown' : doneMs !== Infinity ? 'superseded' : 'lost';
      lines.push({ axis, key, sentMs, fate, lagMs: shownMs === undefined ? null : shownMs - sentMs, doneMs });
    }
  }
  lines.sort((a, b) => a.sentMs - b.sentMs);
  return { lines, unmatched };
}

/** The most lines sent and not yet done (shown, or passed by a later line shown) at one time. */
export function largestBacklog(lines) {
  const changes = [];
  for (const line of lines) {
    changes.push([line.sentMs, 1], [line.doneMs, -1]);
  }
  // At equal times a line done counts before one sent.
  changes.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  let open = 0;
  let largest = 0;
  for (const [, change] of changes) {
    open += change;
    largest = Math.max(largest, open);
  }
  return largest;
}

function lagsOf(lines) {
  return lines.filter((line) => line.fate === 'shown').map((line) => line.lagMs);
}

/**
 * The figures of one phase. `records` are the page's [atMs, axis, text] of each text shown,
 * `received` its [atMs, axis, millimetres] of each event that reached it.
 */
export function analysePhase({ phase, index, stamps, records, received, memory, loadBefore, loadAfter, edgeSeconds }) {
  const shownRecords = records.map(([atMs, axis, text]) => ({
    atMs,
    axis,
    key: Math.round(Number.parseFloat(text) * 1000),
  }));
  const receivedRecords = received.map(([atMs, axis, mm]) => ({ atMs, axis, key: Math.round(mm / kStepMm) }));
  const { lines, unmatched } = matchLines(stamps, shownRecords, phaseKeyRange(index));
  const arrivals = matchLines(stamps, receivedRecords, phaseKeyRange(index)).lines;
  const firstMs = lines[0]?.sentMs ?? 0;
  const lastMs = lines.at(-1)?.sentMs ?? 0;
  const count = (fate) => lines.filter((line) => line.fate === fate).length;
  const shown = count('shown');
  return {
    rate: phase.rate,
    seconds: phase.seconds,
    sent: lines.length,
    shown,
    superseded: count('superseded'),
    lost: count('lost'),
    unmatched,
    lag: percentiles(lagsOf(lines)),
    first: percentiles(lagsOf(lines.filter((line) => line.sentMs < firstMs + edgeSeconds * 1000))),
    last: percentiles(lagsOf(lines.filter((line) => line.sentMs > lastMs - edgeSeconds * 1000))),
    largestBacklog: largestBacklog(lines),
    // The native road alone: from the line to its event in the page's bridge.
    toPage: percentiles(lagsOf(arrivals)),
    notReceived: arrivals.filter((line) => line.fate !== 'shown').length,
    updatesPerSecond: shown / Math.max(1e-3, (lastMs - firstMs) / 1000),
    memory: {
      webStart: memory[0]?.webMb ?? null,
      webEnd: memory.at(-1)?.webMb ?? null,
      harnessStart: memory[0]?.harnessMb ?? null,
      harnessEnd: memory.at(-1)?.harnessMb ?? null,
      heapStart: memory[0]?.heapBytes ?? null,
      heapEnd: memory.at(-1)?.heapBytes ?? null,
      clockSkewMs: memory.at(-1)?.clockSkewMs ?? 0,
    },
    load: [loadBefore[0], loadAfter[0]],
  };
}
