// The dashboard as the operator first meets it, with a device streaming and without.
import assert from 'node:assert/strict';
import { portLabel, connectThroughDialog } from '../lib/connection.mjs';
import { waitForRows } from '../lib/database.mjs';
import {
  button,
  cards,
  choose,
  click,
  datum,
  openAxisConfiguration,
  pressEscape,
  recordConsole,
  waitForCards,
  waitForConsole,
} from '../lib/page.mjs';
import { scenario } from '../lib/scenario.mjs';
import { eventually } from '../lib/waiting.mjs';

const noBadges = (card) => card.badges.length === 0;

scenario('a fresh start without a device shows the three seeded axes, disconnected, in inches and degrees', async (world) => {
  const { driver } = await world.launch();
  const shown = await waitForCards(driver, (found) => found.length === 3, 'three cards');
  assert.deepEqual(
    shown.map(({ name, badges, position }) => ({ name, badges, position })),
    [
      { name: 'X', badges: ['Disconnected'], position: 'NoEnc in' },
      { name: 'Y', badges: ['Disconnected'], position: 'NoEnc in' },
      { name: 'Angle', badges: ['Disconnected'], position: 'NoEnc \u00b0' },
    ],
  );
  // Wireless (no device at all): one and the same struck-through Wi-Fi icon on every card.
  assert.equal(new Set(shown.map((card) => card.badgeIcons[0])).size, 1);
  assert.ok(await button(driver, 'in \u2192 mm'));
  assert.ok(await button(driver, 'Configuration'));
});

scenario('a connected Rilvane V4 streams positions in inches, in millimetres after the toggle, in fractions after the display mode', async (world) => {
  const device = await world.device({ family: 'rilvane-v4', link: world.link('rx') });
  const app = await world.launch({ ports: [device.port] });
  const { driver } = app;

  const select = await connectThroughDialog(driver, 'rilvane-v4', device.port);
  assert.deepEqual(select, { text: portLabel('rilvane-v4', device.port), disabled: true });
  await waitForCards(driver, (found) => found.length === 3 && found.every(noBadges), 'the badges to go');

  // X stands at 1 1/4 inch; Y moves.
  await device.hold(1, 31.75);
  await device.move(2, 10, 0.5);
  // Y's first reading comes in an event of its own, which may reach the page after X's.
  const [, y] = await waitForCards(
    driver,
    ([x, y]) => x.position === '1.250 "' && y.position !== 'NoEnc in',
    'X in inches and a reading of Y',
  );
  const first = y.position;
  assert.match(first, /^\d+\.\d{3} "$/);
  await eventually(async () => (await cards(driver))[1].position !== first, { what: 'Y to move' });
  await app.screenshot('streaming-dashboard');

  await click(driver, 'in \u2192 mm');
  // Three decimals belong to inches: the change to millimetres brings them down to two.
  await waitForCards(driver, ([x]) => x.position === '31.75 mm', 'X in millimetres');
  // The label follows the units of every axis, and each axis's change comes in an event of its
  // own, X's first: the label reads "mm -> in" once the last axis is in millimetres too.
  await click(driver, 'mm \u2192 in');
  await waitForCards(driver, ([x]) => x.position === '1.25 "', 'X back in inches');
  await openAxisConfiguration(driver, 0);
  await choose(driver, 'Display Mode', '16ths');
  await pressEscape(driver);
  const [x] = await waitForCards(driver, ([found]) => found.position === '1 4/16 "', 'X in sixteenths');
  assert.deepEqual(x.pieces.map((piece) => piece.kind), ['inches-value', 'fraction', 'inch-mark']);
});

scenario('datum: an axis standing still shows its preset; an axis without a reading does not change', async (world) => {
  const device = await world.device({ family: 'rilvane-v4', link: world.link('rx') });
  const { driver } = await world.launch({ ports: [device.port] });
  await connectThroughDialog(driver, 'rilvane-v4', device.port);
  await device.hold(1, 31.75);
  await waitForCards(driver, ([x]) => x.position === '1.250 "', 'X at its reading');

  await datum(driver, 0);
  await waitForCards(driver, ([x]) => x.position === '0.000 "', 'X at the preset');
  // The new offset is stored: the reading now gives the preset, 0.
  await waitForRows(
    world.dataHome,
    'SELECT linear_offset FROM axes WHERE axis_index = 0',
    (rows) => Math.abs(rows[0]?.linear_offset + 31.75) < 1e-9,
    'the datum offset of X in app.db',
  );

  // Y has no reading: the datum is refused and nothing changes, on screen or stored.
  await recordConsole(driver);
  await datum(driver, 1);
  await waitForConsole(driver, 'No position data available for this axis');
  const [x, y] = await cards(driver);
  assert.equal(x.position, '0.000 "');
  assert.equal(y.position, 'NoEnc in');
  const rows = await waitForRows(world.dataHome, 'SELECT linear_offset FROM axes WHERE axis_index = 1', (found) => found.length === 1);
  assert.equal(rows[0].linear_offset, 0);
});
