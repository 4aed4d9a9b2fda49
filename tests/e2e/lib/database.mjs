// Reads app.db as another program would, with the sqlite3 command.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import path from 'node:path';
import { eventually } from './waiting.mjs';

const run = promisify(execFile);

export function databasePath(dataHome) {
  return path.join(dataHome, 'com.tarvimox.Scalvue', 'app.db');
}

/** The rows of a query, as objects; [] when the database does not exist yet. */
export async function query(dataHome, sql) {
  try {
    const { stdout } = await run('sqlite3', ['-json', '-readonly', databasePath(dataHome), sql]);
    return stdout.trim() === '' ? [] : JSON.parse(stdout);
  } catch {
    return [];
  }
}

/** Waits until `sql` gives rows for which `accept` holds, and returns them. */
export function waitForRows(dataHome, sql, accept, what) {
  return eventually(async () => {
    const rows = await query(dataHome, sql);
    return accept(rows) ? rows : undefined;
  }, { what: what ?? `app.db: ${sql}` });
}
