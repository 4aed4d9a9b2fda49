// Every text inside its room, at the window sizes an operator uses: the configuration dialog with a
// device behind a long by-id name, and the position display with the longest readings a 3 m
// scale gives, in every unit and mode, beside the Datum button.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { invoke } from '../lib/commands.mjs';
import { connectThroughDialog } from '../lib/connection.mjs';
import {
  cardFaults,
  dialogFaults,
  measureDialog,
  measureOpenList,
  setViewport,
  settledCards,
} from '../lib/layout.mjs';
import { closeConfiguration, openConfiguration, setListOpen, waitForCards } from '../lib/page.mjs';
import { scenario } from '../lib/scenario.mjs';

const kWindows = [
  [800, 600],
  [1024, 768],
  [1920, 1080],
];
const kAxesShown = [1, 3, 8];

// The longest readings of a 3 m scale: -2999.99 mm has the most digits, -2997 mm the widest
// fractions (15/16, 31/32, 63/64) under the most whole inches.
const kLongest = -2999.99;
const kWidestFractions = -2997;

/** One axis's settings, its raw reading (none: no reading) and what its display then reads. */
const kWithoutReading = [
  { units: 'mm', reads: 'NoEnc mm' },
  { units: 'in', reads: 'NoEnc in' },
  { units: 'ft', reads: 'NoEnc ft' },
  { units: 'degrees', reads: 'NoEnc \u00b0' },
];
const kWithReading = [
  { units: 'mm', precision: '3dp', mm: kLongest, reads: '-2999.990 mm' },
  { units: 'in', precision: '3dp', mm: kLongest, reads: '-118.110 "' },
  { units: 'ft', precision: '3dp', mm: kLongest, reads: "-9 ' 10.110 \"" },
  { units: 'in', mode: '16ths', mm: kWidestFractions, reads: '-117 15/16 "' },
  { units: 'in', mode: '32nds', mm: kWidestFractions, reads: '-117 31/32 "' },
  { units: 'in', mode: '64ths', mm: kWidestFractions, reads: '-117 63/64 "' },
  { units: 'ft', mode: '16ths', mm: kWidestFractions, reads: "-9 ' 9 15/16 \"" },
  { units: 'ft', mode: '32nds', mm: kWidestFractions, reads: "-9 ' 9 31/32 \"" },
  { units: 'ft', mode: '64ths', mm: kWidestFractions, reads: "-9 ' 9 63/64 \"" },
  { units: 'in', mode: '16ths_simplified', mm: kWidestFractions, reads: '-11715' },
  { units: 'ft', mode: '16ths_simplified', mm: kWidestFractions, reads: '-090915' },
  { units: 'degrees', precision: '3dp', mm: kLongest, reads: /^\d+\.\d{3} \u00b0$/ },
];

const matches = (reads, position) => (typeof reads === 'string' ? position === reads : reads.test(position));

async function configure(driver, device, index, { units, precision, mode, mm }) {
  // Units first: a change of units can lower the precision.
  await invoke(driver, 'update_axis_units', { axisIndex: index, units });
  if (precision) await invoke(driver, 'update_axis_precision', { axisIndex: index, precision });
  await invoke(driver, 'update_axis_fractional_mode', { axisIndex: index, fractionalMode: mode ?? 'decimal' });
  if (mm !== undefined) await device.hold(index + 1, mm);
}

async function showAxes(driver, count) {
  await invoke(driver, 'update_number_axes_shown', { numberAxesShown: count });
  await waitForCards(driver, (found) => found.length === count, `${count} cards`);
}

/**
 * Rotates `cases` over the eight axes, one step per round, so that each case is the first axis
 * once; measures every window size with 1, 3 and 8 axes shown wherever the shown axes bring
 * cases not yet measured at that count. Returns the faults found and the largest overlap.
 */
