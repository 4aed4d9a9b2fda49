// Connecting to a device through the configuration dialog, as the operator does.
import { buttonState, choose, click, closeConfiguration, openConfiguration, optionTexts, selectState } from './page.mjs';
import { eventually } from './waiting.mjs';

const kFamilyTags = { 'rilvane-v4': 'rilvaneV4', 'daskel-v3': 'daskelV3', 'rilvane-v3': 'rilvaneV3' };

/** The port label the dialog gives a simulated device (it answers at 19200 baud only). */
export function portLabel(family, port) {
  return `${kFamilyTags[family]} @${port}:b19200`;
}

/** Waits until the open dialog's port list offers `label` (a scan takes a few seconds). */
export function waitForPortOption(driver, label) {
  return eventually(async () => (await optionTexts(driver, 'Port')).some((text) => text.startsWith(label)), {
    what: `the port list to offer ${label}`,
    timeoutMs: 60_000,
    intervalMs: 500,
  });
}

/** Opens the dialog, chooses the device, connects, waits for "Disconnect" and closes the dialog. */
export async function connectThroughDialog(driver, family, port) {
  const label = portLabel(family, port);
  await openConfiguration(driver);
  await waitForPortOption(driver, label);
  await choose(driver, 'Port', label);
  await click(driver, 'Connect');
  await eventually(async () => (await buttonState(driver, 'Disconnect'))?.enabled, {
    what: 'the connect button to turn to "Disconnect"',
    timeoutMs: 60_000,
  });
  const select = await selectState(driver, 'Port');
  await closeConfiguration(driver);
  return select;
}
