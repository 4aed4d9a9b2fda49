// The lag from a position line to the page showing it, in the real window: a simulated Rilvane
// V4 streams all eight axes into the harness, the device writes down when each line was complete
// on its pty, and the page notes when each position text changed. Both clocks are the machine's
// wall clock, so the difference is the whole road: the serial read, the native event, the shell's
// batch, the bridge, the store, React and the DOM.
//
//   xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" \
//     node bench/page/page_lag.mjs [RATE:SECONDS ...]
//
// RATE is position events a second over the eight axes; the default runs 800 for 60 s, then 100
// and 400 for 30 s each, one after the other in one window.
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { App } from '../../tests/e2e/lib/app.mjs';
import { connectThroughDialog } from '../../tests/e2e/lib/connection.mjs';
import { waitForCards } from '../../tests/e2e/lib/page.mjs';
import { DeviceSimulator } from '../../tests/e2e/lib/simulator.mjs';
import { eventually } from '../../tests/e2e/lib/waiting.mjs';
import { analysePhase, kStepMm, phaseKeyRange } from './analysis.mjs';

const kAxes = 8;
const kFamily = 'rilvane-v4';
const kDefaultPhases = ['800:60', '100:30', '400:30'];
// Each line moves its axis by a thousandth of an inch (kStepMm), the last digit the page shows,
// so every line of an axis reads differently until the phase ends.
const kDrainMs = 2000;
const kEdgeSeconds = 10;

function parsePhases(words) {
  return (words.length > 0 ? words : kDefaultPhases).map((word) => {
    const match = /^(\d+):(\d+)$/.exec(word);
    if (!match) throw new Error(`not RATE:SECONDS: ${word}`);
    const rate = Number(match[1]);
    const tickMs = (1000 * kAxes) / rate;
    if (!Number.isInteger(tickMs) || tickMs < 1) throw new Error(`${rate}/s is not 8 axes at a whole tick in ms`);
    return { rate, seconds: Number(match[2]), tickMs };
  });
}

// Notes the time each position text changed (the observer runs in the task that changed the
// DOM, before the paint), and the time each position event reached the page, through a listener
// of its own beside the store's: the two tell the native road from the page's.
const kObserveScript = `
  const grid = document.querySelector('[data-testid=axis-grid]');
  const seen = { records: [], received: [], last: [] };
  window.__SCALVUE__.listen('axis-position-changed', ({ payload }) => {
    seen.received.push([performance.timeOrigin + performance.now(), payload.axis, payload.linear]);
  });
  const look = () => {
    const now = performance.timeOrigin + performance.now();
    grid.querySelectorAll('[data-slot=axis-position]').forEach((element, axis) => {
      const text = element.textContent;
      if (text !== seen.last[axis]) {
        seen.last[axis] = text;
        seen.records.push([now, axis, text]);
      }
    });
  };
  look();
  new MutationObserver(look).observe(grid, { subtree: true, childList: true, characterData: true });
  window.__pageLag = seen;
`;
const kDrainScript = `
  const { records, received } = window.__pageLag;
  window.__pageLag.records = [];
  window.__pageLag.received = [];
  return { records, received, clockSkewMs: Date.now() - (performance.timeOrigin + performance.now()),
           heapBytes: performance.memory?.usedJSHeapSize ?? null };
`;

