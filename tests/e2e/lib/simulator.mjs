// A simulated device of one family on a pseudo-terminal (the scalvue-device-sim program),
// driven line by line through its standard input.
import { spawn } from 'node:child_process';
import readline from 'node:readline';
import { simulatorBinary } from './paths.mjs';
import { guarded } from './waiting.mjs';

export class DeviceSimulator {
  #process;
  #answers = [];
  #waiting = [];
  #exited;

  /** The path to list in SCALVUE_TEST_PORTS: the link when one was asked for. */
  port = '';

  /** `stamps`: a file to which the device writes when each streamed line was complete. */
  static async start({ family, link, status, stamps }) {
    const args = ['--family', family];
    if (link) args.push('--link', link);
    if (status) args.push('--status', status);
    if (stamps) args.push('--stamps', stamps);
    const child = spawn(simulatorBinary, args, { stdio: ['pipe', 'pipe', 'inherit'] });
    const simulator = new DeviceSimulator(child);
    const first = await guarded(simulator.#next(), 'the device simulator to start');
    const match = /^port (.+)$/.exec(first);
    if (!match) throw new Error(`device simulator did not start: ${first}`);
    simulator.port = match[1];
    return simulator;
  }

  constructor(child) {
    this.#process = child;
    this.#exited = new Promise((resolve) => child.once('exit', resolve));
    readline.createInterface({ input: child.stdout }).on('line', (line) => {
      const waiter = this.#waiting.shift();
      if (waiter) waiter.resolve(line);
      else this.#answers.push(line);
    });
    child.once('exit', (code) => {
      for (const waiter of this.#waiting.splice(0)) waiter.reject(new Error(`device simulator ended (${code})`));
    });
  }

  #next() {
    if (this.#answers.length > 0) return Promise.resolve(this.#answers.shift());
    if (this.#process.exitCode !== null) return Promise.reject(new Error('device simulator has ended'));
    return new Promise((resolve, reject) => this.#waiting.push({ resolve, reject }));
  }

  async #send(line) {
    const answer = this.#next();
    this.#process.stdin.write(`${line}\n`);
    const text = await guarded(answer, `the device simulator to answer "${line}"`);
    if (text.startsWith('error ')) throw new Error(`device simulator: ${text.slice(6)} (${line})`);
    return text;
  }

  /** The axis (1-based) reports `startMm`, then `stepMm` further at every tick. */
  move(axis, startMm, stepMm) {
    return this.#send(`move ${axis} ${startMm} ${stepMm}`);
  }
  /** The axis reports `mm` at every tick: it stands still. */
  hold(axis, mm) {
    return this.#send(`hold ${axis} ${mm}`);
  }
  /** The axis reports nothing more. */
  stop(axis) {
    return this.#send(`stop ${axis}`);
  }
  /** From now on every axis that moves or holds reports every `ms` milliseconds. */
  tick(ms) {
    return this.#send(`tick ${ms}`);
  }
  line(text) {
    return this.#send(`line ${text}`);
  }
  /** Every command line the device has received, in order. */
  async commands() {
    const text = await this.#send('commands');
    return JSON.parse(text.slice('commands '.length));
  }

  /** Ends the device: its pty closes as when a cable is pulled. */
  async quit() {
    if (this.#process.exitCode === null && this.#process.signalCode === null) {
      this.#process.stdin.end('quit\n');
    }
    await guarded(this.#exited, 'the device simulator to end');
  }
}
