// The local announcement service for the desktop feed test, on a fixed port of 127.0.0.1:
//   node feed_service.mjs <port> <snapshot record JSON> <stream record JSON>
// It answers the desktop page's origin under CORS, as the real service does, and serves the
// snapshot record; its stream sends nothing until SIGUSR2, which sends the stream record as an
// "announcement" event (the snapshot stays as it is). Each request it gets is one line on stdout:
// its path, Origin and User-Agent, separated by tabs ("-" for a header that is missing). SIGTERM
// ends it.
import { startAnnouncementService } from '../../../frontend/tools/announcement-service/service.mjs';

const [portText, snapshotJson, streamJson] = process.argv.slice(2);
const service = await startAnnouncementService({
  port: Number(portText),
  allowedOrigins: ['quoravel://app'],
  channel: { record: JSON.parse(snapshotJson), sendOnConnect: false },
});
service.server.on('request', (request) => {
  const { origin = '-', 'user-agent': userAgent = '-' } = request.headers;
  console.log([request.url, origin, userAgent].join('\t'));
});
process.on('SIGUSR2', () => {
  service.defaultChannel.sendEvents({ events: [{ event: 'announcement', data: streamJson }] });
});
process.on('SIGTERM', async () => {
  await service.close();
  process.exit(0);
});
console.log(`listening\t${service.url}`);
