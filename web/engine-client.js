// The page's side of the engine's worker (engine-worker.js): a call posts
// { id, op, ...args } and resolves to { result, ms } when the answer with
// that id comes back, so that many questions can be in flight at once.
export class EngineClient {
    ready = false;
    failed = false;
    #worker = null;
    #nextId = 1;
    #pending = new Map();
    #on;

    /** on.ready() once the engine loaded; on.failed(message) if it never will. */
    constructor(url, on) {
        this.#on = on;
        try {
            this.#worker = new Worker(url, { type: 'module' });
        } catch (error) {
            queueMicrotask(() => this.#fail(String(error?.message ?? error)));
            return;
        }
        this.#worker.onmessage = ({ data }) => this.#receive(data);
        // A worker script that cannot be fetched or does not parse: no
        // message will ever come.
        this.#worker.onerror = (event) => {
            event.preventDefault();
            this.#fail(event.message || 'the engine worker did not start');
        };
    }

    /** Resolves to { result, ms }; rejects with the engine's error. */
    call(op, args) {
        if (this.failed) {
            return Promise.reject(new Error('no engine'));
        }
        const id = this.#nextId++;
        return new Promise((resolve, reject) => {
            this.#pending.set(id, { resolve, reject });
            this.#worker.postMessage({ id, op, ...args });
        });
    }

    #receive(data) {
        if (data.type === 'ready') {
            this.ready = true;
            this.#on.ready();
            return;
        }
        if (data.type === 'failed') {
            this.#fail(data.message);
            return;
        }
        const request = this.#pending.get(data.id);
        if (!request) {
            return;
        }
        this.#pending.delete(data.id);
        if (data.error) {
            request.reject(new Error(data.error));
        } else {
            request.resolve(data);
        }
    }

    #fail(message) {
        if (this.failed) {
            return;
        }
        this.failed = true;
        this.ready = false;
        this.#worker?.terminate();
        for (const request of this.#pending.values()) {
            request.reject(new Error(message));
        }
        this.#pending.clear();
        this.#on.failed(message);
    }
}