function invoke(driver, command, args) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     window.__SCALVUE__.invoke(arguments[0], arguments[1]).then(() => done(null), (error) => done(String(error)));`,
    command,
    args,
  ).then((error) => {
    if (error !== null) throw new Error(`${command}: ${error}`);
  });
}

async function residentMb(pid) {
  try {
    const status = await readFile(`/proc/${pid}/status`, 'utf8');
    return Number(/VmRSS:\s+(\d+)/.exec(status)[1]) / 1024;
  } catch {
    return null;
  }
}

async function webProcessOf(harnessPid) {
  const children = (await readFile(`/proc/${harnessPid}/task/${harnessPid}/children`, 'utf8').catch(() => ''))
    .split(/\s+/)
    .filter(Boolean);
  for (const child of children) {
    const name = (await readFile(`/proc/${child}/comm`, 'utf8').catch(() => '')).trim();
    if (name.startsWith('WebKitWebProces')) return Number(child);
  }
  return undefined;
}

// Lines of the stamp file: "<ns>\t<mm>\tMM\t<axis 1-based>".
async function readStamps(file) {
  const stamps = [];
  for (const line of (await readFile(file, 'utf8')).split('\n')) {
    const [ns, mm, , axis] = line.split('\t');
    if (axis === undefined) continue;
    stamps.push({ atMs: Number(BigInt(ns) / 1000n) / 1000, axis: Number(axis) - 1, key: Math.round(Number(mm) / kStepMm) });
  }
  return stamps;
}

async function runPhase({ driver, device, webPid, harnessPid, stampFile }, phase, index) {
  const [low] = phaseKeyRange(index);
  const startMm = low * kStepMm;
  const records = [];
  const received = [];
  const memory = [];
  const sample = async () => {
    const drained = await driver.executeScript(kDrainScript);
    records.push(...drained.records);
    received.push(...drained.received);
    memory.push({
      atMs: Date.now(),
      webMb: await residentMb(webPid),
      harnessMb: await residentMb(harnessPid),
      heapBytes: drained.heapBytes,
      clockSkewMs: drained.clockSkewMs,
    });
  };

  await sample();
  await device.tick(phase.tickMs);
  const loadBefore = os.loadavg();
  for (let axis = 1; axis <= kAxes; axis++) await device.move(axis, startMm, kStepMm);
  const end = Date.now() + phase.seconds * 1000;
  while (Date.now() < end) {
    await new Promise((resolve) => setTimeout(resolve, Math.min(kDrainMs, end - Date.now())));
    await sample();
  }
  for (let axis = 1; axis <= kAxes; axis++) await device.stop(axis);
  const loadAfter = os.loadavg();

  // The page must end on the last line of every axis; whatever is still on its way arrives now.
  // A tick under way when its axis stopped may still add a line, hence the stamps read again.
  let stamps;
  await eventually(
    async () => {
      stamps = await readStamps(stampFile);
      const lastKeys = new Map();
      for (const stamp of stamps) lastKeys.set(stamp.axis, stamp.key);
      const shown = await driver.executeScript('return window.__pageLag.last');
      if (!shown.every((text, axis) => Math.round(Number.parseFloat(text) * 1000) === lastKeys.get(axis))) return false;
      await sample();
      return (await readStamps(stampFile)).length === stamps.length;
    },
    { what: 'every axis to show its last line' },
  );
  return analysePhase({ phase, index, stamps, records, received, memory, loadBefore, loadAfter, edgeSeconds: kEdgeSeconds });
}

function table(header, rows) {
  return [
    `| ${header.join(' | ')} |`,
    `|${header.map(() => '---:').join('|')}|`,
    ...rows.map((row) => `| ${row.join(' | ')} |`),
  ].join('\n');
}

const ms = (value) => (value === null ? '-' : value.toFixed(1));
const mb = (value) => (value === null ? '-' : value.toFixed(0));

function report(results) {
  console.log(
    table(
      ['events/s', 's', 'lines sent', 'values shown', 'superseded', 'lost', 'p50 ms', 'p95 ms', 'p99 ms', 'max ms', 'largest backlog (lines)', 'to the bridge p50 / p99 / max ms'],
      results.map((r) => [
        r.rate, r.seconds, r.sent, r.shown, r.superseded, r.lost,
        ms(r.lag.p50), ms(r.lag.p95), ms(r.lag.p99), ms(r.lag.max), r.largestBacklog,
        `${ms(r.toPage.p50)} / ${ms(r.toPage.p99)} / ${ms(r.toPage.max)}`,
      ]),
    ),
  );
  console.log();
  console.log(
    table(
      ['events/s', `first ${kEdgeSeconds} s p50 / p95 / max ms`, `last ${kEdgeSeconds} s p50 / p95 / max ms`, 'DOM updates/s', 'web process RSS MB start / end', 'harness RSS MB start / end', 'load (1 min) start / end'],
      results.map((r) => [
        r.rate,
        `${ms(r.first.p50)} / ${ms(r.first.p95)} / ${ms(r.first.max)}`,
        `${ms(r.last.p50)} / ${ms(r.last.p95)} / ${ms(r.last.max)}`,
        r.updatesPerSecond.toFixed(0),
        `${mb(r.memory.webStart)} / ${mb(r.memory.webEnd)}`,
        `${mb(r.memory.harnessStart)} / ${mb(r.memory.harnessEnd)}`,
        `${r.load[0].toFixed(1)} / ${r.load[1].toFixed(1)}`,
      ]),
    ),
  );
  const heap = results.flatMap((r) => [r.memory.heapStart, r.memory.heapEnd]).filter((v) => v !== null);
  console.log(heap.length > 0 ? `\nJS heap bytes: ${heap.join(', ')}` : '\nJS heap: the page does not expose it (no performance.memory)');
  const skew = results.map((r) => r.memory.clockSkewMs.toFixed(2)).join(', ');
  console.log(`page clock minus wall clock at the end of each phase (ms): ${skew}`);
  console.log(`values shown that no line had: ${results.map((r) => r.unmatched).join(', ')}`);
  console.log(`lines whose event never reached the page: ${results.map((r) => r.notReceived).join(', ')}`);
}

async function main() {
  const phases = parsePhases(process.argv.slice(2));
  const directory = await mkdtemp(path.join(os.tmpdir(), 'sv-lag-'));
  const stampFile = path.join(directory, 'stamps.tsv');
  let device;
  let app;
  try {
    device = await DeviceSimulator.start({ family: kFamily, link: path.join(directory, 'rx'), stamps: stampFile });
    app = await App.launch({ dataHome: path.join(directory, 'data'), ports: [device.port], logName: 'page-lag' });
    const { driver } = app;
    await connectThroughDialog(driver, kFamily, device.port);
    // All eight cards, each showing inches: the seeded angle axis is made linear.
    await invoke(driver, 'update_number_axes_shown', { numberAxesShown: kAxes });
    await invoke(driver, 'update_axis_units', { axisIndex: 2, units: 'in' });
    await waitForCards(driver, (found) => found.length === kAxes && found.every((card) => card.position.endsWith('in')), 'eight cards in inches');
    await driver.executeScript(kObserveScript);
    const webPid = await webProcessOf(app.pid);
    const context = { driver, device, webPid, harnessPid: app.pid, stampFile };
    const results = [];
    for (const [index, phase] of phases.entries()) {
      console.error(`${phase.rate} events/s for ${phase.seconds} s...`);
      results.push(await runPhase(context, phase, index));
    }
    report(results);
  } finally {
    await app?.quit().catch(() => {});
    await device?.quit().catch(() => {});
    await rm(directory, { recursive: true, force: true });
  }
}

await main();
