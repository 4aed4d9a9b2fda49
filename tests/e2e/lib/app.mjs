// One run of the harness in the real window, driven over WebDriver: WebKitWebDriver is started
// for it with the run's environment (its data directory and its device ports) and launches the
// harness as its browser.
import { spawn } from 'node:child_process';
import { open, readFile, mkdir, writeFile } from 'node:fs/promises';
import net from 'node:net';
import path from 'node:path';
import { Capabilities, WebDriver } from 'selenium-webdriver';
import http from 'selenium-webdriver/http/index.js';
import { artifactDir, harnessBinary } from './paths.mjs';
import { eventually, guarded } from './waiting.mjs';

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/** `text` as a file name. */
export function fileName(text) {
  return text.replace(/[^\w.-]+/g, '-').slice(0, 120);
}

async function childrenOf(pid) {
  try {
    const text = await readFile(`/proc/${pid}/task/${pid}/children`, 'utf8');
    return text.split(/\s+/).filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

// A process that has ended but is not yet reaped by its parent counts as ended.
async function alive(pid) {
  try {
    const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) !== 'Z';
  } catch {
    return false;
  }
}

export class App {
  /** The selenium WebDriver of the session. */
  driver;
  #webDriverProcess;
  #webDriverExited;
  #harnessPid;

  /**
   * Starts the harness on `dataHome`, listing the device `ports` (paths), on the X `display`
   * when one is given; resolves once the page has rendered its dashboard. What the driver and the harness print goes to <logName>.log
   * in the artifact folder.
   */
  static async launch({ dataHome, ports = [], display, logName }) {
    const app = new App();
    try {
      await app.#start({ dataHome, ports, display, logName });
    } catch (error) {
      await app.quit();
      throw error;
    }
    return app;
  }

  async #start({ dataHome, ports, display, logName }) {
    const port = await freePort();
    const env = {
      ...process.env,
      XDG_DATA_HOME: dataHome,
      SCALVUE_TEST_PORTS: ports.join(':'),
      ...(display ? { DISPLAY: display } : {}),
    };
    await mkdir(artifactDir, { recursive: true });
    const log = await open(path.join(artifactDir, `${logName}.log`), 'w');
    this.#webDriverProcess = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: ['ignore', log.fd, log.fd] });
    this.#webDriverExited = new Promise((resolve) => this.#webDriverProcess.once('exit', resolve));
    await log.close();
    const url = `http://127.0.0.1:${port}`;
    await eventually(async () => (await fetch(`${url}/status`)).ok, { what: 'WebKitWebDriver to listen' });
    const capabilities = new Capabilities({
      'webkitgtk:browserOptions': { binary: harnessBinary, args: [] },
    });
    this.driver = WebDriver.createSession(new http.Executor(new http.HttpClient(url)), capabilities);
    await guarded(this.driver.getSession(), 'the WebDriver session with the harness', 60_000);
    this.#harnessPid = (await childrenOf(this.#webDriverProcess.pid))[0];
    await eventually(
      () => this.driver.executeScript("return document.querySelectorAll('[data-slot=card]').length > 0"),
      { what: 'the dashboard to render' },
    );
  }

  /** Saves a screenshot of the window as <name>.png in the artifact folder; returns its path. */
  async screenshot(name) {
    await mkdir(artifactDir, { recursive: true });
    const file = path.join(artifactDir, `${fileName(name)}.png`);
    await writeFile(file, await this.driver.takeScreenshot(), 'base64');
    return file;
  }

  /**
   * The window is closed as the operator closes it; resolves once the harness has ended by
   * itself. Not WebDriver's Close Window: closing the session's last window ends the session,
   * and the driver then kills the program, which may not have stored everything by then.
   */
  async closeWindow() {
    // The page asks its view to close, which the shell of a driven window turns into the
    // window's close button. The script's answer may never come: the window goes away under it.
    this.driver.executeScript('window.close()').catch(() => {});
    await this.#waitForHarnessExit();
    await this.quit();
  }

  /** Ends the session and its driver, whatever state they are in. */
  async quit() {
    if (this.#harnessPid === undefined && this.#webDriverProcess) {
      this.#harnessPid = (await childrenOf(this.#webDriverProcess.pid))[0];
    }
    if (this.driver) {
      await guarded(this.driver.quit(), 'the WebDriver session to end').catch(() => {});
    }
    if (this.#webDriverProcess && this.#webDriverProcess.exitCode === null) {
      this.#webDriverProcess.kill();
      await this.#webDriverExited;
    }
    if (await this.running()) {
      process.kill(this.#harnessPid, 'SIGKILL');
    }
    await this.#waitForHarnessExit();
  }

  /** The harness's process id, once it has started. */
  get pid() {
    return this.#harnessPid;
  }

  /** True while the harness process runs. */
  async running() {
    return this.#harnessPid !== undefined && (await alive(this.#harnessPid));
  }

  #waitForHarnessExit() {
    return eventually(async () => !(await this.running()), { what: 'the harness to end' });
  }
}
