import { toast } from "sonner";
import { create } from "zustand";

import { commandBindings, createChannel } from "@/lib/bindings";
import { rejectionText } from "@/lib/errors";
import { whenRegistered } from "@/lib/startup-retry";
import type { DevicePort } from "@/lib/types";
import { conforms } from "@/lib/wire-schema";

export const kConnectRetries = 5;
// Opening a port and identifying the device takes seconds; a connect that the native side took
// but never answered with a connection event (the port had left its list) ends after this.
export const kConnectAnswerTimeoutMs = 20_000;

export interface PortState {
  availablePorts: DevicePort[];
  defaultPort: string | null;
  connectedPort: DevicePort | null;
  isConnecting: boolean;
  _pollingChannelId: number | null;
  connect: (port: string, retriesLeft?: number) => Promise<void>;
  disconnect: () => Promise<void>;
  requestPollingStart: () => void;
  requestPollingStop: () => void;
}

const portListKind = { kind: "list", of: { kind: "ref", name: "DevicePort" } } as const;

// Bumped whenever a connection attempt ends or a new one begins, so the answer timer of an
// attempt that has already ended does nothing.
let attemptGeneration = 0;
let answerTimer: ReturnType<typeof setTimeout> | undefined;
let attemptedPort: string | null = null;

function endAttemptTimer(): void {
  attemptGeneration += 1;
  clearTimeout(answerTimer);
  answerTimer = undefined;
}

function showConnectFailure(description: string): void {
  toast.error("Failed to connect", { description });
}

export const usePortStore = create<PortState>()((set, get) => ({
  availablePorts: [],
  defaultPort: null,
  connectedPort: null,
  isConnecting: false,
  _pollingChannelId: null,

  connect: async (port, retriesLeft = kConnectRetries) => {
    endAttemptTimer();
    attemptedPort = port;
    set({ isConnecting: true });
    try {
      await whenRegistered(() => commandBindings.connectToPort(port));
    } catch (error) {
      if (retriesLeft > 0) return get().connect(port, retriesLeft - 1);
      set({ isConnecting: false });
      showConnectFailure(rejectionText(error));
      return;
    }
    const generation = attemptGeneration;
    answerTimer = setTimeout(() => {
      if (generation !== attemptGeneration || !get().isConnecting) return;
      endAttemptTimer();
      set({ isConnecting: false });
      showConnectFailure(`No device answered on ${port}`);
    }, kConnectAnswerTimeoutMs);
  },

  disconnect: async () => {
    endAttemptTimer();
    set({ isConnecting: false });
    try {
      await commandBindings.disconnectFromPort();
    } catch (error) {
      console.error("Failed to disconnect:", error);
    }
  },

  requestPollingStart: () => startPortPolling(),
  requestPollingStop: () => stopPortPolling(),
}));

export function startPortPolling(): void {
  const { _pollingChannelId, connectedPort, isConnecting } = usePortStore.getState();
  if (_pollingChannelId !== null || connectedPort !== null || isConnecting) return;

  try {
    openPortPoll();
  } catch (error) {
    console.error("Port polling could not start:", error);
  }
}

function openPortPoll(): void {
  const onRefresh = createChannel<DevicePort[]>((ports) => {
    if (!conforms(portListKind, ports)) {
      console.error("Ignored a port list of unexpected form:", ports);
      return;
    }
    const state = usePortStore.getState();
    if (state.connectedPort === null && !state.isConnecting) {
      usePortStore.setState({ availablePorts: ports });
    }
  });
  const onError = createChannel<string>((text) => {
    console.error("Error occurred: " + String(text));
    toast.error("Device Ports Error", {
      description: "Failed to retrieve available device ports:\n" + String(text),
    });
  });
  usePortStore.setState({ _pollingChannelId: onRefresh.id });

  const stillWanted = () => usePortStore.getState()._pollingChannelId === onRefresh.id;
  whenRegistered(() => commandBindings.pollAvailablePorts(onRefresh, onError), stillWanted).catch(
    (error: unknown) => {
      if (stillWanted()) console.error("Port polling failed:", error);
    },
  );
}

export function stopPortPolling(): void {
  const id = usePortStore.getState()._pollingChannelId;
  if (id === null) return;
  usePortStore.setState({ _pollingChannelId: null });
  commandBindings.stopTask(id).catch((error: unknown) => {
    console.error("Failed to stop port polling:", error);
  });
}

/** The native connection changed: a device is connected, or none is (after a disconnect or a failed open). */
export function applyConnectedPort(port: DevicePort | null): void {
  const wasConnecting = usePortStore.getState().isConnecting;
  endAttemptTimer();
  usePortStore.setState({ connectedPort: port, isConnecting: false });
  stopPortPolling();
  if (port === null && wasConnecting) {
    showConnectFailure(`No device answered on ${attemptedPort ?? "the chosen port"}`);
  }
}

export function applyDefaultPort(port: string | null): void {
  usePortStore.setState({ defaultPort: port });
}
