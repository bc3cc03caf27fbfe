import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';

import { AnnouncementBanner } from './AnnouncementBanner';
import { checkAnnouncement } from './announcement';
import { defaultAnnouncement } from './defaults';

const first = { text: '第一条：', href: 'https://example.com/a', revision: 1, updatedAt: '' };

describe('AnnouncementBanner', () => {
  it('renders the region, the track and the link', () => {
    const { container } = render(<AnnouncementBanner announcement={first} />);
    expect(container.innerHTML).toBe(
      '<div class="announcement" role="region" aria-label="公告">' +
        '<div class="announcement-content"><span class="announcement-track">第一条：' +
        '<a class="announcement-url" href="https://example.com/a" target="_blank" ' +
        'rel="noreferrer noopener">https://example.com/a</a></span></div></div>',
    );
    const track = container.querySelector('.announcement-track');
    expect(Array.from(track?.childNodes ?? [], (node) => node.nodeType)).toEqual([
      Node.TEXT_NODE,
      Node.ELEMENT_NODE,
    ]);
  });

  it('shows markup in the text as text', () => {
    const text = '<img src=x onerror=alert(1)><b>粗</b>';
    const { container } = render(<AnnouncementBanner announcement={{ ...first, text }} />);
    expect(container.querySelector('img, b')).toBeNull();
    expect(container.querySelector('.announcement-track')?.firstChild?.nodeValue).toBe(text);
  });

  it('updates the text and the link in place', () => {
    const { container, rerender } = render(<AnnouncementBanner announcement={first} />);
    const track = container.querySelector('.announcement-track');
    const link = container.querySelector('a');
    const second = { text: '第二条：', href: 'HTTP://Example.com/B', revision: 2, updatedAt: '' };
    rerender(<AnnouncementBanner announcement={second} />);
    expect(container.querySelector('.announcement-track')).toBe(track);
    expect(container.querySelector('a')).toBe(link);
    expect(track?.textContent).toBe('第二条：HTTP://Example.com/B');
    expect(link?.getAttribute('href')).toBe('HTTP://Example.com/B');
  });
});

describe('defaultAnnouncement', () => {
  it('is a valid enabled announcement of revision 0 that leads into its link', () => {
    const check = checkAnnouncement({ ...defaultAnnouncement, enabled: true });
    expect(check.announcement).toEqual(defaultAnnouncement);
    expect(defaultAnnouncement.revision).toBe(0);
    expect(defaultAnnouncement.updatedAt).toBe('');
    expect(defaultAnnouncement.text.endsWith('：')).toBe(true);
    expect(defaultAnnouncement.href.startsWith('https://')).toBe(true);
  });
});
