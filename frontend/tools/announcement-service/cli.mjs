// Development mode: node tools/announcement-service/cli.mjs [port] [extra allowed origins...]
// Point a development page at it with VITE_ANNOUNCEMENT_API_BASE=http://127.0.0.1:<port> and
// `npx vite` or `npx vite build --mode local-service`; `npm run build` ignores the setting.
import { startControlServer } from './control.mjs';
import { startAnnouncementService } from './service.mjs';

const [portText = '8787', ...extraOrigins] = process.argv.slice(2);
const port = Number(portText);
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`Not a port: ${portText}`);
  process.exit(2);
}

const allowedOrigins = [
  'quoravel://app',
  'http://127.0.0.1:4173',
  'http://localhost:5173',
  'http://127.0.0.1:5173',
  ...extraOrigins,
];
const service = await startAnnouncementService({
  port,
  allowedOrigins,
  channel: {
    retryMs: 2000,
    record: {
      text: '本地公告服务已连接，示例链接：',
      href: 'https://example.com/',
      enabled: true,
      revision: 1,
      updatedAt: new Date().toISOString(),
    },
  },
});
const control = await startControlServer(service, port === 0 ? 0 : port + 1);

console.log(`Announcement service: ${service.url} (origins: ${allowedOrigins.join(', ')})`);
console.log(`Page: VITE_ANNOUNCEMENT_API_BASE=${service.url} npx vite build --mode local-service`);
console.log('  (or npx vite; a release build, npm run build, always talks to the real service)');
console.log(`Control: curl -X POST -H 'Content-Type: application/json' \\`);
const example = { text: '新公告：', href: 'https://example.com/', enabled: true, revision: 2 };
console.log(`  -d '${JSON.stringify({ record: example })}' \\`);
console.log(`  ${control.url}/channels/default/publish`);
console.log('Ctrl+C to stop.');

process.on('SIGINT', async () => {
  control.server.close();
  await service.close();
  process.exit(0);
});
