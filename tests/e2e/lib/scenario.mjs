// One end-to-end scenario: a fresh data directory, the harness runs and simulated devices it
// starts, a screenshot of every window still open when it fails, and everything ended after it.
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { App, fileName } from './app.mjs';
import { VirtualDisplay } from './display.mjs';
import { DeviceSimulator } from './simulator.mjs';

// A port scan costs a few seconds per port, WebKit starts slowly on two loaded cores.
const kScenarioTimeoutMs = 180_000;

class World {
  apps = [];
  simulators = [];
  displays = [];

  constructor(name, directory) {
    this.name = name;
    this.directory = directory;
    this.dataHome = path.join(directory, 'data');
  }

  /**
   * A stable device path, as a link a simulator points at its pty. Kept about as short as a real
   * device's name (/dev/ttyUSB0), since the dialog shows it in the port label.
   */
  link(name) {
    return path.join(this.directory, name);
  }

  async launch({ ports = [], display } = {}) {
    const logName = `${fileName(this.name)}-${this.apps.length}`;
    const app = await App.launch({ dataHome: this.dataHome, ports, display: display?.name, logName });
    this.apps.push(app);
    return app;
  }

  async device(options) {
    const simulator = await DeviceSimulator.start(options);
    this.simulators.push(simulator);
    return simulator;
  }

  /** An X server of its own with a screen of `width` x `height`. */
  async display(size) {
    const display = await VirtualDisplay.start(size);
    this.displays.push(display);
    return display;
  }

  async screenshots(label) {
    for (const [i, app] of this.apps.entries()) {
      if (await app.running()) {
        await app.screenshot(`${fileName(this.name)}-${i}-${label}`).catch(() => {});
      }
    }
  }

  async end() {
    for (const app of this.apps) await app.quit().catch(() => {});
    for (const simulator of this.simulators) await simulator.quit().catch(() => {});
    for (const display of this.displays) await display.quit().catch(() => {});
    await rm(this.directory, { recursive: true, force: true });
  }
}

export function scenario(name, body, { timeoutMs = kScenarioTimeoutMs } = {}) {
  test(name, { timeout: timeoutMs }, async () => {
    const world = new World(name, await mkdtemp(path.join(os.tmpdir(), 'sv-')));
    try {
      await body(world);
    } catch (error) {
      await world.screenshots('failure');
      throw error;
    } finally {
      await world.end();
    }
  });
}
