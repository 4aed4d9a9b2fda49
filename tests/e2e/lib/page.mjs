// What the operator sees and does, found by the texts, roles and data-slot attributes the page
// gives its elements.
import { By, Key } from 'selenium-webdriver';
import { eventually } from './waiting.mjs';

/**
 * The axis cards in page order: name, badge texts with their icons' markup, and the pieces of the
 * position display ({kind, text}), with `position` the pieces' texts joined by blanks.
 */
export function cards(driver) {
  return driver.executeScript(`
    return [...document.querySelectorAll('[data-slot=card]')].map((card) => {
      const pieces = [...card.querySelectorAll('[data-slot=axis-position] > *')].map((piece) => ({
        kind: piece.dataset.piece ?? '',
        text: piece.textContent,
      }));
      return {
        name: card.querySelector('[data-slot=card-title]')?.textContent ?? '',
        badges: [...card.querySelectorAll('[data-slot=badge]')].map((badge) => badge.textContent.trim()),
        badgeIcons: [...card.querySelectorAll('[data-slot=badge] svg')].map((icon) => icon.innerHTML),
        pieces,
        position: pieces.map((piece) => piece.text).join(' '),
      };
    });
  `);
}

/** Waits until the cards satisfy `accept` and returns them. */
export function waitForCards(driver, accept, what = 'the cards') {
  let last;
  return eventually(
    async () => {
      last = await cards(driver);
      return accept(last) ? last : undefined;
    },
    { what },
  ).catch((error) => {
    error.message += `\nlast cards: ${JSON.stringify(last?.map(({ name, badges, position }) => ({ name, badges, position })))}`;
    throw error;
  });
}

const xpathText = (text) => (text.includes("'") ? `"${text}"` : `'${text}'`);
const buttonLocator = (text) => By.xpath(`//button[normalize-space(.)=${xpathText(text)}]`);

/** The button whose text is exactly `text`. */
export function button(driver, text) {
  return driver.findElement(buttonLocator(text));
}

/** Whether the button reading `text` can be pressed; undefined when no button reads it. */
export async function buttonState(driver, text) {
  const found = await driver.findElements(buttonLocator(text));
  if (found.length === 0) return undefined;
  return { enabled: await found[0].isEnabled() };
}

export async function click(driver, text) {
  const target = await eventually(async () => {
    const element = await button(driver, text);
    return (await element.isEnabled()) ? element : undefined;
  }, { what: `the button "${text}" to be enabled` });
  await target.click();
}

export async function openConfiguration(driver) {
  await click(driver, 'Configuration');
  await eventually(async () => (await dialogTitle(driver)) === 'Global Configuration', { what: 'the configuration dialog' });
}

async function dialogTitle(driver) {
  const titles = await driver.findElements(By.css('[data-slot=dialog-title]'));
  return titles.length > 0 ? titles[0].getText() : undefined;
}

/** Presses Escape where the focus is. */
export async function pressEscape(driver) {
  await driver.actions().sendKeys(Key.ESCAPE).perform();
}

export async function closeConfiguration(driver) {
  await pressEscape(driver);
  await eventually(async () => (await driver.findElements(By.css('[data-slot=dialog-content]'))).length === 0, {
    what: 'the configuration dialog to close',
  });
}

/** The select labelled `label`: its closed text and whether it can be used. */
export async function selectState(driver, label) {
  return driver.executeScript(
    `const trigger = document.querySelector('[aria-label="' + arguments[0] + '"]');
     if (!trigger) return null;
     return {
       text: trigger.querySelector('[data-slot=select-value]')?.textContent ?? '',
       disabled: trigger.hasAttribute('data-disabled') || trigger.disabled === true || trigger.getAttribute('aria-disabled') === 'true',
     };`,
    label,
  );
}

// The options of the open list; a closed list may stay in the page, hidden.
const visibleOptionsScript = `
  return [...document.querySelectorAll('[role=option]')]
    .filter((option) => option.checkVisibility({ opacityProperty: true, visibilityProperty: true }))
    .map((option) => option.textContent.trim());
`;

