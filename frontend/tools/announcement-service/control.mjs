// The service's control interface over HTTP on 127.0.0.1, for tests in other processes and for
// development: POST /channels/<channel>/<command> with a JSON body, where <channel> is "default"
// or an origin, URL-encoded. Requests from web pages (with an Origin header) are refused, so a
// page cannot drive the service through it.
import { createServer } from 'node:http';

import { OlderRevisionError } from './service.mjs';

const commands = new Set([
  'setSnapshot',
  'publish',
  'sendEvents',
  'planSnapshots',
  'release',
  'refuseStreams',
  'dropStreams',
  'floodStreams',
  'stats',
]);

const maxBodyBytes = 64 * 1024 * 1024;

function readJson(request) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    request.on('data', (chunk) => {
      size += chunk.length;
      if (size > maxBodyBytes) {
        reject(new Error('body too large'));
        request.destroy();
        return;
      }
      chunks.push(chunk);
    });
    request.on('end', () => {
      const text = Buffer.concat(chunks).toString('utf8');
      try {
        resolve(text === '' ? {} : JSON.parse(text));
      } catch (error) {
        reject(error);
      }
    });
    request.on('error', reject);
  });
}

function reply(response, status, value) {
  response.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8' });
  response.end(JSON.stringify(value ?? {}));
}

/** Serves the control interface of a running service; resolves to the server and its address. */
export function startControlServer(service, port = 0) {
  const server = createServer(async (request, response) => {
    const contentType = request.headers['content-type'] ?? '';
    if (request.headers.origin !== undefined) {
      reply(response, 403, { error: 'not for web pages' });
      return;
    }
    const { pathname } = new URL(request.url ?? '/', 'http://127.0.0.1');
    const match = /^\/channels\/([^/]+)\/(\w+)$/.exec(pathname);
    const isJson = contentType.startsWith('application/json');
    if (request.method !== 'POST' || match === null || !isJson) {
      reply(response, 404, { error: 'POST /channels/<channel>/<command> with a JSON body' });
      return;
    }
    const [, encodedName, command] = match;
    const name = decodeURIComponent(encodedName);
    try {
      const argument = await readJson(request);
      if (command === 'open') {
        service.channel(name, argument);
        reply(response, 200, {});
        return;
      }
      if (command === 'remove') {
        service.removeChannel(name);
        reply(response, 200, {});
        return;
      }
      if (!commands.has(command)) {
        reply(response, 404, { error: `unknown command ${command}` });
        return;
      }
      const channel = name === 'default' ? service.defaultChannel : service.channel(name);
      // Long-running sends are awaited so a caller knows the events have gone out.
      reply(response, 200, await channel[command](argument));
    } catch (error) {
      reply(response, error instanceof OlderRevisionError ? 409 : 400, { error: String(error) });
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () =>
      resolve({ server, url: `http://127.0.0.1:${server.address().port}` }),
    );
  });
}
