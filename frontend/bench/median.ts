/** Median time per call in microseconds over several batches, after a warm-up. */
export function medianMicros(run: () => void, batches = 31, callsPerBatch = 200): number {
  for (let i = 0; i < callsPerBatch * 5; i += 1) run();
  const perCall: number[] = [];
  for (let batch = 0; batch < batches; batch += 1) {
    const start = performance.now();
    for (let i = 0; i < callsPerBatch; i += 1) run();
    perCall.push(((performance.now() - start) * 1000) / callsPerBatch);
  }
  perCall.sort((a, b) => a - b);
  return perCall[Math.floor(perCall.length / 2)];
}