/** Opens or closes the list of the select labelled `label`. */
export async function setListOpen(driver, label, open) {
  const trigger = await driver.findElement(By.css(`[aria-label="${label}"]`));
  if (((await trigger.getAttribute('aria-expanded')) === 'true') !== open) {
    if (open) await trigger.click();
    else await pressEscape(driver);
  }
  await eventually(async () => ((await trigger.getAttribute('aria-expanded')) === 'true') === open, {
    what: `the list of "${label}" to ${open ? 'open' : 'close'}`,
  });
}

/** The texts of the options the select labelled `label` offers, opening and closing it. */
export async function optionTexts(driver, label) {
  await setListOpen(driver, label, true);
  const texts = await eventually(async () => {
    const found = await driver.executeScript(visibleOptionsScript);
    return found.length > 0 ? found : undefined;
  }, { what: `the options of "${label}"` });
  await setListOpen(driver, label, false);
  return texts;
}

/** Opens the select labelled `label` and chooses the option whose text starts with `text`. */
export async function choose(driver, label, text) {
  await setListOpen(driver, label, true);
  const index = await eventually(async () => {
    const found = await driver.executeScript(
      `return [...document.querySelectorAll('[role=option]')].findIndex((option) =>
         option.checkVisibility({ opacityProperty: true, visibilityProperty: true }) &&
         option.textContent.trim().startsWith(arguments[0]))`,
      text,
    );
    return found >= 0 ? found : undefined;
  }, { what: `the option "${text}" of "${label}"` });
  await (await driver.findElements(By.css('[role=option]')))[index].click();
  await setListOpen(driver, label, false);
}

/** Opens the configuration popover of the card at `index`. */
export async function openAxisConfiguration(driver, index) {
  const triggers = await driver.findElements(By.css('[data-slot=card] [aria-label="Axis configuration"]'));
  await triggers[index].click();
  await eventually(async () => (await driver.findElements(By.css('[data-slot=popover-content]'))).length > 0, {
    what: 'the axis configuration panel',
  });
}

/** Types `text` into the field `id` in place of its text and commits it with Enter. */
export async function commitField(driver, id, text) {
  const field = await driver.findElement(By.id(id));
  await field.click();
  await driver.executeScript('arguments[0].select()', field);
  await field.sendKeys(Key.BACK_SPACE, text, Key.ENTER);
}

/** Presses the "Datum" button of the card at `index`. */
export async function datum(driver, index) {
  const buttons = await driver.findElements(By.xpath("//*[@data-slot='card']//button[normalize-space(.)='Datum']"));
  await buttons[index].click();
}

/** From now on, keeps what the page writes to its console, to be read by consoleLines. */
export function recordConsole(driver) {
  return driver.executeScript(`
    if (window.__e2eConsole) return;
    window.__e2eConsole = [];
    for (const level of ['log', 'error']) {
      const original = console[level].bind(console);
      console[level] = (...parts) => {
        window.__e2eConsole.push(parts.map((part) => String(part)).join(' '));
        original(...parts);
      };
    }
  `);
}

function consoleLines(driver) {
  return driver.executeScript('return window.__e2eConsole ?? []');
}

/** Waits until the page has written a console line containing `text`. */
export function waitForConsole(driver, text) {
  return eventually(async () => (await consoleLines(driver)).some((line) => line.includes(text)), {
    what: `the page to write "${text}"`,
  });
}

/** From now on, notes whether a button of the page reads `text` at any moment. */
export function watchForText(driver, text) {
  return driver.executeScript(
    `const text = arguments[0];
     window.__e2eSeen ??= {};
     window.__e2eWatchers ??= {};
     window.__e2eWatchers[text]?.disconnect();
     window.__e2eSeen[text] = false;
     const look = () => {
       if ([...document.querySelectorAll('button')].some((button) => button.textContent.trim() === text)) {
         window.__e2eSeen[text] = true;
       }
     };
     window.__e2eWatchers[text] = new MutationObserver(look);
     window.__e2eWatchers[text].observe(document.body, { subtree: true, childList: true, characterData: true });`,
    text,
  );
}

/** Whether a button has read `text` since watchForText. */
export function textSeen(driver, text) {
  return driver.executeScript('return window.__e2eSeen?.[arguments[0]] === true', text);
}
