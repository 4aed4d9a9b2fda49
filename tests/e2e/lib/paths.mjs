// Where the built programs are and where a run keeps what it leaves behind.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '../../..');
export const buildDir = path.resolve(process.env.SCALVUE_BUILD_DIR ?? path.join(repoRoot, 'build/default'));
export const harnessBinary = path.join(buildDir, 'tests/e2e/scalvue-e2e-harness');
export const simulatorBinary = path.join(buildDir, 'tests/e2e/scalvue-device-sim');
// Screenshots of failures, of the streaming dashboard, and of the dashboard and dialog at 800 x 600.
export const artifactDir = path.join(buildDir, 'e2e-artifacts');
