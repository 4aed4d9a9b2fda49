// Each device family connected, a device that goes away, and auto-configuration.
import assert from 'node:assert/strict';
import { connectThroughDialog } from '../lib/connection.mjs';
import {
  buttonState,
  choose,
  click,
  closeConfiguration,
  openConfiguration,
  recordConsole,
  selectState,
  waitForCards,
  waitForConsole,
} from '../lib/page.mjs';
import { scenario } from '../lib/scenario.mjs';
import { eventually } from '../lib/waiting.mjs';

scenario('a Daskel V3 multiplexer with eight axes displayed: three connected, five disconnected by wire', async (world) => {
  const device = await world.device({ family: 'daskel-v3', link: world.link('mux') });
  const { driver } = await world.launch({ ports: [device.port] });
  const [unconnected] = await waitForCards(driver, (found) => found.length === 3);
  const wirelessIcon = unconnected.badgeIcons[0];

  await openConfiguration(driver);
  await choose(driver, 'Axes Displayed', '8 Axes');
  await waitForCards(driver, (found) => found.length === 8, 'eight cards');
  await closeConfiguration(driver);
  await connectThroughDialog(driver, 'daskel-v3', device.port);

  const shown = await waitForCards(
    driver,
    (found) => found.length === 8 && found.slice(0, 3).every((card) => card.badges.length === 0),
    'the three axes of the multiplexer connected',
  );
  for (const card of shown.slice(3)) {
    assert.deepEqual(card.badges, ['Disconnected'], card.name);
    // A wired device: the unplugged-plug icon, not the wireless one.
    assert.notEqual(card.badgeIcons[0], wirelessIcon, card.name);
  }
  assert.equal(new Set(shown.slice(3).map((card) => card.badgeIcons[0])).size, 1);

  await device.hold(3, 12.7);
  await waitForCards(driver, (found) => !found[2].position.startsWith('NoEnc'), 'the angle axis to read');
  await device.hold(1, 12.7);
  await waitForCards(driver, ([x]) => x.position === '0.500 "', 'X from the multiplexer');
});

scenario('a Rilvane V4 receiver reports a low battery and a fault, then all well', async (world) => {
  // Status, low battery and connected masks: axis 1 faulted and low, axis 2 well, the rest away.
  const device = await world.device({ family: 'rilvane-v4', link: world.link('rx'), status: 'Axis Status: FE 01 03' });
  const { driver } = await world.launch({ ports: [device.port] });
  await connectThroughDialog(driver, 'rilvane-v4', device.port);
  // Each axis's status comes in an event of its own. Before the first report every card showed
  // "Disconnected"; X and Y lose it when theirs arrives (the angle axis shows it before and after).
  const reported = (card) => !card.badges.includes('Disconnected');
  const shown = await waitForCards(driver, ([x, y]) => reported(x) && reported(y), 'the first status of X and Y');
  assert.deepEqual(shown.map((card) => card.badges), [['Low Battery', 'Faulted'], [], ['Disconnected']]);

  await device.line('Axis Status: FF 00 FF');
  await waitForCards(driver, (found) => found.every((card) => card.badges.length === 0), 'every axis well');
});

scenario('a Rilvane V3 receiver streams positions after its transmitter list', async (world) => {
  const device = await world.device({ family: 'rilvane-v3', link: world.link('rx') });
  const { driver } = await world.launch({ ports: [device.port] });
  await connectThroughDialog(driver, 'rilvane-v3', device.port);
  await waitForCards(driver, (found) => found.every((card) => card.badges.length === 0), 'all axes connected');
  const opening = await device.commands();
  assert.ok(opening.includes('l'), 'the transmitter list was asked for');

  await device.hold(1, 25.4);
  await device.hold(2, -12.7);
  await waitForCards(driver, ([x, y]) => x.position === '1.000 "' && y.position === '-0.500 "', 'X and Y streaming');
});

scenario('a device that goes away shows as disconnected, and the dialog connects again', async (world) => {
  const link = world.link('rx');
  let device = await world.device({ family: 'rilvane-v4', link });
  const app = await world.launch({ ports: [link] });
  const { driver } = app;
  await connectThroughDialog(driver, 'rilvane-v4', link);
  await device.move(1, 20, 0.1);
  await waitForCards(driver, ([x]) => x.position !== 'NoEnc in' && x.badges.length === 0, 'X streaming');

  await device.quit();
  // The statuses say so; the last reading stays on the card, since no position event follows.
  await waitForCards(driver, (found) => found.every((card) => card.badges.includes('Disconnected')), 'every axis disconnected');
  assert.ok(await app.running(), 'the program is still running');

  await openConfiguration(driver);
  assert.ok(await buttonState(driver, 'Connect'), 'the dialog offers "Connect"');
  assert.equal((await selectState(driver, 'Port')).disabled, false);
  await closeConfiguration(driver);

  // The device comes back at the same path: the operator connects it again.
  device = await world.device({ family: 'rilvane-v4', link });
  await connectThroughDialog(driver, 'rilvane-v4', link);
  await device.hold(1, 25.4);
  await waitForCards(driver, ([x]) => x.position === '1.000 "' && x.badges.length === 0, 'X streaming again');
});

// What auto-configuration sends a Rilvane V4 receiver: its whole default settings record.
function rilvaneV4Defaults() {
  const commands = ['E 1', 'O 3', 'KO 0', 'D 0', 'M 0', 'T 0'];
  for (let n = 1; n <= 8; n++) {
    commands.push(
      `U ${n} 2`,
      `S ${n} 0`,
      `G ${n} 0`,
      `OP ${n} 0`,
      `LM ${n} 1.00000`,
      `DR ${n} 3`,
      `KD ${n} 1 8`,
      `KD ${n} 2 0`,
      `KD ${n} 3 0`,
    );
  }
  return commands;
}

// Position requests and status queries go on beside the settings.
const settingCommands = (commands) => commands.filter((command) => !command.startsWith('r ') && command !== 'stat');

scenario('auto-configure sends the Rilvane V4 receiver its default settings', async (world) => {
  const device = await world.device({ family: 'rilvane-v4', link: world.link('rx') });
  const { driver } = await world.launch({ ports: [device.port] });
  await connectThroughDialog(driver, 'rilvane-v4', device.port);
  const opening = (await device.commands()).length;

  await openConfiguration(driver);
  await recordConsole(driver);
  await click(driver, 'Auto-Configure');
  await waitForConsole(driver, 'Device auto-configured successfully');
  const expected = rilvaneV4Defaults();
  // The idle polls send one queued command every tenth pass: the whole set takes seconds.
  const sent = await eventually(
    async () => {
      const after = settingCommands((await device.commands()).slice(opening));
      return after.length >= expected.length ? after : undefined;
    },
    { what: 'the 78 setting commands', timeoutMs: 90_000, intervalMs: 500 },
  );
  assert.deepEqual(sent, expected);
});
