// Where the browser tests find Chromium: the CHROMIUM setting, else the
// first chromium (or chromium-browser) on PATH; null when there is none.
import { accessSync, constants } from 'node:fs';
import path from 'node:path';

export function findChromium() {
    if (process.env.CHROMIUM) {
        return process.env.CHROMIUM;
    }
    for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
        for (const name of ['chromium', 'chromium-browser']) {
            try {
                accessSync(path.join(dir, name), constants.X_OK);
                return path.join(dir, name);
            } catch {
                // not in this directory
            }
        }
    }
    return null;
}
