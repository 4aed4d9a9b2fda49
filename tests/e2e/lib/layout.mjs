// Where the page's texts are drawn, measured in the window. A text is measured by a DOM Range over
// its text nodes, which covers its glyphs, not by its element's box: glyphs can run out of a box
// that is narrower than they are, and that is the fault these measures are for.
import { eventually } from './waiting.mjs';

// Layout positions are fractions of a pixel; differences below this are rounding, not overlap.
const kTolerancePx = 0.05;

/**
 * Makes the page's viewport `width` x `height` CSS pixels, whatever the window adds around it.
 * The window takes a new size a moment after it is asked to, and the page learns of it later
 * still: until both agree with the request, the request is made again from what they show.
 */
export async function setViewport(driver, width, height) {
  const window = driver.manage().window();
  await eventually(
    async () => {
      const [innerWidth, innerHeight] = await driver.executeScript('return [window.innerWidth, window.innerHeight]');
      if (innerWidth === width && innerHeight === height) return true;
      const outer = await window.getRect();
      await window.setRect({ width: width + outer.width - innerWidth, height: height + outer.height - innerHeight });
      return false;
    },
    { what: `a viewport of ${width} x ${height}`, intervalMs: 250 },
  );
}

// Runs in the page: the glyph box (left and right) of every text inside `element`, united.
const glyphBoxSource = `
  function glyphBox(element) {
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    let box = null;
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (node.data === '') continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      const r = range.getBoundingClientRect();
      box = box ? { left: Math.min(box.left, r.left), right: Math.max(box.right, r.right) } : { left: r.left, right: r.right };
    }
    return box;
  }
  const edges = (r) => ({ left: r.left, right: r.right });
`;

/**
 * Every shown card: its content's edges, the Datum button's, and each position piece's kind, text,
 * box and glyph box. A fraction piece also gives the glyph width of the widest fraction its
 * denominator can show, drawn by a hidden copy of the piece, so every fraction, not only the
 * one on screen, is held against the piece's box.
 */
export function measureCards(driver) {
  return driver.executeScript(`
    ${glyphBoxSource}
    function widestFraction(piece, denominator) {
      const copy = piece.cloneNode(true);
      copy.style.position = 'absolute';
      copy.style.visibility = 'hidden';
      piece.parentElement.appendChild(copy);
      const walker = document.createTreeWalker(copy, NodeFilter.SHOW_TEXT);
      let text = walker.nextNode();
      while (text && text.data === '') text = walker.nextNode();
      let widest = { text: '', width: 0 };
      for (let numerator = 0; numerator < denominator; numerator++) {
        text.data = numerator + '/' + denominator;
        const box = glyphBox(copy);
        if (box.right - box.left > widest.width) widest = { text: text.data, width: box.right - box.left };
      }
      copy.remove();
      return widest;
    }
    return [...document.querySelectorAll('[data-slot=card]')].map((card) => {
      const datum = [...card.querySelectorAll('button')].find((button) => button.textContent.trim() === 'Datum');
      const pieces = [...card.querySelectorAll('[data-slot=axis-position] > *')].map((piece) => {
        const measured = {
          kind: piece.dataset.piece ?? '',
          text: piece.textContent,
          box: edges(piece.getBoundingClientRect()),
          glyphs: glyphBox(piece),
        };
        const denominator = /\\/(\\d+)$/.exec(piece.textContent)?.[1];
        if (measured.kind === 'fraction' && denominator) measured.widest = widestFraction(piece, Number(denominator));
        return measured;
      });
      return {
        name: card.querySelector('[data-slot=card-title]')?.textContent ?? '',
        nameWidth: card.querySelector('[data-slot=card-title]').getBoundingClientRect().width,
        fit: Number(getComputedStyle(card.querySelector('[data-slot=axis-position]')).getPropertyValue('--fit')) || 1,
        content: edges(card.querySelector('[data-slot=card-content]').getBoundingClientRect()),
        datum: edges(datum.getBoundingClientRect()),
        buttons: edges(datum.closest('[data-slot=button-group]').getBoundingClientRect()),
        pieces,
      };
    });
  `);
}

/** Measures the cards until two measures a moment apart agree: the layout has settled. */
export async function settledCards(driver) {
  let last = '';
  return eventually(
    async () => {
      const cards = await measureCards(driver);
      const text = JSON.stringify(cards);
      const settled = text === last;
      last = text;
      return settled ? cards : undefined;
    },
    { what: 'the cards to settle', intervalMs: 50 },
  );
}

const px = (value) => `${value.toFixed(1)} px`;

