// A stand-in for the shell's bridge, for looking at the built page in a plain browser. Never
// part of the build: serve.mjs adds it to the page it serves.
(() => {
  const params = new URLSearchParams(location.search);
  const scene = params.get("scene") ?? "dashboard";
  const mm = (inches) => inches * 25.4;
  const config = (datumPreset, pivot = null) => ({ offset: 0, datumPreset, scale: 1, angleGagePivotDistance: pivot });
  const axis = (name, units, extra = {}) => ({
    name,
    linearConfig: config(0),
    axialConfig: config(90, 215.9),
    units,
    precision: "3dp",
    fractionalMode: "decimal",
    status: { type: "detailed", connected: true, faulted: false, low_battery: false },
    linearPosition: null,
    angularPosition: null,
    ...extra,
  });
  const axes = [
    axis("X", "in", { linearPosition: mm(12.3456) }),
    axis("Y", "in", { linearPosition: mm(-3.25), fractionalMode: "16ths" }),
    axis("Angle", "degrees", { angularPosition: 90 }),
    axis("Z", "mm", { linearPosition: 152.4, precision: "2dp", status: { type: "detailed", connected: true, faulted: true, low_battery: true } }),
    axis("Fence", "ft", { linearPosition: 3740.15, fractionalMode: "16ths", status: { type: "none" } }),
    axis("Stop", "in", { linearPosition: mm(5 + 7 / 16), fractionalMode: "16ths_simplified" }),
    axis("Axis 7", "in"),
    axis("Axis 8", "in"),
  ];
  const ports = [
    { type: "rilvaneV3", comPort: "/dev/ttyUSB0", baudRate: "b115200", fwVersion: "3.1" },
    { type: "daskelV3", comPort: "/dev/ttyS0", baudRate: "b9600", fwVersion: "1.0" },
  ];
  const numberShown = Number(params.get("shown") ?? 6);
  const connected = params.get("connected") === "1" ? ports[0] : null;
  const results = {
    get_default_port: "/dev/ttyUSB0",
    get_connected_port: connected,
    get_axes: axes,
    get_number_axes_shown: numberShown,
  };
  let nextChannel = 1;
  class Channel {
    constructor() {
      this.id = nextChannel++;
      this.onmessage = () => {};
    }
    toJSON() {
      return `__CHANNEL__:${this.id}`;
    }
  }
  const invoke = (cmd, args = {}) => {
    if (cmd === "poll_available_ports") {
      setTimeout(() => args.onRefresh.onmessage(ports), 50);
      return new Promise(() => {});
    }
    return Promise.resolve(cmd in results ? results[cmd] : null);
  };
  Object.defineProperty(window, "__SCALVUE__", {
    value: { invoke, listen: () => Promise.resolve(() => {}), emit: () => Promise.reject("not allowed"), Channel },
    writable: false,
  });
  // Scenes that need a press: wait for the page, then press.
  const press = (selector) => {
    const poll = setInterval(() => {
      const target = document.querySelector(selector);
      if (target) {
        clearInterval(poll);
        target.click();
      }
    }, 50);
  };
  if (scene === "dialog") {
    press("[data-slot=button-group] button:nth-child(2)");
  }
  if (scene === "popover") {
    press(`[aria-label="Axis configuration"]`);
  }
})();