async function measureRounds(driver, device, cases, label, { screenshot } = {}) {
  const faults = [];
  let worst = 0;
  const room = {};
  const fits = {};
  for (let round = 0; round < cases.length; round++) {
    const assigned = Array.from({ length: 8 }, (_, axis) => cases[(round + axis) % cases.length]);
    for (const [axis, settings] of assigned.entries()) await configure(driver, device, axis, settings);
    await showAxes(driver, 8);
    await waitForCards(
      driver,
      (found) => found.every((card, axis) => matches(assigned[axis].reads, card.position)),
      `the ${label} readings of round ${round}`,
    );
    for (const [width, height] of kWindows) {
      await setViewport(driver, width, height);
      for (const count of kAxesShown.filter((n) => round % n === 0).reverse()) {
        await showAxes(driver, count);
        const found = cardFaults(await settledCards(driver), `${width}x${height}, ${count} axes, ${label}`);
        faults.push(...found.faults);
        worst = Math.max(worst, found.worst);
        const window = `${width}x${height}, ${count} axes`;
        room[window] = Math.min(room[window] ?? Infinity, Math.round(found.room));
        fits[window] = Math.min(fits[window] ?? 1, found.smallestFit);
        if (screenshot && round === 0 && count === 8 && width === 800) await screenshot();
      }
    }
  }
  return { faults, worst, room, fits };
}

scenario('every text stays inside its room: the dialog with a long by-id port, positions beside Datum', async (world) => {
  const byId = path.join(world.directory, 'serial', 'by-id');
  await mkdir(byId, { recursive: true });
  const link = path.join(byId, 'usb-Orvex_Receiver_A1B2C3D4E5F6-if00-port0');
  const device = await world.device({ family: 'rilvane-v4', link });
  // A screen larger than the largest window, whatever X server the suite runs under.
  const display = await world.display({ width: 2048, height: 1536 });
  const app = await world.launch({ ports: [device.port], display });
  const { driver } = app;
  await setViewport(driver, 800, 600);

  // No readings yet: "NoEnc" with each units label, beside the Disconnected badges.
  const withoutReading = await measureRounds(driver, device, kWithoutReading, 'no reading');

  // The dialog at 800 x 600, with the device chosen and then connected.
  await setViewport(driver, 800, 600);
  const dialog = [];
  await connectThroughDialog(driver, 'rilvane-v4', device.port, {
    whenChosen: async () => {
      dialog.push(...dialogFaults(await measureDialog(driver), 'chosen'));
      await setListOpen(driver, 'Port', true);
      for (const option of await measureOpenList(driver)) {
        if (option.cut && !option.ellipsis) dialog.push(`list: "${option.text}" is cut without an ellipsis`);
        if (option.title !== option.text) dialog.push(`list: "${option.text}" does not show its label on hover`);
      }
      await setListOpen(driver, 'Port', false);
    },
  });
  await openConfiguration(driver);
  const connected = await measureDialog(driver);
  dialog.push(...dialogFaults(connected, 'connected'));
  await app.screenshot('layout-connected-dialog-800x600');
  await closeConfiguration(driver);

  // Readings in every unit and mode; the angle axis's gauge serves every axis shown in degrees.
  const axes = await invoke(driver, 'get_axes');
  const gauge = axes.find((axis) => axis.units === 'degrees').axialConfig;
  for (let axisIndex = 0; axisIndex < 8; axisIndex++) {
    await invoke(driver, 'update_axis_axial_config', { axisIndex, axialConfig: gauge });
  }
  const withReading = await measureRounds(driver, device, kWithReading, 'readings', {
    screenshot: () => app.screenshot('layout-dashboard-800x600'),
  });

  console.log('least room before Datum (px):', JSON.stringify(withoutReading.room), JSON.stringify(withReading.room));
  console.log('smallest fit:', JSON.stringify(withoutReading.fits), JSON.stringify(withReading.fits));
  console.log(
    `largest overlap: ${Math.max(withoutReading.worst, withReading.worst).toFixed(1)} px; ` +
      `dialog connected: ${connected.scrollWidth} px of content in ${connected.clientWidth} px`,
  );
  assert.deepEqual([...dialog, ...withoutReading.faults, ...withReading.faults], []);
}, { timeoutMs: 600_000 });
