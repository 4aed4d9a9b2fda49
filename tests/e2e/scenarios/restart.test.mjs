// Settings survive a restart of the program on the same data directory.
import assert from 'node:assert/strict';
import { connectThroughDialog, portLabel } from '../lib/connection.mjs';
import { waitForRows } from '../lib/database.mjs';
import {
  buttonState,
  choose,
  closeConfiguration,
  commitField,
  openAxisConfiguration,
  openConfiguration,
  pressEscape,
  selectState,
  waitForCards,
} from '../lib/page.mjs';
import { scenario } from '../lib/scenario.mjs';
import { eventually } from '../lib/waiting.mjs';

scenario('a renamed axis with new units and precision is the same after a restart', async (world) => {
  let app = await world.launch();
  await waitForCards(app.driver, (found) => found.length === 3);

  await openAxisConfiguration(app.driver, 0);
  await commitField(app.driver, 'axis-0-name', 'Spindle');
  // The card is rebuilt under its new name, which closes the panel.
  await waitForCards(app.driver, ([first]) => first.name === 'Spindle', 'the new name');
  await pressEscape(app.driver);
  await openAxisConfiguration(app.driver, 0);
  await choose(app.driver, 'Units', 'Millimeters');
  await waitForCards(app.driver, ([first]) => first.position === 'NoEnc mm', 'the card in millimetres');
  await choose(app.driver, 'Precision', '1 decimal place');
  await eventually(async () => (await selectState(app.driver, 'Precision'))?.text === '1 decimal place', {
    what: 'the precision to show',
  });
  await pressEscape(app.driver);

  await waitForRows(
    world.dataHome,
    'SELECT name, units, precision FROM axes WHERE axis_index = 0',
    (rows) => rows[0]?.name === 'Spindle' && rows[0]?.units === 'mm' && rows[0]?.precision === '1dp',
    'axis 0 stored',
  );
  await app.quit();

  app = await world.launch();
  const [first, second] = await waitForCards(app.driver, (found) => found.length === 3);
  assert.equal(first.name, 'Spindle');
  assert.equal(first.position, 'NoEnc mm');
  assert.equal(second.name, 'Y');
  await openAxisConfiguration(app.driver, 0);
  assert.equal((await selectState(app.driver, 'Units')).text, 'Millimeters');
  assert.equal((await selectState(app.driver, 'Precision')).text, '1 decimal place');
});

scenario('five axes displayed survive a restart, and the saved default port connects by itself', async (world) => {
  const link = world.link('rx');
  let device = await world.device({ family: 'rilvane-v4', link });
  let app = await world.launch({ ports: [link] });
  await openConfiguration(app.driver);
  await choose(app.driver, 'Axes Displayed', '5 Axes');
  await waitForCards(app.driver, (found) => found.length === 5, 'five cards');
  await closeConfiguration(app.driver);
  await connectThroughDialog(app.driver, 'rilvane-v4', link);
  await waitForRows(
    world.dataHome,
    "SELECT key, value FROM app_config WHERE key IN ('default_port', 'number_axes_shown') ORDER BY key",
    (rows) => JSON.stringify(rows) === JSON.stringify([
      { key: 'default_port', value: link },
      { key: 'number_axes_shown', value: '5' },
    ]),
    'the default port and five axes stored',
  );
  await app.quit();

  // A new device on a new pty, at the same path.
  await device.quit();
  device = await world.device({ family: 'rilvane-v4', link });
  app = await world.launch({ ports: [link] });
  await waitForCards(app.driver, (found) => found.length === 5 && found.every((card) => card.badges.length === 0), 'five connected cards');
  await device.hold(1, 25.4);
  await waitForCards(app.driver, ([x]) => x.position === '1.000 "', 'X streaming');
  await openConfiguration(app.driver);
  assert.deepEqual(await buttonState(app.driver, 'Disconnect'), { enabled: true });
  assert.deepEqual(await selectState(app.driver, 'Port'), { text: portLabel('rilvane-v4', link), disabled: true });
});

scenario('a setting changed just before the window closes is there after a restart', async (world) => {
  let app = await world.launch();
  await openConfiguration(app.driver);
  await choose(app.driver, 'Axes Displayed', '6 Axes');
  await waitForCards(app.driver, (found) => found.length === 6, 'six cards');
  await app.closeWindow();

  app = await world.launch();
  await waitForCards(app.driver, (found) => found.length === 6, 'six cards after the restart');
});
