// An X server of a given screen size, for a scenario whose window must grow larger than the screen
// of the X server the suite runs under (xvfb-run gives 1280 x 1024 unless told otherwise).
import { spawn } from 'node:child_process';
import { guarded } from './waiting.mjs';

export class VirtualDisplay {
  /** The DISPLAY value of the server, e.g. ":99". */
  name = '';
  #process;
  #exited;

  static async start({ width, height }) {
    // -displayfd: the server picks a free display number and writes it to that descriptor.
    // -noreset: a server resets when its last client leaves, refusing whoever connects meanwhile.
    const args = ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp', '-noreset'];
    const child = spawn('Xvfb', args, {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    const display = new VirtualDisplay();
    display.#process = child;
    display.#exited = new Promise((resolve) => child.once('exit', resolve));
    const number = new Promise((resolve, reject) => {
      let text = '';
      child.stdio[3].on('data', (chunk) => {
        text += chunk;
        if (text.includes('\n')) resolve(text.trim());
      });
      child.once('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
    });
    display.name = `:${await guarded(number, 'Xvfb to start')}`;
    return display;
  }

  async quit() {
    if (this.#process.exitCode === null && this.#process.signalCode === null) this.#process.kill();
    await guarded(this.#exited, 'Xvfb to end');
  }
}
