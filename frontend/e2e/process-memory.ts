import { readdirSync, readFileSync } from 'node:fs';

const pageBytes = 4096;

function parentOf(pid: number): number | null {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The command name, in parentheses, may hold blanks; the fields after it do not.
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return null;
  }
}

function residentBytes(pid: number): number {
  try {
    return Number(readFileSync(`/proc/${pid}/statm`, 'utf8').split(' ')[1]) * pageBytes;
  } catch {
    // The process has just ended.
    return 0;
  }
}

function commandLine(pid: number): string {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'utf8');
  } catch {
    return '';
  }
}

/** The process and all its descendants, found through /proc. */
export function processTree(root: number): number[] {
  const children = new Map<number, number[]>();
  for (const name of readdirSync('/proc')) {
    const pid = Number(name);
    if (!Number.isInteger(pid)) continue;
    const parent = parentOf(pid);
    if (parent === null) continue;
    children.set(parent, [...(children.get(parent) ?? []), pid]);
  }
  const tree: number[] = [];
  const pending = [root];
  while (pending.length > 0) {
    const pid = pending.pop() as number;
    tree.push(pid);
    pending.push(...(children.get(pid) ?? []));
  }
  return tree;
}

/** Resident memory, in bytes, of the tree under `root`, of the processes `include` accepts. */
export function treeResidentBytes(root: number, include: (command: string) => boolean = () => true) {
  return processTree(root)
    .filter((pid) => include(commandLine(pid)))
    .reduce((sum, pid) => sum + residentBytes(pid), 0);
}

/** Samples a figure every `intervalMs` until stopped; gives the first sample and the highest. */
export function sampleWhile(read: () => number, intervalMs = 200) {
  const first = read();
  let peak = first;
  const timer = setInterval(() => (peak = Math.max(peak, read())), intervalMs);
  return {
    first,
    stop(): { first: number; peak: number } {
      clearInterval(timer);
      peak = Math.max(peak, read());
      return { first, peak };
    },
  };
}
