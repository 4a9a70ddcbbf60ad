// Takes a picture of a page of `tessivane view` as it opens, in Debian's headless Chromium through
// playwright-core, at the size the README shows it:
//   node scripts/page_picture.mjs PAGE.html PICTURE.png
import { pathToFileURL } from 'node:url';

const { chromium } = await import(new URL('../viewer/node_modules/playwright-core/index.mjs', import.meta.url));
const [page, picture] = process.argv.slice(2);
if (!page || !picture) {
  console.error('usage: node scripts/page_picture.mjs PAGE.html PICTURE.png');
  process.exit(2);
}
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  const tab = await browser.newPage({ viewport: { width: 1000, height: 700 } });
  await tab.goto(pathToFileURL(page).href);
  await tab.waitForFunction(() => window.tessivane?.ready || document.getElementById('counts')?.textContent.startsWith('cannot'));
  const failure = await tab.evaluate(() => (window.tessivane.ready ? null : document.getElementById('counts').textContent));
  if (failure) throw new Error(`${page}: ${failure}`);
  await tab.evaluate(() => window.tessivane.drawn());
  await tab.screenshot({ path: picture });
} finally {
  await browser.close();
}
