// The page that the program embeds, followed through a developer's day in a copy of the source
// tree: the program is built, a page is built for a local service as the README says, the
// embedding script changes, and the program is built again. Run by ctest with
// node page_embedding.test.mjs <source folder> <cmake>.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { after, test } from 'node:test';

const [source, cmake = 'cmake'] = process.argv.slice(2);
const releaseAddress = 'https://notice.quoravel.com';
const localAddress = 'http://127.0.0.1:8787';

function run(command, args, options = {}) {
  const result = spawnSync(command, args, { encoding: 'utf8', ...options });
  const output = `${result.stdout ?? ''}${result.stderr ?? ''}`;
  assert.equal(result.status, 0, `${command} ${args.join(' ')} failed:\n${output}`);
}

// Every byte of the generated page source, so the page's texts can be searched in it.
function embeddedBytes(buildFolder) {
  const text = readFileSync(join(buildFolder, 'generated', 'page_files.cpp'), 'utf8');
  return Buffer.from([...text.matchAll(/0x([0-9a-f]{2})/g)].map((match) => parseInt(match[1], 16)));
}

const scratch = mkdtempSync(join(tmpdir(), 'quoravel-embedding-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

test('a page built for a local service never reaches the program', () => {
  const copy = join(scratch, 'source');
  const skipped = new Set(['.git', 'frontend/node_modules', 'frontend/dist']);
  cpSync(source, copy, {
    recursive: true,
    filter: (path) => {
      const inside = relative(source, path);
      return !skipped.has(inside) && !/^build(-[^/]*)?$/.test(inside);
    },
  });
  symlinkSync(join(source, 'frontend', 'node_modules'), join(copy, 'frontend', 'node_modules'));
  const build = join(copy, 'build');
  const env = { ...process.env };
  delete env.NODE_ENV;
  delete env.VITE_ANNOUNCEMENT_API_BASE;

  run(cmake, ['-S', copy, '-B', build], { env });
  run(cmake, ['--build', build, '--target', 'quoravel_page'], { env });
  assert.ok(embeddedBytes(build).includes(releaseAddress), 'the release page is not embedded');

  run(
    process.execPath,
    ['node_modules/vite/bin/vite.js', 'build', '--mode', 'local-service', '--logLevel', 'warn'],
    {
      cwd: join(copy, 'frontend'),
      env: { ...env, NODE_ENV: 'production', VITE_ANNOUNCEMENT_API_BASE: localAddress },
    },
  );
  appendFileSync(join(copy, 'cmake', 'EmbedFiles.cmake'), '# changed\n');
  run(cmake, ['--build', build, '--target', 'quoravel_page'], { env });

  const embedded = embeddedBytes(build);
  assert.ok(!embedded.includes(localAddress), 'the local service address is embedded');
  assert.ok(embedded.includes(releaseAddress), 'the release page is not embedded');
});