/**
 * What is wrong with the measured cards, as sentences; empty when nothing is. `where` names the
 * window and the case. Also the largest overlap found, in pixels (0 when none), the least room
 * left between a position and its Datum button, and the smallest factor by which a position
 * was shrunk to fit.
 */
export function cardFaults(cards, where) {
  const faults = [];
  let worst = 0;
  let room = Infinity;
  let smallestFit = 1;
  const overlap = (amount, sentence) => {
    if (amount > kTolerancePx) {
      faults.push(`${where}: ${sentence} by ${px(amount)}`);
      worst = Math.max(worst, amount);
    }
  };
  for (const card of cards) {
    const reading = card.pieces.map((piece) => piece.text).join(' ');
    const on = `card ${card.name} (${reading})`;
    card.pieces.forEach((piece, i) => {
      const next = card.pieces[i + 1];
      if (next) overlap(piece.glyphs.right - next.glyphs.left, `${on}: "${piece.text}" runs into "${next.text}"`);
      if (piece.widest) {
        const room = piece.box.right - piece.box.left;
        overlap(piece.widest.width - room, `${on}: "${piece.widest.text}" is wider than the fraction's box`);
      }
    });
    const first = card.pieces[0];
    const last = card.pieces.at(-1);
    overlap(last.glyphs.right - card.datum.left, `${on}: "${last.text}" runs into the Datum button`);
    room = Math.min(room, card.datum.left - last.glyphs.right);
    overlap(card.content.left - first.glyphs.left, `${on}: "${first.text}" starts outside the card`);
    overlap(card.buttons.right - card.content.right, `${on}: the buttons run out of the card`);
    if (card.nameWidth < 1) faults.push(`${where}: ${on}: the name has no room left`);
    smallestFit = Math.min(smallestFit, card.fit);
  }
  return { faults, worst, room, smallestFit };
}

/**
 * The open configuration dialog: its panel's edges, scroll and client widths, the edges of its
 * buttons, and the port select's value (its text, and whether it is cut with an ellipsis).
 */
export function measureDialog(driver) {
  return driver.executeScript(`
    const panel = document.querySelector('[data-slot=dialog-content]');
    const value = panel.querySelector('[aria-label="Port"] [data-slot=select-value]');
    const style = getComputedStyle(value);
    return {
      panel: panel.getBoundingClientRect().toJSON(),
      scrollWidth: panel.scrollWidth,
      clientWidth: panel.clientWidth,
      buttons: [...panel.querySelectorAll('button')]
        .filter((button) => button.textContent.trim() !== '')
        .map((button) => ({ text: button.textContent.trim(), ...button.getBoundingClientRect().toJSON() })),
      port: {
        text: value.textContent,
        cut: value.scrollWidth > value.clientWidth,
        ellipsis: style.textOverflow === 'ellipsis' && style.overflowX === 'hidden',
      },
    };
  `);
}

/** What is wrong with the measured dialog, as sentences; empty when nothing is. */
export function dialogFaults(dialog, where) {
  const faults = [];
  if (dialog.scrollWidth > dialog.clientWidth) {
    faults.push(`${where}: the dialog's content is ${dialog.scrollWidth} px wide in ${dialog.clientWidth} px`);
  }
  for (const button of dialog.buttons) {
    if (button.left < dialog.panel.left - kTolerancePx || button.right > dialog.panel.right + kTolerancePx) {
      faults.push(`${where}: "${button.text}" lies outside the panel (${px(button.left)} to ${px(button.right)})`);
    }
  }
  // The label of the chosen or connected port does not fit at this width: it must show cut.
  if (dialog.port.text !== '' && dialog.port.cut && !dialog.port.ellipsis) {
    faults.push(`${where}: the port "${dialog.port.text}" is cut without an ellipsis`);
  }
  return faults;
}

/**
 * The open list of a select: each option's text, its title (the text shown on hover), whether
 * its text is cut, and whether a cut shows as an ellipsis.
 */
export function measureOpenList(driver) {
  return driver.executeScript(`
    return [...document.querySelectorAll('[role=option]')]
      .filter((option) => option.checkVisibility({ opacityProperty: true, visibilityProperty: true }))
      .map((option) => {
        const text = [...option.querySelectorAll('*')].find((element) => element.textContent.trim() === option.textContent.trim()
          && element.children.length === 0) ?? option;
        const style = getComputedStyle(text);
        return {
          text: option.textContent.trim(),
          title: option.getAttribute('title') ?? text.getAttribute('title'),
          cut: text.scrollWidth > text.clientWidth || option.scrollWidth > option.clientWidth,
          ellipsis: style.textOverflow === 'ellipsis',
        };
      });
  `);
}
