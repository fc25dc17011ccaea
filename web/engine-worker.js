// The engine's thread: the page posts { id, op, ... } and gets back
// { id, result, ms } (or { id, error }), so that a slow move never freezes
// the page. The first message out says whether the engine loaded:
// { type: 'ready' } or { type: 'failed', message }.
import { loadEngine } from './lanthor/lanthor.mjs';

const operations = {
    bestMove: (engine, { cells, size, x, y, player }) => engine.bestMove(cells, size, { x, y, player }),
    gameEnd: (engine, { cells, size, x, y, player }) => engine.gameEnd(cells, size, x, y, player),
};

const loading = loadEngine();

self.onmessage = async ({ data }) => {
    const { id, op } = data;
    try {
        const engine = await loading;
        const started = performance.now();
        const result = operations[op](engine, data);
        self.postMessage({ id, result, ms: performance.now() - started });
    } catch (error) {
        self.postMessage({ id, error: String(error?.message ?? error) });
    }
};

loading.then(
    () => self.postMessage({ type: 'ready' }),
    (error) => self.postMessage({ type: 'failed', message: String(error?.message ?? error) }));
