// Connecting to a device through the configuration dialog, as the operator does.
import {
  buttonState,
  choose,
  click,
  closeConfiguration,
  openConfiguration,
  optionTexts,
  selectState,
  textSeen,
  watchForText,
} from './page.mjs';
import { eventually } from './waiting.mjs';

const kConnectAttempts = 3;
const kFamilyTags = { 'rilvane-v4': 'rilvaneV4', 'daskel-v3': 'daskelV3', 'rilvane-v3': 'rilvaneV3' };

/** The port label the dialog gives a simulated device (it answers at 19200 baud only). */
export function portLabel(family, port) {
  return `${kFamilyTags[family]} @${port}:b19200`;
}

/** Waits until the open dialog's port list offers `label` (a scan takes a few seconds). */
function waitForPortOption(driver, label) {
  return eventually(async () => (await optionTexts(driver, 'Port')).some((text) => text.startsWith(label)), {
    what: `the port list to offer ${label}`,
    timeoutMs: 60_000,
    intervalMs: 500,
  });
}

/**
 * Opens the dialog, chooses the device, connects, waits for "Disconnect" and closes the dialog;
 * returns the port select's state while connected. `whenChosen` runs while the chosen device
 * waits to be connected, and again on each further attempt.
 *
 * The open dialog keeps scanning the ports, and a scan holds each port open for a moment: a
 * device opened just then is refused as busy. On a loaded machine the device may also miss the
 * link's time-outs during the long opening exchange. Either way the button reads "Connect"
 * again, and the operator closes the dialog, opens it again (a new scan) and connects again.
 */
export async function connectThroughDialog(driver, family, port, { whenChosen } = {}) {
  const label = portLabel(family, port);
  for (let attempt = 1; ; attempt++) {
    await openConfiguration(driver);
    await waitForPortOption(driver, label);
    await choose(driver, 'Port', label);
    await whenChosen?.();
    await watchForText(driver, 'Connecting...');
    await click(driver, 'Connect');
    const outcome = await eventually(
      async () => {
        if ((await buttonState(driver, 'Disconnect'))?.enabled) return 'connected';
        // "Connect" again, but only once the attempt has shown: right after the click the page
        // may not have drawn "Connecting..." yet.
        if ((await textSeen(driver, 'Connecting...')) && (await buttonState(driver, 'Connect'))?.enabled) {
          return 'refused';
        }
        return undefined;
      },
      { what: 'the connect button to turn to "Disconnect"', timeoutMs: 60_000 },
    );
    if (outcome === 'connected') {
      const select = await selectState(driver, 'Port');
      await closeConfiguration(driver);
      return select;
    }
    await closeConfiguration(driver);
    if (attempt === kConnectAttempts) throw new Error(`the device was refused ${attempt} times`);
  }
}
