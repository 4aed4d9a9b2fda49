// Native commands sent straight through the page's bridge, for scenarios whose subject is what the
// page shows rather than the panels that change the settings: many settings, changed in moments.

/** Invokes `command` with `args` from the page; resolves with its result, rejects with its error. */
export async function invoke(driver, command, args = {}) {
  const outcome = await driver.executeAsyncScript(
    `const [command, args, done] = arguments;
     window.__SCALVUE__.invoke(command, args).then(
       (value) => done({ ok: true, value: value ?? null }),
       (error) => done({ ok: false, error: String(error) }));`,
    command,
    args,
  );
  if (!outcome.ok) throw new Error(`${command} ${JSON.stringify(args)}: ${outcome.error}`);
  return outcome.value;
}
