// An emscripten program, built as one file with its module inlined (such as
// lanthor_wasm_signature.js), run in headless Chromium as `node PROGRAM ARG...`
// runs it under Node: what it prints goes to standard output and standard
// error, and its exit status is this script's.
//
//   node tests/web/run-in-chromium.mjs PROGRAM.js [ARG...]
//
// The program runs in a dedicated worker, as the page's engine does, from a
// loopback server of this script's own. The page is cross-origin isolated
// (its headers ask for it), which gives performance.now(), the program's
// clock, a fine grain: Chromium coarsens it to a tenth of a millisecond
// otherwise, a hundredth of a timed window. Each run is a fresh browser, so
// that, as under Node, the module starts on its baseline code and nothing
// compiled in an earlier run is reused. Chromium is the CHROMIUM setting or
// the first on PATH; the driver is playwright-core from this folder's
// lockfile (npm ci). Exit status 2 when either is missing.
//
// LANTHOR_JS_FLAGS passes flags to the browser's JavaScript and WebAssembly
// engine, such as --wasm-tiering-budget=N (how long a function runs on its
// baseline code before it is optimised) or --no-liftoff (every function
// optimised from the start); LANTHOR_CHROMIUM_ARGS adds other switches to
// the browser's command line.
import { readFile } from 'node:fs/promises';
import http from 'node:http';
import { findChromium } from './chromium.mjs';

const USAGE = 'usage: node tests/web/run-in-chromium.mjs PROGRAM.js [ARG...]';
// The longest a program may run; the slowest use, a --speed table, takes
// about ten seconds.
const RUN_MS = 600000;

// In the worker: the program's Module hooks, then the program itself.
// quit is what emscripten calls on every exit, main's return included.
const WORKER = `self.onmessage = ({ data: args }) => {
    self.Module = {
        arguments: args,
        print: (text) => postMessage({ out: text }),
        printErr: (text) => postMessage({ err: text }),
        quit: (status, toThrow) => { postMessage({ exit: status }); throw toThrow; },
    };
    try {
        importScripts('program.js');
    } catch (error) {
        postMessage({ err: String(error) });
        postMessage({ exit: 1 });
    }
};
`;

// On the page: the program's end as a promise the driver waits for, with
// every line it printed, in order.
const PAGE = `<!doctype html><meta charset="utf-8"><title>run</title><script>
window.run = (args) => new Promise((resolve) => {
    const lines = [];
    const end = (exit) => resolve({ exit, lines, isolated: self.crossOriginIsolated });
    const worker = new Worker('worker.js');
    worker.onmessage = ({ data }) => ('exit' in data ? end(data.exit) : lines.push(data));
    worker.onerror = (event) => { lines.push({ err: event.message }); end(1); };
    worker.postMessage(args);
});
</script>`;

function fail(message) {
    process.stderr.write(`run-in-chromium.mjs: ${message}\n`);
    process.exit(2);
}

const [programPath, ...args] = process.argv.slice(2);
if (!programPath || programPath === '--help' || programPath === '-h') {
    (programPath ? process.stdout : process.stderr).write(`${USAGE}\n`);
    process.exit(programPath ? 0 : 2);
}
const chromiumPath = findChromium();
if (!chromiumPath) {
    fail('no chromium on PATH and no CHROMIUM setting (install chromium, or set CHROMIUM)');
}
let playwright;
try {
    playwright = await import('playwright-core');
} catch {
    fail('playwright-core is not installed (cd tests/web && npm ci)');
}
const program = await readFile(programPath).catch(() => fail(`${programPath} not found`));

// Cross-origin isolation: the page and the worker's script both carry it.
const isolation = { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' };
const files = {
    '/': ['text/html', PAGE],
    '/worker.js': ['text/javascript', WORKER],
    '/program.js': ['text/javascript', program],
};
const server = http.createServer((request, response) => {
    const file = files[request.url];
    response.writeHead(file ? 200 : 404, { 'Content-Type': file ? file[0] : 'text/plain', ...isolation });
    response.end(file ? file[1] : '');
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));

const browser = await playwright.chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    // As in the browser tests: nothing but the loopback server is asked.
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync',
        ...(process.env.LANTHOR_JS_FLAGS ? [`--js-flags=${process.env.LANTHOR_JS_FLAGS}`] : []),
        ...(process.env.LANTHOR_CHROMIUM_ARGS ?? '').split(/\s+/).filter(Boolean)],
});
let status = 1;
try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    page.setDefaultTimeout(RUN_MS);
    const result = await page.evaluate((list) => window.run(list), args);
    for (const { out, err } of result.lines) {
        if (out !== undefined) process.stdout.write(`${out}\n`);
        if (err !== undefined) process.stderr.write(`${err}\n`);
    }
    if (!result.isolated) {
        process.stderr.write('run-in-chromium.mjs: the page is not cross-origin isolated: its clock is coarse\n');
    }
    status = result.exit;
} finally {
    await browser.close();
    server.close();
}
process.exitCode = status;
