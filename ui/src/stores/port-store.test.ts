import { toast } from "sonner";
import { beforeEach, describe, expect, test, vi, type MockInstance } from "vitest";

import type { ScalvueChannel } from "@/lib/bridge";
import { kNotReadyPauseMs } from "@/lib/startup-retry";
import { installFakeNative, notManaged, port, type FakeNative } from "@/test/fake-native";

import { initializeStores } from "./initialize-stores";
import { kConnectAnswerTimeoutMs, usePortStore } from "./port-store";

let native: FakeNative;
let toastError: MockInstance<typeof toast.error>;

beforeEach(async () => {
  native = installFakeNative();
  native.answer("get_axes", []);
  native.answer("get_number_axes_shown", 3);
  toastError = vi.spyOn(toast, "error").mockImplementation(() => 0);
  vi.spyOn(console, "error").mockImplementation(() => {});
  await initializeStores();
});

describe("connect", () => {
  test("a native side that refuses every request gets six attempts, then one toast", async () => {
    native.answer("connect_to_port", () => Promise.reject("Failed to send connect command: closed"));
    await usePortStore.getState().connect("COM5");

    expect(native.calls("connect_to_port")).toEqual(Array(6).fill({ port: "COM5" }));
    expect(toastError).toHaveBeenCalledTimes(1);
    expect(toastError).toHaveBeenCalledWith("Failed to connect", {
      description: "Failed to send connect command: closed",
    });
    expect(usePortStore.getState().isConnecting).toBe(false);
  });

  test("a connection event without a port while connecting ends the attempt with the toast", async () => {
    await usePortStore.getState().connect("COM5");
    expect(usePortStore.getState().isConnecting).toBe(true);

    native.emit("connected-port-changed", { port: null });
    expect(usePortStore.getState().isConnecting).toBe(false);
    expect(toastError).toHaveBeenCalledWith("Failed to connect", expect.anything());
  });

  test("a disconnection while connected shows no toast", async () => {
    native.emit("connected-port-changed", { port: port("COM5") });
    await usePortStore.getState().disconnect();
    native.emit("connected-port-changed", { port: null });
    expect(usePortStore.getState().connectedPort).toBeNull();
    expect(toastError).not.toHaveBeenCalled();
  });

  test("a taken connect that no event answers ends after the time-out", async () => {
    vi.useFakeTimers();
    await usePortStore.getState().connect("COM9");
    await vi.advanceTimersByTimeAsync(kConnectAnswerTimeoutMs - 1);
    expect(usePortStore.getState().isConnecting).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(usePortStore.getState().isConnecting).toBe(false);
    expect(toastError).toHaveBeenCalledTimes(1);
  });

  test("the time-out of an attempt that an event answered does nothing", async () => {
    vi.useFakeTimers();
    await usePortStore.getState().connect("COM5");
    native.emit("connected-port-changed", { port: port("COM5") });
    await vi.advanceTimersByTimeAsync(kConnectAnswerTimeoutMs * 2);
    expect(usePortStore.getState().connectedPort).toEqual(port("COM5"));
    expect(toastError).not.toHaveBeenCalled();
  });

  test("a connect refused because the native state is not registered yet is retried after a pause", async () => {
    vi.useFakeTimers();
    let refusals = 3;
    native.answer("connect_to_port", () =>
      refusals-- > 0 ? Promise.reject(notManaged("hardware", "connect_to_port")) : null,
    );
    const done = usePortStore.getState().connect("COM5");
    await vi.advanceTimersByTimeAsync(kNotReadyPauseMs * 3);
    await done;
    expect(native.calls("connect_to_port")).toHaveLength(4);
    expect(toastError).not.toHaveBeenCalled();
    expect(usePortStore.getState().isConnecting).toBe(true);
  });
});

describe("port polling", () => {
  const pollArgument = <T,>(key: "onRefresh" | "onError") =>
    native.calls("poll_available_ports")[0]?.[key] as ScalvueChannel<T>;
  const pollingChannel = () => pollArgument<unknown>("onRefresh");

  test("starts once, and the connection event stops it", () => {
    usePortStore.getState().requestPollingStart();
    usePortStore.getState().requestPollingStart();
    expect(native.calls("poll_available_ports")).toHaveLength(1);
    const id = usePortStore.getState()._pollingChannelId;
    expect(id).not.toBeNull();
    expect(JSON.stringify(native.calls("poll_available_ports")[0])).toContain(`"__CHANNEL__:${id}"`);

    native.emit("connected-port-changed", { port: port("COM5") });
    expect(native.calls("stop_task")).toEqual([{ id }]);
    expect(usePortStore.getState()._pollingChannelId).toBeNull();
  });

  test("a stop with no poll running invokes nothing, and a connected device starts none", () => {
    usePortStore.getState().requestPollingStop();
    native.emit("connected-port-changed", { port: port("COM5") });
    usePortStore.getState().requestPollingStart();
    expect(native.invoke.mock.calls.map(([cmd]) => cmd)).not.toContain("stop_task");
    expect(native.calls("poll_available_ports")).toHaveLength(0);
  });

  test("a list that arrives while connecting is dropped", async () => {
    usePortStore.getState().requestPollingStart();
    const channel = pollingChannel();
    channel.onmessage([port("COM1")]);
    expect(usePortStore.getState().availablePorts).toEqual([port("COM1")]);

    await usePortStore.getState().connect("COM1");
    channel.onmessage([port("COM1"), port("COM2")]);
    expect(usePortStore.getState().availablePorts).toEqual([port("COM1")]);
  });

  test("a list of the wrong form is dropped", () => {
    usePortStore.getState().requestPollingStart();
    pollingChannel().onmessage([{ comPort: 5 }]);
    expect(usePortStore.getState().availablePorts).toEqual([]);
  });

  test("a poll refused before the native state is registered is retried until taken", async () => {
    vi.useFakeTimers();
    let refusals = 2;
    native.answer("poll_available_ports", () =>
      refusals-- > 0 ? Promise.reject(notManaged("hardware", "poll_available_ports")) : new Promise(() => {}),
    );
    usePortStore.getState().requestPollingStart();
    await vi.advanceTimersByTimeAsync(kNotReadyPauseMs * 5);
    expect(native.calls("poll_available_ports")).toHaveLength(3);
  });

  test("an error on the error channel is shown and polling goes on", () => {
    usePortStore.getState().requestPollingStart();
    pollArgument<string>("onError").onmessage("scan failed");
    expect(toastError).toHaveBeenCalledWith("Device Ports Error", {
      description: "Failed to retrieve available device ports:\nscan failed",
    });
    pollingChannel().onmessage([port("COM3")]);
    expect(usePortStore.getState().availablePorts).toEqual([port("COM3")]);
  });
});
