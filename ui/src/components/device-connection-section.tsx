import { useEffect, useState } from "react";

import { Button, type ButtonProps } from "@/components/ui/button";
import { ButtonGroup } from "@/components/ui/button-group";
import { SelectItem } from "@/components/ui/select";
import { commandBindings } from "@/lib/bindings";
import { formatPortLabel } from "@/lib/port-label";
import type { DevicePort } from "@/lib/types";
import { usePortStore } from "@/stores/port-store";

import { LabelledSelect } from "./labelled-select";

interface ConnectButtonState {
  text: "Connecting..." | "Disconnect" | "Connect";
  variant: ButtonProps["variant"];
  disabled: boolean;
  action: "none" | "connect" | "disconnect";
}

export function connectButtonState(
  isConnecting: boolean,
  connected: boolean,
  portChosen: boolean,
  listEmpty: boolean,
): ConnectButtonState {
  if (isConnecting) return { text: "Connecting...", variant: "default", disabled: true, action: "none" };
  if (connected) return { text: "Disconnect", variant: "destructive", disabled: false, action: "disconnect" };
  if (portChosen && !listEmpty) return { text: "Connect", variant: "default", disabled: false, action: "connect" };
  return { text: "Connect", variant: "default", disabled: true, action: "none" };
}

async function autoconfigure(): Promise<void> {
  try {
    await commandBindings.autoconfigureDevice();
    console.log("Device auto-configured successfully");
  } catch (error) {
    console.error("Failed to auto-configure device:", error);
  }
}

export function DeviceConnectionSection() {
  const availablePorts = usePortStore((s) => s.availablePorts);
  const connectedPort = usePortStore((s) => s.connectedPort);
  const defaultPort = usePortStore((s) => s.defaultPort);
  const isConnecting = usePortStore((s) => s.isConnecting);
  const connect = usePortStore((s) => s.connect);
  const disconnect = usePortStore((s) => s.disconnect);
  const requestPollingStart = usePortStore((s) => s.requestPollingStart);
  const requestPollingStop = usePortStore((s) => s.requestPollingStop);

  const [chosen, setChosen] = useState<DevicePort | null>(
    () => availablePorts.find((port) => port.comPort === defaultPort) ?? null,
  );

  useEffect(() => {
    requestPollingStart();
    return () => requestPollingStop();
  }, [requestPollingStart, requestPollingStop]);

  const connected = connectedPort !== null;
  const button = connectButtonState(isConnecting, connected, chosen !== null, availablePorts.length === 0);
  const selectValue = connectedPort ? formatPortLabel(connectedPort, false) : (chosen?.comPort ?? null);

  const press = () => {
    if (button.action === "connect" && chosen) void connect(chosen.comPort);
    if (button.action === "disconnect") void disconnect();
  };

  return (
    <section className="flex flex-col gap-3">
      <h3 className="font-medium">Device Connection</h3>
      <div className="flex items-center gap-2">
        <div className="min-w-0 flex-1">
          <LabelledSelect<string>
            label="Port"
            value={selectValue}
            alignValue="end"
            disabled={connected || isConnecting}
            onValueChange={(name) => setChosen(availablePorts.find((port) => port.comPort === name) ?? null)}
          >
            <SelectItem value={null}>Select a Tarvimox Device</SelectItem>
            {availablePorts.map((port) => (
              <SelectItem key={port.comPort} value={port.comPort}>
                {formatPortLabel(port, port.comPort === defaultPort)}
              </SelectItem>
            ))}
          </LabelledSelect>
        </div>
        <ButtonGroup className="shrink-0">
          <Button size="sm" className="w-[8em]" variant={button.variant} disabled={button.disabled} onClick={press}>
            {button.text}
          </Button>
          <Button
            size="sm"
            variant="outline"
            className="w-[9em]"
            disabled={!connected || isConnecting}
            onClick={() => void autoconfigure()}
          >
            Auto-Configure
          </Button>
        </ButtonGroup>
      </div>
    </section>
  );
}
