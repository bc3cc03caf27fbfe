import { spawn } from 'node:child_process';

function run(command: string, args: string[], env: NodeJS.ProcessEnv): Promise<void> {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { env, stdio: ['ignore', 'inherit', 'inherit'] });
    child.once('error', reject);
    child.once('exit', (code) =>
      code === 0 ? resolve() : reject(new Error(`${command} ${args.join(' ')} ended with ${code}`)),
    );
  });
}

/** Runs `vite build` with the given arguments and further environment, as `npm run build` does. */
export function viteBuild(args: string[], env: NodeJS.ProcessEnv = {}): Promise<void> {
  return run(
    process.execPath,
    ['node_modules/vite/bin/vite.js', 'build', '--emptyOutDir', '--logLevel', 'warn', ...args],
    // Vitest sets NODE_ENV to "test", which would give a development bundle.
    { ...process.env, NODE_ENV: 'production', ...env },
  );
}

/**
 * Runs the release build itself, `npm run build`, with further arguments for Vite, in an
 * environment that holds exactly what is given beside the usual variables (NODE_ENV included).
 */
export function npmBuild(args: string[], env: NodeJS.ProcessEnv = {}): Promise<void> {
  const inherited = { ...process.env };
  delete inherited.NODE_ENV;
  return run('npm', ['run', '--silent', 'build', '--', '--logLevel', 'warn', ...args], {
    ...inherited,
    ...env,
  });
}
